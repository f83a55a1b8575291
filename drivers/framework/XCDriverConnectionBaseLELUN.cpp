#include "drivers/framework/XCDriverConnectionBaseLELUN.h"

#include "foundation/xml/XmlNode.h"

XCDriverConnectionBaseLELUN::XCDriverConnectionBaseLELUN(XCDriverConnectionGenericBase* inner)
    : XCDriverConnectionBase(inner), m_socket(0), m_socketCfg(0) {}

int XCDriverConnectionBaseLELUN::loadConfig(const XmlNode* element) {
    if (!XCDriverConnection::loadConfig(element))
        return 0;
    element->getChildTextUtf8(m_address, L"address", "");
    m_socket = element->getChildInt(L"socket", 0);
    m_socketCfg = element->getChildInt(L"socketCfg", 0);
    return XCDriverConnectionBase::loadConfig(element);
}

int XCDriverConnectionBaseLELUN::saveConfig(XmlNode* element) const {
    element->setChildTextUtf8(L"address", m_address);
    element->setChildInt(L"socket", m_socket);
    element->setChildInt(L"socketCfg", m_socketCfg);
    return XCDriverConnectionBase::saveConfig(element);
}

bool XCDriverConnectionBaseLELUN::matchesConfig(const XmlNode* element, bool compareType) const {
    XCString address;
    element->getChildTextUtf8(address, L"address", "");
    return address == m_address && element->getChildInt(L"socket", 0) == m_socket &&
           XCDriverConnectionBase::matchesConfig(element, compareType);
}
