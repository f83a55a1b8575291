/*
 * Keeps an XML element as a node with a name, one text, attributes and a singly linked list of
 * children, and searches, changes, copies and writes the tree below it. Lookups by path run
 * through one step reader, on which the typed getters and setters build. Walks over whole subtrees
 * keep their own stack on the heap, so a deep tree does not use up the call stack. A parent owns
 * its children and deletes them with itself, while names come from the owning document and are not
 * freed here. Writing goes through one routine that also serves the comparison of nodes.
 */
#include "foundation/xml/XmlNode.h"

#include "foundation/codec/XCGuid.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <utility>

// The path reader and access to the node fields for the tree walks below.
class XmlTreeAccess {
public:
    // A stretch of the caller's path, not a copy: the path must stay alive while spans into it are
    // in use.
    struct Span {
        const wchar_t* begin;
        const wchar_t* end;
        size_t size() const { return static_cast<size_t>(end - begin); }
    };

    // One step of a path, a name with an optional test in question marks. "item?id=7?" gives name
    // "item", sub "id" and value "7". sub and value are set only where qualified and hasValue say
    // so.
    struct Step {
        Span name;
        bool qualified;
        Span sub;
        bool hasValue;
        Span value;
    };

    enum StepResult { StepRead, PathEnd, PathMalformed };

    // Reads the step starting at cursor and moves cursor to its end.
    static StepResult readStep(const wchar_t*& cursor, const wchar_t* end, Step& step);
    // The first child of node that matches the step, or the end of its list.
    static XmlNode::ChildIterator matchStep(XmlNode* node, const Step& step, XmlNode*& prev);
    static XmlNode* find(XmlNode* node, Span path);
    static int remove(XmlNode* node, Span path);

    static Span spanOf(const wchar_t* path) {
        if (!path)
            path = L"";
        return Span{path, path + std::wcslen(path)};
    }

    static XmlNode* releaseChildren(XmlNode* node) { return node->releaseChildren(); }
    static XmlNode* nextSibling(const XmlNode* node) { return node->m_nextSibling; }
    static const XmlNode::AttributeMap& attributes(const XmlNode* node) { return node->attributeMap(); }
    static const XCWString* text(const XmlNode* node) { return node->m_text; }
};

namespace {

typedef XmlTreeAccess Walker;

// Visits node and its subtree in pre-order (a node before its children,
// children in list order) without recursion.
template <typename Node, typename Visit> void visitPreOrder(Node* start, Visit visit) {
    std::vector<Node*> pending{start};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        visit(node);
        const size_t firstChild = pending.size();
        for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
            pending.push_back(*it);
        // The stack hands out its last entry first, so the children just pushed are turned round:
        // b, c becomes c, b and b is visited next. They are listed after visit has run, so a
        // visitor may unlink a child of the node it is given.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
    }
}

// Takes node's children out of it onto pending.
void releaseChildrenOnto(std::vector<XmlNode*>& pending, XmlNode* node) {
    for (XmlNode* child = Walker::releaseChildren(node); child; child = Walker::nextSibling(child))
        pending.push_back(child);
}

// Deletes every child of node with its subtree, without recursion: each
// node's children are taken out of it before the node itself is deleted.
void deleteChildren(XmlNode* parent) {
    std::vector<XmlNode*> pending;
    releaseChildrenOnto(pending, parent);
    while (!pending.empty()) {
        XmlNode* node = pending.back();
        pending.pop_back();
        releaseChildrenOnto(pending, node);
        // The node has no children left, so its destructor finds nothing to descend into and the
        // call depth stays constant.
        delete node;
    }
}

bool unitsEqual(const XCWString& s, const wchar_t* p, size_t n) {
    return static_cast<size_t>(s.length()) == n && std::wmemcmp(s.data(), p, n) == 0;
}

XCWString keyOf(const wchar_t* name) {
    return XCWString(name ? name : L"");
}

// One shared empty string, so that getText can return a reference for a node that holds no text.
const XCWString& emptyText() {
    static const XCWString empty;
    return empty;
}

