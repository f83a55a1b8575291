#include "datafiles/recordsets/XCLoggerInfo.h"

#include "drivers/framework/XCDriverVariable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVirtualVariable.h"

namespace {

// The name without one pair of enclosing square brackets.
XCWString loggerInfoReference(const XCWString& name) {
    XCWString reference(name);
    const int32_t n = name.length();
    if (n >= 2 && name.data()[0] == L'[' && name.data()[n - 1] == L']')
        reference.assignChars(name.data() + 1, n - 2);
    return reference;
}

} // namespace

XCLoggerInfo::XCLoggerInfo() : m_zeroWhenMissing(false) {}

XCLoggerInfo::XCLoggerInfo(const XCLoggerInfo& other) : m_zeroWhenMissing(false) {
    assign(other);
}

XCLoggerInfo::~XCLoggerInfo() {
    clear();
}

void XCLoggerInfo::addVariable(const XCWString& name) {
    if (name.isEmpty())
        return;
    std::unique_ptr<XCDriverVariable> variable(new XCDriverVariable());
    variable->setReference(loggerInfoReference(name));
    m_variables.push_back(std::move(variable));
}

void XCLoggerInfo::addVirtualVariable(const XCWString& name, const VariableInfo& info) {
    if (name.isEmpty())
        return;
    std::unique_ptr<XCVirtualVariable> variable(new XCVirtualVariable());
    variable->setReference(loggerInfoReference(name));
    variable->setInfo(info);
    m_variables.push_back(std::move(variable));
}

int XCLoggerInfo::indexOfVariable(const XCWString& name) const {
    for (size_t i = 0; i < m_variables.size(); ++i)
        if (m_variables[i]->getReference().equals(name.data()))
            return static_cast<int>(i);
    return -1;
}

XCVariable* XCLoggerInfo::variableAt(int column) const {
    return column >= 0 && column < variableCount() ? m_variables[column].get() : nullptr;
}

void XCLoggerInfo::setDocument(const XmlNode* node) {
    m_document.reset();
    if (node)
        m_document.reset(new XmlDocument(*node));
}

const XmlNode* XCLoggerInfo::document() const {
    return m_document ? m_document->getRoot() : nullptr;
}

void XCLoggerInfo::assign(const XCLoggerInfo& other) {
    if (&other == this)
        return;
    m_zeroWhenMissing = other.m_zeroWhenMissing;
    clear();
    for (const std::unique_ptr<XCVariable>& v : other.m_variables)
        if (const XCDriverVariable* driverVariable = dynamic_cast<const XCDriverVariable*>(v.get()))
            m_variables.emplace_back(new XCDriverVariable(*driverVariable));
        else if (const XCVirtualVariable* virtualVariable = dynamic_cast<const XCVirtualVariable*>(v.get()))
            m_variables.emplace_back(new XCVirtualVariable(*virtualVariable));
    setDocument(other.document());
}

void XCLoggerInfo::clear() {
    for (std::unique_ptr<XCVariable>& v : m_variables)
        v->unbind();
    m_variables.clear();
    m_document.reset();
}

void XCLoggerInfo::bindVariables() {
    for (size_t i = 0; i < m_variables.size();) {
        if (m_variables[i]->bind()) {
            ++i;
        } else {
            m_variables.erase(m_variables.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}
