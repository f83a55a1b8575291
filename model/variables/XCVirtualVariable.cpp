#include "model/variables/XCVirtualVariable.h"

#include "model/values/XCValue.h"

XCVirtualVariable::XCVirtualVariable() : m_hasDescription(false) {
    pointIntoCopies();
}

XCVirtualVariable::XCVirtualVariable(const XCVirtualVariable& other)
    : XCVariable(other), m_info(other.m_info), m_name(other.m_name), m_description(other.m_description),
      m_hasDescription(other.m_hasDescription) {
    pointIntoCopies();
}

XCVirtualVariable::~XCVirtualVariable() {}

void XCVirtualVariable::setReference(const XCWString& text) {
    assignReference(text);
}

void XCVirtualVariable::setInfo(const VariableInfo& info) {
    m_info = info;
    m_name = XCWString(info.name != nullptr ? info.name : L"");
    m_hasDescription = info.description != nullptr;
    m_description = XCString(info.description != nullptr ? info.description : "");
    pointIntoCopies();
}

void XCVirtualVariable::pointIntoCopies() {
    m_info.name = m_name.data();
    m_info.description = m_hasDescription ? m_description.data() : nullptr;
}

bool XCVirtualVariable::getInfo(VariableInfo& info) {
    info = m_info;
    return true;
}

bool XCVirtualVariable::getValue(XCValue& value) {
    value.clear();
    value.setDouble(0.0);
    return true;
}
