#pragma once

#include <vector>

#include "drivers/generic/modbus_model/VariableModbusFamily.h"
#include "drivers/generic/modbus_model/VariableModbusFamilyGroup.h"
#include "drivers/generic/modbus_model/VariableModbusType.h"
#include "foundation/text/XCStringT.h"

namespace Infrastructure {
namespace GenericModbus {

// Lookups by name of the variable types, families and family groups that a
// Generic Modbus text view knows. Each answer is a copy; a name the
// properties do not hold gets a default (see the implementation below).
class IGenericModbusProperties {
public:
    virtual Domain::GenericModbus::VariableModbusType getType(const XCWString& name) = 0;
    virtual Domain::GenericModbus::VariableModbusFamily getFamily(const XCWString& name) = 0;
    virtual Domain::GenericModbus::VariableModbusFamilyGroup getFamilyGroup(const XCWString& name) = 0;

protected:
    ~IGenericModbusProperties() = default;
};

// The properties read from "gmodbus_families.json" (the folder of the JSON
// driver descriptions). The file is read at the first lookup; every failure
// to read it throws Domain::CoreExceptionNS::CoreException and leaves the
// object as it was, so a later lookup tries again.
//
// File: {"definitions": {"types": [...], "familyGroups": [...],
// "families": [...]}}; entries keep file order and a name given twice finds
// its first entry.
class InfrastructureGenericModbusPropertiesFromJsonFile : public IGenericModbusProperties {
public:
    // Stores the path; reads nothing.
    explicit InfrastructureGenericModbusPropertiesFromJsonFile(const XCWString& path);
    virtual ~InfrastructureGenericModbusPropertiesFromJsonFile();

    // The first type of that name, else "UNKNOWN" with text IDS_33896 and
    // priority 0.
    Domain::GenericModbus::VariableModbusType getType(const XCWString& name) override;
    // The first family of that name, else a family of that name in the group
    // "UNKNOWN", captioned with the name itself (an empty name throws code 0).
    Domain::GenericModbus::VariableModbusFamily getFamily(const XCWString& name) override;
    // The first group of that name, else "UNKNOWN" with text IDS_33896 and
    // priority 1000.
    Domain::GenericModbus::VariableModbusFamilyGroup getFamilyGroup(const XCWString& name) override;

    // The path of the file in the shared-data folder.
    static XCWString defaultPath();

private:
    void load();

    XCWString path;
    bool loaded = false;
    std::vector<Domain::GenericModbus::VariableModbusType> types;
    std::vector<Domain::GenericModbus::VariableModbusFamily> families;
    std::vector<Domain::GenericModbus::VariableModbusFamilyGroup> familyGroups;
};

} // namespace GenericModbus
} // namespace Infrastructure
