#include "selections/SelectionTypeWords.h"
#include "selections/XCTelvaroFlags.h"

#include "foundation/sys/CoreException.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Domain::CoreExceptionNS::CoreException;

std::set<unsigned> bitsOf(const SelectionTypeSet& s) {
    std::set<unsigned> bits;
    for (unsigned bit = 0; bit < SelectionTypeSet::BitCount; ++bit)
        if (s.test(bit))
            bits.insert(bit);
    return bits;
}

void expectNoInstance() {
    try {
        XCTelvaroFlags::instance();
        ADD_FAILURE() << "an instance is registered";
    } catch (const CoreException& e) {
        EXPECT_EQ(e.getCode(), 3);
        EXPECT_STREQ(e.getMessage(), "Unexpected situation detected!");
    }
}

const std::set<unsigned> kGraph = {6, 7, 8, 9, 10, 11, 15, 16, 28};
const std::set<unsigned> kTable = {6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                   17, 18, 22, 23, 24, 25, 26, 27, 28, 32, 33};

TEST(XCTelvaroFlags, InstanceExistsOnlyWhileTheTableLives) {
    expectNoInstance();
    {
        XCTelvaroFlags flags;
        EXPECT_EQ(&XCTelvaroFlags::instance(), &flags);
    }
    expectNoInstance();

    // Only the registered table unregisters itself.
    auto* first = new XCTelvaroFlags;
    XCTelvaroFlags second;
    EXPECT_EQ(&XCTelvaroFlags::instance(), &second);
    delete first;
    EXPECT_EQ(&XCTelvaroFlags::instance(), &second);
}

TEST(XCTelvaroFlags, CategoryMasks) {
    XCTelvaroFlags flags;
    EXPECT_EQ(bitsOf(flags.getMask(2)), kGraph);
    EXPECT_EQ(bitsOf(flags.getMask(3)), kTable);
    EXPECT_EQ(flags.getMask(3).highWord(), 3u);
    EXPECT_EQ(flags.getMask(4), flags.getMask(3));
    EXPECT_NE(&flags.getMask(4), &flags.getMask(3));
    EXPECT_EQ(flags.getMask(1), SelectionTypeSet(0xFFFFFFFFu, 3u));

    const uint32_t others[] = {0, 5, 6, 100, 0xFFFFFFFFu};
    for (uint32_t category : others) {
        EXPECT_TRUE(flags.getMask(category).isEmpty()) << category;
        EXPECT_EQ(&flags.getMask(category), &flags.getMask(0)) << category;
    }

    // Types outside every category mask but "all".
    const unsigned loners[] = {0, 1, 2, 3, 4, 5, 19, 20, 21, 29, 30, 31};
    for (unsigned bit : loners) {
        SelectionTypeSet s;
        s.set(bit);
        for (uint32_t category = 2; category <= 4; ++category)
            EXPECT_FALSE(s.meets(flags.getMask(category))) << bit << " in category " << category;
        EXPECT_TRUE(s.meets(flags.getMask(1))) << bit;
    }
}

