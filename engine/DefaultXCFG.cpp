#include "engine/DefaultXCFG.h"

#include <mutex>

#include "foundation/xml/XmlNode.h"

namespace {

std::mutex& saveMutex() {
    static std::mutex mutex;
    return mutex;
}

std::wstring childText(const XmlNode* element, const wchar_t* name) {
    XCWString text;
    element->getChildText(text, name, L"");
    return std::wstring(text.data(), static_cast<size_t>(text.length()));
}

XmlNode* lookUp(const std::map<std::wstring, XmlNode*>& index, const std::wstring& key) {
    auto found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

} // namespace

void DefaultXCFG::clearAll() {
    m_byId.clear();
    m_byName.clear();
    m_holders.clear();
    clear();
    setPath(nullptr);
}

bool DefaultXCFG::loadFile(const wchar_t* path) {
    m_byId.clear();
    m_byName.clear();
    m_holders.clear();
    if (!load(path))
        return false;
    rebuildIndexes();
    return true;
}

bool DefaultXCFG::save() {
    std::lock_guard<std::mutex> lock(saveMutex());
    return XmlDocument::save();
}

void DefaultXCFG::rebuildIndexes() {
    m_byId.clear();
    m_byName.clear();
    m_holders.clear();
    XmlNode* root = getRoot();
    XmlNode* commSystem = root != nullptr ? root->findNode(L"commSystem") : nullptr;
    if (commSystem == nullptr)
        return;
    for (auto it = commSystem->childrenBegin(); it != commSystem->childrenEnd(); ++it)
        indexDevices(*it);
}

void DefaultXCFG::indexDevices(XmlNode* element) {
    if (element == nullptr)
        return;
    const std::wstring id = childText(element, L"id");
    if (!id.empty())
        m_byId[id] = element;
    const std::wstring name = childText(element, L"name");
    if (!name.empty())
        m_byName[name] = element;
    XmlNode* children = element->findNode(L"childDevices");
    if (children == nullptr)
        return;
    for (auto it = children->childrenBegin(); it != children->childrenEnd(); ++it) {
        indexDevices(*it);
        m_holders[childText(*it, L"id")] = element;
    }
}

XmlNode* DefaultXCFG::findDeviceNode(const XCWString& idOrName) const {
    const std::wstring key(idOrName.data(), static_cast<size_t>(idOrName.length()));
    if (XmlNode* byId = lookUp(m_byId, key))
        return byId;
    return lookUp(m_byName, key);
}

bool DefaultXCFG::findDeviceAndConnection(const XCWString& idOrName, XmlNode*& device, XmlNode*& holder) {
    device = nullptr;
    holder = nullptr;
    XmlNode* root = getRoot();
    if (root == nullptr || root->findNode(L"commSystem") == nullptr)
        return false;
    device = findDeviceNode(idOrName);
    if (device == nullptr)
        return false;
    holder = lookUp(m_holders, childText(device, L"id"));
    return true;
}
