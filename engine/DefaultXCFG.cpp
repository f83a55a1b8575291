#include "engine/DefaultXCFG.h"

#include <algorithm>
#include <cwchar>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

#include "foundation/cfgfile/ConfigFileCheck.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"

namespace {

std::mutex& saveMutex() {
    static std::mutex mutex;
    return mutex;
}

// The child elements of node written one after the other, with the
// comments and instructions they keep, so that a packed list loses none.
std::string childrenText(const XmlNode& node) {
    std::string text;
    for (auto child = node.childrenBegin(); child != node.childrenEnd(); ++child) {
        XCString written;
        (*child)->writeWithMarkupTo(written);
        text.append(written.data(), static_cast<size_t>(written.length()));
    }
    return text;
}

// Parses the written children into a scratch document, as the children of
// its root; false when the text does not parse.
bool parseChildren(const std::string& text, XmlDocument& scratch) {
    const std::string wrapped = "<list>" + text + "</list>";
    return scratch.parse(wrapped.c_str()) && scratch.hasRoot();
}

// Calls visit for every device element below commSystem: its children, and
// at any depth the children of a device's "childDevices", in document order.
template <typename Node, typename Visit> void forEachDevice(Node* commSystem, Visit visit) {
    if (commSystem == nullptr)
        return;
    std::vector<Node*> pending;
    const auto pushChildren = [&pending](Node* node) {
        const size_t first = pending.size();
        for (auto child = node->childrenBegin(); child != node->childrenEnd(); ++child)
            pending.push_back(*child);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    };
    pushChildren(commSystem);
    while (!pending.empty()) {
        Node* device = pending.back();
        pending.pop_back();
        visit(*device);
        if (Node* children = device->findNode(L"childDevices"))
            pushChildren(children);
    }
}

const wchar_t* const kPackedListName = L"variables";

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

void DefaultXCFG::clear() {
    m_packed.clear();
    XmlDocument::clear();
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
        return m_packed.empty() ? XmlDocument::save() : saveRestored();
    logMessage(LogErr, L"The application document is not saved over the file, %s", unusable.data());
    return false;
}

bool DefaultXCFG::saveRestored() {
    if (getPath() == nullptr)
        return false;
    XmlDocument whole;
    whole.setPath(getPath());
    whole.setMirrorPath(getMirrorPath());
    if (const XmlNode* root = getRoot()) {
        XmlNode* copy = whole.createRoot(root->getName().data());
        copy->copyFrom(*root);
        restorePackedLists(*root, *copy);
    }
    whole.setProlog(prolog());
    whole.setAfterRoot(afterRoot());
    // The copy's save clears its flag once the main file is written.
    whole.setModified(true);
    const bool saved = whole.save();
    if (!whole.isModified())
        setModified(false);
    return saved;
}

void DefaultXCFG::packDeviceLists() {
    forEachDevice(findNode(L"commSystem"), [this](XmlNode& device) { packDevice(device); });
}

void DefaultXCFG::packDevice(XmlNode& device) {
    for (auto child = device.childrenBegin(); child != device.childrenEnd(); ++child) {
        XmlNode& list = **child;
        if (list.getName().equals(kPackedListName) && m_packed.find(&list) == m_packed.end())
            packList(list);
    }
}

bool DefaultXCFG::packList(XmlNode& list) {
    if (!list.hasChildren())
        return false;
    const std::string text = childrenText(list);
    // Only a text that parses back to the same elements is kept in place of
    // them: what a copy or a save restores is then what the tree held.
    {
        XmlDocument check;
        if (!parseChildren(text, check) || childrenText(*check.getRoot()) != text)
            return false;
    }
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    if (compress2(buffer.get(), &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    PackedList packed;
    packed.data.reset(new unsigned char[size]);
    std::copy(buffer.get(), buffer.get() + size, packed.data.get());
    packed.size = static_cast<uint32_t>(size);
    packed.textSize = static_cast<uint32_t>(text.size());
    // The children go; the element keeps its text and attributes.
    while (list.hasChildren()) {
        const XCWString name = (*list.childrenBegin())->getName();
        list.removeChildren(name.data());
    }
    m_packed.emplace(&list, std::move(packed));
    return true;
}

bool DefaultXCFG::unpackInto(const PackedList& packed, XmlNode& target) {
    std::string text(packed.textSize, '\0');
    uLongf size = packed.textSize;
    if (uncompress(reinterpret_cast<Bytef*>(&text[0]), &size, packed.data.get(), packed.size) != Z_OK ||
        size != packed.textSize)
        return false;
    XmlDocument scratch;
    if (!parseChildren(text, scratch))
        return false;
    const XmlNode* children = scratch.getRoot();
    for (auto child = children->childrenBegin(); child != children->childrenEnd(); ++child) {
        std::unique_ptr<XmlNode> node(new XmlNode(target.getDocument()));
        node->copyFrom(**child);
        const std::string& before = (*child)->markup(XmlNode::BeforeStart);
        node->appendMarkup(XmlNode::BeforeStart, before.data(), before.size());
        target.insertChild(node.release());
    }
    return true;
}

void DefaultXCFG::restorePackedLists(const XmlNode& source, XmlNode& copy) const {
    if (m_packed.empty())
        return;
    // The copy has the source's shape: both are walked together.
    std::vector<std::pair<const XmlNode*, XmlNode*>> pending{{&source, &copy}};
    while (!pending.empty()) {
        const XmlNode* from = pending.back().first;
        XmlNode* to = pending.back().second;
        pending.pop_back();
        const auto packed = m_packed.find(from);
        if (packed != m_packed.end()) {
            if (!unpackInto(packed->second, *to))
                logMessage(LogErr, L"The application document could not restore a packed list");
            continue;
        }
        auto toChild = to->childrenBegin();
        for (auto fromChild = from->childrenBegin();
             fromChild != from->childrenEnd() && toChild != to->childrenEnd(); ++fromChild, ++toChild)
            pending.emplace_back(*fromChild, *toChild);
    }
}

void DefaultXCFG::unpackDevice(XmlNode& device) {
    for (auto child = device.childrenBegin(); child != device.childrenEnd(); ++child) {
        const auto packed = m_packed.find(*child);
        if (packed == m_packed.end())
            continue;
        if (!unpackInto(packed->second, **child))
            logMessage(LogErr, L"The application document could not restore a packed list");
        m_packed.erase(packed);
    }
}

bool DefaultXCFG::setDeviceChildText(const XCWString& idOrName, const wchar_t* child, const wchar_t* text) {
    // The tree first, as a reload takes it before it saves: request threads
    // copy from the tree while a driver's thread changes it here.
    std::unique_lock<std::shared_mutex> tree(m_treeMutex);
    std::lock_guard<std::mutex> lock(saveMutex());
    XmlNode* device = findDeviceNode(idOrName);
    if (device == nullptr)
        return false;
    // The path may lead into a packed list: the device's lists are back in
    // the tree while it is looked up and edited.
    const bool packed = !m_packed.empty();
    if (packed)
        unpackDevice(*device);
    const XmlNode* node = device->findNode(child);
    bool saved = true;
    if (node == nullptr || node->getText().data() == nullptr ||
        std::wcscmp(node->getText().data(), text) != 0) {
        device->setChildText(child, text);
        setModified(true);
        saved = saveOverUsableFile();
    }
    if (packed)
        packDevice(*device);
    return saved;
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

bool DefaultXCFG::copyNodeWithoutVariables(const wchar_t* path, XmlDocument& out) const {
    return copyFound(path, nullptr, out, false);
}

bool DefaultXCFG::copyFound(const wchar_t* path, const size_t* childIndex, XmlDocument& out,
                            bool withVariables) const {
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
    XmlNode* copy = out.createRoot(node->getName().data());
    copy->copyFrom(*node);
    if (withVariables) {
        restorePackedLists(*node, *copy);
        return true;
    }
    // A list that was not packed came with the copy: it goes too.
    std::vector<XmlNode*> pending{copy};
    while (!pending.empty()) {
        XmlNode* element = pending.back();
        pending.pop_back();
        if (element->getName().equals(kPackedListName)) {
            std::set<XCWString> names;
            for (auto child = element->childrenBegin(); child != element->childrenEnd(); ++child)
                names.insert((*child)->getName());
            for (const XCWString& name : names)
                element->removeChildren(name.data());
            continue;
        }
        for (auto child = element->childrenBegin(); child != element->childrenEnd(); ++child)
            pending.push_back(*child);
    }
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
