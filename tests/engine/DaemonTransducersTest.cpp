// The daemon polls a ZEFOK and a DOMOD current transducer and a device of
// neither range, each at its own station of one pymodbus RTU slave on a
// socat pty pair behind a "COM_RS" line. Values, set-up and records are
// asked of the services with curl (Digest).

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/lines/LinePeers.h"
#include "../drivers/panel_meters/TransducerSlaveFixture.h"
#include "../views/ViewTestSupport.h"
#include "DaemonHttpSupport.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// Owns the two peer processes. The slave is destroyed before socat, and the tests declare the rig
// after the DaemonFixture, so both end before the directory holding their links goes.
struct TransducerRig {
    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
};

// Splits the 32-bit serial number into two registers from address 10000, high word first. Station
// 2 with 1119999999 gives "2:10000=17089,55295", as 17089 * 65536 + 55295 is that number.
std::string transducerSerialSetting(int station, uint32_t serial) {
    return std::to_string(station) + ":10000=" + std::to_string(serial >> 16) + "," +
           std::to_string(serial & 0xFFFF);
}

// Station 1 a ZEFOK (1120000000) with modules 2, 3 and 5 and dynamic
// primaries, station 2 a DOMOD (1119999999) with the same modules, station
// 3 a device of serial 1130000000 configured as a ZEFOK.
void startTransducerRig(DaemonFixture& d, TransducerRig& rig) {
    ::mkdir(d.at("dev").c_str(), 0755);
    rig.socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
    // An ASSERT in this helper leaves only the helper, so each test has to check HasFatalFailure()
    // before it goes on.
    ASSERT_TRUE(waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000))
        << rig.socat->errorOutput();
    TransducerFixture fixture;
    fixture.coilBytes[1] = 0x08;
    fixture.coilBytes[11] = 2;
    // A ZEFOK block takes 22 registers, so module n begins at (n - 1) * 22: modules 2, 3 and 5 at
    // 22, 44 and 88. The tests see register 0 again as 12.34 and register 88 as 4.00.
    fixture.registers = {{0, 1234},    {22, 250},    {44, 300},     {88, 400},
                         {1400, 0x31}, {1401, 0x30}, {1402, 0x3200}};
    // Stations 2 and 3 are added to the fixture's own station and differ from it by their serial
    // numbers. With the stations logged, lines begin with "st 1", "st 2" and so on, which the
    // tests use to tell the devices apart.
    fixture.extraArgs = {"--station",
                         "2",
                         "--station",
                         "3",
                         "--log-stations",
                         "--registers",
                         transducerSerialSetting(2, 1119999999u),
                         "--registers",
                         transducerSerialSetting(3, 1130000000u)};
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : fixture.args(d.at("requests.log")))
        argv.push_back(a);
    rig.slave.reset(new PeerProcess(argv));
    ASSERT_EQ("READY", rig.slave->readLine(60000)) << rig.slave->errorOutput();
    daemonWriteEngineWithUser(d);
    // The services use two kinds of name from this document: deviceState and varsViewer take the
    // id (D1), while variables carry the device name (CT.AI1). The daemon is not started here, so
    // a test can still set its clock or add files first.
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><timeOut>1000</timeOut><childDevices>"
                   "<childDevice><id>D1</id><driver>ZEFOK</driver><name>CT</name><stNum>1</stNum>"
                   "<savePeriod>10</savePeriod></childDevice>"
                   "<childDevice><id>D2</id><driver>DOMOD</driver><name>CTD</name><stNum>2</stNum>"
                   "<savePeriod>10</savePeriod></childDevice>"
                   "<childDevice><id>D3</id><driver>ZEFOK</driver><name>Other</name><stNum>3</stNum>"
                   "<savePeriod>10</savePeriod></childDevice>"
                   "</childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"ZEFOK\", \"DOMOD\"]}");
}

// The ids of the variables a deviceState answer lists.
std::vector<std::string> transducerStateIds(const std::string& state) {
    std::vector<std::string> ids;
    // For "<id>CT.AI1</id>" at 0 the end tag is at 10, so 10 - 0 - 4 = 6 characters are taken from
    // position 4. An id without its end tag is left out.
    for (size_t at = state.find("<id>"); at != std::string::npos; at = state.find("<id>", at + 1)) {
        const size_t end = state.find("</id>", at);
        if (end != std::string::npos)
            ids.push_back(state.substr(at + 4, end - at - 4));
    }
    return ids;
}

