#include "views/generic/ApplicationGenericModbusLayout.h"

#include <algorithm>

#include "drivers/generic/modbus_model/GenericModbusConstants.h"
#include "drivers/generic/modbus_model/VariableModbusText.h"
#include "foundation/text/TextIds.h"

using namespace Domain::GenericModbus;

namespace Application {
namespace GenericModbus {

namespace {

XCWString gmodbusLayoutTextId(int32_t number) {
    XCWString id;
    makeStringIdW(number, id);
    return id;
}

// Puts the variable in its phase column unless the column is taken.
void gmodbusLayoutPlace(FamilyPhaseVariables& row, VariableModbus* variable) {
    const XCWString phase = variable->getMetaData().getPhase();
    if (phase.equals(PHASE_L1) || phase.equals(PHASE_L12)) {
        if (!row.getVariableL1())
            row.setVariableL1(variable);
    } else if (phase.equals(PHASE_L2) || phase.equals(PHASE_L23)) {
        if (!row.getVariableL2())
            row.setVariableL2(variable);
    } else if (phase.equals(PHASE_L3) || phase.equals(PHASE_L31)) {
        if (!row.getVariableL3())
            row.setVariableL3(variable);
    } else if (phase.equals(PHASE_III) || phase.equals(PHASE_N)) {
        if (!row.getVariableIII())
            row.setVariableIII(variable);
    } else if (phase.equals(PHASE_NONE)) {
        if (!row.getVariableNone())
            row.setVariableNone(variable);
    }
}

FamilyPhaseVariables gmodbusLayoutRow(const VariableModbusFamily& family,
                                      const IMetadataFilterCriteria& filter,
                                      const std::vector<VariableModbus*>& variables) {
    FamilyPhaseVariables row;
    for (VariableModbus* variable : variables)
        if (filter.matches(variable->getMetaData()))
            gmodbusLayoutPlace(row, variable);
    row.setFamily(family);
    return row;
}

template <class Tab> void gmodbusLayoutSortByPriority(std::vector<Tab>& tabs) {
    std::stable_sort(tabs.begin(), tabs.end(),
                     [](const Tab& a, const Tab& b) { return a.getPriority() < b.getPriority(); });
}

} // namespace

bool FamilyPhaseVariables::hasVariables() const {
    return variableL1 || variableL2 || variableL3 || variableIII || variableNone;
}

XCWString FamilyPhaseVariables::getUnits() const {
    const XCWString& custom = customInformation.getUnits();
    return custom.isEmpty() ? family.getUnits() : custom;
}

TabDescription::TabDescription() : icon(nullptr), kind(TAB_TYPE), priority(-1) {}

bool TabDescription::hasFamilyGroup(const XCWString& group) const {
    return std::find(familyGroups.begin(), familyGroups.end(), group) != familyGroups.end();
}

bool MetadataFilterByTypeCriteria::matches(const VariableModBusMetaData& metadata) const {
    return metadata.getFamily() == family && metadata.getType() == type;
}

bool MetadataFilterByOrderAndTypeCriteria::matches(const VariableModBusMetaData& metadata) const {
    return metadata.getFamily() == family && metadata.getType() == type && metadata.getOrder() == order;
}

bool ApplicationGenericModbusLayoutPropertiesFixed::hasTypeTab(const XCWString& typeName) {
    return typeName.equals(TYPE_INSTANTANEOUS) || typeName.equals(TYPE_MAXIMUM) ||
           typeName.equals(TYPE_MINIMUM);
}

bool ApplicationGenericModbusLayoutPropertiesFixed::hasFamilyGroupTab(
    const VariableModbusFamilyGroup& group) {
    const XCWString& name = group.getName();
    return name.equals(FAMILY_GROUP_ARMV) || name.equals(FAMILY_GROUP_ARMA) ||
           name.equals(FAMILY_GROUP_PULSE_COUNTER) || name.equals(FAMILY_GROUP_CONFIGURATION);
}

TypeTabDescription ApplicationGenericModbusLayoutPropertiesFixed::getTypeTab(const VariableModbusType& type) {
    TypeTabDescription tab;
    tab.setText(type.getText());
    const XCWString& name = type.getName();
    if (name.equals(TYPE_INSTANTANEOUS))
        tab.setIcon(ICON_INSTANTANEOUS);
    else if (name.equals(TYPE_MAXIMUM))
        tab.setIcon(ICON_MAXIMUM);
    else if (name.equals(TYPE_MINIMUM))
        tab.setIcon(ICON_MINIMUM);
    tab.setKind(XCWString(TAB_TYPE));
    tab.setPriority(type.getPriority());
    tab.setTypeName(name);
    return tab;
}

int ApplicationGenericModbusLayoutPropertiesFixed::getMaxRowsPerBox(const VariableModbusFamilyGroup&,
                                                                    const XCWString&) {
    return 25;
}

VariableModbusFamilyCustomInformation
ApplicationGenericModbusLayoutPropertiesFixed::getFamilyCustomInformation(const XCWString& familyName,
                                                                          int order) {
    if (order == 1 && familyName.equals(FAMILY_ARMV)) {
        const VariableModbusText text(static_cast<int32_t>(818));
        return VariableModbusFamilyCustomInformation(familyName, &text, XCWString(L"V"));
    }
    if (order == 1 && familyName.equals(FAMILY_ARMA)) {
        const VariableModbusText text(static_cast<int32_t>(819));
        return VariableModbusFamilyCustomInformation(familyName, &text, XCWString(L"A"));
    }
    const VariableModbusText text(familyName);
    return VariableModbusFamilyCustomInformation(familyName, &text, XCWString());
}

ApplicationGenericModbusLayout::ApplicationGenericModbusLayout(IGenericModbusLayoutProperties* p)
    : properties(p) {}

std::vector<TypeTabDescription>
ApplicationGenericModbusLayout::getTypeTabs(const std::vector<VariableModbusType>& types,
                                            const std::vector<VariableModbusFamilyGroup>& groups) {
    std::vector<TypeTabDescription> tabs;
    for (const VariableModbusType& type : types) {
        if (!properties->hasTypeTab(type.getName()))
            continue;
        TypeTabDescription tab = properties->getTypeTab(type);
        for (const VariableModbusFamilyGroup& group : groups)
            if (!properties->hasFamilyGroupTab(group))
                tab.addFamilyGroup(group.getName());
        tabs.push_back(tab);
    }
    gmodbusLayoutSortByPriority(tabs);
    return tabs;
}

std::vector<FamilyGroupTabDescription>
ApplicationGenericModbusLayout::getFamilyGroupTabs(const std::vector<VariableModbusFamilyGroup>& groups) {
    std::vector<FamilyGroupTabDescription> tabs;
    for (const VariableModbusFamilyGroup& group : groups) {
        if (!properties->hasFamilyGroupTab(group))
            continue;
        FamilyGroupTabDescription tab;
        tab.setKind(XCWString(TAB_FAMILY_GROUP));
        for (const wchar_t* type : {TYPE_INSTANTANEOUS, TYPE_MAXIMUM, TYPE_MINIMUM, TYPE_NONE})
            tab.addType(XCWString(type));
        tab.setText(group.getText());
        tab.setPriority(group.getPriority());
        tab.addFamilyGroup(group.getName());
        tabs.push_back(tab);
    }
    gmodbusLayoutSortByPriority(tabs);
    return tabs;
}

bool ApplicationGenericModbusLayout::hasFamilyGroupTab(const VariableModbusFamilyGroup& group) {
    return properties->hasFamilyGroupTab(group);
}

int ApplicationGenericModbusLayout::getMaxRowsPerBox(const VariableModbusFamilyGroup& group,
                                                     const XCWString& type) {
    return properties->getMaxRowsPerBox(group, type);
}

TypeTabDescription ApplicationGenericModbusLayout::getTypeTab(const VariableModbusType& type) {
    return properties->getTypeTab(type);
}

TabDescription ApplicationGenericModbusLayout::getNumericalVariablesTab() {
    TabDescription tab;
    tab.setName(XCWString(TAB_NUMERICAL_VARIABLES));
    tab.setKind(XCWString(TAB_NUMERICAL_VARIABLES));
    tab.setText(gmodbusLayoutTextId(34206));
    tab.setPriority(1000);
    return tab;
}

TabDescription ApplicationGenericModbusLayout::getDigitalVariablesTab() {
    TabDescription tab;
    tab.setName(XCWString(TAB_DIGITAL_VARIABLES));
    tab.setKind(XCWString(TAB_DIGITAL_VARIABLES));
    tab.setText(gmodbusLayoutTextId(32260));
    tab.setPriority(1001);
    return tab;
}

FamilyPhaseVariables
ApplicationGenericModbusLayout::getFamilyRowByType(const VariableModbusFamily& family, const XCWString& type,
                                                   const std::vector<VariableModbus*>& variables) {
    return gmodbusLayoutRow(family, MetadataFilterByTypeCriteria(family.getName(), type), variables);
}

FamilyPhaseVariables
ApplicationGenericModbusLayout::getFamilyRowByOrderAndType(const VariableModbusFamily& family,
                                                           const XCWString& type, int order,
                                                           const std::vector<VariableModbus*>& variables) {
    FamilyPhaseVariables row = gmodbusLayoutRow(
        family, MetadataFilterByOrderAndTypeCriteria(family.getName(), order, type), variables);
    row.setCustomInformation(getFamilyCustomInformation(family.getName(), order));
    return row;
}

VariableModbusFamilyCustomInformation
ApplicationGenericModbusLayout::getFamilyCustomInformation(const XCWString& name, int order) {
    return properties->getFamilyCustomInformation(name, order);
}

} // namespace GenericModbus
} // namespace Application