TEST(XCTelvaroFlags, EveryRequestWordSetsItsBit) {
    XCTelvaroFlags flags;
    struct Case {
        const wchar_t* word;
        unsigned bit;
        bool listingsOnly;
    } cases[] = {
        {L"MAXMIN", 0, false},
        {L"EVENT", 2, false},
        {L"FORCED", 3, false},
        {L"SCADA", 4, false},
        {L"REPORT", 5, false},
        {L"GSTD", 6, false},
        {L"TSTD", 6, false},
        {L"GARM", 7, false},
        {L"TARM", 7, false},
        {L"GFO", 8, false},
        {L"TFO", 8, false},
        {L"GHEVQ", 9, false},
        {L"THEVQ", 9, false},
        {L"GDEVQ", 10, false},
        {L"TDEVQ", 10, false},
        {L"GVEVQ", 11, false},
        {L"TVEVQ", 11, false},
        {L"TEVE", 12, false},
        {L"TMOV", 13, false},
        {L"TCLW", 14, false},
        {L"GXFO", 15, false},
        {L"TXFO", 15, false},
        {L"GXFO3", 16, false},
        {L"TXFO3", 16, false},
        {L"TFIRE", 17, false},
        {L"TMEKES", 18, false},
        {L"WATT", 19, true},
        {L"CLW", 20, true},
        {L"USERCHARGE", 22, false},
        {L"TENGINEEVENTS", 23, false},
        {L"TCPLC", 24, false},
        {L"TOCCUPANCY", 25, false},
        {L"TMOVEMENTS", 26, false},
        {L"TCPP", 27, false},
        {L"GSQUARE", 28, false},
        {L"TALARM_OCCUPANCY_COUNTER", 29, false},
        {L"TALARM_OCCUPANCY_TIME", 30, false},
        {L"TLOG", 32, true},
        {L"TCLW102", 33, true},
    };
    for (const auto& c : cases) {
        for (SelectionRequestKind kind :
             {SelectionRequestKind::VariableSelection, SelectionRequestKind::DeviceListing}) {
            const bool understood = !c.listingsOnly || kind == SelectionRequestKind::DeviceListing;
            SelectionTypeSet s;
            EXPECT_EQ(addSelectionTypeWord(s, c.word, kind), understood) << c.word;
            EXPECT_EQ(bitsOf(s), understood ? std::set<unsigned>{c.bit} : std::set<unsigned>{}) << c.word;
            // A table or graph word is a logger type exactly when its bit is.
            EXPECT_EQ(s.meets(flags.getMask(4)), understood && kTable.count(c.bit) == 1) << c.word;
        }
    }
}

TEST(XCTelvaroFlags, CategoryWordsWidenIntoTheMasks) {
    XCTelvaroFlags flags;
    struct Case {
        const wchar_t* word;
        SelectionRequestKind kind;
        std::set<unsigned> bits;
    } cases[] = {
        {L"GRAPH", SelectionRequestKind::VariableSelection, kGraph},
        {L"TABLE", SelectionRequestKind::VariableSelection, kTable},
        {L"LOGGER", SelectionRequestKind::DeviceListing, kTable},
        {L"ALL", SelectionRequestKind::VariableSelection, {6}},
    };
    for (const auto& c : cases) {
        SelectionTypeSet s;
        s.set(2);
        EXPECT_TRUE(addSelectionTypeWord(s, c.word, c.kind)) << c.word;
        std::set<unsigned> expected = c.bits;
        expected.insert(2);
        EXPECT_EQ(bitsOf(s), expected) << c.word;
    }
    SelectionTypeSet all;
    EXPECT_TRUE(addSelectionTypeWord(all, L"ALL", SelectionRequestKind::DeviceListing));
    EXPECT_EQ(all, flags.getMask(1));

    const wchar_t* unknown[] = {L"", L"garm", L"GARM ", L"NONE", L"LOG", nullptr};
    for (const wchar_t* word : unknown) {
        SelectionTypeSet s(0x4u, 0);
        EXPECT_FALSE(addSelectionTypeWord(s, word, SelectionRequestKind::DeviceListing));
        EXPECT_EQ(s, SelectionTypeSet(0x4u, 0));
    }
}

TEST(XCTelvaroFlags, CategoryWordsNeedTheTable) {
    SelectionTypeSet s;
    EXPECT_THROW(addSelectionTypeWord(s, L"LOGGER", SelectionRequestKind::VariableSelection), CoreException);
    EXPECT_TRUE(addSelectionTypeWord(s, L"GARM", SelectionRequestKind::VariableSelection));
    EXPECT_TRUE(addSelectionTypeWord(s, L"ALL", SelectionRequestKind::VariableSelection));
    EXPECT_EQ(bitsOf(s), (std::set<unsigned>{6, 7}));
}

} // namespace
