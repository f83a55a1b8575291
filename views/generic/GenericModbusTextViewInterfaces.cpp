#include "views/generic/GenericModbusTextViewInterfaces.h"

#include <memory>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/ResolveTextXml.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariableModBus.h"

namespace XCUsrGMODBUS {

namespace {

enum : int { GmodbusCollect_kModbusKind = 2, GmodbusCollect_kScadaBit = 4 };

struct GmodbusCollectedName {
    XCWString name;
    bool numeric;
    Domain::GenericModbus::VariableModBusMetaData metadata;
};

} // namespace

GenericModbusVariableCollection::~GenericModbusVariableCollection() {
    for (Domain::GenericModbus::VariableModbus* variable : variables)
        delete variable;
}

XCString flagsText(const XCVSFlagSet& flags) {
    XCString out;
    for (int bit = kFlagLastBit; bit >= 0; --bit)
        out += flags.test(static_cast<size_t>(bit)) ? "1" : "0";
    return out;
}

void collectGenericModbusVariables(Application::GenericModbus::IMetadataValidator& validator,
                                   XCDriver* driver, GenericModbusVariableCollection& out) {
    if (driver == nullptr)
        return;
    // The names and metadata first, under a use permit so that the table is
    // not rebuilt meanwhile; the information is then taken by handle.
    std::vector<GmodbusCollectedName> names;
    if (driver->acquireUse(static_cast<int>(XCDriver::kLockWaitMs))) {
        const XCDriverVars* table = driver->getVariables();
        if (table != nullptr) {
            for (const auto& entry : *table) {
                const XCVSVariableModBus* modbus = dynamic_cast<const XCVSVariableModBus*>(entry.second);
                if (modbus == nullptr || modbus->getKind() != GmodbusCollect_kModbusKind)
                    continue;
                if (!modbus->hasFlag(GmodbusCollect_kScadaBit)) {
                    out.lacksScadaFlag = true;
                    continue;
                }
                names.push_back({XCWString(modbus->getName()), modbus->isNumeric(), modbus->getMetadata()});
            }
        }
        driver->releaseUse();
    }
    for (const GmodbusCollectedName& name : names) {
        XCDriver::VariableHandle handle = 0;
        if (!driver->getVariableHandle(name.name.data(), handle))
            continue;
        VariableRecord record;
        const bool found = driver->getVariableInfoByHandle(handle, record.info);
        driver->releaseVariableHandle(handle);
        if (!found || record.info.name == nullptr)
            continue;
        record.name = XCWString(record.info.name);
        record.description = XCString(record.info.description != nullptr ? record.info.description : "");
        record.info.name = nullptr;
        record.info.description = nullptr;
        record.id = driver->getName();
        record.id += L".";
        record.id += record.name;
        resolveTextXml(record.description.data(), record.text);
        const bool digital = !name.numeric;
        if (validator.isValid(digital, name.metadata))
            out.hasValidatedMetadata = true;
        std::unique_ptr<Domain::GenericModbus::VariableModbus> variable(
            new Domain::GenericModbus::VariableModbus(record.name, name.metadata, digital));
        variable->setText(record.text);
        variable->setFlags(flagsText(record.info.flags));
        variable->setUnitsFactor(record.info.unitsFactor);
        variable->setUnit(record.info.unit);
        variable->setDecimals(record.info.decimals);
        variable->setDisplayUnitsFactor(record.info.displayUnitsFactor);
        variable->setDisplayDecimals(record.info.displayDecimals);
        (name.numeric ? out.numericRecords : out.digitalRecords).push_back(record);
        out.variables.push_back(variable.get());
        variable.release();
    }
}

} // namespace XCUsrGMODBUS
