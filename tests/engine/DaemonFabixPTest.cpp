// The daemon polls FABIX P power indicators of its application on one
// serial line: a pymodbus RTU slave on a socat pty pair holds each
// station's registers, floats high word first. Values, forced resets,
// set-up documents and the counters' history are asked with curl (Digest).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/DaemonViewReads.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

class DaemonFabixP : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(d.at("dev").c_str(), 0755);
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
        ASSERT_TRUE(waitUntil(
            [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); },
            30000))
            << socat->errorOutput();
        // Station 1: a P whose first restart of its extremes is refused;
        // HZ 44.9 and PF 1.01 out of range, AE 12 / 345.5, status word 1
        // 0x0C01. Station 2: an H (187) where a P is configured.
        const std::string instant =
            daemonFloatWords({230.5f, 4.25f, 980.0f, -120.0f, 1000.0f, 1.01f, 0.5f, -12.5f, 44.9f, 321.0f,
                              654.0f, 0.0f, 950.0f, 229.0f, 50.0f, 13.45f});
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         modbusSlaveScript(),
                                         "--rtu",
                                         d.at("dev/ttyS2"),
                                         "--log",
                                         d.at("requests.log"),
                                         "--log-stations",
                                         "--station",
                                         "2",
                                         "--refuse-once",
                                         "16:4043=1"};
        for (const std::string& r :
             {"1:7000=" + daemonFloatWords({324.0f}),
              "1:7004=" + daemonFloatWords({55.5f, -1.0f, 99.0f, 12.5f}), "1:7018=" + instant,
              "1:7050=" + daemonFloatWords(std::vector<float>(24, 1.0f)),
              "1:7098=" + daemonFloatWords({12.0f, 345.5f, 0.0f, 7.5f, 0.0f, 1.0f, 0.0f, 2.0f}),
              std::string("1:4000=7,1,0,1,25,40,2"), std::string("1:4036=77"), std::string("1:4044=0x0C01,0"),
              std::string("1:7250=0"), "2:7000=" + daemonFloatWords({187.0f}), std::string("2:4000=0")})
            argv.insert(argv.end(), {"--registers", r});
        slave.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
        daemonWriteEngineWithUser(d);
        std::string devices;
        for (const char* st : {"1", "2"})
            devices += std::string("<childDevice><id>P") + st + "</id><driver>HIKIS-324</driver><name>P" +
                       st + "</name><stNum>" + st + "</stNum><savePeriod>10</savePeriod></childDevice>";
        daemonWriteLineApplication(d, devices, "\"HIKIS-324\"");
    }
    void TearDown() override {
        if (pid > 0) {
            EXPECT_EQ(0, d.stop(pid));
        }
    }
    bool startDaemon() {
        pid = d.startServing();
        return d.waitForHttp(DaemonFixture::kStartMs);
    }
    std::string slaveLog() const { return d.root().read("requests.log"); }
    HttpAnswer call(const char* method, const std::string& request, const std::string& body = "",
                    bool digest = true) const {
        std::vector<std::string> options = {"--max-time", "90", "-X", method};
        if (digest)
            options.insert(options.end(), {"--digest", "-u", "admin:secret"});
        if (!body.empty())
            options.insert(options.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
        return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + request, 120000);
    }
    std::string state(const std::string& device) const {
        return call("GET", "/services/devices/deviceState.xml?id=" + device).body;
    }
    std::string stateValue(const std::string& device, const std::string& variable) const {
        return xmlXpath(state(device), "string(/deviceState/variable[id='" + device + "." + variable +
                                           "']/text/textValue/value)");
    }
    size_t count(const std::string& text, const std::string& what) const {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
    pid_t pid = -1;
};

} // namespace

