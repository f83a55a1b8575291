/*
 * Exercises the value classes of the generic Modbus model on their own: texts, types, families,
 * family groups, custom information and variable metadata. Captions go in by pointer, where null
 * means no caption, and later checks read them back from copies. A group takes families first and
 * type names afterwards, because a type is accepted only for a family the group already has. Each
 * test builds its own objects, so the tests share no state and can run in any order.
 */
#include "drivers/generic/modbus_model/GenericModbusConstants.h"
#include "model/variables/VariableModBusMetaData.h"
#include "drivers/generic/modbus_model/VariableModbus.h"
#include "drivers/generic/modbus_model/VariableModbusFamily.h"
#include "drivers/generic/modbus_model/VariableModbusFamilyCustomInformation.h"
#include "drivers/generic/modbus_model/VariableModbusFamilyGroup.h"
#include "drivers/generic/modbus_model/VariableModbusText.h"
#include "drivers/generic/modbus_model/VariableModbusType.h"
#include "foundation/sys/CoreException.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Domain::GenericModbus;
using Domain::CoreExceptionNS::CoreException;

namespace {

// The length is passed along with the pointer, so the conversion does not depend on a terminating
// null. Comparing std::wstring values also compares characters rather than addresses.
std::wstring str(const XCWString& s) {
    return std::wstring(s.data(), static_cast<size_t>(s.length()));
}

// Sets the priority after construction, since the constructor takes only name, group name and
// caption. The families have no caption, so ordering tests vary nothing but name and priority.
VariableModbusFamily family(const wchar_t* name, int32_t priority) {
    VariableModbusFamily f(name, L"G", nullptr);
    f.setPriority(priority);
    return f;
}

// Lists the names in the order in which the group stores them, so one comparison checks content,
// order and the absence of extra entries.
std::vector<std::wstring> names(const VariableModbusFamilyGroup& group) {
    std::vector<std::wstring> out;
    for (const VariableModbusFamily& f : group.getFamilies())
        out.push_back(str(f.getName()));
    return out;
}

} // namespace

// The number is padded with zeros to five digits: 818 gives IDS_00818. isTextId tells such an id
// from a literal that is to be shown as it stands.
TEST(GenericModbusText, NumbersBecomeTextIdsAndLiteralsStayLiteral) {
    const VariableModbusText number(818);
    EXPECT_EQ(str(number.getText()), L"IDS_00818");
    EXPECT_TRUE(number.isTextId());

    const VariableModbusText literal(XCWString(L"Voltages"));
    EXPECT_EQ(str(literal.getText()), L"Voltages");
    EXPECT_FALSE(literal.isTextId());
}

TEST(GenericModbusText, ZeroAndEmptyAreRefusedWithCode0AndNoMessage) {
    // Takes any callable, as every lambda has its own type. Without ADD_FAILURE a constructor that
    // accepted the value would pass unnoticed, because the checks sit in the handler.
    auto expectRefused = [](auto make, const char* what) {
        try {
            make();
            ADD_FAILURE() << what << ": no exception";
        } catch (const CoreException& e) {
            EXPECT_EQ(e.getCode(), 0) << what;
            // The message is a null pointer, not an empty text, so code that reports this
            // exception has to test it before reading it.
            EXPECT_EQ(e.getMessage(), nullptr) << what;
        }
    };
    expectRefused([] { VariableModbusText t(0); }, "number 0");
    expectRefused([] { VariableModbusText t(XCWString(L"")); }, "empty literal");
}

TEST(GenericModbusModel, CaptionsAreOptionalAndCopiedDeeply) {
    const VariableModbusText caption(XCWString(L"Power"));

    // Without caption every getter gives an empty text.
    EXPECT_TRUE(VariableModbusType(L"T", nullptr).getText().isEmpty());
    EXPECT_TRUE(VariableModbusFamily(L"F", L"G", nullptr).getText().isEmpty());
    EXPECT_TRUE(VariableModbusFamily().getText().isEmpty());
    EXPECT_TRUE(VariableModbusFamilyGroup(L"G", nullptr).getText().isEmpty());
    EXPECT_TRUE(VariableModbusFamilyCustomInformation().getText().isEmpty());

    // Copies outlive their originals and assignments replace the caption.
    auto type = std::make_unique<VariableModbusType>(L"T", &caption);
    type->setPriority(4);
    VariableModbusType typeCopy(*type);
    // Starts with another name and no caption, so the assignment has to replace the one and create
    // the other.
    VariableModbusType typeAssigned(L"other", nullptr);
    typeAssigned = *type;
    // The source is destroyed before the checks. A copy that shared memory owned by the source
    // would now read freed memory.
    type.reset();
    EXPECT_EQ(str(typeCopy.getText()), L"Power");
    EXPECT_EQ(typeCopy.getPriority(), 4);
    EXPECT_EQ(str(typeAssigned.getName()), L"T");
    EXPECT_EQ(str(typeAssigned.getText()), L"Power");

    // The same check one level deeper: the caption has to survive the copy into the group's family
    // list and then the assignment of the whole group.
    auto group = std::make_unique<VariableModbusFamilyGroup>(L"G", &caption);
    VariableModbusFamily withCaption(L"F", L"G", &caption);
    withCaption.setUnits(L"V");
    group->addFamily(withCaption);
    VariableModbusFamilyGroup groupCopy(L"x", nullptr);
    groupCopy = *group;
    group.reset();
    EXPECT_EQ(str(groupCopy.getText()), L"Power");
    // Fatal on failure, because the next lines index element 0.
    ASSERT_EQ(groupCopy.getFamilies().size(), 1u);
    EXPECT_EQ(str(groupCopy.getFamilies()[0].getText()), L"Power");
    EXPECT_EQ(str(groupCopy.getFamilies()[0].getUnits()), L"V");

    // A caption assigned away is dropped.
    VariableModbusFamily bare(L"B", L"G", nullptr);
    withCaption = bare;
    EXPECT_TRUE(withCaption.getText().isEmpty());
    EXPECT_TRUE(withCaption.getUnits().isEmpty());
}