// The C library's signed conversion, saturated to 32 bits as on the 32-bit
// target, where long is 32 bits wide.
int toInt32(long value) {
    // With a 64-bit long, "3000000000" gives 2147483647, the same as a conversion that saturates
    // in 32 bits.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// wcstoul in base 16 with 32-bit unsigned long semantics: a negated value is
// taken modulo 2^32 and a magnitude beyond 32 bits saturates.
unsigned hexToUnsigned32(const wchar_t* text) {
    const wchar_t* p = text;
    // Skips what wcstoull skips, so that the sign test looks at the same unit.
    while (std::iswspace(static_cast<wint_t>(*p)))
        ++p;
    const bool negative = *p == L'-';
    // wcstoull leaves errno alone on success, so an old ERANGE would be taken for an overflow.
    errno = 0;
    const unsigned long long value = std::wcstoull(text, nullptr, 16);
    if (errno == ERANGE)
        return UINT_MAX;
    // "-1" arrives as 2^64 - 1; its magnitude is 1, which fits, and the low 32 bits give
    // 0xFFFFFFFF. "1FFFFFFFF" is too large and gives 0xFFFFFFFF by saturation.
    const unsigned long long magnitude = negative ? 0ULL - value : value;
    if (magnitude > UINT_MAX)
        return UINT_MAX;
    return static_cast<unsigned>(value);
}

XCWString decodeUtf8(const char* text) {
    XCWString decoded;
    if (text)
        utf8ToWideN(decoded, text, static_cast<int32_t>(std::strlen(text)));
    return decoded;
}

const size_t kNumberBuffer = 128;
// Room for every "%f" text of a double (up to 309 digits before the point).
const size_t kDoubleBuffer = 400;
const size_t kGuidBuffer = 256;
const size_t kPathBuffer = 1024;

// Formats a path; false when the result does not fit.
bool formatPath(wchar_t* buffer, const wchar_t* format, va_list args) {
    if (!format)
        return false;
    // vswprintf returns a negative number when the text does not fit, unlike vsnprintf, which
    // returns the length it would have needed.
    return std::vswprintf(buffer, kPathBuffer, format, args) >= 0;
}

// Formats a number as the wide format would: the narrow form is much cheaper
// in the C library, and its ASCII bytes are the same characters (a locale
// whose marks are not ASCII takes the wide form).
template <typename Number>
void setNumberText(XmlNode* node, const char* format, const wchar_t* wideFormat, Number value) {
    char narrow[kDoubleBuffer];
    wchar_t buffer[kDoubleBuffer];
    const int n = std::snprintf(narrow, kDoubleBuffer, format, value);
    bool ascii = n >= 0 && static_cast<size_t>(n) < kDoubleBuffer;
    // Copies up to and including the terminating zero. A byte beyond ASCII ends the loop, and the
    // wide form then fills the buffer from its start.
    for (int i = 0; ascii && i <= n; ++i) {
        ascii = static_cast<unsigned char>(narrow[i]) < 0x80;
        buffer[i] = static_cast<wchar_t>(narrow[i]);
    }
    if (!ascii && std::swprintf(buffer, kDoubleBuffer, wideFormat, value) < 0)
        buffer[0] = L'\0';
    node->setText(buffer);
}

// Whether XML can hold the unit: not the controls but the tab, the new
// line and the carriage return, not U+FFFE or U+FFFF, nothing beyond
// Unicode. Surrogates are let through: the UTF-8 encoder joins each pair
// and drops one alone.
bool isXmlCharacter(uint32_t c) {
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    return c < 0xFFFE || (c >= 0x10000 && c <= 0x10FFFF);
}

// Escapes the text as UTF-8. A character XML cannot hold (a control
// character taken from a request or a device) is left out, as the zero is,
// so that what is written always reads again.
void appendEscapedWide(std::string& out, const XCWString& text) {
    // Names and most texts are ASCII: their UTF-8 bytes are their units,
    // escaped from the stack without a converted copy on the heap.
    const int32_t n = text.length();
    const wchar_t* units = text.data();
    char ascii[256];
    if (n <= static_cast<int32_t>(sizeof ascii)) {
        int32_t i = 0;
        // Any other unit, the zero included, ends this loop short of n; nothing has been added to
        // out by then, so the general path below can start afresh.
        for (; i < n && static_cast<uint32_t>(units[i]) < 0x80 &&
               (units[i] >= 0x20 || units[i] == L'\t' || units[i] == L'\n' || units[i] == L'\r');
             ++i)
            ascii[i] = static_cast<char>(units[i]);
        if (i == n) {
            appendEscapedXmlUtf8(out, ascii, static_cast<size_t>(n));
            return;
        }
    }
    XCString utf8;
    // Zero units may pass here because appendEscaped drops them later; only other units XML cannot
    // hold make the filtered copy necessary.
    if (std::all_of(units, units + n,
                    [](wchar_t c) { return c == 0 || isXmlCharacter(static_cast<uint32_t>(c)); })) {
        wideToUtf8(utf8, text);
    } else {
        std::wstring kept;
        for (int32_t i = 0; i < n; ++i)
            if (isXmlCharacter(static_cast<uint32_t>(units[i])))
                kept += units[i];
        wideToUtf8(utf8, XCWString(kept.c_str()));
    }
    appendEscapedXmlUtf8(out, utf8.data(), static_cast<size_t>(utf8.length()));
}

// The markup kept at place, written only when asked.
void appendMarkup(std::string& out, const XmlNode* node, XmlNode::MarkupPlace place, bool withMarkup) {
    if (withMarkup)
        out += node->markup(place);
}

// Attributes follow the order of their map. An element without content still gets a start and an
// end tag; there is no short form.
void appendStartTag(std::string& out, const XmlNode* node) {
    out += '<';
    appendEscapedWide(out, node->getName());
    for (auto it = node->attributesBegin(); it != node->attributesEnd(); ++it) {
        out += ' ';
        appendEscapedWide(out, it->first);
        out += "=\"";
        appendEscapedWide(out, it->second);
        out += '"';
    }
    out += '>';
}

void appendEndTag(std::string& out, const XmlNode* node, bool withMarkup) {
    // A node holds a single text, and it goes out here, behind the last child, wherever the
    // children stand. A text that was never set writes the same as an empty one.
    const XCWString* text = Walker::text(node);
    if (text && text->length() > 0)
        appendEscapedWide(out, *text);
    appendMarkup(out, node, XmlNode::BeforeEnd, withMarkup);
    out += "</";
    appendEscapedWide(out, node->getName());
    out += '>';
}

// Writes the element and its subtree with an explicit stack of open
// elements; withMarkup adds the comments and instructions kept.
// mark: an element of the subtree whose start (its markup before it
// included) is noted in markAt, the length out had there.
void appendElement(std::string& out, const XmlNode* top, bool withMarkup, const XmlNode* mark = nullptr,
                   size_t* markAt = nullptr) {
    struct Open {
        const XmlNode* node;
        XmlNode::ConstChildIterator next;
    };
    std::vector<Open> open;
    // When mark is null or lies outside the subtree, *markAt keeps the caller's value.
    if (top == mark && markAt != nullptr)
        *markAt = out.size();
    appendMarkup(out, top, XmlNode::BeforeStart, withMarkup);
    appendStartTag(out, top);
    open.push_back(Open{top, top->childrenBegin()});
    while (!open.empty()) {
        Open& current = open.back();
        if (current.next != current.node->childrenEnd()) {
            // The iterator moves on before the push, because push_back may move the stack's
            // entries and leave current dangling. current is not used after it.
            const XmlNode* child = *current.next++;
            if (child == mark && markAt != nullptr)
                *markAt = out.size();
            appendMarkup(out, child, XmlNode::BeforeStart, withMarkup);
            appendStartTag(out, child);
            open.push_back(Open{child, child->childrenBegin()});
        } else {
            appendEndTag(out, current.node, withMarkup);
            open.pop_back();
        }
    }
}

} // namespace

