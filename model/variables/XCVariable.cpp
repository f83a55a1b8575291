#include "model/variables/XCVariable.h"

#include <cwchar>

#include "foundation/text/VariableNames.h"

XCVariable::XCVariable() : m_remote(false), m_goBack(false) {}

XCVariable::XCVariable(const XCVariable& other)
    : m_reference(other.m_reference), m_remote(other.m_remote), m_goBack(other.m_goBack) {}

XCVariable::~XCVariable() {}

void XCVariable::assignReference(const XCWString& text) {
    m_reference = text;
    XCWString scope, qualifier, goBack, count, device, variable;
    splitGoBackVariableName(text, scope, qualifier, goBack, count, device, variable);
    m_remote = !scope.isEmpty();
    m_goBack = goBack.equals(L"GOBACK") && !count.isEmpty() && std::wcstol(count.data(), nullptr, 10) > 0;
}
