#pragma once

#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/XCStringT.h"

class XmlDocument;
class XCGuid;

// One element of an XmlDocument: an interned name, attributes, child
// elements and at most one text. There are no separate text nodes and no
// parent pointer; removals search downwards from an ancestor.
//
// Comments and processing instructions a file held inside the root are no
// nodes: each element keeps, as they stood (UTF-8), those that came before
// its start tag and those that came before its end tag, after its last
// child. No walk, count, lookup or comparison sees them; a document's save
// writes them back where they stood among the elements (the text of an
// element, being one, is written before those of its end).
//
// A node owns its text, attributes and children; deleting a node deletes its
// whole subtree. Nodes are allocated one by one on the heap and may be linked
// only into a tree of the document that interned their name; content moves
// between documents by copying (`copyFrom`).
//
// Paths. A path is a text of steps separated by "/", starting below this
// node. A step is an element name, or a qualified step "name?sub?" (the
// first child called name below which the path sub finds a node) or
// "name?sub=value?" (the same, and that node's text equals value). An empty
// sub means the child itself. Only the first child that matches a step is
// taken. Empty steps are skipped, so "", "/" and a trailing "/" mean this
// node. Comparisons are exact and case-sensitive.
//
// Deep trees are handled without recursion on their depth: destruction,
// copying, writing and the searches walk the tree with explicit stacks.
//
// The children are linked through the nodes themselves (first and last
// child, next sibling), so a child costs no list cell of its own. As with a
// list, adding or removing children leaves every iterator valid except one
// on a removed child.
class XmlNode {
public:
    // A copy of the child pointers (see `copyChildList`).
    typedef std::list<XmlNode*> ChildList;

    // Walks the children of one node forward, first to last; the end is
    // past the last child. Dereferences to the child pointer.
    class ChildIterator {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef XmlNode* value_type;
        typedef std::ptrdiff_t difference_type;
        typedef XmlNode* const* pointer;
        typedef XmlNode* reference;

        ChildIterator() : m_node(nullptr) {}
        explicit ChildIterator(XmlNode* node) : m_node(node) {}
        XmlNode* operator*() const { return m_node; }
        ChildIterator& operator++() {
            m_node = m_node->m_nextSibling;
            return *this;
        }
        ChildIterator operator++(int) {
            ChildIterator before = *this;
            m_node = m_node->m_nextSibling;
            return before;
        }
        friend bool operator==(ChildIterator a, ChildIterator b) { return a.m_node == b.m_node; }
        friend bool operator!=(ChildIterator a, ChildIterator b) { return a.m_node != b.m_node; }

    private:
        XmlNode* m_node;
        friend class XmlNode;
    };

    // The same walk over a const node: it yields the child pointers as they
    // are stored, as a const list of pointers does, so it is one type.
    typedef ChildIterator ConstChildIterator;

    typedef std::map<XCWString, XCWString> AttributeMap;

    // A node of owner with that name interned there (a nameLength of -1
    // measures the name). A null owner leaves the node nameless.
    XmlNode(XmlDocument* owner, const wchar_t* name, int32_t nameLength = -1);
    // A nameless node of owner (used while copying).
    explicit XmlNode(XmlDocument* owner);
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // Deletes the text, the attributes, every child and the markup before
    // the end tag; keeps owner, name and the markup before the start tag
    // (which belongs to the element's place in its parent).
    void clear();

    XmlDocument* getDocument() const { return m_owner; }
    // Throws StdRuntimeException "Unexpected call!" for a nameless node.
    const XCWString& getName() const;
    // The owner's interned copy of name; nothing without an owner.
    void setName(const wchar_t* name);
    XmlNode* self() { return this; }
    const XmlNode* self() const { return this; }

    // Children.
    ChildIterator childrenBegin() { return ChildIterator(m_firstChild); }
    ChildIterator childrenEnd() { return ChildIterator(); }
    ConstChildIterator childrenBegin() const { return ConstChildIterator(m_firstChild); }
    ConstChildIterator childrenEnd() const { return ConstChildIterator(); }
    int childCount() const;
    // The same child pointers in a new list; the node keeps ownership.
    ChildList copyChildList() const { return ChildList(childrenBegin(), childrenEnd()); }
    bool hasChildren() const { return m_firstChild != nullptr; }
    // A new child called exactly name (no path parsing), inserted before
    // before or appended when before is null. When before is not a child of
    // this node, nothing is created and the result is null.
    XmlNode* addChild(const wchar_t* name, XmlNode* before = nullptr);
    // Appends a child whose name is given in UTF-8.
    XmlNode* addChildUtf8(const char* name);
    // Links node (of this node's document) before before, or appends it;
    // when before is not a child nothing is linked and the caller keeps node.
    void insertChild(XmlNode* node, XmlNode* before = nullptr);
    // Unlinks and deletes target wherever it is below this node; a target
    // not found is left alone.
    void removeChild(XmlNode* target);
    // Deletes every direct child called name; returns 1.
    int removeChildren(const wchar_t* name);
    // Deletes the n-th (from 0) direct child called name; 0 when there are
    // not that many.
    int removeNthChild(const wchar_t* name, int n);
    // Deletes the node the path finds; 1 when one was deleted. An empty path
    // deletes nothing: a node never removes itself.
    int removeNode(const wchar_t* path);
    int removeNodeFormat(const wchar_t* format, ...);

