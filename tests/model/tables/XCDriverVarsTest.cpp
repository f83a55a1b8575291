/*
 * Checks the driver variable table, its cursor and the records it fills, by building small tables
 * in memory and comparing what comes back with expected lists. Most tests add variables through
 * addPlain or addVariable, then look at the same table from two sides: single look-ups by code or
 * name, and the ordered walks gathered by codesInOrder and namesInOrder. One long randomised test
 * keeps a plain std::map beside the table and compares the two after thousands of changes. Tests
 * that look at warnings use a log-capturing fixture and call startCapture right before the step
 * whose lines they count. The cursor tests at the end walk a family by changing one field of the
 * packed code at a time.
 */
#include "model/tables/XCDriverVars.h"

#include "foundation/sys/XCLogSystem.h"
#include "model/tables/TableTestSupport.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVarsIterator.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableFlow.h"
#include "model/variables/XCVSVariableIncremental.h"
#include "model/variables/XCVSVariableTransparent.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The walking order and the iterators come from sorted arrays of entries,
// not from a node per variable.
static_assert(std::is_same<XCDriverVars::CodeMap, std::vector<std::pair<uint32_t, XCVSVariable*>>>::value,
              "codes are kept in a sorted array");
// A change of container would alter which iterators and references stay valid after an insertion,
// so it has to fail here at compile time rather than slip through.
static_assert(std::is_same<XCDriverVars::NameMap, std::vector<std::pair<XCWString, XCVSVariable*>>>::value,
              "names are kept in a sorted array");
static_assert(std::is_same<XCDriverVars::NameLess::is_transparent, void>::value,
              "names given as wide texts are compared in place");

const int32_t kDoubleType = XCVSValue::TypeDOUBLE;

// Fills in the attributes most tests don't care about: aggregation 3, unit 1, units factor 3, 2
// decimals, no store information. Some tests do rely on them, for instance the display factor 3
// and decimals 2 expected after applyDisplayFormats. Returns null when the table refuses the
// variable.
XCVSVariable* addPlain(XCDriverVars& t, uint32_t code, const wchar_t* name, int32_t type = kDoubleType) {
    return t.addVariable(code, name, "<textId>IDS_00001</textId>", type, 3, 1, 3, 2, XCDriverVars::kNotStored,
                         -1);
}

// Besides collecting the keys, the walk checks that each entry's key equals the code of the
// variable it points to. EXPECT is used rather than ASSERT because ASSERT returns without a value,
// which a function returning a vector can't do.
std::vector<uint32_t> codesInOrder(const XCDriverVars& t) {
    std::vector<uint32_t> codes;
    for (auto it = t.begin(); it != t.end(); ++it) {
        EXPECT_EQ(it->first, it->second->getCode());
        codes.push_back(it->first);
    }
    return codes;
}

// The same walk over the name order; the key text and the variable's own name have to agree for
// each entry.
std::vector<std::wstring> namesInOrder(const XCDriverVars& t) {
    std::vector<std::wstring> names;
    for (auto it = t.nameMapBegin(); it != t.nameMapEnd(); ++it) {
        EXPECT_STREQ(it->first.data(), it->second->getName().data());
        names.push_back(it->first.data());
    }
    return names;
}

TEST(XCDriverVars, AddVariableBuildsTheInformations) {
    XCDriverVars t;
    XCVSVariable* v = t.addVariable(0x80000007u, L"API1", "<textId>IDS_24501</textId>", kDoubleType, 1, 4, 3,
                                    2, 0x1000, 12);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getKind(), 0);
    ASSERT_NE(v->getValueInfoConst(), nullptr);
    EXPECT_EQ(v->getValueInfoConst()->getAggregation(), 1);
    EXPECT_EQ(v->getValueInfoConst()->getType(), kDoubleType);
    EXPECT_EQ(v->getUnits(), 4);
    EXPECT_EQ(v->getUnitsFactor(), 3);
    EXPECT_EQ(v->getDecimals(), 2);
    ASSERT_NE(v->getUseInfoConst(), nullptr);
    EXPECT_STREQ(v->getUseInfoConst()->getText().data(), "<textId>IDS_24501</textId>");
    // -500 and 500 are marks, not real formats: they mean that the display follows the value's own
    // factor and decimals. getVariableInfo resolves them when it fills a record.
    EXPECT_EQ(v->getDisplayUnitsFactor(), -500);
    EXPECT_EQ(v->getDisplayDecimals(), 500);
    ASSERT_NE(v->getStoreInfo(), nullptr);
    EXPECT_EQ(v->getStoreInfo()->getStoreType(), 0x1000);
    EXPECT_EQ(v->getStoreInfo()->getStoreCode(), 12);
    // Starts at 1 so that the check shows getFlags overwriting the caller's word; starting from 0
    // would also pass if nothing were written.
    uint64_t flags = 1;
    v->getFlags(flags);
    EXPECT_EQ(flags, 0u) << "addVariable sets no flag";

    XCVSVariable* unstored = addPlain(t, 2, L"X");
    ASSERT_NE(unstored, nullptr);
    EXPECT_EQ(unstored->getStoreInfo(), nullptr) << "store type 0xc000 means not stored";

    XCVSVariableFlow* flow = t.addFlowVariableImpl(L"FLOW", 3, nullptr, kDoubleType, 3, 0, 0, 0, 0xc000, -1);
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->getKind(), 1);
    XCVSVariable* remote = t.addRemoteVariableByName(L"R.X", 4, nullptr, kDoubleType, 3, 0, 0, 0, 0xc000, -1);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->getKind(), 3);
    XCVSVariableTransparent* transparent = t.addTransparentVariable(5, L"T");
    ASSERT_NE(transparent, nullptr);
    // A transparent variable starts without value information of its own, so code that handles
    // variables of a table in general must expect null here.
    EXPECT_EQ(transparent->getValueInfoConst(), nullptr);
    // The different kinds share one table and one count: two added as plain variables, one flow,
    // one remote and one transparent.
    EXPECT_EQ(t.variableCount(), 5u);
}

