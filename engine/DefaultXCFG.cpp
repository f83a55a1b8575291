#include "engine/DefaultXCFG.h"

#include <cwchar>
#include <mutex>
#include <vector>

#include "foundation/cfgfile/ConfigFileCheck.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"

namespace {

std::mutex& saveMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

bool DefaultXCFG::WcsOrder::operator()(const XCWString& a, const XCWString& b) const {
    return std::wcscmp(a.data(), b.data()) < 0;
}

DefaultXCFG::DefaultXCFG() : XCInstancePointer(this) {}

DefaultXCFG::~DefaultXCFG() = default;

void DefaultXCFG::clearIndexes() {
    m_byId.clear();
    m_byName.clear();
    m_holderById.clear();
}

void DefaultXCFG::clearAll() {
    clearIndexes();
    clear();
    setPath(nullptr);
}

bool DefaultXCFG::loadFile(const wchar_t* path) {
    clearIndexes();
    const bool loaded = load(path);
    if (loaded)
        rebuildIndexes();
    return loaded;
}

bool DefaultXCFG::save() {
    std::lock_guard<std::mutex> lock(saveMutex());
    return saveOverUsableFile();
}

bool DefaultXCFG::saveOverUsableFile() {
    const wchar_t* path = getPath();
    const XCString unusable = path != nullptr ? unusableFileReason(XCWString(path)) : XCString();
    if (unusable.isEmpty())
        return XmlDocument::save();
    logMessage(LogErr, L"The application document is not saved over the file, %s", unusable.data());
    return false;
}

bool DefaultXCFG::setDeviceChildText(const XCWString& idOrName, const wchar_t* child, const wchar_t* text) {
    // The tree first, as a reload takes it before it saves: request threads
    // copy from the tree while a driver's thread changes it here.
    std::unique_lock<std::shared_mutex> tree(m_treeMutex);
    std::lock_guard<std::mutex> lock(saveMutex());
    XmlNode* device = findDeviceNode(idOrName);
    if (device == nullptr)
        return false;
    const XmlNode* node = device->findNode(child);
    if (node != nullptr && node->getText().data() != nullptr &&
        std::wcscmp(node->getText().data(), text) == 0)
        return true;
    device->setChildText(child, text);
    setModified(true);
    return saveOverUsableFile();
}

void DefaultXCFG::rebuildIndexes() {
    XmlNode* commSystem = findNode(L"commSystem");
    if (commSystem == nullptr)
        return;
    clearIndexes();
    for (auto child = commSystem->childrenBegin(); child != commSystem->childrenEnd(); ++child)
        indexDevices(*child);
}

void DefaultXCFG::indexDevices(XmlNode* element) {
    if (element == nullptr)
        return;
    // An explicit stack keeps a deeply nested tree from exhausting the
    // thread's stack. Each entry is visited in document order: the element
    // is indexed, then each child fully, and after a child its holder entry
    // is written, so a later duplicate replaces an earlier one.
    struct Frame {
        XmlNode* element;
        XmlNode* childDevices;
        XmlNode::ChildIterator next;
        XmlNode* pendingChild;
    };
    std::vector<Frame> stack;
    const auto enter = [this, &stack](XmlNode* node) {
        XCWString text;
        node->getChildText(text, L"id", L"");
        if (!text.isEmpty())
            m_byId[text] = node;
        node->getChildText(text, L"name", L"");
        if (!text.isEmpty())
            m_byName[text] = node;
        Frame frame{node, node->findNode(L"childDevices"), {}, nullptr};
        if (frame.childDevices != nullptr)
            frame.next = frame.childDevices->childrenBegin();
        stack.push_back(frame);
    };
    enter(element);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.pendingChild != nullptr) {
            XCWString childId;
            top.pendingChild->getChildText(childId, L"id", L"");
            m_holderById[childId] = top.element;
            top.pendingChild = nullptr;
        }
        if (top.childDevices == nullptr || top.next == top.childDevices->childrenEnd()) {
            stack.pop_back();
            continue;
        }
        XmlNode* child = *top.next;
        ++top.next;
        top.pendingChild = child;
        enter(child); // may reallocate: top is not used after this
    }
}

bool DefaultXCFG::copyNode(const wchar_t* path, XmlDocument& out) const {
    return copyFound(path, nullptr, out);
}

bool DefaultXCFG::copyChildNode(const wchar_t* path, size_t index, XmlDocument& out) const {
    return copyFound(path, &index, out);
}

bool DefaultXCFG::copyFound(const wchar_t* path, const size_t* childIndex, XmlDocument& out) const {
    out.clear();
    if (path == nullptr)
        return false;
    std::shared_lock<std::shared_mutex> tree(m_treeMutex);
    const XmlNode* node = findNode(path);
    if (node != nullptr && childIndex != nullptr) {
        auto child = node->childrenBegin();
        for (size_t skipped = 0; skipped < *childIndex && child != node->childrenEnd(); ++skipped)
            ++child;
        node = child != node->childrenEnd() ? *child : nullptr;
    }
    if (node == nullptr)
        return false;
    out.createRoot(node->getName().data())->copyFrom(*node);
    return true;
}

bool DefaultXCFG::hasNode(const wchar_t* path) const {
    if (path == nullptr)
        return false;
    std::shared_lock<std::shared_mutex> tree(m_treeMutex);
    return findNode(path) != nullptr;
}

XmlNode* DefaultXCFG::findDeviceNode(const XCWString& idOrName) const {
    auto byId = m_byId.find(idOrName);
    if (byId != m_byId.end())
        return byId->second;
    auto byName = m_byName.find(idOrName);
    return byName != m_byName.end() ? byName->second : nullptr;
}

bool DefaultXCFG::findDeviceAndConnection(const XCWString& idOrName, XmlNode*& device, XmlNode*& holder) {
    device = nullptr;
    holder = nullptr;
    if (findNode(L"commSystem") == nullptr)
        return false;
    XmlNode* found = findDeviceNode(idOrName);
    if (found == nullptr)
        return false;
    XCWString id;
    found->getChildText(id, L"id", L"");
    auto entry = m_holderById.find(id);
    device = found;
    holder = entry != m_holderById.end() ? entry->second : nullptr;
    return true;
}
