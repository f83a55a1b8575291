/*
 * Takes one copy of the settings tree, indexes its device elements by id and by name, and answers
 * lookups from that copy. The constructor does all the work in order: it copies, indexes what
 * hangs below the root, then counts the bytes held. The maps point into the copy's own nodes, so
 * their entries are valid only while the copy stands unchanged.
 */
#include "tables/XCDeviceNodeIndex.h"

#include <vector>

#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"

namespace {

// A key of the index besides its characters: its map node and its string.
const size_t kHeldPerKey = 80;

} // namespace

XCDeviceNodeIndex::XCDeviceNodeIndex() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    // Without hooks, a copy or a root both maps stay empty, so find returns null for every key and
    // no bytes are counted.
    if (hooks == nullptr || !hooks->copyApplicationNodeWithoutVariables(L"commSystem", m_copy) ||
        m_copy.getRoot() == nullptr)
        return;
    const XmlNode* root = m_copy.getRoot();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
        index(*it);
    size_t held = 0;
    std::vector<const XmlNode*> pending{root};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        held += XmlDocument::kHeldPerNode + static_cast<size_t>(node->getText().length()) * sizeof(wchar_t);
        pending.insert(pending.end(), node->childrenBegin(), node->childrenEnd());
    }
    for (const auto* keys : {&m_byId, &m_byName})
        for (const auto& key : *keys)
            held += kHeldPerKey + key.first.size() * sizeof(wchar_t);
    m_held.set(held);
}

void XCDeviceNodeIndex::index(const XmlNode* element) {
    // An explicit stack: a deep tree does not exhaust the worker's stack.
    std::vector<const XmlNode*> pending{element};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        XCWString text;
        // An element with an empty id or name gets no entry for that key, but its child devices
        // are still visited.
        node->getChildText(text, L"id", L"");
        if (!text.isEmpty())
            m_byId[std::wstring(text.data())] = node;
        node->getChildText(text, L"name", L"");
        if (!text.isEmpty())
            m_byName[std::wstring(text.data())] = node;
        const XmlNode* children = node->findNode(L"childDevices");
        if (children == nullptr)
            continue;
        // Reversed onto the stack, so that they are indexed in document order.
        std::vector<const XmlNode*> inOrder(children->childrenBegin(), children->childrenEnd());
        pending.insert(pending.end(), inOrder.rbegin(), inOrder.rend());
    }
}

const XmlNode* XCDeviceNodeIndex::find(const XCWString& idOrName) const {
    if (idOrName.isEmpty())
        return nullptr;
    const std::wstring key(idOrName.data());
    // An id wins over a name: when one device has the id 7 and another the name 7, the key 7 finds
    // the first.
    auto byId = m_byId.find(key);
    if (byId != m_byId.end())
        return byId->second;
    auto byName = m_byName.find(key);
    return byName != m_byName.end() ? byName->second : nullptr;
}