TEST(XCDriverVars, WalksCodesUnsignedAndNamesInWideOrder) {
    XCDriverVars t;
    const struct {
        uint32_t code;
        const wchar_t* name;
    } rows[] = {
        {0x80000001u, L"b"}, {kCodeStatus, L"STATUS"}, {0, L"PTIME"},   {kCodeName, L"NAME"},
        {0x7FFFFFFFu, L"Z"}, {0xFFFFFFFFu, L"a"},      {17, L"\u00e9"}, {kCodeDescription, L"DESCRIPTION"},
    };
    // The rows are added out of order for both keys, so neither expected list can result from
    // insertion order.
    for (const auto& r : rows)
        ASSERT_NE(addPlain(t, r.code, r.name), nullptr);
    EXPECT_EQ(codesInOrder(t), (std::vector<uint32_t>{0, 17, kCodeName, kCodeDescription, kCodeStatus,
                                                      0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFFu}));
    EXPECT_EQ(namesInOrder(t), (std::vector<std::wstring>{L"DESCRIPTION", L"NAME", L"PTIME", L"STATUS", L"Z",
                                                          L"a", L"b", L"\u00e9"}));
}

TEST(XCDriverVars, LookupsFindByCodeAndByNameWithoutChangingTheTable) {
    XCDriverVars t;
    // A table the size of a large analyser and more: every lookup lands.
    std::vector<XCVSVariable*> added;
    for (uint32_t i = 0; i < 3000; ++i) {
        // The codes are distinct multiples of 7919, with the top bit added for odd i: 0 gives 0, 1
        // gives 0x80000000 + 7919, 2 gives 15838. The largest product, 2999 * 7919 = 23749081,
        // stays below the modulus, so no two values of i meet. Code 1 never occurs, which the
        // failed look-ups below depend on.
        const uint32_t code = (i % 2 ? 0x80000000u : 0u) | (i * 7919u % 0x7FFFFFFFu);
        const std::wstring name = L"V" + std::to_wstring(i);
        added.push_back(addPlain(t, code, name.c_str()));
        ASSERT_NE(added.back(), nullptr);
    }
    for (XCVSVariable* v : added) {
        ASSERT_EQ(t.getVariable(v->getCode()), v);
        ASSERT_EQ(t.findVariable(v->getCode()), v);
        ASSERT_TRUE(t.containsCode(v->getCode()));
        ASSERT_EQ(t.find(v->getCode())->second, v);
        ASSERT_EQ(t.findVariableByName(v->getName().data()), v);
        ASSERT_TRUE(t.hasVariableName(v->getName().data()));
        ASSERT_EQ(t.findByNameConst(v->getName().data())->second, v);
    }
    // Taken before the failed look-ups and compared after them, so that a miss which inserted an
    // empty entry, as operator[] of a std::map does, would show up.
    const std::vector<uint32_t> before = codesInOrder(t);
    EXPECT_EQ(t.getVariable(1), nullptr);
    EXPECT_FALSE(t.containsCode(1));
    EXPECT_TRUE(t.find(1) == t.end());
    // The cast selects the const end(), to match the iterator that findConst returns.
    EXPECT_TRUE(t.findConst(1) == static_cast<const XCDriverVars&>(t).end());
    EXPECT_EQ(t.findVariableByName(L"v0"), nullptr) << "names are case-sensitive";
    // A null name is an accepted argument that simply finds nothing; callers need no check of
    // their own.
    EXPECT_EQ(t.findVariableByName(nullptr), nullptr);
    EXPECT_FALSE(t.hasVariableName(L""));
    EXPECT_EQ(t.variableCount(), 3000u);
    EXPECT_EQ(codesInOrder(t), before);
}

// Names that are prefixes of one another, short and far longer than a
// cache line, and names outside ASCII: a look-up matches the whole name,
// never a prefix or an extension of it, also after removals.
TEST(XCDriverVars, NameLookupsMatchWholeNamesOfAnyLength) {
    XCDriverVars t;
    std::vector<std::wstring> names;
    for (size_t n = 1; n <= 70; ++n)
        names.push_back(std::wstring(n, L'A'));
    names.push_back(L"W\u00e4rme \u2192 \U0001F525");
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_NE(addPlain(t, 100u + static_cast<uint32_t>(i), names[i].c_str()), nullptr) << i;
    // The name at index i has code 100 + i, so "A" is 100, "AA" is 101 and the non-ASCII name, at
    // index 70, is 170. Both look-ups have to reach the same object.
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(t.getVariable(100u + static_cast<uint32_t>(i)), t.findVariableByName(names[i].c_str()))
            << i;
    // The three misses come close on purpose: one character longer than the longest stored name,
    // one stored name without its last character, and one differing only in case.
    EXPECT_EQ(t.findVariableByName(std::wstring(71, L'A').c_str()), nullptr);
    EXPECT_EQ(t.findVariableByName(L"W\u00e4rme \u2192 "), nullptr);
    EXPECT_EQ(t.findVariableByName(L"W\u00c4RME \u2192 \U0001F525"), nullptr);
    // Every other one goes; the rest are still found, the removed ones not.
    for (size_t i = 0; i < names.size(); i += 2)
        ASSERT_TRUE(t.removeVariableByName(names[i].c_str())) << i;
    // Removal hit the even indices, so "A" (100) is gone and "AA" (101) stays, and so on; the
    // non-ASCII name at index 70 is among the removed. Every survivor thus had a removed neighbour
    // of nearly the same text.
    for (size_t i = 0; i < names.size(); ++i) {
        XCVSVariable* found = t.findVariableByName(names[i].c_str());
        if (i % 2) {
            ASSERT_TRUE(found && found->getCode() == 100u + i) << i;
        } else {
            ASSERT_EQ(found, nullptr) << i;
        }
    }
}

