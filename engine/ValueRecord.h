#pragma once

#include <list>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCValue;
struct VariableInfo;

// One variable's value as the "values" answers write it: the qualified name
// (device name, ".", variable name), the value text and how the answer
// shows it.
struct ValueRecord {
    enum Kind : int { VALUE = 0, IMAGE = 1, TEXT = 2 };

    XCWString name;
    XCString value;
    int kind = VALUE;
};

typedef std::vector<ValueRecord> ValueRecordList;

// The record of one value: an image payload gives its image text (IMAGE);
// a positive number of a date-and-time variable (unit 13) the compact date
// text DDMMYYYYhhmmss of that Unix time; a wide text the text (TEXT),
// as UTF-8; anything else the number as "%f".
ValueRecord buildValueRecord(const XCWString& name, const XCValue& value, const VariableInfo& info);

// One record per requested name, in order. A name with a device part
// ("METER.V1") reads that device's variable and keeps the requested name;
// a name without one reads the variable from every driver of the list that
// has it, each record named after its driver. A variable whose value is not
// valid gives the value "-"; unknown devices and variables give nothing.
ValueRecordList collectNamedValues(const std::vector<XCWString>& names, const std::list<XCDriver*>& drivers);

// The values of every variable of the named devices, variable names in
// order; devices that are not found give nothing. Unless skipOwnerCheck,
// a variable is left out when the driver does not own its qualified name
// for the requested device name (its own name when that is empty). A
// device whose variable names cannot be had now (XCDriver::variableNames)
// ends the walk: nothing is given, and unlisted (when given) receives that
// device's name; it is left empty otherwise.
ValueRecordList collectDeviceValues(const std::vector<XCWString>& deviceNames, bool skipOwnerCheck,
                                    XCWString* unlisted = nullptr);
