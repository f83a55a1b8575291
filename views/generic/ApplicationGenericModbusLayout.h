#pragma once

#include <vector>

#include "drivers/generic/modbus_model/VariableModbus.h"
#include "drivers/generic/modbus_model/VariableModbusFamily.h"
#include "drivers/generic/modbus_model/VariableModbusFamilyCustomInformation.h"
#include "drivers/generic/modbus_model/VariableModbusFamilyGroup.h"
#include "drivers/generic/modbus_model/VariableModbusType.h"
#include "foundation/text/XCStringT.h"

namespace Application {
namespace GenericModbus {

using Domain::GenericModbus::VariableModbus;
using Domain::GenericModbus::VariableModbusFamily;
using Domain::GenericModbus::VariableModbusFamilyCustomInformation;
using Domain::GenericModbus::VariableModbusFamilyGroup;
using Domain::GenericModbus::VariableModBusMetaData;
using Domain::GenericModbus::VariableModbusType;

// One row of a family box: the family, its custom caption and units, and the
// variable of each phase column (not owned; null when empty).
class FamilyPhaseVariables {
public:
    FamilyPhaseVariables() = default;

    VariableModbus* getVariableL1() const { return variableL1; }
    VariableModbus* getVariableL2() const { return variableL2; }
    VariableModbus* getVariableL3() const { return variableL3; }
    VariableModbus* getVariableIII() const { return variableIII; }
    VariableModbus* getVariableNone() const { return variableNone; }
    void setVariableL1(VariableModbus* v) { variableL1 = v; }
    void setVariableL2(VariableModbus* v) { variableL2 = v; }
    void setVariableL3(VariableModbus* v) { variableL3 = v; }
    void setVariableIII(VariableModbus* v) { variableIII = v; }
    void setVariableNone(VariableModbus* v) { variableNone = v; }

    const VariableModbusFamily& getFamily() const { return family; }
    void setFamily(const VariableModbusFamily& f) { family = f; }
    VariableModbusFamilyCustomInformation getCustomInformation() const { return customInformation; }
    void setCustomInformation(const VariableModbusFamilyCustomInformation& c) { customInformation = c; }

    bool hasVariables() const;
    bool hasVariableWithoutPhase() const { return variableNone != nullptr; }
    // The custom units when given, else the family's.
    XCWString getUnits() const;

private:
    VariableModbusFamily family;
    VariableModbusFamilyCustomInformation customInformation;
    VariableModbus* variableL1 = nullptr;
    VariableModbus* variableL2 = nullptr;
    VariableModbus* variableL3 = nullptr;
    VariableModbus* variableIII = nullptr;
    VariableModbus* variableNone = nullptr;
};

// One tab of the text view: name, caption (text id or literal), icon (one of
// the icon constants, not owned), kind, priority and the family groups shown.
class TabDescription {
public:
    TabDescription();
    virtual ~TabDescription() = default;

