/*
 * Checks the record that holds a description text, a set of flags and two display settings. The
 * text is kept as an XML fragment: plain text is escaped and wrapped in a textStr element, while a
 * text that already begins like a text element is stored unchanged. An external XML parser
 * confirms that escaped text reads back exactly.
 */
#include "model/variables/XCVSUseInfo.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(XCVSUseInfo, NewRecord) {
    XCVSUseInfo info;
    EXPECT_STREQ(info.getText().data(), "<textStr></textStr>");
    EXPECT_TRUE(info.getFlags().none());
    EXPECT_EQ(info.getDisplayUnitsFactor(), -500);
    EXPECT_EQ(info.getDisplayDecimals(), 500);
}

TEST(XCVSUseInfo, DescriptionTextIsWrappedUnlessItIsAnElement) {
    struct Case {
        const char* given;
        const char* stored;
    } cases[] = {
        {nullptr, "<textStr></textStr>"},
        {"", "<textStr></textStr>"},
        {"abc", "<textStr>abc</textStr>"},
        {"<textId>IDS_00436</textId>", "<textId>IDS_00436</textId>"},
        {"<TEXTSTR>Volts</TEXTSTR>", "<TEXTSTR>Volts</TEXTSTR>"},
        {"<TeXtParams><textId>IDS_00001</textId></TeXtParams>",
         "<TeXtParams><textId>IDS_00001</textId></TeXtParams>"},
        // Shorter than five characters: wrapped, even a beginning of "<text".
        {"<tex", "<textStr>&lt;tex</textStr>"},
        {"<te", "<textStr>&lt;te</textStr>"},
        {"<txt>x</txt>", "<textStr>&lt;txt&gt;x&lt;/txt&gt;</textStr>"},
    };
    for (const auto& c : cases) {
        XCVSUseInfo info;
        // An earlier text is stored first, so the null and empty rows show that they replace it
        // and do not just leave it alone.
        info.setText("previous");
        info.setText(c.given);
        EXPECT_STREQ(info.getText().data(), c.stored) << (c.given ? c.given : "(null)");
    }
}

// A wrapped literal text reads back as exactly that text in python's XML
// parser: it can neither break the fragment nor add elements to it.
TEST(XCVSUseInfo, LiteralTextCannotChangeTheFragment) {
    // The third text tries to close the wrapper and open an element of its own; the last one holds
    // a UTF-8 character of two bytes.
    const char* texts[] = {"Tom & \"Jerry\" 'x'", "a<b>c", "</textStr><textId>IDS_00001</textId><textStr>",
                           "Temp. > 50 \302\260C"};
    for (const char* text : texts) {
        XCVSUseInfo info;
        info.setText(text);
        // The outer element gives the parser a single root. A parse error or a failed assert ends
        // python with a nonzero exit code, so the output is compared only after the structure has
        // been confirmed.
        const ProgramResult r =
            runProgram({"/usr/bin/python3", "-c",
                        "import sys, xml.etree.ElementTree as E\n"
                        "root = E.fromstring('<text>' + sys.argv[1] + '</text>')\n"
                        "assert len(root) == 1 and root[0].tag == 'textStr' and len(root[0]) == 0\n"
                        "sys.stdout.buffer.write(root[0].text.encode('utf-8'))\n",
                        info.getText().data()});
        ASSERT_EQ(r.exitCode, 0) << info.getText().data();
        EXPECT_EQ(r.output, std::string(text));
    }
}

TEST(XCVSUseInfo, SetReplacesFlagsAndStoresDisplayValuesAsGiven) {
    XCVSUseInfo info;
    // Flag 7 is set beforehand to show that set() replaces the flags and does not merge them: only
    // 2 and 4 may remain.
    info.setFlag(7);
    XCVSFlagSet flags;
    flags.set(2).set(4);
    EXPECT_TRUE(info.set("Volts", flags, -500, 500));
    EXPECT_STREQ(info.getText().data(), "<textStr>Volts</textStr>");
    EXPECT_EQ(info.getFlags(), flags);
    EXPECT_FALSE(info.hasFlag(7));
    EXPECT_EQ(info.getDisplayUnitsFactor(), -500);
    EXPECT_EQ(info.getDisplayDecimals(), 500);

    EXPECT_TRUE(info.set(nullptr, XCVSFlagSet(), 3, 2));
    EXPECT_STREQ(info.getText().data(), "<textStr></textStr>");
    EXPECT_TRUE(info.getFlags().none());
    EXPECT_EQ(info.getDisplayUnitsFactor(), 3);
    EXPECT_EQ(info.getDisplayDecimals(), 2);
}

// Flags 0 to 33 can be stored. Setting -1 is ignored, setting 34 throws, and asking for either one
// just gives false.
TEST(XCVSUseInfo, FlagBounds) {
    XCVSUseInfo info;
    info.setFlag(-1);
    EXPECT_TRUE(info.getFlags().none());
    info.setFlag(0);
    info.setFlag(33);
    EXPECT_TRUE(info.hasFlag(0));
    EXPECT_TRUE(info.hasFlag(33));
    EXPECT_FALSE(info.hasFlag(34));
    EXPECT_FALSE(info.hasFlag(-1));
    try {
        info.setFlag(34);
        FAIL() << "bit 34 was accepted";
    } catch (const std::out_of_range& e) {
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the message begins with the name of the bitset function.
        EXPECT_EQ(std::string(e.what()).rfind("bitset::set", 0), 0u) << e.what();
    }
    // Flags 0 and 33 are still the only ones set, so the refused call changed nothing.
    EXPECT_EQ(info.getFlags().count(), 2u);
}

} // namespace
