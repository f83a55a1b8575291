// Configuration-file look-ups by id and name, the text element and duration
// of the answers, and files read as base64 (checked against coreutils).

#include <gtest/gtest.h>

#include <string>

#include "engine/AnswerTexts.h"
#include "engine/CfgFileLookup.h"
#include "engine/EngineRootFixture.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "engine/readFileAsBase64.h"
#include "http/wire/XCHttpResponse.h"
#include "support/RunProgram.h"
#include "support/TestText.h"

namespace {

class AnswerHelpersTest : public EngineRootFixture {};

// Collects what the text element writes.
class RecordingResponse : public XCHttpResponse {
public:
    bool writeText(const char* text, int length) override {
        m_body.append(text, length < 0 ? std::string(text).size() : static_cast<size_t>(length));
        return true;
    }
    bool writeString(const XCString& text) override { return writeText(text.data(), text.length()); }
    std::string m_body;
};

} // namespace

TEST_F(AnswerHelpersTest, ConfigurationFilesByIdAndName) {
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    for (const char* file : {"12.Boiler room.xscn", "13.Roof.XSCN", "4.daily.xrpt", "5.Blue.xsty",
                             "6.a.b.xrpt", "7.Zone A.XDCT", "8.lower.xdct"})
        root().write(std::string("mnt/f1/Cfg/") + file, "<x/>");
    root().write("mnt/f1/secret.xrpt", "<x/>");

    const struct {
        CfgFileKind kind;
        bool byName;
        const wchar_t* key;
        bool found;
        const wchar_t* answer;
    } cases[] = {
        {CfgFileScreen, true, L"Boiler room", true, L"12"},
        {CfgFileScreen, true, L"Roof", true, L"13"}, // the upper-case extension as second choice
        {CfgFileScreen, false, L"13", false, L""},   // by id only the lower-case one
        {CfgFileScreen, false, L"12", true, L"Boiler room"},
        {CfgFileReport, false, L"4", true, L"daily"},
        {CfgFileReport, true, L"daily", true, L"4"},
        {CfgFileReport, false, L"6", true, L"a.b"}, // a name with a point
        {CfgFileReport, true, L"a.b", true, L"6"},
        {CfgFileStyle, true, L"Blue", true, L"5"},
        {CfgFileStyle, true, L"blue", false, L""}, // case-sensitive
        {CfgFileDiscriminator, false, L"7", true, L"Zone A"},
        {CfgFileDiscriminator, false, L"8", false, L""},
        {CfgFileDiscriminator, true, L"Zone A", false, L""}, // no look-up by name
        {CfgFileReport, false, L"*", false, L""},            // wildcards never widen the search
        {CfgFileReport, true, L"*", false, L""},
        {CfgFileReport, false, L"?", false, L""},
        {CfgFileReport, true, L"../secret", false, L""},
        {CfgFileReport, false, L"", false, L""},
        {CfgFileReport, false, L"99", false, L""},
    };
    for (const auto& c : cases) {
        XCWString answer;
        const bool found = c.byName ? findCfgFileIdByName(c.kind, XCWString(c.key), answer)
                                    : findCfgFileNameById(c.kind, XCWString(c.key), answer);
        EXPECT_EQ(found, c.found) << c.key;
        if (c.found) {
            EXPECT_EQ(w(answer), c.answer) << c.key;
        }
    }
}

TEST(AnswerTexts, TextElement) {
    const struct {
        const char* text;
        bool wrapper;
        const char* written;
    } cases[] = {
        {"IDS_12345", true, "<text><textId>IDS_12345</textId></text>"},
        {"Caf\xC3\xA9 <1> & \"2\"", false, "<textStr>Caf\xC3\xA9 &lt;1&gt; &amp; &quot;2&quot;</textStr>"},
        {"<textId>IDS_1</textId>", true, "<text><textId>IDS_1</textId></text>"},
        {"<textStr>x</textStr>", false, "<textStr>x</textStr>"},
        {"", false, "<textStr></textStr>"},
        {"ids_lower", false, "<textStr>ids_lower</textStr>"},
    };
    for (const auto& c : cases) {
        RecordingResponse response;
        EXPECT_TRUE(writeTextElement(response, XCString(c.text), c.wrapper));
        EXPECT_EQ(response.m_body, c.written) << c.text;
    }
}

TEST(AnswerTexts, Duration) {
    const struct {
        int64_t seconds;
        const char* text;
    } cases[] = {{3725, "1h 2m 5s"},
                 {3600, "1h 0m 0s"},
                 {65, "1m 5s"},
                 {5, "5s"},
                 {0, "0s"},
                 {-1, ""},
                 {59, "59s"},
                 {60, "1m 0s"},
                 {90061, "25h 1m 1s"},
                 {10000000000LL, "2777777h 46m 40s"}};
    for (const auto& c : cases) {
        XCString out("stale");
        EXPECT_EQ(formatDurationHms(c.seconds, out), 1);
        EXPECT_EQ(std::string(out.data()), c.text) << c.seconds;
    }
}

TEST_F(AnswerHelpersTest, FilesAsBase64) {
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    root().write("usr/share/telvaro/resources/pic.png", bytes);
    root().write("usr/share/telvaro/resources/empty.png", "");
    root().write("mnt/Customize/Images/own.png", "own picture");
    root().write("usr/share/telvaro/resources/own.png", "stock picture");
    const std::string expected = runProgram({"/usr/bin/base64", "-w0"}, bytes).output;

    XCString out;
    ASSERT_TRUE(readFileAsBase64(out, XCWString(L"pic.png"), XCWString()));
    EXPECT_EQ(std::string(out.data()), expected);
    ASSERT_TRUE(readFileAsBase64(out, XCWString(L"empty.png"), XCWString()));
    EXPECT_EQ(std::string(out.data()), "");
    EXPECT_FALSE(readFileAsBase64(out, XCWString(L"missing.png"), XCWString()));
    EXPECT_FALSE(readFileAsBase64(out, XCWString(L"../program.xcfg"), XCWString()));
    EXPECT_FALSE(readFileAsBase64(out, XCWString(L"/usr/share/telvaro/program.xcfg"), XCWString(L"/")));

    // The customised picture first, the stock one when there is none.
    ASSERT_TRUE(loadImageAsBase64(out, XCWString(L"own.png")));
    EXPECT_EQ(std::string(out.data()), runProgram({"/usr/bin/base64", "-w0"}, "own picture").output);
    ASSERT_TRUE(loadImageAsBase64(out, XCWString(L"pic.png")));
    EXPECT_EQ(std::string(out.data()), expected);
}