// Empty because only the name matters: GoogleTest uses the fixture's class name as the suite name,
// and one suite can't mix TEST with TEST_F. The log tests therefore need a name apart from
// XCDriverVars.
class XCDriverVarsLog : public WarningLogFixture {};

TEST_F(XCDriverVarsLog, DuplicateNameOrCodeIsRefusedWithOneWarning) {
    XCDriverVars t;
    XCVSVariable* first = addPlain(t, 0x80000007u, L"API1");
    ASSERT_NE(first, nullptr);
    const struct {
        uint32_t code;
        const wchar_t* name;
    } duplicates[] = {
        {0x80000008u, L"API1"}, // same name, new code
        {0x80000007u, L"API2"}, // same code, new name
        {0x80000007u, L"API1"}, // both
    };
    for (const auto& d : duplicates) {
        // Capturing restarts for each row, so the count of one line applies to that single refusal
        // and not to the sum of them.
        startCapture();
        EXPECT_EQ(addPlain(t, d.code, d.name), nullptr);
        const std::vector<std::string> lines = capturedLines();
        ASSERT_EQ(lines.size(), 1u);
        // The warning describes the variable already in the table, not the refused one. Row one
        // asks for id 80000008 and row two for the name API2, yet the text is the same for all
        // three.
        EXPECT_EQ(lines[0],
                  "Variable to be added named 'API1' (id 80000007) already exists in current driver!");
        EXPECT_EQ(t.variableCount(), 1u);
        EXPECT_EQ(t.getVariable(0x80000007u), first);
        EXPECT_EQ(t.findVariableByName(L"API1"), first);
        // A refusal must leave no half entry: the free code of row one and the free name of row
        // two may not have been registered before the clash in the other key was noticed.
        EXPECT_EQ(t.getVariable(0x80000008u), nullptr);
        EXPECT_EQ(t.findVariableByName(L"API2"), nullptr);
    }

    // insertVariable leaves a refused variable with its caller.
    XCVSVariable own(L"API1", 1, nullptr);
    startCapture();
    // The code 1 is free and only the name clashes, so the name alone is enough for a refusal. As
    // the object is a local one, it must stay out of the table, or the table would point to it
    // after its scope ends.
    EXPECT_FALSE(t.insertVariable(&own));
    EXPECT_EQ(capturedLines().size(), 1u);
    EXPECT_FALSE(t.insertVariable(nullptr));
    EXPECT_EQ(t.getVariable(1), nullptr);
}

TEST(XCDriverVars, RemoveAndClear) {
    XCDriverVars t;
    ASSERT_TRUE(t.createVariables());
    // These pointers are kept to compare identity later: clear(false) and rebuild must keep the
    // very same NAME and DESCRIPTION objects, not create equal ones, so that pointers held
    // elsewhere stay usable.
    XCVSVariable* name = t.getVariable(kCodeName);
    XCVSVariable* description = t.getVariable(kCodeDescription);
    addPlain(t, 0x80000007u, L"API1");
    addPlain(t, 0x80000008u, L"API2");

    EXPECT_FALSE(t.removeVariable(0x1234));
    EXPECT_FALSE(t.removeVariableByName(L"NOPE"));
    EXPECT_FALSE(t.removeVariableByName(nullptr));
    EXPECT_TRUE(t.removeVariable(0x80000007u));
    // Removal through one key must clear the other as well: removed by code, the variable is gone
    // by name, and below the other way round.
    EXPECT_FALSE(t.hasVariableName(L"API1"));
    EXPECT_TRUE(t.removeVariableByName(L"API2"));
    EXPECT_FALSE(t.containsCode(0x80000008u));
    // What remains are the four variables made by createVariables; the two API entries were added
    // and removed again.
    EXPECT_EQ(t.variableCount(), 4u);

    addPlain(t, 0x80000007u, L"API1");
    // With false the call drops everything except NAME and DESCRIPTION, the time and status
    // variables included; with true, further down, those two go as well.
    EXPECT_TRUE(t.clear(false));
    EXPECT_EQ(codesInOrder(t), (std::vector<uint32_t>{kCodeName, kCodeDescription}));
    EXPECT_EQ(t.getVariable(kCodeName), name) << "the same objects survive";
    EXPECT_EQ(t.findVariableByName(L"DESCRIPTION"), description);

    // Puts back the two standard variables that clear(false) dropped and accepts the two still
    // present, without a second NAME or DESCRIPTION.
    EXPECT_TRUE(t.rebuild());
    EXPECT_EQ(codesInOrder(t),
              (std::vector<uint32_t>{kCodeName, kCodeDescription, kCodeLastReadingTime, kCodeStatus}));
    EXPECT_EQ(t.getVariable(kCodeName), name);

    EXPECT_TRUE(t.clear(true));
    EXPECT_EQ(t.variableCount(), 0u);
    EXPECT_TRUE(t.nameMapBegin() == t.nameMapEnd());

    // Clearing a table without NAME and DESCRIPTION keeps nothing.
    addPlain(t, 5, L"X");
    EXPECT_TRUE(t.clear(false));
    EXPECT_EQ(t.variableCount(), 0u);
}

