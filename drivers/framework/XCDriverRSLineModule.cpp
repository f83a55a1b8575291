#include "drivers/framework/XCDriverRSLineModule.h"

#include <cwchar>

#include "drivers/framework/XCDriverRSLineModuleFactory.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

XCDriverRSLineModule::XCDriverRSLineModule(XCDriverVars* variables, int32_t moduleCode)
    : XCDriverDevice(variables), moduleCode(moduleCode) {}

XCDriverRSLineModule::~XCDriverRSLineModule() = default;

XCWString XCDriverRSLineModule::getModuleModelName() const {
    return ::getModuleModelName(moduleCode);
}

int XCDriverRSLineModule::writeModuleXml(const XCWString& namePrefix, const XCTimeSpan& savePeriod) {
    XmlDocument document;
    XmlNode* root = document.createRoot(L"module");
    XCGuid id;
    id.generate();
    wchar_t text[64];
    root->setChildText(L"id", id.toTextW(text, 64));
    root->setChildText(L"revision", XCGuid().toTextW(text, 64));
    root->setChildText(L"driver", getType());
    root->setChildInt(L"stNum", getStationNumber());
    root->setChildInt(L"savePeriod", savePeriod.getTotalSeconds());
    wchar_t name[64];
    if (namePrefix.isEmpty())
        std::swprintf(name, 64, L"Module%d", getStationNumber());
    else
        std::swprintf(name, 64, L"%ls_Module%d", namePrefix.data(), getStationNumber());
    name[63] = L'\0';
    root->setChildText(L"name", name);
    return loadConfig(root);
}

const XmlNode* XCDriverRSLineModule::findModuleEntry(const XmlNode* modules) const {
    if (modules == nullptr)
        return nullptr;
    for (auto it = modules->childrenBegin(); it != modules->childrenEnd(); ++it)
        if ((*it)->getChildInt(L"stNum", 0) == getStationNumber() &&
            (*it)->getChildInt(L"model", 0) == moduleCode)
            return *it;
    return nullptr;
}

int XCDriverRSLineModule::saveConfig(XmlNode* element) const {
    if (!XCDriverDevice::saveConfig(element))
        return 0;
    if (moduleCode == 0)
        return 1;
    element->setChildInt(L"stNum", getStationNumber());
    element->setChildInt(L"model", moduleCode);
    return 1;
}

bool XCDriverRSLineModule::getVariableHandle(const wchar_t* name, VariableHandle& handle) {
    if (moduleCode == 0)
        return XCDriverDevice::getVariableHandle(name, handle);
    if (name == nullptr)
        return false;
    const wchar_t* dot = std::wcschr(name, L'.');
    if (dot == nullptr)
        return false;
    XCWString owner;
    owner.assignChars(name, static_cast<int32_t>(dot - name));
    if (!(owner == getName()))
        return false;
    VariableHandle own = 0;
    if (!XCDriverDevice::getVariableHandle(dot + 1, own))
        return false;
    handle = (static_cast<VariableHandle>(static_cast<uint32_t>(getStationNumber())) << 32) | handleCode(own);
    return true;
}
