// The forced-variables set-up screen of the running daemon, asked with curl
// while it polls two BABA analysers (stations 1 and 2 of one pymodbus slave
// on Modbus/TCP), with access control on: one user may see and force both
// devices, another only PM1, a third may see both and force only PM2.
// Answers are read with xmllint and jq.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/PeerProcess.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

const char kForceSetupMetrics[] = "&cxDpi=76&cyDpi=76&fontHeight=10";

// "bob" (pw2) may see and force PM1 and PM2, "ana" (pw) may only see and
// force PM1, "eve" (pw3) may see both but force only PM2.
void writeForceSetupApplication(const DaemonFixture& d, int port) {
    writeSecurityFiles(d.root(), "T");
    d.root().write(
        "mnt/f1/Cfg/security.xcfg",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security><profiles>"
        "<profile><name>One</name><resources><resource><id>D1</id><type>Device</type></resource>"
        "<resource><id>D1</id><type>DeviceForce</type></resource></resources></profile>"
        "<profile><name>Both</name><resources><resource><id>D1</id><type>Device</type></resource>"
        "<resource><id>D2</id><type>Device</type></resource>"
        "<resource><id>D1</id><type>DeviceForce</type></resource>"
        "<resource><id>D2</id><type>DeviceForce</type></resource></resources></profile>"
        "<profile><name>Watch</name><resources><resource><id>D1</id><type>Device</type></resource>"
        "<resource><id>D2</id><type>Device</type></resource>"
        "<resource><id>D2</id><type>DeviceForce</type></resource></resources></profile></profiles><users>"
        "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>One</name>"
        "</profile></profiles></user>"
        "<user><id>33333333-3333-3333-3333-333333333333</id><profiles><profile><name>Both</name>"
        "</profile></profiles></user>"
        "<user><id>44444444-4444-4444-4444-444444444444</id><profiles><profile><name>Watch</name>"
        "</profile></profiles></user>"
        "</users></security></root>");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices>"
                       "<childDevice><id>D2</id><driver>BABA</driver><name>PM2</name><stNum>2</stNum>"
                       "<savePeriod>60</savePeriod></childDevice>"
                       "<childDevice><id>D1</id><driver>BABA</driver><name>PM1</name><stNum>1</stNum>"
                       "<savePeriod>60</savePeriod></childDevice>"
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences><authentication>T</authentication></preferences></main>");
}

using ForceSetupAnswer = HttpAnswer;