// Lookups by code and by name must agree with the walk after any mix of
// additions, removals by code and by name, refused duplicates and clears:
// the hashed lookups are kept beside the ordered maps, and a removal that
// broke a probe run would lose variables that are still in the table.
TEST(XCDriverVars, LookupsAgreeWithTheWalkAfterManyChanges) {
    initLogSystem(L"NONE", L"", nullptr); // refused duplicates warn
    XCDriverVars t;
    std::map<uint32_t, std::wstring> model; // what the table should hold
    // The fixed seed makes a failure repeatable. The draws use % instead of a standard
    // distribution, whose results may differ between libraries, while the output of mt19937 is
    // laid down by the standard.
    std::mt19937 random(7);
    // Few distinct codes and names, so that additions hit taken ones and
    // removals hit present ones often; codes differing only in high bits
    // (structured families) and in low bits both occur.
    auto codeOf = [](uint32_t k) { return k % 3 == 0 ? 0x80000000u | (k << 9) : k * 4096u + 1u; };
    // Both functions are one-to-one over the 1200 keys. codeOf(1) is 4097, codeOf(2) is 8193 and
    // codeOf(3) is 0x80000600; the top bit keeps the multiples of 3 apart from the rest.
    auto nameOf = [](uint32_t k) { return L"N" + std::to_wstring(k); };
    // Tests every possible key and not just those in the model, so an entry that should have gone
    // is found as surely as one that was lost. An ASSERT in here leaves only the lambda, which is
    // why callers test HasFatalFailure after each call.
    auto check = [&](const char* when) {
        ASSERT_EQ(t.variableCount(), model.size()) << when;
        for (uint32_t k = 0; k < 1200; ++k) {
            const uint32_t code = codeOf(k);
            const auto inModel = model.find(code);
            XCVSVariable* byCode = t.getVariable(code);
            ASSERT_EQ(byCode != nullptr, inModel != model.end()) << when << ", code " << code;
            ASSERT_EQ(t.containsCode(code), inModel != model.end()) << when;
            if (byCode) {
                ASSERT_EQ(byCode->getCode(), code) << when;
                ASSERT_EQ(t.findVariableByName(inModel->second.c_str()), byCode) << when;
                ASSERT_TRUE(t.hasVariableName(inModel->second.c_str())) << when;
            }
            // A name whose variable is gone (or holds another code) is not found
            // under the old variable.
            XCVSVariable* byName = t.findVariableByName(nameOf(k).c_str());
            if (byName) {
                ASSERT_STREQ(byName->getName().data(), nameOf(k).c_str()) << when;
            }
            // Compares two separate ways to a name, the direct look-up and the iterator one; a
            // missing name must be null in the first and the end position in the second.
            ASSERT_EQ(byName, t.findByNameConst(nameOf(k).c_str()) == t.nameMapEnd()
                                  ? nullptr
                                  : t.findByNameConst(nameOf(k).c_str())->second)
                << when;
        }
    };
    for (int round = 0; round < 6; ++round) {
        for (int step = 0; step < 4000; ++step) {
            const uint32_t k = random() % 1200;
            // Names are paired with other keys now and then, so that a name
            // and a code taken by two different variables are refused too.
            const uint32_t nameKey = random() % 8 == 0 ? random() % 1200 : k;
            const uint32_t code = codeOf(k);
            const std::wstring name = nameOf(nameKey);
            // Two of four outcomes add and one each removes by code and by name, so that the table
            // neither fills up for good nor runs empty.
            switch (random() % 4) {
            case 0:
            case 1: {
                // The model is keyed by code only, so finding a taken name needs a scan. An
                // addition counts as accepted only if both code and name are free.
                bool nameTaken = false;
                for (const auto& entry : model)
                    nameTaken = nameTaken || entry.second == name;
                const bool accepted = !model.count(code) && !nameTaken;
                ASSERT_EQ(addPlain(t, code, name.c_str()) != nullptr, accepted);
                if (accepted)
                    model[code] = name;
                break;
            }
            case 2:
                // The erase inside the assertion is the step that keeps the model in line with the
                // table. GoogleTest evaluates each argument once, so it runs exactly once.
                ASSERT_EQ(t.removeVariable(code), model.erase(code) == 1);
                break;
            default: {
                auto it = model.begin();
                while (it != model.end() && it->second != name)
                    ++it;
                ASSERT_EQ(t.removeVariableByName(name.c_str()), it != model.end());
                if (it != model.end())
                    model.erase(it);
                break;
            }
            }
        }
        check("after changes");
        ASSERT_FALSE(HasFatalFailure());
        // Clearing halfway makes the remaining three rounds refill a table that has already been
        // used, where left-over look-up slots would show.
        if (round == 2) {
            ASSERT_TRUE(t.clear(true));
            model.clear();
            check("after clearing");
            ASSERT_FALSE(HasFatalFailure());
        }
    }
}

