/*
 * Turns the driver's variables meant for the view into a filled collection: one owned variable
 * object per entry, plus a copy of its record in the numeric or the binary list, with the property
 * flags rendered as text.
 */
#include "views/generic/GenericModbusTextViewInterfaces.h"

#include <memory>

#include "drivers/framework/XCDriver.h"

namespace XCUsrGMODBUS {

GenericModbusVariableCollection::~GenericModbusVariableCollection() {
    for (Domain::GenericModbus::VariableModbus* variable : variables)
        delete variable;
}

XCString flagsText(const XCVSFlagSet& flags) {
    XCString out;
    // Counting down puts the highest bit leftmost; with bit 0 alone set, the text ends in "1".
    for (int bit = kFlagLastBit; bit >= 0; --bit)
        out += flags.test(static_cast<size_t>(bit)) ? "1" : "0";
    return out;
}

void collectGenericModbusVariables(Application::GenericModbus::IMetadataValidator& validator,
                                   XCDriver* driver, GenericModbusVariableCollection& out) {
    if (driver == nullptr)
        return;
    std::vector<XCViewXmlCreatorGMODBUSLegacy::ScreenVariable> collected;
    XCViewXmlCreatorGMODBUSLegacy::collectScreenVariables(driver, collected, out.lacksScadaFlag);
    for (const XCViewXmlCreatorGMODBUSLegacy::ScreenVariable& name : collected) {
        const VariableRecord& record = name.record;
        const bool digital = !name.numeric;
        // One accepted entry is enough; a later rejected one does not clear the flag.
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
        // The unique_ptr lets go after push_back has succeeded; released earlier, the object would
        // leak if the vector failed to grow.
        out.variables.push_back(variable.get());
        variable.release();
    }
}

} // namespace XCUsrGMODBUS