// Sends an XML body with the digest login; the answer holds both the HTTP status and the body,
// since a refusal is looked for in the body.
HttpAnswer transducerPut(const DaemonFixture& d, const std::string& request, const std::string& body) {
    return curlAnswer({"--max-time", "60", "--digest", "-u", "admin:secret", "-X", "PUT", "-H",
                       "Content-Type: text/xml", "--data-binary", body},
                      "http://127.0.0.1:" + std::to_string(d.port()) + request, 90000);
}

// Set-up commands address a device by driver, station and line, not by its id, so these tails must
// agree with the configuration the rig writes. They start with "&" because they follow the command
// parameter.
const char* const kTransducerZefok = "&driver=ZEFOK&stnum=1&parentDriver=COM_RS&parentPort=2";
const char* const kTransducerDomod = "&driver=DOMOD&stnum=2&parentDriver=COM_RS&parentPort=2";

} // namespace

TEST(DaemonTransducers, IdentifiesPollsAndSetsUpOnASerialLine) {
    DaemonFixture d;
    TransducerRig rig;
    startTransducerRig(d, rig);
    // The rig's ASSERTs return only from the rig function; going on without a slave would just
    // wait for the polls until the time limit.
    if (HasFatalFailure())
        return;
    const pid_t pid = d.startServing();

    // Two complete cycles of the ZEFOK and a DOMOD cycle read.
    std::string state;
    int status = 0;
    const bool polled = waitUntil(
        [&] {
            const std::string log = d.root().read("requests.log");
            // This is the first read of the ZEFOK's last module. A read of the base module after
            // it shows that the next cycle has begun, so the values of a whole cycle are in.
            const size_t last = log.find("st 1 fc 4 addr 88 count 22");
            if (last == std::string::npos ||
                log.find("st 1 fc 4 addr 0 count 22", last) == std::string::npos ||
                log.find("st 2 fc 4 addr 44 count 11") == std::string::npos)
                return false;
            // Asked only once the log shows enough polls. The last accepted answer stays in state
            // and is what the checks below examine.
            state = daemonDigestGet(d, "/services/devices/deviceState.xml?id=D1", status);
            return state.find("<id>CT.M04AI1</id>") != std::string::npos;
        },
        120000);
    const std::string log = d.root().read("requests.log");
    ASSERT_TRUE(polled) << state << "\n" << d.stderrText() << "\n" << log;
    EXPECT_TRUE(daemonWellFormed(state)) << state;

    // Identification, then one module per poll call: the base module (and
    // its sensors), modules 2, 3 and 5 at 22, 44 and 88.
    const std::vector<std::string> zefok = daemonStationLines(log, 1);
    // The single reads at 21, 43, 65 and 109 are the last registers of the blocks of modules 1, 2,
    // 3 and 5, for example 5 * 22 - 1 = 109. Module 4 is absent, so neither 87 nor a block at 66
    // appears.
    const std::vector<std::string> expected = {
        "fc 4 addr 10000 count 2", "fc 4 addr 2100 count 1", "fc 4 addr 2000 count 8",
        "fc 4 addr 21 count 1",    "fc 4 addr 43 count 1",   "fc 4 addr 65 count 1",
        "fc 4 addr 109 count 1",   "fc 4 addr 0 count 22",   "fc 4 addr 20200 count 8",
        "fc 4 addr 22 count 22",   "fc 4 addr 44 count 22",  "fc 4 addr 88 count 22"};
    // Fatal, because the next line takes that many entries from the front of the list and would
    // run past its end with fewer.
    ASSERT_GE(zefok.size(), expected.size()) << log;
    EXPECT_EQ(expected, std::vector<std::string>(zefok.begin(), zefok.begin() + expected.size())) << log;

    // Only the blocks of the modules present are listed (M01, M02 and M04).
    for (const std::string& id : transducerStateIds(state)) {
        // Lets through only names with a digit after "CT.M", so other variables starting with M
        // are not taken for blocks. The length test comes first because two characters are cut out
        // at position 4; the cast is there because isdigit is undefined for negative values.
        if (id.size() < 6 || id.compare(0, 4, "CT.M") != 0 ||
            !std::isdigit(static_cast<unsigned char>(id[4])))
            continue;
        const std::string block = id.substr(4, 2);
        EXPECT_TRUE(block == "01" || block == "02" || block == "04") << id;
    }
    for (const char* id : {"CT.AI1", "CT.M01AI1", "CT.M02NPER", "CT.M04VI", "CT.SENSOR1"})
        EXPECT_NE(std::string::npos, state.find(std::string("<id>") + id + "</id>")) << id << state;
    EXPECT_NE(std::string::npos, state.find("12.34")) << state;

    // The DOMOD at station 2, and station 3's device of neither range (66),
    // which is asked only for its serial number.
    const std::string domod = daemonDigestGet(d, "/services/devices/deviceState.xml?id=D2", status);
    // Block numbers are one below the module's position: module 5 appears as M04, and the missing
    // module 4 would be M03. A DOMOD block is 11 registers long, so its module 5 is read at 4 * 11
    // = 44.
    EXPECT_NE(std::string::npos, domod.find("<id>CTD.M04AI1</id>")) << domod;
    EXPECT_EQ(std::string::npos, domod.find("<id>CTD.M03AI1</id>")) << domod;
    for (const std::string& line : daemonStationLines(log, 3))
        EXPECT_EQ("fc 4 addr 10000 count 2", line);
    const std::string other = daemonDigestGet(d, "/services/devices/deviceState.xml?id=D3", status);
    // The position is kept so that 66 is looked for only behind the status variable; a 66 earlier
    // in the document cannot satisfy the check.
    const size_t otherStatus = other.find("<id>Other.STATUS</id>");
    ASSERT_NE(std::string::npos, otherStatus) << other;
    EXPECT_NE(std::string::npos, other.find("66", otherStatus)) << other;

    // The set-up document: the 16 module positions.
    const std::string setup = daemonLastPart(daemonDigestGet(
        d, "/services/devices/getCommand.xml?command=READ_CFG" + std::string(kTransducerZefok), status));
    EXPECT_EQ(200, status) << setup;
    EXPECT_TRUE(daemonWellFormed(setup)) << setup;
    // The document lists the positions and not the modules found, so the count is 16 although the
    // rig has just the base module and three more.
    EXPECT_EQ("16", xmlXpath(setup, "count(/deviceCfg/minimumCurrentThreshold/module)")) << setup;
    EXPECT_EQ("dynamic", xmlXpath(setup, "string(/deviceCfg/transformationRelation/primaryType)")) << setup;
    EXPECT_EQ("1.02", xmlXpath(setup, "string(/deviceCfg/information/version)")) << setup;

    // Primaries written by their own numbers; a value above 65535 refuses
    // the document with nothing written; a DOMOD answers 4097 without
    // traffic.
    const HttpAnswer written = transducerPut(
        d, "/services/devices/putCommand.xml?command=WRITE_CFG" + std::string(kTransducerZefok),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><deviceCfg><transformationRelation><primaryCurrent>"
        "<primary><num>1</num><value>150</value></primary><primary><num>5</num><value>7</value></primary>"
        "</primaryCurrent></transformationRelation></deviceCfg>");
    // The status alone does not prove success: a refused set-up is recognised by an errors element
    // in the last part of the answer, so both are checked.
    EXPECT_EQ(200, written.status) << written.body;
    EXPECT_EQ(std::string::npos, daemonLastPart(written.body).find("<errors>")) << written.body;
    const HttpAnswer refused = transducerPut(
        d, "/services/devices/putCommand.xml?command=WRITE_CFG" + std::string(kTransducerZefok),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><deviceCfg><transformationRelation><primaryCurrent>"
        "<primary><num>2</num><value>70000</value></primary></primaryCurrent></transformationRelation>"
        "</deviceCfg>");
    // 70000 does not fit a 16-bit register. That nothing was sent for it is proved further down,
    // where the list of writes has no entry for primary 2.
    EXPECT_NE(std::string::npos, daemonLastPart(refused.body).find("<errors>")) << refused.body;
    const size_t before = daemonStationLines(d.root().read("requests.log"), 2).size();
    const HttpAnswer domodWrite =
        transducerPut(d, "/services/devices/putCommand.xml?command=WRITE_CFG" + std::string(kTransducerDomod),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><deviceCfg/>");
    EXPECT_NE(std::string::npos, daemonLastPart(domodWrite.body).find("<errors>")) << domodWrite.body;
    // Stopped before the log is read for the last time, so no further poll can be added while the
    // writes are collected.
    EXPECT_EQ(0, d.stop(pid));
    const std::string after = d.root().read("requests.log");
    std::vector<std::string> writes;
    for (const std::string& line : daemonStationLines(after, 1))
        if (line.compare(0, 4, "set ") == 0)
            writes.push_back(line);
    // Primary n goes to register 1099 + n: number 1 to 1100 and number 5 to 1104. Comparing the
    // whole list also proves that primaries 2 to 4 were not touched and that the refused document
    // wrote nothing.
    EXPECT_EQ((std::vector<std::string>{"set 16 addr 1100 values 150", "set 16 addr 1104 values 7"}), writes);
    // The DOMOD's line count only grew by its own polls: no set-up traffic.
    for (const std::string& line : daemonStationLines(after, 2))
        EXPECT_EQ(std::string::npos, line.find("addr 10000 count 96")) << line;
    EXPECT_GE(daemonStationLines(after, 2).size(), before);
}

// Every 10 s a record of the enabled blocks goes to the month's file of
// each transducer (19 record items a ZEFOK block, 9 a DOMOD block, read by
// an independent reader); the records service reads them back in rows at
// their period's start, with no value for a block the file has no items
// of.
TEST(DaemonTransducers, StoresTheEnabledBlocksAndReadsThemBack) {
    DaemonFixture d;
    TransducerRig rig;
    startTransducerRig(d, rig);
    if (HasFatalFailure())
        return;
    // Must come before the daemon starts. The days asked for below are taken from the same clock,
    // not from the host's.
    d.runOnClock(kMidMonthClock);
    const pid_t pid = d.startServing();

    // Counts lines that begin with "record "; the line break in the pattern keeps the word inside
    // other lines from counting.
    auto records = [](const std::string& dump) {
        size_t n = 0;
        for (size_t at = dump.find("\nrecord "); at != std::string::npos; at = dump.find("\nrecord ", at + 1))
            ++n;
        return n;
    };
    std::string zefok, domod;
    const bool stored = waitUntil(
        [&] {
            // Both dumps are rebuilt on each attempt, so a result never mixes files from different
            // moments.
            zefok.clear();
            domod.clear();
            for (const std::string& file : daemonStdFiles(d.at("mnt/f1/Data"))) {
                const ProgramResult r =
                    runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", file});
                // A file caught in the middle of a write may be unreadable for a moment; it is
                // passed over and tried again on the next attempt.
                if (r.exitCode != 0)
                    continue;
                // The files are told apart by the driver name stored inside them, not by their
                // paths.
                if (r.output.find("name DrvZEFOK\n") != std::string::npos)
                    zefok = r.output;
                else if (r.output.find("name DrvDOMOD\n") != std::string::npos)
                    domod = r.output;
            }
            // Two ZEFOK records are needed because the rows read back later are checked one by one
            // against the save period.
            return records(zefok) >= 2 && records(domod) >= 1;
        },
        180000);
    ASSERT_TRUE(stored) << zefok << domod << d.stderrText();
    // Counts the spaces of the "codes" line, one before each code, so "codes 1 2 3" gives 3. A
    // dump without that line gives 0.
    auto codeCount = [](const std::string& dump) {
        const size_t at = dump.find("\ncodes ");
        const std::string line =
            at == std::string::npos ? "" : dump.substr(at + 1, dump.find('\n', at + 1) - at - 1);
        size_t n = 0;
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == ' ')
                ++n;
        return n;
    };
    // The record date and four blocks (0, 1, 2 and 4) of each.
    EXPECT_EQ(1u + 4 * 19, codeCount(zefok)) << zefok;
    EXPECT_EQ(1u + 4 * 9, codeCount(domod)) << domod;

    const XCDateTime now = d.clockNow();
    // A day on either side of now keeps the records inside the range even if midnight passes
    // during the test.
    const XCTimeSpan day(1, 0, 0, 0, 0, 0);
    int status = 0;
    const std::string rows =
        daemonDigestGet(d,
                        "/services/user/records.xml?var=CT.AI1&var=CT.M04AI1&var=CT.M03AI1"
                        "&period=FILE&begin=" +
                            daemonDayText(now - day) + "&end=" + daemonDayText(now + day),
                        status);
    // Stopped before the ASSERTs on the answer, since one that fails returns at once and would
    // skip this check of the exit status.
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_EQ(200, status) << rows;
    ASSERT_TRUE(daemonWellFormed(rows)) << rows;
    const int count = std::atoi(xmlXpath(rows, "count(/recordGroup/record)").c_str());
    // Without a lower bound an empty answer would pass, as the loop below would have nothing to
    // check.
    ASSERT_GE(count, 2) << rows;
    for (int i = 1; i <= count; ++i) {
        const std::string at = "/recordGroup/record[" + std::to_string(i) + "]";
        const std::string date = xmlXpath(rows, "string(" + at + "/dateTime)");
        ASSERT_EQ(17u, date.size()) << rows;
        // The last four characters are the units digit of the seconds and the milliseconds. A row
        // at 20 seconds passes and one at 25 does not, which is the 10 s save period.
        EXPECT_EQ("0000", date.substr(13, 4)) << date;
        EXPECT_EQ("12.340000", xmlXpath(rows, "string(" + at + "/field[id='CT.AI1']/value)")) << rows;
        EXPECT_EQ("4.000000", xmlXpath(rows, "string(" + at + "/field[id='CT.M04AI1']/value)")) << rows;
        // XPath gives an empty string both for a missing field and for an empty value, so either
        // form of "no value" is accepted.
        EXPECT_EQ("", xmlXpath(rows, "string(" + at + "/field[id='CT.M03AI1']/value)")) << rows;
    }
}

