#include "views/generic/ApplicationGenericModbus.h"

#include <algorithm>
#include <map>

#include "drivers/generic/modbus_model/GenericModbusConstants.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"

using Domain::CoreExceptionNS::CoreException;
using namespace Domain::GenericModbus;

namespace Application {
namespace GenericModbus {

namespace {

bool gmodbusOneOf(const XCWString& text, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names)
        if (text.equals(name))
            return true;
    return false;
}

XCWString gmodbusFamilyNameOf(const VariableModbus& variable) {
    const XCWString family = variable.getMetaData().getFamily();
    return family.isEmpty() ? XCWString(FAMILY_UNKNOWN) : family;
}

} // namespace

ApplicationGenericModbus::ApplicationGenericModbus(Infrastructure::GenericModbus::IGenericModbusProperties* p)
    : properties(p) {}

VariableModbusList ApplicationGenericModbus::select(const VariableModbusList& variables, bool digital,
                                                    bool valid) {
    VariableModbusList out;
    for (VariableModbus* variable : variables)
        if (variable->isDigital() == digital && isValid(digital, variable->getMetaData()) == valid)
            out.push_back(variable);
    return out;
}

VariableModbusList ApplicationGenericModbus::getNumericalVariablesWithMetadata(const VariableModbusList& v) {
    return select(v, false, true);
}

VariableModbusList
ApplicationGenericModbus::getNumericalVariablesWithoutMetadata(const VariableModbusList& v) {
    return select(v, false, false);
}

VariableModbusList ApplicationGenericModbus::getDigitalVariablesWithoutMetadata(const VariableModbusList& v) {
    return select(v, true, false);
}

VariableModbusList ApplicationGenericModbus::getDigitalVariablesWithMetadata(const VariableModbusList& v) {
    return select(v, true, true);
}

VariableModbusType ApplicationGenericModbus::getType(const XCWString& typeName) {
    return properties->getType(typeName);
}

bool ApplicationGenericModbus::isValidDigitalMetadata(const VariableModBusMetaData& metadata) {
    const XCWString family = metadata.getFamily();
    return !family.isEmpty() && !family.equals(FAMILY_UNKNOWN) && !family.equals(FAMILY_NONE);
}

bool ApplicationGenericModbus::isValidNumericalMetadata(const VariableModBusMetaData& metadata) {
    return isValidDigitalMetadata(metadata) &&
           gmodbusOneOf(metadata.getType(), {TYPE_INSTANTANEOUS, TYPE_MAXIMUM, TYPE_MINIMUM, TYPE_NONE}) &&
           gmodbusOneOf(metadata.getPhase(), {PHASE_L1, PHASE_L2, PHASE_L3, PHASE_L12, PHASE_L23, PHASE_L31,
                                              PHASE_III, PHASE_N, PHASE_NONE});
}

bool ApplicationGenericModbus::isValid(bool digital, const VariableModBusMetaData& metadata) {
    return digital ? isValidDigitalMetadata(metadata) : isValidNumericalMetadata(metadata);
}

bool ApplicationGenericModbus::hasUnits(const XCWString& units) {
    return !units.isEmpty() && !units.equals(UNITS_NONE);
}

bool ApplicationGenericModbus::isTypeNone(const XCWString& typeName) {
    return typeName.equals(TYPE_NONE);
}

bool ApplicationGenericModbus::hasUnknownFamilyGroup(const VariableModbusFamily& family) {
    return family.getFamilyGroup().equals(FAMILY_GROUP_UNKNOWN);
}

std::vector<VariableModbusType> ApplicationGenericModbus::getTypes(const VariableModbusList& variables) {
    std::vector<VariableModbusType> out;
    try {
        for (VariableModbus* variable : variables) {
            XCWString name = variable->getMetaData().getType();
            if (name.isEmpty())
                continue;
            if (name.equals(TYPE_NONE))
                name = XCWString(TYPE_UNKNOWN);
            const bool known = std::any_of(out.begin(), out.end(),
                                           [&](const VariableModbusType& t) { return t.getName() == name; });
            if (!known)
                out.push_back(properties->getType(name));
        }
    } catch (const CoreException&) {
        logMessage(LogErr, L"ApplicationGenericModbus (variables) no families data found!");
    }
    return out;
}

std::vector<VariableModbusFamilyGroup>
ApplicationGenericModbus::familyGroups(const VariableModbusList& variables, bool digital) {
    std::map<XCWString, VariableModbusFamilyGroup> groups;
    try {
        for (VariableModbus* variable : variables) {
            if (variable->isDigital() != digital)
                continue;
            const VariableModbusFamily family = properties->getFamily(gmodbusFamilyNameOf(*variable));
            const XCWString groupName = family.getFamilyGroup();
            auto it = groups.find(groupName);
            if (it == groups.end())
                it = groups.emplace(groupName, properties->getFamilyGroup(groupName)).first;
            it->second.addFamily(family);
            if (!digital)
                it->second.addType(family.getName(), variable->getMetaData().getType());
        }
    } catch (const CoreException&) {
        logMessage(LogErr, digital
                               ? L"ApplicationGenericModbus (digital variables) no families data found!"
                               : L"ApplicationGenericModbus (numerical variables) no families data found!");
    }
    std::vector<VariableModbusFamilyGroup> out;
    for (const auto& entry : groups)
        out.push_back(entry.second);
    std::stable_sort(out.begin(), out.end(),
                     [](const VariableModbusFamilyGroup& a, const VariableModbusFamilyGroup& b) {
                         return a.getPriority() < b.getPriority();
                     });
    return out;
}

std::vector<VariableModbusFamilyGroup>
ApplicationGenericModbus::getNumericalFamilyGroups(const VariableModbusList& variables) {
    return familyGroups(variables, false);
}

std::vector<VariableModbusFamilyGroup>
ApplicationGenericModbus::getDigitalFamilyGroups(const VariableModbusList& variables) {
    return familyGroups(variables, true);
}

std::vector<VariableModbusFamily>
ApplicationGenericModbus::getDigitalFamilies(const VariableModbusList& variables) {
    std::map<XCWString, VariableModbusFamily> taken;
    try {
        for (VariableModbus* variable : variables) {
            if (!variable->isDigital())
                continue;
            const XCWString name = gmodbusFamilyNameOf(*variable);
            const VariableModbusFamily family = properties->getFamily(name);
            if (family.isDigital() || name.equals(FAMILY_UNKNOWN) || hasUnknownFamilyGroup(family))
                taken.emplace(name, family);
        }
    } catch (const CoreException&) {
        logMessage(LogErr, L"ApplicationGenericModbus (digital variables) no families data found!");
    }
    std::vector<VariableModbusFamily> out;
    for (const auto& entry : taken)
        out.push_back(entry.second);
    VariableModbusFamily::sortByOrder(out);
    return out;
}

} // namespace GenericModbus
} // namespace Application