// Slashes before a name are skipped, so "a//b" reads like "a/b" and a trailing slash adds no step.
// Once the cursor is at the end of the path, the next call gives PathEnd. A malformed step leaves
// the cursor where it was.
Walker::StepResult XmlTreeAccess::readStep(const wchar_t*& cursor, const wchar_t* end, Step& step) {
    const wchar_t* p = cursor;
    while (p < end && *p == L'/')
        ++p;
    if (p == end) {
        cursor = p;
        return PathEnd;
    }
    const wchar_t* start = p;
    while (p < end && *p != L'/' && *p != L'?')
        ++p;
    step.name = Span{start, p};
    step.qualified = false;
    step.hasValue = false;
    if (p == end || *p == L'/') {
        cursor = p;
        return StepRead;
    }
    // A qualification: up to the closing "?", then on to the step's end.
    const wchar_t* open = p;
    const wchar_t* separator = nullptr;
    ++p;
    // Slashes do not end the test, so sub may be a path of several steps, as in "a?b/c=1?".
    while (p < end && *p != L'=' && *p != L'?')
        ++p;
    if (p == end)
        return PathMalformed;
    if (*p == L'=') {
        separator = p++;
        while (p < end && *p != L'?')
            ++p;
        if (p == end)
            return PathMalformed;
    }
    while (p < end && *p != L'/')
        ++p;
    const wchar_t* stepEnd = p;
    step.qualified = true;
    if (separator) {
        step.sub = Span{open + 1, separator};
        step.hasValue = true;
        // stepEnd - 1 leaves out the "?" that closes the step. In "item?id=7?", ten units long,
        // the separator is at 7, stepEnd at 10, and the value is the one unit at 8.
        step.value = Span{separator + 1, stepEnd - 1};
    } else {
        step.sub = Span{open + 1, stepEnd - 1};
    }
    cursor = stepEnd;
    return StepRead;
}

// Takes the first child in list order that passes. prev is left at the sibling before it, null for
// the first child, which is what unlinkAfter needs.
XmlNode::ChildIterator XmlTreeAccess::matchStep(XmlNode* node, const Step& step, XmlNode*& prev) {
    prev = nullptr;
    for (auto it = node->childrenBegin(); it != node->childrenEnd(); prev = *it, ++it) {
        XmlNode* child = *it;
        if (!unitsEqual(child->getName(), step.name.begin, step.name.size()))
            continue;
        if (step.qualified) {
            // The test is itself a lookup, started at the child. An empty sub, as in "a?=7?",
            // finds the child itself, so its own text is compared.
            const XmlNode* found = find(child, step.sub);
            if (!found)
                continue;
            if (step.hasValue && !unitsEqual(found->getText(), step.value.begin, step.value.size()))
                continue;
        }
        return it;
    }
    return node->childrenEnd();
}

// Commits to the first match of each step and does not go back: with two children a, of which the
// second one alone holds b, "a/b" finds nothing, while "a?b?/b" skips the first a.
XmlNode* XmlTreeAccess::find(XmlNode* node, Span path) {
    const wchar_t* cursor = path.begin;
    for (;;) {
        Step step;
        const StepResult result = readStep(cursor, path.end, step);
        if (result == PathEnd)
            return node;
        if (result == PathMalformed)
            return nullptr;
        XmlNode* prev;
        const auto it = matchStep(node, step, prev);
        if (it == node->childrenEnd())
            return nullptr;
        node = *it;
    }
}