TEST(XCDriverVars, VariableInfoResolvesTheDisplayMarksAndJoinsTheFlags) {
    XCDriverVars t;
    XCVSVariable* v = t.addVariable(0x80000007u, L"API1", "<textId>IDS_24501</textId>", kDoubleType, 1, 4, 3,
                                    2, 0xc000, -1);
    // The bits end up divided between the value and use informations, and getVariableInfo joins
    // them again: 4 + 8 + 16 = 28. The -1 adds no bit.
    v->setFlagBits(2, 3, 4, -1);
    VariableInfo info;
    ASSERT_TRUE(t.getVariableInfo(0x80000007u, info));
    EXPECT_STREQ(info.name, L"API1");
    EXPECT_STREQ(info.description, "<textId>IDS_24501</textId>");
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.type, kDoubleType);
    EXPECT_EQ(info.aggregation, 1);
    EXPECT_EQ(info.unit, 4);
    EXPECT_EQ(info.unitsFactor, 3);
    EXPECT_EQ(info.decimals, 2);
    EXPECT_EQ(info.displayUnitsFactor, 3) << "-500 means the value's factor";
    EXPECT_EQ(info.displayDecimals, 2) << "500 means the value's decimals";
    EXPECT_EQ(info.flags.to_ullong(), (1u << 2) | (1u << 3) | (1u << 4))
        << "bit 3 from the value, 2 and 4 from use";

    // Explicit display settings win over the value's factor 3 and decimals 2. The 0 is a real
    // setting here and must not be taken for "not set".
    v->setDisplayFormat(6, 0);
    ASSERT_TRUE(t.getVariableInfo(0x80000007u, info));
    EXPECT_EQ(info.displayUnitsFactor, 6);
    EXPECT_EQ(info.displayDecimals, 0);

    // Without informations.
    t.addTransparentVariable(9, L"T");
    // The record still holds the data of API1, so these checks also show that each field is reset:
    // the description, for one, goes from a text back to null.
    ASSERT_TRUE(t.getVariableInfo(9, info));
    EXPECT_STREQ(info.name, L"T");
    EXPECT_EQ(info.kind, -1);
    EXPECT_EQ(info.type, 0);
    EXPECT_EQ(info.unitsFactor, 500);
    EXPECT_EQ(info.decimals, 0);
    EXPECT_EQ(info.description, nullptr);
    EXPECT_EQ(info.displayUnitsFactor, 500);
    EXPECT_EQ(info.displayDecimals, 0);
    EXPECT_TRUE(info.flags.none());

    // An absent code leaves the record as it was.
    info.kind = 1234;
    EXPECT_FALSE(t.getVariableInfo(10, info));
    EXPECT_FALSE(t.getVariableInfoWithRange(10, info));
    EXPECT_EQ(info.kind, 1234);
}

TEST(XCDriverVars, RangesAndEnumerationsByFamilyAndType) {
    // Each row gives a code and type and the range expected for them. The first two rows share the
    // type BYTE, yet only the structured code gets 0 to 255; 0x1234 gets the free range. Families
    // 42 and 52 with cardinal 1 add enumerations, 32 and 33 cap at 1.9999, and the rows from
    // family 5 on follow the type alone.
    const struct {
        uint32_t code;
        int32_t type;
        double minimum, maximum;
        int32_t freeRange;
        std::vector<int32_t> enumValues;
        std::vector<std::string> enumTexts;
    } cases[] = {
        {0x1234, XCVSValue::TypeBYTE, 0.0, DBL_MAX, 1, {}, {}},
        {packStructuredCode(1, 1, 0, 0, 0, 0, 0, 7), XCVSValue::TypeBYTE, 0.0, 255.0, 0, {}, {}},
        {packStructuredCode(0, 0, 0, 0, 0, 0, 1, 42),
         XCVSValue::TypeBYTE,
         0.0,
         DBL_MAX,
         1,
         {0, 1},
         {"<textId>IDS_00607</textId>", "<textId>IDS_00608</textId>"}},
        {packStructuredCode(0, 0, 0, 0, 0, 0, 1, 52),
         XCVSValue::TypeBYTE,
         0.0,
         DBL_MAX,
         1,
         {1},
         {"<textId>IDS_24544</textId>"}},
        {packStructuredCode(0, 0, 1, 0, 0, 0, 0, 32), kDoubleType, 0.0, 1.9999, 1, {}, {}},
        {packStructuredCode(0, 0, 1, 0, 1, 0, 0, 33), kDoubleType, 0.0, 1.9999, 1, {}, {}},
        {packStructuredCode(0, 0, 0, 0, 0, 0, 0, 5),
         XCVSValue::TypeLONG,
         -2147483648.0,
         2147483647.0,
         0,
         {},
         {}},
        {packStructuredCode(0, 0, 0, 0, 0, 0, 0, 6),
         XCVSValue::TypeINT,
         -2147483648.0,
         2147483647.0,
         0,
         {},
         {}},
        {packStructuredCode(0, 0, 0, 0, 0, 0, 0, 8), XCVSValue::TypeULONG, 0.0, 4294967295.0, 0, {}, {}},
        {packStructuredCode(0, 0, 0, 0, 0, 0, 0, 9), XCVSValue::TypeUINT, 0.0, 4294967295.0, 0, {}, {}},
        {packStructuredCode(0, 0, 0, 0, 0, 0, 0, 10), XCVSValue::TypeWORD, 0.0, 65535.0, 0, {}, {}},
        {packStructuredCode(0, 0, 0, 0, 0, 0, 0, 11),
         XCVSValue::TypeFLOAT,
         -3.4028234663852886e38,
         3.4028234663852886e38,
         0,
         {},
         {}},
        {packStructuredCode(0, 0, 0, 0, 0, 0, 0, 12), kDoubleType, -DBL_MAX, DBL_MAX, 0, {}, {}},
        {packStructuredCode(0, 0, 0, 0, 0, 0, 0, 13), XCVSValue::TypeWCHAR, 0.0, DBL_MAX, 0, {}, {}},
        {packStructuredCode(0, 0, 0, 0, 0, 0, 0, 14), XCVSValue::TypeDATE, 0.0, DBL_MAX, 0, {}, {}},
    };
    XCDriverVars t;
    int n = 0;
    // All rows go into one table before any is read, so codes must be distinct across the rows;
    // the names V0, V1 and so on only have to be unique.
    for (const auto& c : cases) {
        const std::wstring name = L"V" + std::to_wstring(n++);
        ASSERT_NE(addPlain(t, c.code, name.c_str(), c.type), nullptr);
    }
    VariableInfo info;
    // Left-overs of an earlier call are replaced.
    info.enumValues = {7, 8, 9};
    info.enumTexts.resize(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.code);
        ASSERT_TRUE(t.getVariableInfoWithRange(c.code, info));
        EXPECT_EQ(info.type, c.type);
        // The bounds are compared exactly, without a tolerance, so a new row needs the literal
        // that yields the very same double.
        EXPECT_EQ(info.minimum, c.minimum);
        EXPECT_EQ(info.maximum, c.maximum);
        EXPECT_EQ(info.freeRange, c.freeRange);
        EXPECT_EQ(info.enumValues, c.enumValues);
        std::vector<std::string> texts;
        for (const XCString& text : info.enumTexts)
            texts.push_back(text.data());
        EXPECT_EQ(texts, c.enumTexts);
    }
}