// Note the different starting values: a family's priority begins at 0, a metadata order at 1.
TEST(GenericModbusModel, NewFamilyAndMetadataDefaults) {
    const VariableModbusFamily f;
    EXPECT_EQ(f.getPriority(), 0);
    EXPECT_FALSE(f.isDigital());
    EXPECT_TRUE(f.getShowFamilyTextName());
    EXPECT_TRUE(f.getName().isEmpty());
    EXPECT_TRUE(f.getFamilyGroup().isEmpty());

    const VariableModBusMetaData m;
    EXPECT_EQ(m.getOrder(), 1);
    EXPECT_TRUE(m.getFamily().isEmpty());
    EXPECT_TRUE(m.getPhase().isEmpty());
    EXPECT_TRUE(m.getType().isEmpty());
}

TEST(GenericModbusModel, FamiliesAreKeptInFamilyOrder) {
    const struct {
        std::vector<std::pair<const wchar_t*, int32_t>> added;
        std::vector<std::wstring> expected;
    } cases[] = {
        // Non-negative priorities ascending, then the named negatives, then
        // the unnamed ones.
        {{{L"P5", 5}, {L"Q", -1}, {L"P0", 0}, {L"UNKNOWN", -1}, {L"R", -1}, {L"P3", 3}},
         {L"P0", L"P3", L"P5", L"Q", L"R", L"UNKNOWN"}},
        // Equal priorities and negatives of different values keep their
        // insertion order; an empty name counts as unnamed.
        {{{L"B", 2}, {L"", -7}, {L"A", 2}, {L"N2", -9}, {L"N1", -1}, {L"C", 2}},
         {L"B", L"A", L"C", L"N2", L"N1", L""}},
        {{{L"UNKNOWN", -1}, {L"", -2}, {L"X", -3}}, {L"X", L"UNKNOWN", L""}},
    };
    for (const auto& c : cases) {
        // A new group for each row. UNKNOWN and the empty name occur in more than one row, and a
        // group ignores a family whose name it already holds.
        VariableModbusFamilyGroup group(L"G", nullptr);
        for (const auto& a : c.added)
            group.addFamily(family(a.first, a.second));
        // In the last row X has the lowest priority, -3, yet comes first because it is named.
        // UNKNOWN (-1) and the empty name (-2) follow in insertion order, so the size of a
        // negative priority plays no part.
        EXPECT_EQ(names(group), c.expected);
    }
}