int XmlTreeAccess::remove(XmlNode* node, Span path) {
    const wchar_t* cursor = path.begin;
    Step step;
    // An empty path has no step to remove, so node itself cannot be removed this way.
    if (readStep(cursor, path.end, step) != StepRead)
        return 0;
    for (;;) {
        XmlNode* prev;
        const auto it = matchStep(node, step, prev);
        if (it == node->childrenEnd())
            return 0;
        Step next;
        // The step after is read before acting on the match, since PathEnd is what shows that this
        // match is the target. A malformed rest leaves the tree as it is.
        const StepResult result = readStep(cursor, path.end, next);
        if (result == PathMalformed)
            return 0;
        if (result == PathEnd) {
            XmlNode* target = *it;
            node->unlinkAfter(prev, target);
            delete target;
            return 1;
        }
        node = *it;
        step = next;
    }
}

// ---------------------------------------------------------------------------
// Structure

XmlNode::XmlNode(XmlDocument* owner, const wchar_t* name, int32_t nameLength)
    : m_owner(owner), m_name(nullptr), m_text(nullptr), m_firstChild(nullptr), m_lastChild(nullptr),
      m_nextSibling(nullptr) {
    // Without an owner no name can be interned: m_name stays null and getName throws.
    if (!owner)
        return;
    if (!name) {
        name = L"";
        nameLength = 0;
    }
    // A negative length means that name ends at its zero.
    if (nameLength < 0)
        nameLength = static_cast<int32_t>(std::wcslen(name));
    m_name = owner->internName(name, nameLength);
}

XmlNode::XmlNode(XmlDocument* owner)
    : m_owner(owner), m_name(nullptr), m_text(nullptr), m_firstChild(nullptr), m_lastChild(nullptr),
      m_nextSibling(nullptr) {}

XmlNode::~XmlNode() {
    clear();
}

// Keeps the name, the markup before the start tag and the place among the siblings; the destructor
// uses it too.
void XmlNode::clear() {
    delete m_text;
    m_text = nullptr;
    m_attributes.reset();
    if (m_markup)
        m_markup->beforeEnd.clear();
    deleteChildren(this);
}

const std::string& XmlNode::markup(MarkupPlace place) const {
    static const std::string kNone;
    if (!m_markup)
        return kNone;
    return place == BeforeStart ? m_markup->beforeStart : m_markup->beforeEnd;
}

// Takes the text over: text is left empty on return. The first piece is swapped in without a copy,
// later ones are appended.
void XmlNode::appendMarkup(MarkupPlace place, std::string& text) {
    if (text.empty())
        return;
    if (!m_markup)
        m_markup.reset(new Markup);
    std::string& kept = place == BeforeStart ? m_markup->beforeStart : m_markup->beforeEnd;
    if (kept.empty())
        kept.swap(text);
    else
        kept.append(text);
    std::string().swap(text);
}

void XmlNode::appendMarkup(MarkupPlace place, const char* p, size_t n) {
    if (n == 0)
        return;
    if (!m_markup)
        m_markup.reset(new Markup);
    (place == BeforeStart ? m_markup->beforeStart : m_markup->beforeEnd).append(p, n);
}

// A null prev puts child first. child must not stand in another list, since its sibling link is
// overwritten, and this node owns it from here on.
void XmlNode::linkAfter(XmlNode* prev, XmlNode* child) {
    XmlNode*& link = prev ? prev->m_nextSibling : m_firstChild;
    child->m_nextSibling = link;
    link = child;
    if (!child->m_nextSibling)
        m_lastChild = child;
}

// prev must be the direct predecessor of child, or null when child comes first. child is not
// deleted; the caller takes it over.
void XmlNode::unlinkAfter(XmlNode* prev, XmlNode* child) {
    (prev ? prev->m_nextSibling : m_firstChild) = child->m_nextSibling;
    if (m_lastChild == child)
        m_lastChild = prev;
    child->m_nextSibling = nullptr;
}

// Gives up ownership of the whole list. The children stay chained through m_nextSibling, and
// clearing both ends keeps the destructor from deleting them as well.
XmlNode* XmlNode::releaseChildren() {
    XmlNode* first = m_firstChild;
    m_firstChild = nullptr;
    m_lastChild = nullptr;
    return first;
}

const XCWString& XmlNode::getName() const {
    if (!m_name)
        throw StdRuntimeException("Unexpected call!");
    return *m_name;
}

void XmlNode::setName(const wchar_t* name) {
    if (!m_owner)
        return;
    if (!name)
        name = L"";
    m_name = m_owner->internName(name, static_cast<int32_t>(std::wcslen(name)));
}

int XmlNode::childCount() const {
    int count = 0;
    for (const XmlNode* child = m_firstChild; child; child = child->m_nextSibling)
        ++count;
    return count;
}

// With before null the child goes last. before must be a direct child; the check comes ahead of
// the allocation, so the null result leaves the tree unchanged. The node returned belongs to this
// one.
XmlNode* XmlNode::addChild(const wchar_t* name, XmlNode* before) {
    XmlNode* prev = m_lastChild;
    if (before && !findPrevious(before, prev))
        return nullptr;
    XmlNode* child = new XmlNode(m_owner, name);
    linkAfter(prev, child);
    return child;
}

XmlNode* XmlNode::addChildUtf8(const char* name) {
    const XCWString decoded = decodeUtf8(name);
    return addChild(decoded.data());
}

// Ownership of node passes to this one only if it is linked: when before is not a direct child
// nothing happens and node stays with the caller.
void XmlNode::insertChild(XmlNode* node, XmlNode* before) {
    if (!node)
        return;
    XmlNode* prev = m_lastChild;
    if (before && !findPrevious(before, prev))
        return;
    linkAfter(prev, node);
}

