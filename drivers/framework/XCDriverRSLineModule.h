#pragma once

#include <cstdint>

#include "drivers/framework/XCDriverDevice.h"

// The base of the drivers of the input/output modules that sit at stations 2
// to 9 of a line of modules (XCDriverConnectionRSLINE). The line creates them
// through XCDriverRSLineModuleFactory from the 32-bit module type code a
// module announces, keeps their configuration in its own module file and
// polls them within the turn of its host device.
//
// A module answers for variables by qualified name ("<module name>.<variable
// name>"); the handles it gives carry its station number in their high word,
// so the line can route a handle back to the module that made it.
//
// A model that also stands alone on a line (module code 0) is an ordinary
// device: its configuration and variable names are those of XCDriverDevice.
class XCDriverRSLineModule : public XCDriverDevice {
public:
    // Takes the variable table (owned).
    XCDriverRSLineModule(XCDriverVars* variables, int32_t moduleCode);
    ~XCDriverRSLineModule() override;

    int32_t getModuleCode() const { return moduleCode; }
    // The model name of the module's code (empty for an unknown code).
    XCWString getModuleModelName() const;

    // Gives a newly found module its first configuration: a new random id,
    // the null revision, its type, station and save period, and the name
    // "<prefix>_Module<station>" ("Module<station>" with an empty prefix).
    // The result of loadConfig.
    virtual int writeModuleXml(const XCWString& namePrefix, const XCTimeSpan& savePeriod);
    // The module's element among the children of a "modules" element: the
    // first whose "stNum" is the station and whose "model" is the module
    // code; null when none (or for a null element).
    const XmlNode* findModuleEntry(const XmlNode* modules) const;

    // The device keys, then (for a module, code not 0) "stNum" and "model".
    int saveConfig(XmlNode* element) const override;

    // "<module name>.<variable>": the handle of the enabled variable, with
    // the station number in the high word; any other name answers false.
    // With module code 0 the device's own lookup.
    bool getVariableHandle(const wchar_t* name, VariableHandle& handle) override;

    // The station a module handle carries (0 for a handle of no module).
    static int stationOfHandle(VariableHandle handle) { return static_cast<int>(handle >> 32); }

    bool canSetBaudRate() const override { return false; }

private:
    int32_t moduleCode;
};