// The nine reads of a cycle one after the other; the values through the
// devices service, those out of range shown as no value; the other model's
// station refused with 66 and asked nothing but its identity.
TEST_F(DaemonFabixP, PolledInNineBlockReads) {
    ASSERT_TRUE(startDaemon()) << d.stderrText();
    const struct {
        const char* device;
        const char* variable;
        const char* value;
    } expected[] = {
        {"P1", "STATUS", "1.000000"},      {"P1", "VI", "230.500000"},    {"P1", "AE", "1200345.500000"},
        {"P1", "ALARMSTATE1", "1.000000"}, {"P1", "AO", "3.000000"},      {"P1", "ST1_4", "0.000000"},
        {"P1", "HZAVGI", "50.000000"},     {"P2", "STATUS", "66.000000"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(std::string(e.device) + "." + e.variable);
        std::string value;
        EXPECT_TRUE(waitUntil(
            [&] {
                value = stateValue(e.device, e.variable);
                return value == e.value;
            },
            60000))
            << value << "\n"
            << state(e.device);
    }
    const std::string p1 = state("P1");
    EXPECT_TRUE(daemonWellFormed(p1)) << p1;
    for (const std::string invalid : {"HZI", "PFI"}) {
        EXPECT_EQ("1", xmlXpath(p1, "count(/deviceState/variable[id='P1." + invalid + "'])")) << invalid;
        EXPECT_EQ("", stateValue("P1", invalid)) << invalid << "\n" << p1;
    }

    const std::string log = slaveLog();
    std::string cycle;
    for (const char* read : {"7010 count 2", "7008 count 2", "7006 count 2", "7004 count 2", "7018 count 34",
                             "7050 count 48", "7098 count 16", "4044 count 1", "4045 count 1"})
        cycle += std::string("st 1 fc 3 addr ") + read + "\n";
    EXPECT_NE(std::string::npos, log.find(cycle)) << log.substr(0, 3000);
    for (size_t at = log.find("st 2 fc "); at != std::string::npos; at = log.find("st 2 fc ", at + 1))
        EXPECT_EQ(0, log.compare(at, 27, "st 2 fc 3 addr 7000 count 2"));
}

// After each stored record the maxima and minima restart (4043 written 1),
// and again after a restart the device refused; a forced counter reset
// writes 1 to 4039 whatever was forced.
TEST_F(DaemonFabixP, ExtremesRestartAfterRecordsAndCounterReset) {
    ASSERT_TRUE(startDaemon()) << d.stderrText();
    // The refused restart, then two taken ones (two records).
    ASSERT_TRUE(waitUntil([&] { return count(slaveLog(), "st 1 set 16 addr 4043 values 1") >= 2; }, 120000))
        << slaveLog().substr(0, 3000);
    const std::string log = slaveLog();
    const size_t firstTaken = log.find("st 1 set 16 addr 4043 values 1");
    EXPECT_GE(count(log.substr(0, firstTaken), "st 1 fc 16 addr 4043 count 1"), 2u)
        << log.substr(0, firstTaken);

    const size_t from = slaveLog().size();
    const HttpAnswer forced = call("PUT", "/services/devices/forceVariables.xml?id=P1",
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forceVariables><forceVar>"
                                   "<forceName>[P1.RST_AE]</forceName><forceValue>0</forceValue></forceVar>"
                                   "</forceVariables>",
                                   false);
    EXPECT_EQ(204, forced.status) << forced.body;
    EXPECT_TRUE(waitUntil(
        [&] { return slaveLog().find("st 1 set 16 addr 4039 values 1", from) != std::string::npos; }, 30000))
        << slaveLog().substr(from);
}

// READ_CFG gives "information" and "mainInput" with the texts of the
// codes and never the password; WRITE_CFG sends a changed ratio in tenths
// and it reads back. The other model's station gets neither a set-up read
// nor the factory values.
TEST_F(DaemonFabixP, SetupRoundTripAndOtherModelRefused) {
    ASSERT_TRUE(startDaemon()) << d.stderrText();
    ASSERT_TRUE(waitUntil([&] { return stateValue("P1", "STATUS") == "1.000000"; }, 60000));
    const std::string device = "&driver=HIKIS-324&stnum=1&parentDriver=COM_RS&parentPort=2";
    const HttpAnswer read = call("GET", "/services/devices/getCommand.xml?command=READ_CFG" + device);
    ASSERT_EQ(200, read.status) << read.body;
    const std::string setup = daemonLastPart(read.body);
    EXPECT_TRUE(daemonWellFormed(setup)) << read.body;
    EXPECT_EQ("HIKIS-324", xmlXpath(setup, "string(/deviceCfg/information/model)")) << setup;
    EXPECT_EQ("T", xmlXpath(setup, "string(/deviceCfg/information/hasPassword)")) << setup;
    EXPECT_EQ("0", xmlXpath(setup, "count(//password)")) << setup;
    EXPECT_EQ("FI", xmlXpath(setup, "string(/deviceCfg/setup/mainInput/type)")) << setup;
    EXPECT_EQ("2.500000", xmlXpath(setup, "string(/deviceCfg/setup/mainInput/voltageRatio)")) << setup;
    EXPECT_EQ("C30", xmlXpath(setup, "string(/deviceCfg/setup/mainInput/syncPower)")) << setup;
    EXPECT_EQ("5", xmlXpath(setup, "count(/deviceCfg/setup/*)")) << setup;

    std::string edited = setup;
    const size_t at = edited.find("<voltageRatio>");
    ASSERT_NE(std::string::npos, at) << setup;
    edited.replace(at, edited.find("</voltageRatio>") - at, "<voltageRatio changed=\"T\">12.3");
    const size_t from = slaveLog().size();
    const HttpAnswer written =
        call("PUT", "/services/devices/putCommand.xml?command=WRITE_CFG" + device, edited);
    EXPECT_EQ(200, written.status) << written.body;
    EXPECT_EQ(std::string::npos, daemonLastPart(written.body).find("<errors>")) << written.body;
    const std::string after = slaveLog().substr(from);
    EXPECT_NE(std::string::npos, after.find("st 1 set 16 addr 4004 values 123")) << after;
    // Besides the restarts of the extremes after records, nothing else.
    EXPECT_EQ(1u, count(after, " set ") - count(after, " set 16 addr 4043 ")) << after;
    const HttpAnswer again = call("GET", "/services/devices/getCommand.xml?command=READ_CFG" + device);
    EXPECT_EQ("12.300000",
              xmlXpath(daemonLastPart(again.body), "string(/deviceCfg/setup/mainInput/voltageRatio)"))
        << again.body;

    const std::string other = "&driver=HIKIS-324&stnum=2&parentDriver=COM_RS&parentPort=2";
    const HttpAnswer refused = call("GET", "/services/devices/getCommand.xml?command=READ_CFG" + other);
    EXPECT_NE(std::string::npos, daemonLastPart(refused.body).find("4104")) << refused.body;
    const HttpAnswer factory = call("PUT", "/services/devices/putCommand.xml?command=FACTORY_VALUES" + other);
    EXPECT_NE(std::string::npos, daemonLastPart(factory.body).find("4104")) << factory.body;
    EXPECT_EQ(std::string::npos, slaveLog().find("st 2 set ")) << slaveLog();
}

// The counters' history of a past month through the bulk-data service:
// per record the reading before, the consumption and the reading after,
// the first record's reading before taken from an earlier month's file
// and rolled over at the counter's end.
TEST_F(DaemonFabixP, CounterHistoryThroughRecords) {
    const auto write = [&](const char* relative, const std::string& records) {
        const std::string path = d.at(relative);
        ASSERT_EQ(0, runProgram({"/bin/mkdir", "-p", path.substr(0, path.rfind('/'))}).exitCode);
        const std::string json = "{\"kind\": \"tvf\", \"tag\": 116, \"idBits\": 16, \"fields\": [[38, 8]], "
                                 "\"records\": [" +
                                 records + "]}";
        const ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "write", path}, json);
        ASSERT_EQ(0, r.exitCode) << r.output;
    };
    write("mnt/f1/Data/2025/02/P1 02-2025.tvf",
          "{\"date\": [2025, 2, 28, 85800000], \"period\": 600, \"values\": [[38, \"d\", 9999990.0, 8]]}");
    write("mnt/f1/Data/2025/03/P1 03-2025.tvf",
          "{\"date\": [2025, 3, 1, 600000], \"period\": 600, \"values\": [[38, \"d\", 15.0, 8]]}, "
          "{\"date\": [2025, 3, 1, 1200000], \"period\": 600, \"values\": [[38, \"d\", 40.0, 8]]}");
    ASSERT_TRUE(startDaemon()) << d.stderrText();
    const HttpAnswer records =
        call("GET", "/services/bd/records.xml?var=P1.AEB&var=P1.AE&var=P1.AEE&begin=01032025&end=02032025");
    EXPECT_EQ(200, records.status);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, records.body).exitCode) << records.body;
    for (const char* field : {"<field><id>AEB</id><value>9999990.000000</value></field>",
                              "<field><id>AE</id><value>25.000000</value></field>",
                              "<field><id>AEE</id><value>15.000000</value></field>",
                              "<field><id>AEB</id><value>15.000000</value></field>",
                              "<field><id>AEE</id><value>40.000000</value></field>"})
        EXPECT_NE(std::string::npos, records.body.find(field)) << field << "\n" << records.body;
    EXPECT_EQ(2u, count(records.body, "<id>AE</id><value>25.000000</value>")) << records.body;
}
