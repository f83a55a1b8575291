#include "engine/ValueRecord.h"

#include <cstdio>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplex.h"
#include "model/values/XCValueComplexImageBuffer.h"

namespace {

const int32_t kImageKind = 6;
const int32_t kDateTimeUnit = 13;

// The text as UTF-8, so that any character reaches the answers intact.
XCString narrowChars(const wchar_t* text) {
    XCString out;
    wideToUtf8(out, XCWString(text));
    return out;
}

// The record of one variable as every values answer writes it, by device
// or by variable: its value, or "-" while it has no valid value (a device
// out of reach, a formula that cannot work or lacks an operand's value).
void readValueRecord(XCDriver& driver, XCDriver::VariableHandle handle, const XCWString& recordName,
                     ValueRecordList& out) {
    XCValue value;
    VariableInfo info;
    if (driver.getVariableStatusByHandle(handle) == 0) {
        ValueRecord record;
        record.name = recordName;
        record.value = XCString("-");
        out.push_back(record);
    } else if (driver.getVariableValueByHandle(handle, value) &&
               driver.getVariableInfoByHandle(handle, info)) {
        out.push_back(buildValueRecord(recordName, value, info));
    }
}

// The record of the driver's variable when the driver has it. False when
// the driver lacks it.
bool readNamedValue(XCDriver& driver, const XCWString& variable, const XCWString& recordName,
                    ValueRecordList& out) {
    XCDriver::VariableHandle handle = 0;
    if (!driver.getVariableHandle(variable.data(), handle))
        return false;
    readValueRecord(driver, handle, recordName, out);
    driver.releaseVariableHandle(handle);
    return true;
}

} // namespace

ValueRecord buildValueRecord(const XCWString& name, const XCValue& value, const VariableInfo& info) {
    ValueRecord record;
    record.name = name;
    const XCValueComplex* payload = value.getComplex();
    if (payload != nullptr && payload->getKind() == kImageKind) {
        record.value = static_cast<const XCValueComplexImageBuffer*>(payload)->bytes;
        record.kind = ValueRecord::IMAGE;
    } else if (info.unit == kDateTimeUnit && value.getType() == XCValue::TypeDouble &&
               value.getDouble() > 0) {
        record.value = XCString(formatDateTimeCompactStd(XCDateTime(value.getDouble())).c_str());
    } else if (value.getType() == XCValue::TypeWString) {
        record.value = narrowChars(value.getWString());
        record.kind = ValueRecord::TEXT;
    } else {
        char text[512];
        std::snprintf(text, sizeof text, "%f", value.getDouble());
        record.value = XCString(text);
    }
    return record;
}

ValueRecordList collectNamedValues(const std::vector<XCWString>& names, const std::list<XCDriver*>& drivers) {
    ValueRecordList out;
    for (const XCWString& name : names) {
        XCWString device;
        XCWString variable;
        splitAtDot(name, device, variable, false);
        if (device.isEmpty()) {
            for (XCDriver* driver : drivers) {
                XCWString qualified;
                joinDotted(driver->getName(), variable, qualified);
                readNamedValue(*driver, variable, qualified, out);
            }
            continue;
        }
        XCDriver* driver = findDriver(device);
        if (driver == nullptr)
            continue;
        readNamedValue(*driver, variable, name, out);
        releaseDriver(driver);
    }
    return out;
}

ValueRecordList collectDeviceValues(const std::vector<XCWString>& deviceNames, bool skipOwnerCheck,
                                    XCWString* unlisted) {
    ValueRecordList out;
    if (unlisted != nullptr)
        *unlisted = XCWString();
    for (const XCWString& deviceName : deviceNames) {
        XCDriver* driver = findDriver(deviceName);
        if (driver == nullptr)
            continue;
        const XCWString driverName = driver->getName();
        const XCWString ownerKey = deviceName.isEmpty() ? driverName : deviceName;
        const std::shared_ptr<const XCDriver::VariableNameList> names = driver->variableNames();
        if (names == nullptr) {
            releaseDriver(driver);
            if (unlisted != nullptr)
                *unlisted = driverName;
            return ValueRecordList();
        }
        for (const XCWString& variableName : *names) {
            XCDriver::VariableHandle handle = 0;
            if (!driver->getVariableHandle(variableName.data(), handle))
                continue;
            XCWString qualified;
            joinDotted(driverName, variableName, qualified);
            if (skipOwnerCheck || driver->isOwnerOfQualifiedName(qualified, &ownerKey))
                readValueRecord(*driver, handle, qualified, out);
            driver->releaseVariableHandle(handle);
        }
        releaseDriver(driver);
    }
    return out;
}
