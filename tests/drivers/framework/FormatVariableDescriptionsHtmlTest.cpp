#include "drivers/framework/formatVariableDescriptionsHtml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/framework/FrameworkTestDrivers.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

namespace {

std::string htmlText(const XCString& s) {
    return std::string(s.data(), static_cast<size_t>(s.length()));
}

// The test driver "DEV" describes V1, V2 and FORCEABLE by the literal texts
// "first", "second" and "forceable".
TEST(FormatVariableDescriptionsHtml, DescriptionsPerLineWithSeparatorsAndBreaks) {
    TestDriver device(L"DEV", L"D1");
    device.registerName();
    const std::string open = "<text><textStr>&lt;html&gt;</textStr>";
    const std::string close = "<textStr>&lt;/html&gt;</textStr></text>";
    const std::string br = "<textStr>&lt;BR&gt;</textStr>";
    const std::string first = "<textStr>first</textStr>", second = "<textStr>second</textStr>";
    const struct {
        const char* what;
        std::vector<const wchar_t*> references;
        int perLine;
        const char* separator;
        std::string expected;
    } cases[] = {
        {"two per line",
         {L"DEV.V1", L"DEV.V2", L"DEV.FORCEABLE"},
         2,
         ",",
         open + first + "<textStr>, </textStr>" + second + br + "<textStr>forceable</textStr>" + close},
        // References that do not bind are skipped but still counted.
        {"skipped references",
         {L"DEV.V1", L"DEV.NONE", L"NODEV.V1", L"V1", L"DEV.V2"},
         3,
         "&",
         open + first + "<textStr>&amp; </textStr>" + second + close},
        {"one per line", {L"DEV.V1", L"D1.V2"}, 1, ",", open + first + br + second + br + close},
        {"no count per line", {L"DEV.V1", L"DEV.V2"}, 0, ",", open + first + br + second + br + close},
        {"separator with markup",
         {L"DEV.V1", L"DEV.V2"},
         5,
         "</textStr><x>",
         open + first + "<textStr>&lt;/textStr&gt;&lt;x&gt; </textStr>" + second + close},
        {"none", {}, 2, ",", open + close},
    };
    ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<XCWString> references;
        for (const wchar_t* r : c.references)
            references.push_back(XCWString(r));
        const std::string out =
            htmlText(formatVariableDescriptionsHtml(references, c.perLine, XCString(c.separator)));
        EXPECT_EQ(out, c.expected);
        folder.write("out.xml", out);
        const ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", folder.at("out.xml")});
        ASSERT_TRUE(lint.started);
        EXPECT_EQ(lint.exitCode, 0) << out;
    }
}

} // namespace