TEST(XCDriverVars, FindByStdCodeTakesTheFirstCodeAndNever313) {
    XCDriverVars t;
    t.addVariable(0x80000002u, L"B", nullptr, kDoubleType, 3, 0, 0, 0, 0x1000, 45);
    t.addVariable(0x00000010u, L"A", nullptr, kDoubleType, 3, 0, 0, 0, 0x5000, 45);
    t.addVariable(0x00000020u, L"C", nullptr, kDoubleType, 3, 0, 0, 0, 0x1000, 313);
    addPlain(t, 0x30, L"D");
    ASSERT_NE(t.findByStdCode(45), nullptr);
    // A wins although B was added first, since 0x10 precedes 0x80000002 in unsigned order. The
    // store types differ (0x5000 and 0x1000), so the search goes by store code alone.
    EXPECT_STREQ(t.findByStdCode(45)->getName().data(), L"A");
    EXPECT_EQ(t.findByStdCode(313), nullptr);
    EXPECT_EQ(t.findByStdCode(-1), nullptr) << "a variable without store information has no store code";
    EXPECT_EQ(t.findByStdCode(46), nullptr);
}

TEST(XCDriverVars, WholeTableOperations) {
    XCDriverVars t;
    // In packStructuredCode the value type comes first, then phase and tariff, with the balance
    // fifth, the cardinal seventh and the family last. So a and b are phases 1 and 2 of family 7,
    // and c belongs to family 4.
    XCVSVariable* a = addPlain(t, packStructuredCode(1, 1, 0, 0, 0, 0, 0, 7), L"API1");
    XCVSVariable* b = addPlain(t, packStructuredCode(1, 2, 0, 0, 0, 0, 0, 7), L"API2");
    XCVSVariable* c = addPlain(t, packStructuredCode(1, 1, 0, 0, 0, 0, 0, 4), L"AI1");
    t.addTransparentVariable(0x99, L"T")->setWrapped(c);
    t.addTransparentVariable(0x9A, L"U"); // wraps nothing

    EXPECT_EQ(a->getDisplayUnitsFactor(), -500);
    // Replaces the marks -500 and 500 by the value's own factor and decimals in the variables
    // themselves, whereas getVariableInfo resolves them only in its record. The table holds a
    // wrapper around nothing, which the pass has to get through.
    t.applyDisplayFormats();
    EXPECT_EQ(a->getDisplayUnitsFactor(), 3);
    EXPECT_EQ(a->getDisplayDecimals(), 2);
    EXPECT_EQ(c->getDisplayUnitsFactor(), 3);

    t.setFamilyDisabled(7, true);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(c->isEnabled());
    t.setFamilyDisabled(7, false);
    EXPECT_TRUE(a->isEnabled());

    // The fields after the value are family 7, value type 1 and phase 2, which lead to b. The Alt
    // form takes the family first and the value third. Phase 3, tried last, has no variable, so
    // the call returns false.
    EXPECT_TRUE(t.setValueDoubleByFields(230.5, 7, 1, 2, 0, 0, 0));
    double value = 0;
    EXPECT_EQ(b->getValueDouble(value), 230.5);
    EXPECT_TRUE(t.setValueDoubleByFieldsAlt(4, 0, 5.25, 1, 1, 0, 0));
    EXPECT_EQ(c->getValueDouble(value), 5.25);
    EXPECT_FALSE(t.setValueDoubleByFields(1.0, 7, 1, 3, 0, 0, 0));
}

// Two incremental counters; one reading sequence that is a rollover only for
// the entry (maximum 1000, factor 0.9): base 100, last 950, then 50; without
// the entry the fall is a reset, which adds nothing.
double incrementAfterWrap(XCVSVariableIncremental& v) {
    v.setValueDouble(100);
    v.setValueDouble(950);
    v.setValueDouble(50);
    double out = 0;
    // With the entry, 950 lies above 0.9 * 1000 = 900 and the fall counts as a rollover: 850 up to
    // 950, then 1000 - 950 + 50 + 1 = 101, in all 951. The extra 1 is the step from 1000 to 0.
    // Without it the result stays 850.
    return v.getValueDouble(out);
}

