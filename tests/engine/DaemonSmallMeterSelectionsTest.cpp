// The variable selections of a Munin ("HURUD") and a FOLEN on one serial
// line, both polled from one pymodbus RTU slave on a socat pty pair, asked
// with curl (Digest) as XML and as JSON, with and without MAXMIN. Every
// answer is read back by xmllint and jq.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../drivers/panel_analysers/MuninSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// The selection of the device as a client asks for it: the XML service or
// its JSON form of the browser client's services.
std::string smallMeterSelection(const DaemonFixture& d, const std::string& id, const std::string& type,
                                bool json, int& status) {
    return daemonDigestGet(
        d,
        std::string(json ? "/services/html5Api/varsSelection.json" : "/services/devices/varsSelection.xml") +
            "?id=" + id + "&type=" + type + "&cxDpi=76&cyDpi=76&fontHeight=10",
        status);
}

// jq accepts the text as JSON.
bool smallMeterJson(const std::string& json) {
    return runProgram({"/usr/bin/jq", "-e", "."}, json).exitCode == 0;
}

// The captions of the shown boxes (the value columns), in order.
std::string smallMeterColumns(const std::string& xml) {
    const int n = std::atoi(xmlXpath(xml, "count(//box[not(hide='T')])").c_str());
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += (i > 1 ? " " : "") +
               xmlXpath(xml, "string((//box[not(hide='T')])[" + std::to_string(i) + "]/text)");
    return out;
}

// The row labels' texts, one a line.
std::string smallMeterLabels(const std::string& xml) {
    const int n = std::atoi(xmlXpath(xml, "count(//box[hide='T']//multiCheck)").c_str());
    std::string out;
    for (int i = 1; i <= n; ++i)
        out += xmlXpath(xml, "string((//box[hide='T']//multiCheck)[" + std::to_string(i) + "]/text)") + "\n";
    return out;
}

} // namespace