// On success prev is the sibling before child, or null if child is first. The search compares
// addresses and looks at direct children only.
bool XmlNode::findPrevious(const XmlNode* child, XmlNode*& prev) const {
    prev = nullptr;
    for (XmlNode* node = m_firstChild; node; prev = node, node = node->m_nextSibling) {
        if (node == child)
            return true;
    }
    return false;
}

// Looks through the whole subtree, not just the direct children. target is compared by address and
// not read until it is found, so a node from elsewhere is neither unlinked nor deleted.
void XmlNode::removeChild(XmlNode* target) {
    if (!target)
        return;
    bool removed = false;
    visitPreOrder(this, [&](XmlNode* node) {
        if (removed)
            return;
        XmlNode* prev;
        if (node->findPrevious(target, prev)) {
            // Runs before the walk lists this node's children, so target does not get onto its
            // stack.
            node->unlinkAfter(prev, target);
            removed = true;
        }
    });
    if (removed)
        delete target;
}

// Returns 1 whether or not a child matched.
int XmlNode::removeChildren(const wchar_t* name) {
    const XCWString key = keyOf(name);
    XmlNode* prev = nullptr;
    for (XmlNode* child = m_firstChild; child;) {
        XmlNode* next = child->m_nextSibling;
        if (child->getName() == key) {
            unlinkAfter(prev, child);
            delete child;
        } else {
            prev = child;
        }
        child = next;
    }
    return 1;
}

// n counts from zero among the children of that name. With children a, b, a and n = 1 the first a
// lowers n to 0, b does not count, and the second a is removed.
int XmlNode::removeNthChild(const wchar_t* name, int n) {
    if (n < 0)
        return 0;
    const XCWString key = keyOf(name);
    XmlNode* prev = nullptr;
    for (XmlNode* child = m_firstChild; child; prev = child, child = child->m_nextSibling) {
        if (child->getName() == key && n-- == 0) {
            unlinkAfter(prev, child);
            delete child;
            return 1;
        }
    }
    return 0;
}

int XmlNode::removeNode(const wchar_t* path) {
    return Walker::remove(this, Walker::spanOf(path));
}

int XmlNode::removeNodeFormat(const wchar_t* format, ...) {
    wchar_t path[kPathBuffer];
    va_list args;
    va_start(args, format);
    const bool formatted = formatPath(path, format, args);
    va_end(args);
    return formatted ? removeNode(path) : 0;
}

// Must be called on a fresh node: its text and child pointers are overwritten without being freed.
// Names are interned again with this node's owner, so the source may belong to another document.
void XmlNode::copyStructureFrom(const XmlNode& source) {
    std::vector<std::pair<const XmlNode*, XmlNode*>> pending{{&source, this}};
    while (!pending.empty()) {
        const XmlNode* from = pending.back().first;
        XmlNode* to = pending.back().second;
        pending.pop_back();
        const XCWString& name = from->getName();
        if (m_owner)
            to->m_name = m_owner->internName(name.data(), name.length());
        to->m_text = from->m_text ? new XCWString(*from->m_text) : nullptr;
        to->m_attributes.reset(from->hasAttributes() ? new AttributeMap(*from->m_attributes) : nullptr);
        to->m_markup.reset(from->m_markup ? new Markup(*from->m_markup) : nullptr);
        for (const XmlNode* child = from->m_firstChild; child; child = child->m_nextSibling) {
            XmlNode* copy = new XmlNode(m_owner);
            // Appending at once keeps the children in order, although the stack fills in their
            // contents last to first.
            to->linkAfter(to->m_lastChild, copy);
            pending.emplace_back(child, copy);
        }
    }
}

void XmlNode::copyFrom(const XmlNode& source) {
    // The copy is made completely before this node is cleared, so source may
    // be this node, one of its descendants or one of its ancestors.
    XmlNode copy(m_owner);
    copy.copyStructureFrom(source);
    // If source lies below this node it is deleted here, so nothing may read it from this point
    // on.
    clear();
    if (copy.m_name)
        m_name = copy.m_name;
    // clear has left this node's text, attributes and child list empty, so after the swaps the
    // local copy holds none of them and its destructor frees nothing this node uses.
    std::swap(m_text, copy.m_text);
    m_attributes.swap(copy.m_attributes);
    // What stands before the start tag is this node's place, not the
    // source's.
    const std::string& inside = copy.markup(BeforeEnd);
    if (m_markup)
        m_markup->beforeEnd = inside;
    else
        appendMarkup(BeforeEnd, inside.data(), inside.size());
    std::swap(m_firstChild, copy.m_firstChild);
    std::swap(m_lastChild, copy.m_lastChild);
}

void XmlNode::copyFromIfAny(const XmlNode* source) {
    if (source)
        copyFrom(*source);
}

// Compares the written forms, without kept markup. Child order counts; a missing text equals an
// empty one, and differences in comments go unnoticed.
bool XmlNode::equals(const XmlNode& other) const {
    XCString mine;
    XCString theirs;
    writeTo(mine);
    other.writeTo(theirs);
    return mine == theirs;
}

// ---------------------------------------------------------------------------
// Text

const XCWString& XmlNode::getText() const {
    return m_text ? *m_text : emptyText();
}

