#pragma once

#include <vector>

#include "drivers/generic/modbus_model/VariableModbus.h"
#include "drivers/generic/modbus_model/VariableModbusFamily.h"
#include "drivers/generic/modbus_model/VariableModbusFamilyGroup.h"
#include "drivers/generic/modbus_model/VariableModbusType.h"
#include "views/generic/GenericModbusProperties.h"

namespace Application {
namespace GenericModbus {

using Domain::GenericModbus::VariableModbus;
using Domain::GenericModbus::VariableModbusFamily;
using Domain::GenericModbus::VariableModbusFamilyGroup;
using Domain::GenericModbus::VariableModBusMetaData;
using Domain::GenericModbus::VariableModbusType;

typedef std::vector<VariableModbus*> VariableModbusList;

class INumericalVariablesWithMetadata {
public:
    virtual VariableModbusList getNumericalVariablesWithMetadata(const VariableModbusList& variables) = 0;

protected:
    ~INumericalVariablesWithMetadata() = default;
};

class INumericalVariablesWithoutMetadata {
public:
    virtual VariableModbusList getNumericalVariablesWithoutMetadata(const VariableModbusList& variables) = 0;

protected:
    ~INumericalVariablesWithoutMetadata() = default;
};

class IDigitalVariablesMetadata {
public:
    virtual VariableModbusList getDigitalVariablesWithoutMetadata(const VariableModbusList& variables) = 0;
    virtual VariableModbusList getDigitalVariablesWithMetadata(const VariableModbusList& variables) = 0;

protected:
    ~IDigitalVariablesMetadata() = default;
};

class ITypeInformation {
public:
    virtual VariableModbusType getType(const XCWString& typeName) = 0;

protected:
    ~ITypeInformation() = default;
};

// What the builders of a Generic Modbus text view ask about a device's
// variables.
class IApplicationGenericModbus : public INumericalVariablesWithMetadata,
                                  public INumericalVariablesWithoutMetadata,
                                  public IDigitalVariablesMetadata,
                                  public ITypeInformation {
public:
    virtual bool isValidNumericalMetadata(const VariableModBusMetaData& metadata) = 0;
    virtual bool isValidDigitalMetadata(const VariableModBusMetaData& metadata) = 0;
    virtual bool hasUnits(const XCWString& units) = 0;
    virtual bool isTypeNone(const XCWString& typeName) = 0;
    virtual bool hasUnknownFamilyGroup(const VariableModbusFamily& family) = 0;
    virtual std::vector<VariableModbusType> getTypes(const VariableModbusList& variables) = 0;
    virtual std::vector<VariableModbusFamilyGroup>
    getNumericalFamilyGroups(const VariableModbusList& variables) = 0;
    virtual std::vector<VariableModbusFamilyGroup>
    getDigitalFamilyGroups(const VariableModbusList& variables) = 0;
    virtual std::vector<VariableModbusFamily> getDigitalFamilies(const VariableModbusList& variables) = 0;

protected:
    ~IApplicationGenericModbus() = default;
};

class IMetadataValidator {
public:
    virtual bool isValid(bool digital, const VariableModBusMetaData& metadata) = 0;

protected:
    ~IMetadataValidator() = default;
};

// The Generic Modbus application service of one view request, over the
// properties of the request (not owned). A failure to read the properties
// inside the collecting operations is logged at ERR and ends the walk with
// what was gathered; getType passes it on.
class ApplicationGenericModbus : public IApplicationGenericModbus, public IMetadataValidator {
public:
    explicit ApplicationGenericModbus(Infrastructure::GenericModbus::IGenericModbusProperties* properties);
    virtual ~ApplicationGenericModbus() = default;

    VariableModbusList getNumericalVariablesWithMetadata(const VariableModbusList& variables) override;
    VariableModbusList getNumericalVariablesWithoutMetadata(const VariableModbusList& variables) override;
    VariableModbusList getDigitalVariablesWithoutMetadata(const VariableModbusList& variables) override;
    VariableModbusList getDigitalVariablesWithMetadata(const VariableModbusList& variables) override;
    VariableModbusType getType(const XCWString& typeName) override;

    // Digital metadata: a family that is not empty, "UNKNOWN" or "NONE".
    bool isValidDigitalMetadata(const VariableModBusMetaData& metadata) override;
    // Numerical metadata: a valid family, a type INSTANTANEOUS, MAXIMUM,
    // MINIMUM or NONE, and a phase L1, L2, L3, L12, L23, L31, III, N or NONE.
    bool isValidNumericalMetadata(const VariableModBusMetaData& metadata) override;
    bool isValid(bool digital, const VariableModBusMetaData& metadata) override;
    // Not empty and not "NONE".
    bool hasUnits(const XCWString& units) override;
    bool isTypeNone(const XCWString& typeName) override;
    bool hasUnknownFamilyGroup(const VariableModbusFamily& family) override;

    // The types met among the variables ("NONE" read as "UNKNOWN"), in
    // first-seen order.
    std::vector<VariableModbusType> getTypes(const VariableModbusList& variables) override;
    // The family groups of the numerical (digital) variables, each with its
    // families (and, numerical only, the types met), by group priority and
    // then by name.
    std::vector<VariableModbusFamilyGroup>
    getNumericalFamilyGroups(const VariableModbusList& variables) override;
    std::vector<VariableModbusFamilyGroup>
    getDigitalFamilyGroups(const VariableModbusList& variables) override;
    // The digital families (marked digital, or unknown), one per name, in
    // family order.
    std::vector<VariableModbusFamily> getDigitalFamilies(const VariableModbusList& variables) override;

private:
    VariableModbusList select(const VariableModbusList& variables, bool digital, bool valid);
    std::vector<VariableModbusFamilyGroup> familyGroups(const VariableModbusList& variables, bool digital);

    Infrastructure::GenericModbus::IGenericModbusProperties* properties;
};

} // namespace GenericModbus
} // namespace Application
