#include "model/values/XCVSValue.h"

#include "foundation/time/XCDateTime.h"
#include "model/values/XCValue.h"

XCVSValue::~XCVSValue() = default;

bool XCVSValue::setValue(const XCValue& value) {
    switch (value.getType()) {
    case XCValue::TypeDouble:
        return setDouble(value.getDouble());
    case XCValue::TypeWString:
        return setWText(XCWString(value.getWString()));
    case XCValue::TypeString:
        return setText(XCString(value.getString()));
    default:
        return false;
    }
}

XCVSValue& XCVSValue::operator=(const int32_t& v) {
    setLong(v);
    return *this;
}

XCVSValue& XCVSValue::operator=(const uint32_t& v) {
    setULong(v);
    return *this;
}

XCVSValue& XCVSValue::operator=(const uint8_t& v) {
    setByte(v);
    return *this;
}

XCVSValue& XCVSValue::operator=(const uint16_t& v) {
    setWord(v);
    return *this;
}

XCVSValue& XCVSValue::operator=(const float& v) {
    setFloat(v);
    return *this;
}

XCVSValue& XCVSValue::operator=(const double& v) {
    setDouble(v);
    return *this;
}

XCVSValue& XCVSValue::operator=(const XCString& v) {
    setText(v);
    return *this;
}

XCVSValue& XCVSValue::operator=(const XCWString& v) {
    setWText(v);
    return *this;
}

XCVSValue& XCVSValue::operator=(const XCDateTime& v) {
    setDate(v);
    return *this;
}

// The other is read into a temporary before this value changes, so a value
// assigned to itself keeps its content.
XCVSValue& XCVSValue::operator=(const XCVSValue& other) {
    assign(other);
    return *this;
}

XCVSValue* XCVSValue::cloneEmpty(const XCVSValue* source) {
    return createXCVSValue(source ? source->getType() : TypeDOUBLE);
}
