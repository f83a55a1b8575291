/*
 * Loads and starts a driver that has no device: loading needs a name, and starting resets the
 * variables and ends there.
 */
#include "drivers/framework/XCDriverFile.h"

XCDriverFile::XCDriverFile(XCDriverVars* variables) : XCDriver(variables, KIND_ORDINARY), filePeriod() {}

XCDriverFile::~XCDriverFile() = default;

int XCDriverFile::loadConfig(const XmlNode* element) {
    if (!XCDriver::loadConfig(element))
        return 0;
    // A successful base load without a name still counts as a failure.
    return getName().isEmpty() ? 0 : 1;
}

int XCDriverFile::saveConfig(XmlNode* element) const {
    return XCDriver::saveConfig(element);
}

int XCDriverFile::start() {
    resetAllVariables();
    setStatus(STATUS_NOINIT);
    return 1;
}

XCWString XCDriverFile::getVariableFileName(VariableHandle) {
    return getName();
}