    XCWString getName() const { return name; }
    void setName(const XCWString& n) { name = n; }
    XCWString getText() const { return text; }
    void setText(const XCWString& t) { text = t; }
    const wchar_t* getIcon() const { return icon; }
    void setIcon(const wchar_t* i) { icon = i; }
    XCWString getKind() const { return kind; }
    void setKind(const XCWString& k) { kind = k; }
    int getPriority() const { return priority; }
    void setPriority(int p) { priority = p; }
    void addFamilyGroup(const XCWString& group) { familyGroups.push_back(group); }
    std::vector<XCWString> getFamilyGroups() const { return familyGroups; }
    bool hasFamilyGroup(const XCWString& group) const;

private:
    XCWString name;
    XCWString text;
    const wchar_t* icon;
    XCWString kind;
    int priority;
    std::vector<XCWString> familyGroups;
};

class TypeTabDescription : public TabDescription {
public:
    XCWString getTypeName() const { return typeName; }
    void setTypeName(const XCWString& t) { typeName = t; }

private:
    XCWString typeName;
};

class FamilyGroupTabDescription : public TabDescription {
public:
    void addType(const XCWString& type) { types.push_back(type); }
    std::vector<XCWString> getTypes() const { return types; }

private:
    std::vector<XCWString> types;
};

// The built-in choices of the layout.
class IGenericModbusLayoutProperties {
public:
    virtual bool hasTypeTab(const XCWString& typeName) = 0;
    virtual bool hasFamilyGroupTab(const VariableModbusFamilyGroup& familyGroup) = 0;
    virtual TypeTabDescription getTypeTab(const VariableModbusType& type) = 0;
    virtual int getMaxRowsPerBox(const VariableModbusFamilyGroup& familyGroup, const XCWString& type) = 0;
    virtual VariableModbusFamilyCustomInformation getFamilyCustomInformation(const XCWString& familyName,
                                                                             int order) = 0;

protected:
    ~IGenericModbusLayoutProperties() = default;
};

// Type tabs for INSTANTANEOUS, MAXIMUM and MINIMUM (with their icons),
// family-group tabs for ARMV, ARMA, PULSE_COUNTER and CONFIGURATION, boxes of
// 25 rows, and the custom texts of ARMV and ARMA of order 1.
class ApplicationGenericModbusLayoutPropertiesFixed : public IGenericModbusLayoutProperties {
public:
    virtual ~ApplicationGenericModbusLayoutPropertiesFixed() = default;
    bool hasTypeTab(const XCWString& typeName) override;
    bool hasFamilyGroupTab(const VariableModbusFamilyGroup& familyGroup) override;
    TypeTabDescription getTypeTab(const VariableModbusType& type) override;
    int getMaxRowsPerBox(const VariableModbusFamilyGroup& familyGroup, const XCWString& type) override;
    // An empty family name throws CoreException code 0.
    VariableModbusFamilyCustomInformation getFamilyCustomInformation(const XCWString& familyName,
                                                                     int order) override;
};

// Filters of variable metadata.
class IMetadataFilterCriteria {
public:
    virtual bool matches(const VariableModBusMetaData& metadata) const = 0;

protected:
    ~IMetadataFilterCriteria() = default;
};

class MetadataFilterByTypeCriteria : public IMetadataFilterCriteria {
public:
    MetadataFilterByTypeCriteria(const XCWString& family, const XCWString& type)
        : family(family), type(type) {}
    virtual ~MetadataFilterByTypeCriteria() = default;
    bool matches(const VariableModBusMetaData& metadata) const override;

private:
    XCWString family;
    XCWString type;
};

class MetadataFilterByOrderAndTypeCriteria : public IMetadataFilterCriteria {
public:
    MetadataFilterByOrderAndTypeCriteria(const XCWString& family, int order, const XCWString& type)
        : family(family), order(order), type(type) {}
    virtual ~MetadataFilterByOrderAndTypeCriteria() = default;
    bool matches(const VariableModBusMetaData& metadata) const override;

private:
    XCWString family;
    int order;
    XCWString type;
};

class ITabsLayout {
public:
    virtual std::vector<TypeTabDescription>
    getTypeTabs(const std::vector<VariableModbusType>& types,
                const std::vector<VariableModbusFamilyGroup>& groups) = 0;
    virtual std::vector<FamilyGroupTabDescription>
    getFamilyGroupTabs(const std::vector<VariableModbusFamilyGroup>& groups) = 0;
    virtual bool hasFamilyGroupTab(const VariableModbusFamilyGroup& familyGroup) = 0;
    virtual int getMaxRowsPerBox(const VariableModbusFamilyGroup& familyGroup, const XCWString& type) = 0;

protected:
    ~ITabsLayout() = default;
};

class ITabTypeLayout {
public:
    virtual TypeTabDescription getTypeTab(const VariableModbusType& type) = 0;

protected:
    ~ITabTypeLayout() = default;
};

class INumericalVariablesTabLayout {
public:
    virtual TabDescription getNumericalVariablesTab() = 0;

protected:
    ~INumericalVariablesTabLayout() = default;
};

class IDigitalVariablesTabLayout {
public:
    virtual TabDescription getDigitalVariablesTab() = 0;

protected:
    ~IDigitalVariablesTabLayout() = default;
};

class IApplicationGenericModbusLayout : public ITabsLayout,
                                        public ITabTypeLayout,
                                        public INumericalVariablesTabLayout,
                                        public IDigitalVariablesTabLayout {
public:
    virtual FamilyPhaseVariables getFamilyRowByType(const VariableModbusFamily& family, const XCWString& type,
                                                    const std::vector<VariableModbus*>& variables) = 0;
    virtual FamilyPhaseVariables
    getFamilyRowByOrderAndType(const VariableModbusFamily& family, const XCWString& type, int order,
                               const std::vector<VariableModbus*>& variables) = 0;
    virtual VariableModbusFamilyCustomInformation getFamilyCustomInformation(const XCWString& familyName,
                                                                             int order) = 0;

protected:
    ~IApplicationGenericModbusLayout() = default;
};

// The tabs of a Generic Modbus text view and the rows of its family boxes,
// over layout properties that it does not own.
class ApplicationGenericModbusLayout : public IApplicationGenericModbusLayout {
public:
    explicit ApplicationGenericModbusLayout(IGenericModbusLayoutProperties* properties);
    virtual ~ApplicationGenericModbusLayout() = default;

    // One tab per type that has a type tab, each listing the groups without
    // a tab of their own; by priority, stable.
    std::vector<TypeTabDescription>
    getTypeTabs(const std::vector<VariableModbusType>& types,
                const std::vector<VariableModbusFamilyGroup>& groups) override;
    // One tab per group that has a tab of its own; by priority, stable.
    std::vector<FamilyGroupTabDescription>
    getFamilyGroupTabs(const std::vector<VariableModbusFamilyGroup>& groups) override;
    bool hasFamilyGroupTab(const VariableModbusFamilyGroup& familyGroup) override;
    int getMaxRowsPerBox(const VariableModbusFamilyGroup& familyGroup, const XCWString& type) override;
    TypeTabDescription getTypeTab(const VariableModbusType& type) override;
    TabDescription getNumericalVariablesTab() override;
    TabDescription getDigitalVariablesTab() override;

    // The variables of the family and type (and order) in their phase
    // columns; the first variable of a column stays.
    FamilyPhaseVariables getFamilyRowByType(const VariableModbusFamily& family, const XCWString& type,
                                            const std::vector<VariableModbus*>& variables) override;
    FamilyPhaseVariables getFamilyRowByOrderAndType(const VariableModbusFamily& family, const XCWString& type,
                                                    int order,
                                                    const std::vector<VariableModbus*>& variables) override;
    VariableModbusFamilyCustomInformation getFamilyCustomInformation(const XCWString& familyName,
                                                                     int order) override;

private:
    IGenericModbusLayoutProperties* properties;
};

} // namespace GenericModbus
} // namespace Application
