/*
 * Shared behaviour of the drivers computed inside the engine: their default discriminator, their
 * display name and what they add to the client description. The description is written by the base
 * driver first and then extended here. Derived classes use nameIsOwn to answer whether a name is
 * theirs.
 */
#include "formulas/virtual/XCDriverVirtual.h"

#include <cwchar>

#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"

XCDriverVirtual::XCDriverVirtual(XCDriverVars* variables) : XCDriver(variables, KIND_VIRTUAL) {}

XCDriverVirtual::~XCDriverVirtual() = default;

void XCDriverVirtual::setDefaultDiscriminator(const wchar_t* text) {
    m_defaultDiscriminator = XCWString(text != nullptr ? text : L"");
}

XCWString XCDriverVirtual::getDefaultDiscriminator() const {
    return m_defaultDiscriminator;
}

XCWString XCDriverVirtual::displayName(const XCWString& name) {
    const int32_t at = name.find(L"_");
    // Covers both no "_" (negative) and a leading one (0). In "R$CAL_Boiler" it stands at 5, so
    // the last 12 - 5 - 1 = 6 characters remain: "Boiler".
    if (at <= 0)
        return name;
    XCWString out;
    out.assignRight(name, name.length() - at - 1);
    return out;
}

bool XCDriverVirtual::nameIsOwn(const wchar_t* token, const wchar_t* name) const {
    // The type token alone is not enough: another driver of the same type shares it, so the full
    // name is compared as well.
    if (name == nullptr || std::wcsncmp(name, token, std::wcslen(token)) != 0)
        return false;
    return getName() == XCWString(name);
}

void XCDriverVirtual::writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) {
    if (node == nullptr)
        return;
    XCDriver::writeClientDescription(node, context, flags);
    node->setChildText(L"discriminable", L"T");
    if (!m_defaultDiscriminator.isEmpty())
        node->setChildText(L"defaultDiscriminator", m_defaultDiscriminator.data());
    XmlNode* text = node->addChild(L"text");
    text->setChildText(L"textStr", displayName(getName()).data());
}
