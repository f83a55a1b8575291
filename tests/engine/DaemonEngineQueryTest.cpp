// The engine query service of the running daemon, asked with curl as the
// desktop editor asks it when it opens an application.

#include <gtest/gtest.h>

#include <string>

#include "engine/DaemonFixture.h"
#include "support/RunProgram.h"

namespace {

size_t engineQueryCount(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(DaemonEngineQuery, GetCommSystemStreamsProgressThenTheCatalogueOrErrors) {
    DaemonFixture d;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    const std::string base =
        "http://127.0.0.1:" + std::to_string(d.port()) + "/services/engine/getCommSystem.xml";
    const std::string closing = "\r\n--simple boundary--";

    const ProgramResult ok = runProgram(
        {"/usr/bin/curl", "-s", "-N", "--digest", "--max-time", "60", base + "?editorVersion=4.29.0"});
    ASSERT_EQ(0, ok.exitCode);
    EXPECT_GE(engineQueryCount(ok.output, "<taskBlock>"), 1u) << ok.output.substr(0, 500);
    const size_t result = ok.output.find("<commSystem>");
    ASSERT_NE(std::string::npos, result);
    EXPECT_GT(result, ok.output.rfind("</taskBlock>"));
    const size_t familiesEnd = ok.output.find("</families>");
    ASSERT_NE(std::string::npos, familiesEnd);
    EXPECT_EQ(11u, engineQueryCount(ok.output.substr(result, familiesEnd - result), "<family>"));
    EXPECT_NE(std::string::npos,
              ok.output.find("<family><type>INOUT</type><text><textId>IDS_33882</textId><textStr>/</textStr>"
                             "<textId>IDS_33883</textId></text></family>"))
        << ok.output.substr(result, 2000);
    EXPECT_GE(engineQueryCount(ok.output, "<driver>"), 1u);
    EXPECT_NE(std::string::npos, ok.output.find("<version>4.29.0</version>"));
    ASSERT_GE(ok.output.size(), closing.size());
    EXPECT_EQ(closing, ok.output.substr(ok.output.size() - closing.size()));

    const struct {
        const char* query;
        bool matches;
    } versions[] = {{"?editorVersion=4.29.7", true},
                    {"?editorVersion=4.30.0", false},
                    {"?editorVersion=4.28.0", false},
                    {"?editorVersion=5.29.0", false},
                    {"", false}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.query);
        const ProgramResult r = runProgram({"/usr/bin/curl", "-s", "-N", "--max-time", "60", base + v.query});
        EXPECT_EQ(v.matches, r.output.find("<commSystem>") != std::string::npos);
        EXPECT_EQ(!v.matches, r.output.find("<errors><error>") != std::string::npos);
        EXPECT_NE(std::string::npos, r.output.find(closing));
    }

    // info selects the parts of the answer.
    const ProgramResult id =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", base + "?editorVersion=4.29.0&info=ID"});
    EXPECT_NE(std::string::npos, id.output.find("<idEngine>"));
    EXPECT_EQ(std::string::npos, id.output.find("<families>"));
    const ProgramResult devices =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", base + "?editorVersion=4.29.0&info=DEVICES"});
    EXPECT_EQ(std::string::npos, devices.output.find("<id>"));
    EXPECT_EQ(std::string::npos, devices.output.find("<families>"));
    EXPECT_NE(std::string::npos, devices.output.find("<maxUsersAllowed>"));

    EXPECT_EQ(0, d.stop(pid));
    // Each query compares the versions and its answer says the verdict;
    // the daemon's error output holds no version lines of its own.
    EXPECT_EQ(std::string::npos, d.stderrText().find("Version del ")) << d.stderrText();
}