XCString XmlNode::getTextUtf8() const {
    XCString utf8;
    wideToUtf8(utf8, getText());
    return utf8;
}

int XmlNode::getTextInt() const {
    // Reads the leading number: "12ab" gives 12 and a text without digits gives 0.
    return toInt32(std::wcstol(getText().data(), nullptr, 10));
}

int XmlNode::getTextHex() const {
    // "FFFFFFFF" saturates to 2147483647 here; getChildHex keeps it as 4294967295.
    return toInt32(std::wcstol(getText().data(), nullptr, 16));
}

double XmlNode::getTextDouble() const {
    return std::wcstod(getText().data(), nullptr);
}

bool XmlNode::getTextBool() const {
    return getText().equals(L"T");
}

void XmlNode::setOwnText(const wchar_t* text, int32_t length) {
    if (!m_text)
        m_text = new XCWString();
    m_text->assignChars(text, length);
}

// Null counts as empty text. This form stops at the first zero unit, while the string form below
// goes by the length.
void XmlNode::setText(const wchar_t* text) {
    if (!text)
        text = L"";
    setOwnText(text, static_cast<int32_t>(std::wcslen(text)));
}

void XmlNode::setText(const XCWString& text) {
    setOwnText(text.data(), text.length());
}

namespace {

// Whether the text is one a node may hold as it is: its own buffer of
// exactly its length, as a copy would make it.
bool holdableAsItIs(const XCWString& text) {
    return !text.isEmpty() && text.ownsBuffer() && text.spareCount() == 0 &&
           text.growthPolicy() == XCWString::GrowthNone;
}

} // namespace

void XmlNode::setText(XCWString&& text) {
    if (!holdableAsItIs(text)) {
        setText(static_cast<const XCWString&>(text));
        return;
    }
    if (!m_text)
        m_text = new XCWString();
    *m_text = std::move(text);
}

void XmlNode::setTextUtf8(const char* text) {
    setText(decodeUtf8(text));
}

void XmlNode::setTextInt(int value) {
    setNumberText(this, "%d", L"%d", value);
}
void XmlNode::setTextUnsigned(unsigned value) {
    setNumberText(this, "%u", L"%u", value);
}
void XmlNode::setTextLong(long value) {
    setNumberText(this, "%ld", L"%ld", value);
}
void XmlNode::setTextDouble(double value) {
    // "%f" keeps six digits after the point: 2.5 becomes "2.500000" and 0.0000001 becomes
    // "0.000000".
    setNumberText(this, "%f", L"%f", value);
}

void XmlNode::setTextBool(bool value) {
    setText(value ? L"T" : L"F");
}

void XmlNode::setTextGuid(const XCGuid& guid) {
    wchar_t buffer[kGuidBuffer];
    setText(guid.toTextW(buffer, kGuidBuffer));
}

// ---------------------------------------------------------------------------
// Attributes

const XmlNode::AttributeMap& XmlNode::attributeMap() const {
    static const AttributeMap kNone;
    return m_attributes ? *m_attributes : kNone;
}

XmlNode::AttributeMap& XmlNode::ownAttributes() {
    if (!m_attributes)
        m_attributes.reset(new AttributeMap);
    return *m_attributes;
}

void XmlNode::getAttribute(XCWString& out, const wchar_t* name, const wchar_t* defaultValue) const {
    const AttributeMap& attributes = attributeMap();
    const auto it = attributes.find(keyOf(name));
    if (it != attributes.end())
        out = it->second;
    else
        out = keyOf(defaultValue);
}

// An empty or null name is ignored and a null value is stored as empty text; an existing attribute
// is overwritten.
void XmlNode::setAttribute(const wchar_t* name, const wchar_t* value) {
    if (!name || !*name)
        return;
    ownAttributes()[keyOf(name)] = keyOf(value);
}

void XmlNode::setAttribute(const wchar_t* name, XCWString&& value) {
    // A value is read up to its first zero unit, as the other form reads it.
    if (!holdableAsItIs(value) || std::wcslen(value.data()) != static_cast<size_t>(value.length())) {
        setAttribute(name, value.data());
        return;
    }
    if (!name || !*name)
        return;
    ownAttributes()[keyOf(name)] = std::move(value);
}

bool XmlNode::hasAttribute(const wchar_t* name) const {
    return attributeMap().count(keyOf(name)) != 0;
}

// Gives 1 for a node without attributes, and 0 when it has some but not this one.
int XmlNode::removeAttribute(const wchar_t* name) {
    if (!hasAttributes())
        return 1;
    return m_attributes->erase(keyOf(name)) != 0 ? 1 : 0;
}

int XmlNode::renameAttribute(const wchar_t* oldName, const wchar_t* newName) {
    if (!hasAttributes())
        return 0;
    AttributeMap& attributes = *m_attributes;
    const auto from = attributes.find(keyOf(oldName));
    const XCWString to = keyOf(newName);
    // A new name already in use refuses the rename, and so does one equal to the old name.
    if (from == attributes.end() || attributes.count(to) != 0)
        return 0;
    // The value is moved out first, because erase destroys the entry it sits in.
    XCWString value = std::move(from->second);
    attributes.erase(from);
    attributes[to] = std::move(value);
    return 1;
}

// ---------------------------------------------------------------------------
// Lookups by path