TEST(DaemonSmallMeterSelections, MuninAndFolenOverDigest) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> socat = daemonStartPtyPair(d);
    ASSERT_NE(nullptr, socat);
    // The Munin at station 1; the FOLEN at station 2: identifier 208, then
    // 23.5 °C, 41 %, a dew point of 9.5 °C and 8 g/m3 as floats.
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu",
                                     d.at("dev/ttyS2"),  "--station",         "1"};
    std::vector<std::string> munin = MuninFixture().args(d.at("requests.log"));
    for (size_t i = 0; i < munin.size(); ++i)
        argv.push_back(i > 0 && munin[i - 1] == "--registers" ? "1:" + munin[i] : munin[i]);
    std::string measures = "2:7002=";
    for (float f : {23.5f, 41.0f, 9.5f, 8.0f}) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        measures += std::to_string(bits >> 16) + "," + std::to_string(bits & 0xFFFF) + ",";
    }
    measures += "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    for (const std::string& registers : {std::string("2:4000=208,2,1,0,0,30,0"), measures}) {
        argv.push_back("--registers");
        argv.push_back(registers);
    }
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();
    daemonWriteEngineWithUser(d);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><timeOut>2000</timeOut><childDevices>"
                   "<childDevice><id>D1</id><driver>HURUD</driver><name>M1</name><stNum>1</stNum>"
                   "<savePeriod>900</savePeriod></childDevice>"
                   "<childDevice><id>F1</id><driver>FOLEN</driver><name>Room</name><stNum>2</stNum>"
                   "<savePeriod>900</savePeriod></childDevice>"
                   "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                   "<preferences/></main>");
    const pid_t pid = d.startServing();
    // Both read: their maximum/minimum selections are past the root alone.
    int muninExtremesStatus = 0, folenExtremesStatus = 0;
    std::string muninExtremes;
    std::string folenExtremes;
    const bool read = waitUntil(
        [&] {
            muninExtremes = smallMeterSelection(d, "M1", "MAXMIN", false, muninExtremesStatus);
            folenExtremes = smallMeterSelection(d, "Room", "MAXMIN", false, folenExtremesStatus);
            return muninExtremes.find("<box>") != std::string::npos &&
                   folenExtremes.find("<box>") != std::string::npos;
        },
        120000);
    int status[6] = {};
    const std::string muninGraph = smallMeterSelection(d, "M1", "GSTD", false, status[0]);
    const std::string folenGraph = smallMeterSelection(d, "Room", "GSTD", false, status[1]);
    const std::string muninJson = smallMeterSelection(d, "M1", "GSTD", true, status[2]);
    const std::string folenJson = smallMeterSelection(d, "Room", "GSTD", true, status[3]);
    const std::string muninExtremesJson = smallMeterSelection(d, "M1", "MAXMIN", true, status[4]);
    const std::string folenExtremesJson = smallMeterSelection(d, "Room", "MAXMIN", true, status[5]);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << muninExtremesStatus << muninExtremes << "\n"
                      << folenExtremesStatus << folenExtremes << "\n"
                      << d.stderrText();
    for (int s : status)
        EXPECT_EQ(200, s);
    for (const std::string* xml : {&muninGraph, &folenGraph, static_cast<const std::string*>(&muninExtremes),
                                   static_cast<const std::string*>(&folenExtremes)})
        ASSERT_TRUE(daemonWellFormed(*xml)) << *xml;

    // Munin: the present value, maximum and minimum columns, no tab and no
    // image; its maximum/minimum page has the check images.
    EXPECT_EQ("IDS_00138 IDS_00184 IDS_00185", smallMeterColumns(muninGraph));
    EXPECT_EQ("0", xmlXpath(muninGraph, "count(//tab | //image)"));
    EXPECT_EQ("M1.VI", xmlXpath(muninGraph, "string(//box[text/textId='IDS_00138']//check/id)"));
    EXPECT_EQ("IDS_00184 IDS_00185", smallMeterColumns(muninExtremes));
    EXPECT_EQ("M1.VMX M1.VMN", xmlXpath(muninExtremes, "concat((//box[hide='T']//multiCheck)[1]/check[1],' ',"
                                                       "(//box[hide='T']//multiCheck)[1]/check[2])"));

    // FOLEN: the temperature rows say their scale, the humidity has its
    // caption alone, in UTF-8 through xmllint and jq alike.
    const std::string celsius = " (\xC2\xB0"
                                "C)";
    const std::string fahrenheit = " (\xC2\xB0"
                                   "F)";
    EXPECT_EQ("IDS_32750" + celsius + "\nIDS_32750" + fahrenheit + "\nIDS_35625\nIDS_35626\nIDS_35631" +
                  celsius + "\nIDS_35631" + fahrenheit + "\n",
              smallMeterLabels(folenGraph));
    // The JSON form repeats keys of siblings, so its texts are looked for
    // in the body as sent.
    for (const std::string* json : {&muninJson, &folenJson, &muninExtremesJson, &folenExtremesJson})
        EXPECT_TRUE(smallMeterJson(*json)) << json->substr(0, 400);
    EXPECT_NE(std::string::npos, folenJson.find("\"" + celsius + "\"")) << folenJson.substr(0, 600);
    EXPECT_NE(std::string::npos, folenJson.find("\"" + fahrenheit + "\"")) << folenJson.substr(0, 600);
    // The maximum/minimum labels carry the unit of their variables.
    EXPECT_EQ("IDS_32750 (\xC2\xB0"
              "C)\nIDS_32750 (\xC2\xB0"
              "F)\nIDS_35625 (%)\nIDS_35626 (g/m3)\nIDS_35631 (\xC2\xB0"
              "C)\nIDS_35631 (\xC2\xB0"
              "F)\n",
              smallMeterLabels(folenExtremes));
    EXPECT_NE(std::string::npos, folenExtremesJson.find("\"%\"")) << folenExtremesJson.substr(0, 600);
    EXPECT_NE(std::string::npos, folenExtremesJson.find("\"\xC2\xB0"
                                                        "C\""))
        << folenExtremesJson.substr(0, 600);
    EXPECT_NE(std::string::npos, muninJson.find("\"M1.VI\"")) << muninJson.substr(0, 600);
    EXPECT_NE(std::string::npos, muninExtremesJson.find("\"M1.VMX\"")) << muninExtremesJson.substr(0, 600);
}
