#include "views/generic/GenericModbusProperties.h"

#include <climits>
#include <memory>

#include "drivers/generic/modbus_model/GenericModbusConstants.h"
#include "drivers/generic/modbus_model/VariableModbusText.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ProgramDirectories.h"
#include "foundation/text/TextEncoding.h"

using Domain::CoreExceptionNS::CoreException;
using namespace Domain::GenericModbus;

namespace Infrastructure {
namespace GenericModbus {

namespace {

enum : int32_t { GmodbusProperties_kUnknownTextId = 33896, GmodbusProperties_kUnknownGroupPriority = 1000 };

[[noreturn]] void gmodbusPropertiesFail(int32_t code, const XCWString& message) {
    XCString narrow;
    wideToUtf8(narrow, message);
    throw CoreException(code, narrow.data());
}

// An integer member; the reader's "not found" mark (INT32_MIN) counts as
// missing and gives the default.
int32_t gmodbusPropertiesInt(const JsonValue& entry, const wchar_t* path, int32_t missing) {
    const int32_t value = entry.getMemberInt(path);
    return value == INT32_MIN ? missing : value;
}

// The caption of an entry: "text" / "textId", a number of the language
// table. Without it the whole load fails with code 0.
std::unique_ptr<VariableModbusText> gmodbusPropertiesText(const JsonValue& entry) {
    if (entry.findByPath(L"text") == nullptr)
        throw CoreException(0);
    const int32_t id = gmodbusPropertiesInt(entry, L"text/textId", 0);
    if (id == 0)
        throw CoreException(0);
    return std::unique_ptr<VariableModbusText>(new VariableModbusText(id));
}

const JsonValue& gmodbusPropertiesMember(const JsonValue& parent, const wchar_t* name) {
    const JsonValue* member = parent.findByPath(name);
    if (member == nullptr)
        gmodbusPropertiesFail(3, XCWString(L"Property '") + name + L"' not found in JSON");
    return *member;
}

} // namespace

InfrastructureGenericModbusPropertiesFromJsonFile::InfrastructureGenericModbusPropertiesFromJsonFile(
    const XCWString& p)
    : path(p) {}

InfrastructureGenericModbusPropertiesFromJsonFile::~InfrastructureGenericModbusPropertiesFromJsonFile() =
    default;

XCWString InfrastructureGenericModbusPropertiesFromJsonFile::defaultPath() {
    return getShareDirectory() + L"driverJson/gmodbus_families.json";
}

void InfrastructureGenericModbusPropertiesFromJsonFile::load() {
    // Read once per object: the object lives for one view request.
    if (loaded)
        return;
    JsonDocument document;
    if (!document.load(path.data()) || document.getRoot() == nullptr)
        gmodbusPropertiesFail(3, XCWString(L"File '") + path + L"' is missing!");
    const JsonValue& definitions = gmodbusPropertiesMember(*document.getRoot(), L"definitions");
    const JsonValue& typeList = gmodbusPropertiesMember(definitions, L"types");
    const JsonValue& groupList = gmodbusPropertiesMember(definitions, L"familyGroups");
    const JsonValue& familyList = gmodbusPropertiesMember(definitions, L"families");

    std::vector<VariableModbusType> newTypes;
    for (auto it = typeList.childrenBegin(); it != typeList.childrenEnd(); ++it) {
        XCWString name;
        (*it)->getMemberText(name, L"type", L"");
        if (name.isEmpty())
            continue;
        const std::unique_ptr<VariableModbusText> text = gmodbusPropertiesText(**it);
        VariableModbusType type(name, text.get());
        type.setPriority(gmodbusPropertiesInt(**it, L"priority", 0));
        newTypes.push_back(type);
    }
    std::vector<VariableModbusFamilyGroup> newGroups;
    for (auto it = groupList.childrenBegin(); it != groupList.childrenEnd(); ++it) {
        XCWString name;
        (*it)->getMemberText(name, L"type", L"");
        if (name.isEmpty())
            continue;
        const std::unique_ptr<VariableModbusText> text = gmodbusPropertiesText(**it);
        VariableModbusFamilyGroup group(name, text.get());
        group.setPriority(gmodbusPropertiesInt(**it, L"priority", 0));
        newGroups.push_back(group);
    }
    std::vector<VariableModbusFamily> newFamilies;
    for (auto it = familyList.childrenBegin(); it != familyList.childrenEnd(); ++it) {
        const JsonValue& entry = **it;
        XCWString name;
        entry.getMemberText(name, L"family", L"");
        if (name.isEmpty())
            continue;
        const std::unique_ptr<VariableModbusText> text = gmodbusPropertiesText(entry);
        XCWString group, units;
        entry.getMemberText(group, L"familyGroup", L"");
        entry.getMemberText(units, L"units", L"");
        VariableModbusFamily family(name, group, text.get());
        family.setPriority(gmodbusPropertiesInt(entry, L"priority", 0));
        family.setUnits(units);
        family.setDigital(gmodbusPropertiesInt(entry, L"digital", 0) == 1);
        family.setShowFamilyTextName(gmodbusPropertiesInt(entry, L"showFamilyTextName", 1) == 1);
        newFamilies.push_back(family);
    }
    types.swap(newTypes);
    familyGroups.swap(newGroups);
    families.swap(newFamilies);
    loaded = true;
}

VariableModbusType InfrastructureGenericModbusPropertiesFromJsonFile::getType(const XCWString& name) {
    load();
    for (const VariableModbusType& type : types)
        if (type.getName() == name)
            return type;
    const VariableModbusText text(static_cast<int32_t>(GmodbusProperties_kUnknownTextId));
    return VariableModbusType(XCWString(TYPE_UNKNOWN), &text);
}

VariableModbusFamily InfrastructureGenericModbusPropertiesFromJsonFile::getFamily(const XCWString& name) {
    load();
    for (const VariableModbusFamily& family : families)
        if (family.getName() == name)
            return family;
    const VariableModbusText text(name);
    return VariableModbusFamily(name, XCWString(FAMILY_GROUP_UNKNOWN), &text);
}

VariableModbusFamilyGroup
InfrastructureGenericModbusPropertiesFromJsonFile::getFamilyGroup(const XCWString& name) {
    load();
    for (const VariableModbusFamilyGroup& group : familyGroups)
        if (group.getName() == name)
            return group;
    const VariableModbusText text(static_cast<int32_t>(GmodbusProperties_kUnknownTextId));
    VariableModbusFamilyGroup group(XCWString(FAMILY_GROUP_UNKNOWN), &text);
    group.setPriority(GmodbusProperties_kUnknownGroupPriority);
    return group;
}

} // namespace GenericModbus
} // namespace Infrastructure