TEST(XCDriverVars, RolloverReachesOnlyIncrementalVariables) {
    for (bool byFamily : {false, true}) {
        XCDriverVars t;
        auto* inFamily =
            new XCVSVariableIncremental(L"C1", packStructuredCode(0, 0, 0, 0, 0, 0, 1, 43), nullptr);
        auto* other =
            new XCVSVariableIncremental(L"E1", packStructuredCode(0, 0, 0, 0, 0, 0, 1, 20), nullptr);
        for (XCVSVariable* v : {static_cast<XCVSVariable*>(inFamily), static_cast<XCVSVariable*>(other)}) {
            // These objects are built directly and not through addVariable, so their value
            // information has to be created by hand.
            v->createValueInfo(kDoubleType, 0, 0, 0, 0, XCVSFlagSet());
            ASSERT_TRUE(t.insertVariable(v));
        }
        t.addTransparentVariable(5, L"T")->setWrapped(inFamily); // reports kind 11 but keeps no rollovers
        addPlain(t, 6, L"P");
        if (byFamily)
            t.addIncrementalRolloverForFamily(43, 1000.0, 0.9, false);
        else
            t.addIncrementalRollover(1000.0, 0.9, false);
        EXPECT_EQ(incrementAfterWrap(*inFamily), 951.0);
        // Family 20 lies outside the family-wide call for 43, so it keeps the reset result of 850;
        // the call without a family reaches both.
        EXPECT_EQ(incrementAfterWrap(*other), byFamily ? 850.0 : 951.0);
    }
}

TEST(XCDriverVars, SharedStorePairsAreListed) {
    XCDriverVars t;
    t.addVariable(10, L"A", nullptr, kDoubleType, 3, 0, 0, 0, 0x7000, 3903);
    t.addVariable(11, L"B", nullptr, kDoubleType, 3, 0, 0, 0, 0x7000, 3903);
    t.addVariable(12, L"C", nullptr, kDoubleType, 3, 0, 0, 0, 0x8000, 3903); // other store type
    t.addVariable(13, L"D", nullptr, kDoubleType, 3, 0, 0, 0, 0x7000, -1);
    t.addVariable(14, L"E", nullptr, kDoubleType, 3, 0, 0, 0, 0x7000, -1); // no stored code: not a column
    t.addVariable(9, L"F", nullptr, kDoubleType, 3, 0, 0, 0, 0x1000, 12);
    t.addVariable(15, L"G", nullptr, kDoubleType, 3, 0, 0, 0, 0x1000, 12);
    t.addVariable(16, L"H", nullptr, kDoubleType, 3, 0, 0, 0, 0x1000, 12);
    const std::vector<XCDriverVars::SharedStorePair> shared = t.findSharedStorePairs();
    // Groups are ordered by store type and then hold their codes in ascending order, whatever the
    // order of adding. F, G and H form one group of three, not three pairs. C shares the store
    // code 3903 but not the type, so it is left out.
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0].storeType, 0x1000);
    EXPECT_EQ(shared[0].storeCode, 12);
    EXPECT_EQ(shared[0].codes, (std::vector<uint32_t>{9, 15, 16}));
    EXPECT_EQ(shared[1].storeType, 0x7000);
    EXPECT_EQ(shared[1].storeCode, 3903);
    EXPECT_EQ(shared[1].codes, (std::vector<uint32_t>{10, 11}));
}

TEST_F(XCDriverVarsLog, SharedStorePairsAreWarnedOnce) {
    XCDriverVars t;
    t.addVariable(10, L"KGCO2", nullptr, kDoubleType, 3, 0, 0, 0, 0x7000, 3903);
    t.addVariable(11, L"NKGCO2T4", nullptr, kDoubleType, 3, 0, 0, 0, 0x7000, 3903);
    startCapture();
    EXPECT_EQ(t.warnSharedStorePairs(), 1u);
    const std::vector<std::string> lines = capturedLines();
    ASSERT_EQ(lines.size(), 1u);
    // The store type is printed in hexadecimal without a prefix and the store code in decimal; the
    // names follow the order of the codes.
    EXPECT_EQ(lines[0],
              "Variables KGCO2, NKGCO2T4 share the stored column (store type 7000, store code 3903)!");
}

// ---- the family cursor ----

std::vector<std::wstring> walk(XCDriverVarsIterator it) {
    std::vector<std::wstring> names;
    // The limit of 200 steps turns a cursor that never ends into a failed comparison instead of a
    // hanging test. The cursor comes in by value, so the caller's own one stays where it was.
    for (int guard = 0; *it && guard < 200; ++guard, ++it)
        names.push_back((*it)->getName().data());
    return names;
}