XmlNode* XmlNode::findNode(const wchar_t* path) {
    return Walker::find(this, Walker::spanOf(path));
}

const XmlNode* XmlNode::findNode(const wchar_t* path) const {
    return Walker::find(const_cast<XmlNode*>(this), Walker::spanOf(path));
}

// Arguments become part of the path text, so a slash or "?" in one is read as path syntax. A
// result that does not fit gives null.
XmlNode* XmlNode::findNodeFormat(const wchar_t* format, ...) {
    wchar_t path[kPathBuffer];
    va_list args;
    va_start(args, format);
    const bool formatted = formatPath(path, format, args);
    va_end(args);
    return formatted ? findNode(path) : nullptr;
}

// The default serves a missing node; one that exists without text gives the empty string.
void XmlNode::getChildText(XCWString& out, const wchar_t* path, const wchar_t* defaultValue) const {
    const XmlNode* node = findNode(path);
    out = node ? node->getText() : keyOf(defaultValue);
}

void XmlNode::getChildTextFormat(XCWString& out, const wchar_t* format, ...) const {
    wchar_t path[kPathBuffer];
    va_list args;
    va_start(args, format);
    const bool formatted = formatPath(path, format, args);
    va_end(args);
    const XmlNode* node = formatted ? findNode(path) : nullptr;
    out = node ? node->getText() : XCWString();
}

void XmlNode::getChildTextUtf8(XCString& out, const wchar_t* path, const char* defaultValue) const {
    const XmlNode* node = findNode(path);
    if (node)
        wideToUtf8(out, node->getText());
    else
        out = XCString(defaultValue ? defaultValue : "");
}

int XmlNode::getChildInt(const wchar_t* path, const int& defaultValue) const {
    const XmlNode* node = findNode(path);
    // A node whose text is no number gives 0, not the default.
    return node ? node->getTextInt() : defaultValue;
}

unsigned XmlNode::getChildHex(const wchar_t* path, const unsigned& defaultValue) const {
    const XmlNode* node = findNode(path);
    return node ? hexToUnsigned32(node->getText().data()) : defaultValue;
}

double XmlNode::getChildDouble(const wchar_t* path, const double& defaultValue) const {
    const XmlNode* node = findNode(path);
    return node ? node->getTextDouble() : defaultValue;
}

bool XmlNode::getChildBool(const wchar_t* path, const bool& defaultValue) const {
    const XmlNode* node = findNode(path);
    return node ? node->getTextBool() : defaultValue;
}

bool XmlNode::childTextEquals(const wchar_t* path, const wchar_t* text) const {
    const XmlNode* node = findNode(path);
    return node && node->getText().equals(text);
}

// ---------------------------------------------------------------------------
// Setters by path

XmlNode* XmlNode::findOrAppend(const wchar_t* path) {
    // An empty or null path finds this node itself, so the setters then write to it. Otherwise a
    // path without a match becomes the name of one new direct child, as it stands: its steps are
    // not split into nested nodes.
    XmlNode* node = findNode(path);
    return node ? node : addChild(path ? path : L"");
}

void XmlNode::setChildText(const wchar_t* path, const XCWString& text) {
    findOrAppend(path)->setText(text);
}
void XmlNode::setChildText(const wchar_t* path, const wchar_t* text) {
    findOrAppend(path)->setText(text);
}
void XmlNode::setChildTextUtf8(const wchar_t* path, const XCString& text) {
    XCWString decoded;
    utf8ToWideN(decoded, text.data(), text.length());
    findOrAppend(path)->setText(decoded);
}
void XmlNode::setChildTextUtf8(const wchar_t* path, const char* text) {
    findOrAppend(path)->setTextUtf8(text);
}
void XmlNode::setChildInt(const wchar_t* path, int value) {
    findOrAppend(path)->setTextInt(value);
}
void XmlNode::setChildUnsigned(const wchar_t* path, unsigned value) {
    findOrAppend(path)->setTextUnsigned(value);
}
void XmlNode::setChildLong(const wchar_t* path, long value) {
    findOrAppend(path)->setTextLong(value);
}
void XmlNode::setChildDouble(const wchar_t* path, double value) {
    findOrAppend(path)->setTextDouble(value);
}
void XmlNode::setChildBool(const wchar_t* path, bool value) {
    findOrAppend(path)->setTextBool(value);
}
void XmlNode::setChildGuid(const wchar_t* path, const XCGuid& guid) {
    findOrAppend(path)->setTextGuid(guid);
}
void XmlNode::setChildNode(const wchar_t* path, const XmlNode* source) {
    // A null source adds no child. copyFrom takes over the source's name as well, so the child
    // found or added under path may end up with another name.
    if (source)
        findOrAppend(path)->copyFrom(*source);
}