// The views of the polled ZEFOK and DOMOD: the master's sheet and one range
// sheet of the blocks present (1, 2 and 4, each titled by its "NPER"), both
// forms well-formed and as their golden files.
TEST(DaemonTransducers, ViewsOfTheModulesPresentOverDigest) {
    DaemonFixture d;
    TransducerRig rig;
    startTransducerRig(d, rig);
    if (HasFatalFailure())
        return;
    // The contents are just the file names; no real image data is needed for this test.
    d.root().write("usr/share/telvaro/resources/ZEFOK-status_on.png", "ZEFOK-status_on.png");
    d.root().write("usr/share/telvaro/resources/ZEFOK-status_disabled.png", "ZEFOK-status_disabled.png");
    const pid_t pid = d.startServing();
    // Selects the sheets of tabs that do not lie inside another tab, which separates the top-level
    // sheets from the block sheets nested in them.
    const char* const outer = "//tab[not(ancestor::tab)]/sheet";
    auto view = [&](const char* id, const char* type, int& status) {
        return daemonDigestGet(d,
                               std::string("/services/devices/varsViewer.xml?id=") + id + "&type=" + type +
                                   "&cxDpi=96&cyDpi=96&fontHeight=13",
                               status);
    };
    int status = 0;
    const bool read = waitUntil(
        [&] {
            // Three inner sheets stand for blocks 1, 2 and 4. Until both devices have been
            // identified the count differs and the whole check is repeated.
            for (const char* id : {"D1", "D2"})
                if (xmlXpath(view(id, "TEXT", status), std::string("count(") + outer + "//tab/sheet)") != "3")
                    return false;
            return true;
        },
        120000);
    // Each view keeps its own status, so the second request cannot hide a failure of the first.
    int zefokStatus = 0, domodStatus = 0;
    const std::string zefok = view("D1", "TEXT", zefokStatus);
    const std::string domod = view("D2", "ANALOG", domodStatus);
    // The views are already held in strings, so the daemon can end here, ahead of the ASSERTs that
    // may leave the test early.
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << d.stderrText() << "\n" << d.root().read("requests.log");
    for (const std::string* xml : {&zefok, &domod}) {
        ASSERT_TRUE(daemonWellFormed(*xml)) << *xml;
        EXPECT_EQ("2", xmlXpath(*xml, std::string("count(") + outer + ")"));
        EXPECT_EQ("IDS_34867", xmlXpath(*xml, std::string("string((") + outer + ")[2]/text//textId)"));
        // The title's two numbers are the first and the last block of the range, giving "1 4" even
        // though block 3 is absent.
        EXPECT_EQ("1 4", xmlXpath(*xml, std::string("concat((") + outer + ")[2]/text//paramInteger[1],' ',(" +
                                            outer + ")[2]/text//paramInteger[2])"));
    }
    EXPECT_EQ(200, zefokStatus);
    EXPECT_EQ(200, domodStatus);
    EXPECT_EQ("2", xmlXpath(zefok, "count(/varsViewer/image)"));
    EXPECT_EQ("0", xmlXpath(domod, "count(/varsViewer/image)"));
    // The golden comparison comes last, so a wrong structure is first reported by the narrower
    // checks above.
    expectViewGolden("DaemonZefokText.xml", zefok);
    expectViewGolden("DaemonDomodAnalog.xml", domod);
}