    // This node becomes a deep copy of source (any document, this node's own
    // subtree or ancestors included): its name, text (an empty text when the
    // source has none), attributes and children, with names interned in this
    // node's document, and the markup of the source's subtree but for what
    // stands before the source's start tag (this node keeps its own). A
    // nameless node in the source throws as `getName`.
    void copyFrom(const XmlNode& source);
    void copyFromIfAny(const XmlNode* source);
    // Both subtrees written as text without declaration and compared.
    bool equals(const XmlNode& other) const;
    bool differs(const XmlNode& other) const { return !equals(other); }

    // Text. A node without text reads as the empty text.
    const XCWString& getText() const;
    XCString getTextUtf8() const;
    int getTextInt() const;
    // Base 16, signed: values above 7FFFFFFF saturate.
    int getTextHex() const;
    double getTextDouble() const;
    // True exactly for the text "T".
    bool getTextBool() const;
    // A null text gives the empty text.
    void setText(const wchar_t* text);
    void setText(const XCWString& text);
    // The same, taking the text's own buffer where it is one made for the
    // node (owned, exactly its length, no growth policy), so that a long
    // text read from a document is never copied; any other is copied.
    void setText(XCWString&& text);
    void setTextUtf8(const char* text);
    void setTextInt(int value);
    void setTextUnsigned(unsigned value);
    void setTextLong(long value);
    // "%f": always six digits after the decimal point.
    void setTextDouble(double value);
    // "T" or "F".
    void setTextBool(bool value);
    void setTextGuid(const XCGuid& guid);

    // Attributes, iterated in the order of their names.
    void getAttribute(XCWString& out, const wchar_t* name, const wchar_t* defaultValue) const;
    // An empty name is ignored; a null value gives the empty value.
    void setAttribute(const wchar_t* name, const wchar_t* value);
    // The same, taking the value's own buffer as setText(XCWString&&) does.
    void setAttribute(const wchar_t* name, XCWString&& value);
    bool hasAttribute(const wchar_t* name) const;
    // 1 when the node has no attributes at all or the attribute was removed;
    // 0 when it has attributes but none of that name.
    int removeAttribute(const wchar_t* name);
    // 0 when oldName is missing or newName exists already; else 1.
    int renameAttribute(const wchar_t* oldName, const wchar_t* newName);
    int attributeCount() const { return m_attributes ? static_cast<int>(m_attributes->size()) : 0; }
    bool hasAttributes() const { return m_attributes && !m_attributes->empty(); }
    AttributeMap::const_iterator attributesBegin() const { return attributeMap().begin(); }
    AttributeMap::const_iterator attributesEnd() const { return attributeMap().end(); }

    // Lookups by path. The default is used only when no node is found; a
    // found node's text goes through the C library conversion as it is.
    XmlNode* findNode(const wchar_t* path);
    const XmlNode* findNode(const wchar_t* path) const;
    // The path is formatted into at most 1023 characters; a longer one finds
    // nothing.
    XmlNode* findNodeFormat(const wchar_t* format, ...);
    void getChildText(XCWString& out, const wchar_t* path, const wchar_t* defaultValue) const;
    // The empty text when nothing is found.
    void getChildTextFormat(XCWString& out, const wchar_t* format, ...) const;
    void getChildTextUtf8(XCString& out, const wchar_t* path, const char* defaultValue) const;
    int getChildInt(const wchar_t* path, const int& defaultValue) const;
    unsigned getChildHex(const wchar_t* path, const unsigned& defaultValue) const;
    double getChildDouble(const wchar_t* path, const double& defaultValue) const;
    bool getChildBool(const wchar_t* path, const bool& defaultValue) const;
    bool childTextEquals(const wchar_t* path, const wchar_t* text) const;

    // Setters by path: the node the path finds gets the text; when it finds
    // nothing, a new child whose name is the whole path text is appended (no
    // intermediate elements are created). The char* path forms take UTF-8.
    void setChildText(const wchar_t* path, const XCWString& text);
    void setChildText(const wchar_t* path, const wchar_t* text);
    void setChildTextUtf8(const wchar_t* path, const XCString& text);
    void setChildTextUtf8(const wchar_t* path, const char* text);
    void setChildInt(const wchar_t* path, int value);
    void setChildUnsigned(const wchar_t* path, unsigned value);
    void setChildLong(const wchar_t* path, long value);
    void setChildDouble(const wchar_t* path, double value);
    void setChildBool(const wchar_t* path, bool value);
    void setChildGuid(const wchar_t* path, const XCGuid& guid);
    // The found or created node becomes a copy of source, name included;
    // nothing for a null source.
    void setChildNode(const wchar_t* path, const XmlNode* source);