void XmlNode::setChildText(const char* path, const XCWString& text) {
    // The temporary lives until the call returns, so the pointer from data stays valid throughout.
    setChildText(decodeUtf8(path).data(), text);
}
void XmlNode::setChildText(const char* path, const wchar_t* text) {
    setChildText(decodeUtf8(path).data(), text);
}
void XmlNode::setChildTextUtf8(const char* path, const XCString& text) {
    setChildTextUtf8(decodeUtf8(path).data(), text);
}
void XmlNode::setChildTextUtf8(const char* path, const char* text) {
    setChildTextUtf8(decodeUtf8(path).data(), text);
}
void XmlNode::setChildInt(const char* path, int value) {
    setChildInt(decodeUtf8(path).data(), value);
}
void XmlNode::setChildUnsigned(const char* path, unsigned value) {
    setChildUnsigned(decodeUtf8(path).data(), value);
}
void XmlNode::setChildLong(const char* path, long value) {
    setChildLong(decodeUtf8(path).data(), value);
}
void XmlNode::setChildDouble(const char* path, double value) {
    setChildDouble(decodeUtf8(path).data(), value);
}
void XmlNode::setChildBool(const char* path, bool value) {
    setChildBool(decodeUtf8(path).data(), value);
}
void XmlNode::setChildGuid(const char* path, const XCGuid& guid) {
    setChildGuid(decodeUtf8(path).data(), guid);
}
void XmlNode::setChildNode(const char* path, const XmlNode* source) {
    setChildNode(decodeUtf8(path).data(), source);
}

// ---------------------------------------------------------------------------
// Searches

namespace {

// The attribute's value, or null when it is missing or "-1".
const XCWString* presentAttribute(const XmlNode* node, const XCWString& name) {
    const XmlNode::AttributeMap& attributes = Walker::attributes(node);
    const auto it = attributes.find(name);
    // Here "-1" stands for no value, so a search for that value finds nothing.
    if (it == attributes.end() || it->second.equals(L"-1"))
        return nullptr;
    return &it->second;
}

} // namespace

// Matches are appended to out in document order, this node included; earlier entries of out stay.
// The pointers remain owned by the tree.
bool XmlNode::collectByAttribute(std::vector<XmlNode*>& out, const wchar_t* name, const wchar_t* value) {
    const XCWString key = keyOf(name);
    bool found = false;
    visitPreOrder(this, [&](XmlNode* node) {
        const XCWString* present = presentAttribute(node, key);
        if (present && present->equals(value)) {
            out.push_back(node);
            found = true;
        }
    });
    return found;
}

void XmlNode::collectHavingAttribute(std::vector<XmlNode*>& out, const wchar_t* name) {
    const XCWString key = keyOf(name);
    visitPreOrder(this, [&](XmlNode* node) {
        if (presentAttribute(node, key))
            out.push_back(node);
    });
}

void XmlNode::numberChildren() {
    visitPreOrder(this, [](XmlNode* node) {
        // Starts anew for each parent: children a and b get 0 and 1, and the children of b begin
        // at 0 again. The node the call is made on gets no number.
        int counter = 0;
        for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it) {
            XmlNode* child = *it;
            wchar_t number[kNumberBuffer];
            std::swprintf(number, kNumberBuffer, L"%d", counter++);
            child->setAttribute(L"order", number);
        }
    });
}

// ---------------------------------------------------------------------------
// Writing

bool XmlNode::writeTo(FILE* stream) const {
    std::string text;
    appendElement(text, this, false);
    if (!stream)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // The flush comes first so that errors in buffered bytes show up, and it runs after a short
    // write too. ferror also reports an error left on the stream from before.
    return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

namespace {

void appendWritten(XCString& text, const XmlNode* node, bool withMarkup, const XmlNode* mark = nullptr,
                   int32_t* markAt = nullptr) {
    std::string element;
    size_t at = std::string::npos;
    appendElement(element, node, withMarkup, mark, &at);
    // The position counts from the start of text, not of the element, so it is taken before the
    // append: with 10 bytes there already and the mark at 5, it is 15. -1 means that mark was not
    // met.
    if (markAt != nullptr)
        *markAt = at == std::string::npos ? -1 : text.length() + static_cast<int32_t>(at);
    XCString written;
    written.assignChars(element.data(), static_cast<int32_t>(element.size()));
    text.append(written);
}

} // namespace

void XmlNode::writeTo(XCString& text) const {
    appendWritten(text, this, false);
}

void XmlNode::writeTo(XCString& text, const XmlNode* mark, int32_t& markAt) const {
    appendWritten(text, this, false, mark, &markAt);
}

void XmlNode::writeWithMarkupTo(XCString& text) const {
    appendWritten(text, this, true);
}

// ---------------------------------------------------------------------------
// JSON form

bool XmlNode::NameOrder::operator()(const XCWString& a, const XCWString& b) const {
    return std::wcscmp(a.data(), b.data()) < 0;
}

XmlNode::ChildGroups XmlNode::groupChildrenByName() const {
    ChildGroups groups;
    // Within a group the children keep their list order; the pointers are borrowed from the tree.
    for (const XmlNode* child = m_firstChild; child; child = child->m_nextSibling)
        groups[child->getName()].push_back(child);
    return groups;
}

XCWString childTextOr(const XmlNode* node, const wchar_t* path, const wchar_t* fallback) {
    XCWString out;
    if (node)
        node->getChildText(out, path, fallback);
    else
        out = fallback;
    return out;
}

// format must hold one int conversion: L"row%d" with 3 looks up "row3". A path longer than 127
// units gives null, like a missing node.
const XmlNode* findNumberedNode(const XmlNode* node, const wchar_t* format, int n) {
    if (!node)
        return nullptr;
    wchar_t path[128];
    if (std::swprintf(path, 128, format, n) < 0)
        return nullptr;
    return node->findNode(path);
}