TEST(XCDriverVarsIterator, AdvancesOneFieldAndSkipsOnlyWhereTheModeSays) {
    XCDriverVars t;
    // Phases 1, 2, 4, 5 and 6 of family 1 (3 absent); value types 1 and 3 of
    // family 4 (2 absent); tariffs 1, 2 and 4 of family 20; cardinals 1, 2
    // and 127 of family 41.
    for (int phase : {1, 2, 4, 5, 6})
        addPlain(t, packStructuredCode(1, phase, 0, 0, 0, 0, 0, 1), (L"V" + std::to_wstring(phase)).c_str());
    for (int valueType : {1, 3})
        addPlain(t, packStructuredCode(valueType, 1, 0, 0, 0, 0, 0, 4),
                 (L"A" + std::to_wstring(valueType)).c_str());
    for (int tariff : {1, 2, 4})
        addPlain(t, packStructuredCode(0, 4, tariff, 0, 0, 0, 0, 20),
                 (L"AET" + std::to_wstring(tariff)).c_str());
    for (int cardinal : {1, 2, 127})
        addPlain(t, packStructuredCode(0, 0, 0, 0, 0, 0, cardinal, 41),
                 (L"DI" + std::to_wstring(cardinal)).c_str());
    addPlain(t, packStructuredCode(0, 0, 0, 0, 1, 0, 0, 102), L"NCAPACITY");
    addPlain(t, packStructuredCode(0, 0, 0, 0, 0, 0, 0, 102), L"CAPACITY");

    XCDriverVarsIterator it;
    // Mode 2 steps the phase and mode 1 the value type, and both pass over one missing number.
    // Here the arguments after the mode are family, value type and phase.
    it.initByFields(&t, 2, 1, 1, 1, 0);
    EXPECT_EQ(walk(it), (std::vector<std::wstring>{L"V1", L"V2", L"V4", L"V5", L"V6"}))
        << "phase 3 is skipped; after 5 the next phase is still tried";
    it.initByFields(&t, 1, 4, 1, 1, 0);
    EXPECT_EQ(walk(it), (std::vector<std::wstring>{L"A1", L"A3"}));
    // The Alt form takes family, phase, balance and tariff after the mode. Mode 3 tries only the
    // next tariff: 3 is absent, so the walk ends and AET4 is never reached.
    it.initByFieldsAlt(&t, 3, 20, 4, 0, 1, 0, 0);
    EXPECT_EQ(walk(it), (std::vector<std::wstring>{L"AET1", L"AET2"})) << "tariff steps by one only";
    // Mode 7 steps the cardinal, also without skipping, so the gap after 2 hides 127 from this
    // walk.
    it.initByFieldsMode7(&t, 41, 1, 0, 0, 0);
    EXPECT_EQ(walk(it), (std::vector<std::wstring>{L"DI1", L"DI2"}));
    it.initByFieldsMode7Alt(&t, 41, 127, 0, 0, 0, 0);
    EXPECT_EQ(walk(it), (std::vector<std::wstring>{L"DI127"})) << "the cardinal does not wrap to 0";
    it.initByFieldsAlt(&t, 5, 102, 0, 0, 0, 0, 0);
    EXPECT_EQ(walk(it), (std::vector<std::wstring>{L"CAPACITY", L"NCAPACITY"}));
    it.initByFieldsAlt(&t, 5, 102, 0, 1, 0, 0, 0);
    EXPECT_EQ(walk(it), (std::vector<std::wstring>{L"NCAPACITY"})) << "balance 1 is the last";
    // The fields do name an existing variable, V1, so it is the mode alone that leaves the cursor
    // empty.
    for (int mode : {0, 8, -1}) {
        it.initByFields(&t, mode, 1, 1, 1, 0);
        EXPECT_EQ(*it, nullptr) << mode;
    }
    for (int mode : {9, 100}) {
        it.initByCode(&t, mode, packStructuredCode(1, 1, 0, 0, 0, 0, 0, 1));
        EXPECT_EQ(walk(it), (std::vector<std::wstring>{L"V1"})) << "mode " << mode << " does not advance";
    }
    it.initByCode(&t, 2, 0x1234);
    EXPECT_EQ(*it, nullptr);
}

TEST(XCDriverVarsIterator, EqualityAndPostIncrement) {
    XCDriverVars t;
    XCDriverVars other;
    XCVSVariable* v1 = addPlain(t, packStructuredCode(1, 1, 0, 0, 0, 0, 0, 1), L"V1");
    XCVSVariable* v2 = addPlain(t, packStructuredCode(1, 2, 0, 0, 0, 0, 0, 1), L"V2");
    const XCDriverVarsIterator end(&t);

    XCDriverVarsIterator it(2, &t, v1);
    EXPECT_TRUE(it != end);
    EXPECT_TRUE(it == XCDriverVarsIterator(2, &t, v1));
    EXPECT_TRUE(it != XCDriverVarsIterator(3, &t, v1)) << "the mode counts while on a variable";
    EXPECT_TRUE(it != XCDriverVarsIterator(2, &other, v1));
    // Any two cursors at the end of the same table are equal, so a loop can compare against an end
    // built without knowing the mode.
    EXPECT_TRUE(XCDriverVarsIterator(5, &t, nullptr) == end) << "the mode does not count at the end";
    EXPECT_TRUE(XCDriverVarsIterator() != end) << "different tables";

    // Returns the old position and moves the cursor itself, here from phase 1 to phase 2.
    XCDriverVarsIterator before = it.postIncrement();
    EXPECT_EQ(*before, v1);
    EXPECT_EQ(*it, v2);
    ++it;
    EXPECT_TRUE(it == end);
    ++it; // nothing at the end
    EXPECT_TRUE(it == end);
    XCDriverVarsIterator copy(before);
    // Changing the mode keeps the current variable and only affects the next step: from V1, whose
    // cardinal is 0, mode 7 looks for cardinal 1 although mode 2 would have found V2.
    copy.setMode(7);
    ++copy;
    EXPECT_EQ(*copy, nullptr) << "no cardinal 1 in the table";
}

} // namespace
