// The demo's Generic Modbus device in the running daemon: its view in both
// forms and its variable selection, asked with curl over Digest, checked
// with xmllint and jq; a bad families file and a failing builder leave the
// daemon serving.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/SameText.h"

namespace {

using GmodbusViewAnswer = HttpAnswer;

GmodbusViewAnswer gmodbusViewGet(const DaemonFixture& d, const std::string& request) {
    // The ceiling of the other daemon view tests: under the thread checker a
    // view of a device whose line never answers can take longer than 20 s.
    return curlAnswer({"--max-time", "60", "--digest", "-u", "ana:pw"},
                      "http://127.0.0.1:" + std::to_string(d.port()) + "/services/devices/" + request, 90000);
}

std::string gmodbusXpath(const std::string& xml, const std::string& expression) {
    return xmlXpath(xml, expression);
}

// The demo's application, its meter on a line nobody answers, with one
// description holding markup and quotes, and authentication on. The
// variables' metadata is taken out: these are the views of a device without
// it (the grouped view has its own daemon test).
std::string gmodbusDemoApplication() {
    const ProgramResult r =
        runProgram({"/bin/cat", std::string(TELVARO_SOURCE_DIR) + "/demo/mnt/f1/Cfg/default.xcfg"}, "");
    std::string text =
        std::regex_replace(r.output, std::regex("<metadata[A-Za-z]+>[^<]*</metadata[A-Za-z]+>"), "");
    const auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return at != std::string::npos;
    };
    EXPECT_TRUE(replace("<socket>15020</socket>",
                        "<socket>" + std::to_string(DaemonFixture::freePort()) + "</socket>"));
    EXPECT_TRUE(replace("<name>Active energy</name>", "<name>Energy &lt;b&gt; &amp; &quot;q&quot;</name>"));
    EXPECT_NE(std::string::npos, text.find("<authentication>T</authentication>"));
    return text;
}

TEST(DaemonGenericModbusViews, ViewsAndSelectionOfTheDemoMeter) {
    DaemonFixture d;
    writeSecurityFiles(d.root(), "T");
    writeOperatorDevices(d.root(), {"DemoMeter"});
    d.root().write("mnt/f1/Cfg/default.xcfg", gmodbusDemoApplication());
    // A malformed families file: the views are built all the same.
    d.root().write("usr/share/telvaro/driverJson/gmodbus_families.json", "{\"definitions\": [");
    d.useTestDaemon("telvaroWithTestBuilders");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    struct Case {
        const char* request;
        const char* root;
        const char* type;
    };
    const Case cases[] = {
        {"varsViewer.xml?id=DemoMeter&type=TEXT", "varsViewer", "TEXT"},
        {"varsViewer.xml?id=DemoMeter&type=ANALOG", "varsViewer", "ANALOG"},
        {"varsSelection.xml?id=DemoMeter&type=SCADA", "varsSelection", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const GmodbusViewAnswer xml = gmodbusViewGet(d, c.request);
        ASSERT_EQ(xml.status, 200) << xml.body << d.stderrText();
        EXPECT_EQ(runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml.body).exitCode, 0) << xml.body;
        EXPECT_EQ(gmodbusXpath(xml.body, "string(/" + std::string(c.root) + "/device)"), "Meter");
        EXPECT_EQ(gmodbusXpath(xml.body, "string(/" + std::string(c.root) + "/type)"), c.type);
        // All eight meter variables, the escaped description read back whole.
        EXPECT_EQ(gmodbusXpath(xml.body, "count(//*[text/textStr='Energy <b> & \"q\"'])"), "1") << xml.body;
        // The same answer as JSON.
        std::string json = c.request;
        json.insert(json.find(".xml") + 4, ".json");
        const GmodbusViewAnswer asJson = gmodbusViewGet(d, json);
        EXPECT_EQ(asJson.status, 200);
        EXPECT_EQ(runProgram({"/usr/bin/jq", "-e", "."}, asJson.body).exitCode, 0) << asJson.body;
    }
    // Numeric rows sorted by text: "Current L1" first in the TEXT view.
    const GmodbusViewAnswer text = gmodbusViewGet(d, "varsViewer.xml?id=DemoMeter&type=TEXT");
    EXPECT_EQ(gmodbusXpath(text.body, "count(//label)"), "8");
    EXPECT_EQ(gmodbusXpath(text.body, "string((//label)[1]/text/textStr[1])"), "Current L1");

    // A failure inside the builder answers an error; the next request is
    // served.
    const GmodbusViewAnswer failed = gmodbusViewGet(d, "varsViewer.xml?id=DemoMeter&type=FAIL");
    EXPECT_EQ(failed.status, 500) << failed.body;
    const GmodbusViewAnswer after = gmodbusViewGet(d, "varsViewer.xml?id=DemoMeter&type=TEXT");
    EXPECT_EQ(after.status, 200);
    EXPECT_SAME_TEXT(after.body, text.body) << "the document repeats";
    EXPECT_EQ(d.stop(pid), 0) << d.stderrText();
}

} // namespace