// The name alone decides what counts as a duplicate, and the first entry wins. Had the second A
// replaced it, priority 9 would have moved it behind B with 6, and its units would show.
TEST(GenericModbusModel, AFamilyAlreadyInTheGroupChangesNothing) {
    VariableModbusFamilyGroup group(L"G", nullptr);
    group.addFamily(family(L"A", 5));
    group.addFamily(family(L"B", 6));
    VariableModbusFamily again = family(L"A", 9);
    again.setUnits(L"kW");
    group.addFamily(again);
    EXPECT_EQ(names(group), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(group.getFamilies()[0].getPriority(), 5);
    EXPECT_TRUE(group.getFamilies()[0].getUnits().isEmpty());
}

// A type for a family that is not in the group is dropped without an error, so families must be
// added before their types. Repeated types are stored once, in the order of first appearance.
TEST(GenericModbusModel, TypesAreCollectedOnlyForTheGroupsFamilies) {
    VariableModbusFamilyGroup group(L"G", nullptr);
    group.addFamily(family(L"VOLT", 0));
    group.addType(L"OTHER", L"MAXIMUM");
    EXPECT_TRUE(group.getTypes().empty());

    group.addType(L"VOLT", L"MAXIMUM");
    group.addType(L"VOLT", L"INSTANTANEOUS");
    group.addType(L"VOLT", L"MAXIMUM");
    ASSERT_EQ(group.getTypes().size(), 2u);
    EXPECT_EQ(str(group.getTypes()[0]), L"MAXIMUM");
    EXPECT_EQ(str(group.getTypes()[1]), L"INSTANTANEOUS");
    EXPECT_TRUE(group.hasType(L"INSTANTANEOUS"));
    EXPECT_FALSE(group.hasType(L"MINIMUM"));
}

// Information counts as customised when its units are not empty or its caption differs from the
// family name. A missing caption, or one equal to the name, does not count; the id 818 does, since
// its text IDS_00818 is not ARMV.
TEST(GenericModbusModel, CustomInformationIsCustomisedByOtherTextOrUnits) {
    const VariableModbusText same(XCWString(L"ARMV"));
    const VariableModbusText other(XCWString(L"Harmonic voltage"));
    const VariableModbusText id(818);
    const struct {
        const VariableModbusText* text;
        const wchar_t* units;
        bool customised;
    } cases[] = {
        {nullptr, L"", false}, {&same, L"", false},   {&other, L"", true},
        {&id, L"", true},      {nullptr, L"V", true}, {&same, L"V", true},
    };
    // Names the failing row, counted from 0: case 4 is the one with no caption and units V.
    int index = 0;
    for (const auto& c : cases) {
        const VariableModbusFamilyCustomInformation info(L"ARMV", c.text, c.units);
        EXPECT_EQ(info.isCustomised(), c.customised) << "case " << index;
        const VariableModbusFamilyCustomInformation copy(info);
        EXPECT_EQ(copy.isCustomised(), c.customised) << "copy of case " << index;
        ++index;
    }
}

TEST(GenericModbusModel, AVariableHoldsItsOwnCopyOfTheMetadata) {
    VariableModBusMetaData meta;
    meta.setFamily(L"ARMV");
    meta.setPhase(L"L1");
    meta.setType(L"INSTANTANEOUS");
    meta.setOrder(3);
    VariableModbus variable(L"V1", meta, true);
    // Changed after the variable was built: the checks below must still find ARMV and order 3, not
    // 7.
    meta.setFamily(L"changed");
    meta.setOrder(7);

    EXPECT_EQ(str(variable.getMetaData().getFamily()), L"ARMV");
    EXPECT_EQ(str(variable.getMetaData().getPhase()), L"L1");
    EXPECT_EQ(str(variable.getMetaData().getType()), L"INSTANTANEOUS");
    EXPECT_EQ(variable.getMetaData().getOrder(), 3);
    EXPECT_TRUE(variable.isDigital());
    EXPECT_TRUE(variable.getText().isEmpty());
    EXPECT_TRUE(variable.getFlags().isEmpty());
}

// The texts are written out here, so changing a constant fails the test. Some texts serve several
// kinds, such as NONE for type, phase, family and units, so a text alone does not tell which kind
// it belongs to.
TEST(GenericModbusModel, ConstantsHoldTheTextsTheViewsAndFilesUse) {
    const struct {
        const wchar_t* constant;
        const wchar_t* text;
    } cases[] = {
        {TYPE_UNKNOWN, L"UNKNOWN"},
        {TYPE_INSTANTANEOUS, L"INSTANTANEOUS"},
        {TYPE_MAXIMUM, L"MAXIMUM"},
        {TYPE_MINIMUM, L"MINIMUM"},
        {TYPE_NONE, L"NONE"},
        {PHASE_L1, L"L1"},
        {PHASE_L2, L"L2"},
        {PHASE_L3, L"L3"},
        {PHASE_III, L"III"},
        {PHASE_L12, L"L12"},
        {PHASE_L23, L"L23"},
        {PHASE_L31, L"L31"},
        {PHASE_N, L"N"},
        {PHASE_NONE, L"NONE"},
        {FAMILY_GROUP_UNKNOWN, L"UNKNOWN"},
        {FAMILY_UNKNOWN, L"UNKNOWN"},
        {FAMILY_NONE, L"NONE"},
        {UNITS_NONE, L"NONE"},
        {TAB_TYPE, L"TYPE"},
        {TAB_FAMILY_GROUP, L"FAMILY_GROUP"},
        {TAB_NUMERICAL_VARIABLES, L"NUMERICAL_VARIABLES"},
        {TAB_DIGITAL_VARIABLES, L"DIGITAL_VARIABLES"},
        {ICON_INSTANTANEOUS, L"SYSTEM-var_instant.png"},
        {ICON_MAXIMUM, L"SYSTEM-var_maxim.png"},
        {ICON_MINIMUM, L"SYSTEM-var_minim.png"},
        {FAMILY_ARMV, L"ARMV"},
        {FAMILY_ARMA, L"ARMA"},
        {FAMILY_GROUP_ARMV, L"ARMV"},
        {FAMILY_GROUP_ARMA, L"ARMA"},
        {FAMILY_GROUP_PULSE_COUNTER, L"PULSE_COUNTER"},
        {FAMILY_GROUP_CONFIGURATION, L"CONFIGURATION"},
    };
    // Wrapped in std::wstring because comparing the bare pointers would compare addresses, and
    // equal literals need not share one.
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.constant), std::wstring(c.text));
}