    void setChildText(const char* path, const XCWString& text);
    void setChildText(const char* path, const wchar_t* text);
    void setChildTextUtf8(const char* path, const XCString& text);
    void setChildTextUtf8(const char* path, const char* text);
    void setChildInt(const char* path, int value);
    void setChildUnsigned(const char* path, unsigned value);
    void setChildLong(const char* path, long value);
    void setChildDouble(const char* path, double value);
    void setChildBool(const char* path, bool value);
    void setChildGuid(const char* path, const XCGuid& guid);
    void setChildNode(const char* path, const XmlNode* source);

    // Searches in pre-order (this node first). An attribute whose value is
    // "-1" counts as absent. collectByAttribute returns true when it
    // appended at least one node.
    bool collectByAttribute(std::vector<XmlNode*>& out, const wchar_t* name, const wchar_t* value);
    void collectHavingAttribute(std::vector<XmlNode*>& out, const wchar_t* name);
    // Sets "order" to 0, 1, ... on the children of every node of the
    // subtree; this node itself gets none.
    void numberChildren();

    // Writes the element and its subtree as compact UTF-8 XML. The stream
    // form flushes the stream and returns false when it reported an error.
    bool writeTo(FILE* stream) const;
    // Appends to text.
    void writeTo(XCString& text) const;
    // Appends to text as writeTo does, and sets markAt to the length text
    // had where the start tag of mark, an element of the subtree, begins
    // (-1 when mark is not in it).
    void writeTo(XCString& text, const XmlNode* mark, int32_t& markAt) const;
    // Appends the element as a document's save writes it: with the comments
    // and instructions its subtree keeps, those before its own start tag
    // included.
    void writeWithMarkupTo(XCString& text) const;

    // The comments and instructions kept before the start tag, or before
    // the end tag; empty when none.
    enum MarkupPlace { BeforeStart, BeforeEnd };
    const std::string& markup(MarkupPlace place) const;
    // Appends the n UTF-8 bytes at p, which must be well-formed comments,
    // instructions and white space (the reader's own).
    void appendMarkup(MarkupPlace place, const char* p, size_t n);
    // The same, taking the text's own bytes where nothing is kept yet; the
    // text is left empty.
    void appendMarkup(MarkupPlace place, std::string& text);

    // Child names in wcscmp order.
    struct NameOrder {
        bool operator()(const XCWString& a, const XCWString& b) const;
    };
    typedef std::map<XCWString, std::vector<const XmlNode*>, NameOrder> ChildGroups;
    // The children grouped by name, in document order within each group.
    ChildGroups groupChildrenByName() const;

private:
    XmlNode* findOrAppend(const wchar_t* path);
    void setOwnText(const wchar_t* text, int32_t length);
    void copyStructureFrom(const XmlNode& source);
    // The attributes, or a shared empty map when the node has none.
    const AttributeMap& attributeMap() const;
    // The attributes, made on the first one.
    AttributeMap& ownAttributes();

    // Whether child is a direct child; prev is set to its previous sibling
    // (null for the first).
    bool findPrevious(const XmlNode* child, XmlNode*& prev) const;
    // Links child after prev, or first when prev is null.
    void linkAfter(XmlNode* prev, XmlNode* child);
    // Unlinks child, whose previous sibling is prev (null for the first);
    // the caller owns it afterwards.
    void unlinkAfter(XmlNode* prev, XmlNode* child);
    // Takes every child out of the list; the caller owns them afterwards.
    XmlNode* releaseChildren();

    XmlDocument* m_owner;
    const XCWString* m_name;
    XCWString* m_text;
    XmlNode* m_firstChild;
    XmlNode* m_lastChild;
    XmlNode* m_nextSibling;
    // Made on the first attribute: most nodes have none, and a document
    // kept in memory holds hundreds of nodes per device.
    std::unique_ptr<AttributeMap> m_attributes;
    // Made on the first comment or instruction, for the same reason.
    struct Markup {
        std::string beforeStart;
        std::string beforeEnd;
    };
    std::unique_ptr<Markup> m_markup;

    friend class XmlTreeAccess;
};

// The text of the child at the path, or the fallback when the node (which
// may be null) or the child is absent.
XCWString childTextOr(const XmlNode* node, const wchar_t* path, const wchar_t* fallback = L"");
// The node at a path holding one number, such as "counters/counter?num=%d?";
// null for a null node, a path that does not fit or no such node.
const XmlNode* findNumberedNode(const XmlNode* node, const wchar_t* format, int n);