ForceSetupAnswer forceSetupGet(const DaemonFixture& d, const std::string& request, const std::string& user) {
    std::vector<std::string> options = {"-g", "--compressed", "--max-time", "60"};
    if (!user.empty())
        options.insert(options.end(), {"--digest", "-u", user});
    return curlAnswer(options, "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request);
}

std::string forceSetupXpath(const std::string& xml, const std::string& expression) {
    return xmlXpath(xml, expression);
}

bool forceSetupWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

std::string forceSetupJq(const std::string& json, const std::string& filter) {
    const ProgramResult r = runProgram({"/usr/bin/jq", "-c", filter}, json);
    std::string out = r.exitCode == 0 ? r.output : "<jq failed>";
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

const char kForceSetupSheets[] = "/forceVariablesSetup/horizontal/vertical/tab/sheet";

} // namespace

TEST(DaemonForceVariablesSetup, PagesPerDeviceForTheVariablesTheUserMayForceAndSee) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--tcp", "--station", "2"};
    for (const std::string& a : BabaFixture().args(d.at("requests.log")))
        argv.push_back(a);
    slave.reset(new PeerProcess(argv));
    const std::string line = slave->readLine(60000);
    ASSERT_EQ(0u, line.rfind("PORT ", 0)) << slave->errorOutput();
    writeForceSetupApplication(d, std::stoi(line.substr(5)));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string bob = "bob:pw2";
    const std::string ana = "ana:pw";
    const std::string eve = "eve:pw3";

    // Both devices once they have been read, PM1 first whatever the order
    // of the references; the voltage may not be forced.
    const std::string both =
        std::string("devices/forceVariablesSetup.xml?id=PM1&var=PM2.DO1&var=PM1.VI1&var=PM1.DO1") +
        kForceSetupMetrics;
    ForceSetupAnswer answer;
    EXPECT_TRUE(waitUntil(
        [&] {
            answer = forceSetupGet(d, both, bob);
            return answer.status == 200 &&
                   forceSetupXpath(answer.body, std::string("count(") + kForceSetupSheets + ")") == "2";
        },
        120000))
        << answer.status << " " << answer.body << d.stderrText();
    ASSERT_TRUE(forceSetupWellFormed(answer.body)) << answer.body;
    EXPECT_EQ("PM1", forceSetupXpath(answer.body, "string(/forceVariablesSetup/device)"));
    EXPECT_EQ("IDS_34369",
              forceSetupXpath(answer.body, "string(/forceVariablesSetup/requestMsg/text/textId)"));
    EXPECT_EQ("PM1PM2",
              forceSetupXpath(answer.body, std::string("concat(") + kForceSetupSheets + "[1]/text/textStr," +
                                               kForceSetupSheets + "[2]/text/textStr)"));
    EXPECT_EQ("PM1.DO1",
              forceSetupXpath(answer.body, std::string("string(") + kForceSetupSheets + "[1]//comboBox/id)"));
    EXPECT_EQ("PM2.DO1",
              forceSetupXpath(answer.body, std::string("string(") + kForceSetupSheets + "[2]//comboBox/id)"));
    // The no-choice option and the relay's two states, one of them picked.
    EXPECT_EQ("3", forceSetupXpath(answer.body,
                                   std::string("count(") + kForceSetupSheets + "[1]//comboBox/option)"));
    EXPECT_EQ("1", forceSetupXpath(answer.body, std::string("count(") + kForceSetupSheets +
                                                    "[1]//comboBox/option[selected='T'])"));
    EXPECT_EQ(std::string::npos, answer.body.find("VI1")) << answer.body;

    // The same screen in JSON through the client API.
    const ForceSetupAnswer json =
        forceSetupGet(d,
                      "html5Api/forceVariablesSetup.json?type=DEVICE&id=PM1&var=PM2.DO1&var=PM1.DO1" +
                          std::string(kForceSetupMetrics),
                      bob);
    EXPECT_EQ(200, json.status) << json.body;
    EXPECT_EQ("[\"PM1.DO1\",\"PM2.DO1\"]",
              forceSetupJq(json.body, "[.. | objects | .comboBox? | select(.) | "
                                      "if type == \"array\" then .[] else . end | .id]"))
        << json.body;

    // Nothing usable: the message page.
    const ForceSetupAnswer none =
        forceSetupGet(d,
                      std::string("devices/forceVariablesSetup.xml?id=PM1&var=PM1.VI1&var=PM9.DO1&var=PM1") +
                          kForceSetupMetrics,
                      bob);
    EXPECT_EQ(200, none.status);
    ASSERT_TRUE(forceSetupWellFormed(none.body)) << none.body;
    EXPECT_EQ(
        "IDS_34758",
        forceSetupXpath(none.body, "string(/forceVariablesSetup/vertical/horizontal/label/text/textId)"));
    EXPECT_EQ("0", forceSetupXpath(none.body, "count(//tab)"));

    // A user who may not see PM2 gets PM1's page alone.
    const ForceSetupAnswer partial = forceSetupGet(d, both, ana);
    EXPECT_EQ(200, partial.status);
    ASSERT_TRUE(forceSetupWellFormed(partial.body)) << partial.body;
    EXPECT_EQ("1", forceSetupXpath(partial.body, std::string("count(") + kForceSetupSheets + ")"));
    EXPECT_EQ("PM1.DO1", forceSetupXpath(partial.body, "string(//comboBox/id)"));
    EXPECT_EQ(std::string::npos, partial.body.find("PM2")) << partial.body;
    // Nor may that user ask for PM2's screen: for that user PM2 is a
    // device that does not exist. Nobody may without a login.
    const ForceSetupAnswer unseen =
        forceSetupGet(d, "devices/forceVariablesSetup.xml?id=PM2&var=PM2.DO1", ana);
    EXPECT_EQ(404, unseen.status);
    EXPECT_EQ("No device has the id 'PM2'\n", unseen.body);
    EXPECT_EQ(401, forceSetupGet(d, both, "").status);

    // Seeing a device is not enough: the screen of a device needs the right
    // to force it, and the pages of the other devices too. The refusal
    // names the device as asked.
    const ForceSetupAnswer unforced = forceSetupGet(d, both, eve);
    EXPECT_EQ(403, unforced.status);
    EXPECT_EQ("<HTML>Acess to resource PM1 not granted to user 'eve'.</HTML>\n", unforced.body);
    const ForceSetupAnswer forcedOnly = forceSetupGet(
        d, std::string("devices/forceVariablesSetup.xml?id=PM2&var=PM1.DO1&var=PM2.DO1") + kForceSetupMetrics,
        eve);
    EXPECT_EQ(200, forcedOnly.status);
    ASSERT_TRUE(forceSetupWellFormed(forcedOnly.body)) << forcedOnly.body;
    EXPECT_EQ("1", forceSetupXpath(forcedOnly.body, std::string("count(") + kForceSetupSheets + ")"));
    EXPECT_EQ("PM2.DO1", forceSetupXpath(forcedOnly.body, "string(//comboBox/id)"));
    EXPECT_EQ(std::string::npos, forcedOnly.body.find("PM1.DO1")) << forcedOnly.body;

    // A device that does not exist; metrics that are no numbers.
    EXPECT_EQ(404, forceSetupGet(d, "devices/forceVariablesSetup.xml?id=PM9&var=PM1.DO1", bob).status);
    EXPECT_EQ(400,
              forceSetupGet(d, "devices/forceVariablesSetup.xml?id=PM1&var=PM1.DO1&cxDpi=x", bob).status);

    EXPECT_EQ(0, d.stop(pid));
}
