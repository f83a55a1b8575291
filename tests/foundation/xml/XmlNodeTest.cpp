/*
 * Exercises the XML tree through small documents built in memory, checking most results as written
 * text, as node ids or as node and name addresses. A PathTree fixture supplies one fixed tree for
 * the path tests; the other tests build their own documents. The helpers turn a node into
 * something comparable: compact() serialises a subtree, idOf() names a found node, and add()
 * builds nested ones. Nodes are reached through raw pointers into their document, so each test
 * keeps the document alive while it uses them. Expected strings are exact, so a change in
 * escaping, attribute order or child order shows up here.
 */
#include "foundation/xml/XmlNode.h"

#include "foundation/codec/XCGuid.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/xml/XmlDocument.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds the result from the reported length rather than up to a terminator, so a zero character
// in the output would show up in a comparison.
std::string compact(const XmlNode& node) {
    XCString text;
    node.writeTo(text);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

// Gives a failed lookup and a node without an id their own visible texts, so expectation tables
// can state "(null)" for not found and no null pointer is followed.
std::wstring idOf(const XmlNode* node) {
    if (!node)
        return L"(null)";
    XCWString id;
    node->getAttribute(id, L"id", L"(no id)");
    return w(id);
}

// Returns the new node so that calls nest: add(add(root, L"a", L"a2", L"2"), L"b", L"b2") puts b2
// under a2. A null text means setText is not called at all, which differs from setting an empty
// text.
XmlNode* add(XmlNode* parent, const wchar_t* name, const wchar_t* id, const wchar_t* text = nullptr) {
    XmlNode* node = parent->addChild(name);
    node->setAttribute(L"id", id);
    if (text)
        node->setText(text);
    return node;
}

// root
//   a  id=a1 text 1
//   a  id=a2 text 2        b id=b2
//   a  id=a3               x id=x3 text 2
//   a  id=a4               x id=x4 text 3, y id=y4 / z id=z4 text deep
//   p  id=p                q id=q / r id=r
class PathTree : public ::testing::Test {
protected:
    // Besides running before each PathTree test, this is called directly by the removal test to
    // get a whole tree back, so it must assign root anew and not rely on earlier state.
    void SetUp() override {
        root = doc.createRoot(L"root");
        root->setAttribute(L"id", L"root");
        add(root, L"a", L"a1", L"1");
        add(add(root, L"a", L"a2", L"2"), L"b", L"b2");
        add(add(root, L"a", L"a3"), L"x", L"x3", L"2");
        XmlNode* a4 = add(root, L"a", L"a4");
        add(a4, L"x", L"x4", L"3");
        add(add(a4, L"y", L"y4"), L"z", L"z4", L"deep");
        add(add(add(root, L"p", L"p"), L"q", L"q"), L"r", L"r");
    }

    // The ids of every node left in the tree, in document order.
    std::wstring ids() {
        std::vector<XmlNode*> nodes;
        // The search starts with root itself, so "root" comes first. It passes over nodes whose
        // attribute value is "-1", as the collection test below shows, so no id in this tree may
        // be "-1".
        root->collectHavingAttribute(nodes, L"id");
        std::wstring all;
        for (XmlNode* node : nodes)
            all += idOf(node) + L" ";
        return all;
    }

    // Holds the tree that root points into; root is a plain pointer and is not deleted here.
    XmlDocument doc;
    XmlNode* root = nullptr;
};

// A step may carry a filter between two question marks. With "a?x=3?/x" the filter wants a child x
// with text 3, which passes over a1, a2 and a3 and takes a4, and the last step then gives x4.
// Nothing before the "=" tests the node's own text, and no "=" tests only that the child exists.
// Extra slashes are skipped, but case and spaces count.
TEST_F(PathTree, FindNodeFollowsFirstMatchOnEachStep) {
    const struct {
        const wchar_t* path;
        const wchar_t* id;
    } cases[] = {
        {L"", L"root"},
        {L"/", L"root"},
        {L"///", L"root"},
        {L"a", L"a1"},
        {L"a/b", L"(null)"}, // the first a is taken, and it has no b
        {L"a?=2?", L"a2"},
        {L"a?=2?/b", L"b2"},
        {L"a?b?/b", L"b2"},
        {L"a?x=2?", L"a3"},
        {L"a?x=3?/x", L"x4"},
        {L"a?x?", L"a3"},
        {L"a?y/z=deep?", L"a4"}, // a sub-path of several steps
        {L"a?y/z=nope?", L"(null)"},
        {L"a?x=2", L"(null)"}, // no closing "?"
        {L"a?x", L"(null)"},
        {L"a?=2?junk", L"(null)"},
        {L"p/q/r", L"r"},
        {L"/p//q/r/", L"r"},
        {L"p/q/", L"q"},
        {L"A", L"(null)"},
        {L"a ", L"(null)"},
        {L"missing/q", L"(null)"},
    };
    for (const auto& c : cases) {
        // The label copies wide characters one by one into a narrow string, which suits these
        // paths because they are plain ASCII.
        EXPECT_EQ(idOf(root->findNode(c.path)), c.id)
            << "path " << std::string(c.path, c.path + wcslen(c.path));
        // A search from the document starts at its root node, so the same paths must give the same
        // nodes.
        EXPECT_EQ(idOf(doc.findNode(c.path)), c.id);
    }
    // The wide format needs %ls for a wide string argument; the path becomes "a?x=3?/x".
    EXPECT_EQ(idOf(root->findNodeFormat(L"a?x=%d?/%ls", 3, L"x")), L"x4");
}

// The result is 1 when a node was removed and 0 otherwise, and a removed node takes its subtree
// along: "p/q/" removes q and r. Paths without any step find the root in findNode, but here they
// remove nothing.
TEST_F(PathTree, RemoveNodeDeletesOnlyTheNodeFound) {
    const struct {
        const wchar_t* path;
        int result;
        const wchar_t* left;
    } cases[] = {
        {L"", 0, L"root a1 a2 b2 a3 x3 a4 x4 y4 z4 p q r "},
        {L"///", 0, L"root a1 a2 b2 a3 x3 a4 x4 y4 z4 p q r "},
        {L"a?=2?", 1, L"root a1 a3 x3 a4 x4 y4 z4 p q r "},
        {L"a?x=3?/y/z", 1, L"root a1 a2 b2 a3 x3 a4 x4 y4 p q r "},
        {L"p/q/", 1, L"root a1 a2 b2 a3 x3 a4 x4 y4 z4 p "},
        {L"a/b", 0, L"root a1 a2 b2 a3 x3 a4 x4 y4 z4 p q r "},
        {L"a?x=2", 0, L"root a1 a2 b2 a3 x3 a4 x4 y4 z4 p q r "},
    };
    for (const auto& c : cases) {
        // Each case changes the tree, and the expected ids assume that all earlier nodes are
        // present.
        SetUp(); // a fresh tree
        EXPECT_EQ(root->removeNode(c.path), c.result);
        EXPECT_EQ(ids(), c.left);
    }
    // The last case removed nothing, so a3 is still there and is deleted now. It was the only a
    // with an x of text 2, which is why the same path finds nothing on the next line.
    EXPECT_EQ(root->removeNodeFormat(L"a?x=%d?", 2), 1);
    EXPECT_EQ(doc.removeNode(L"a?x=2?"), 0);
    // A document without a root must answer quietly: even the empty path, which otherwise means
    // the root, gives null.
    XmlDocument empty;
    EXPECT_EQ(empty.removeNode(L"a"), 0);
    EXPECT_EQ(empty.findNode(L""), nullptr);
}

TEST_F(PathTree, FormattedPathLongerThanItsBufferFindsNothing) {
    // Cut to 1023 characters the path would name this child.
    const std::wstring shortName(1023, L'n');
    root->addChild(shortName.c_str());
    const std::wstring longName(1500, L'n');
    // A path of exactly 1023 characters still works, so the null for the longer one comes from its
    // length and not from a child that cannot be found.
    EXPECT_NE(root->findNodeFormat(L"%ls", shortName.c_str()), nullptr);
    EXPECT_EQ(root->findNodeFormat(L"%ls", longName.c_str()), nullptr);
    EXPECT_EQ(root->removeNodeFormat(L"%ls", longName.c_str()), 0);
    // Starts with a text so that the final check proves the output was emptied and not merely left
    // alone.
    XCWString text(L"old");
    root->getChildTextFormat(text, L"%ls", longName.c_str());
    EXPECT_TRUE(text.isEmpty());
}

// A node that exists but holds no readable number gives 0 or false, not the caller's default.
// Numbers skip leading spaces and stop at the first character that does not fit, so " 12abc" is 12
// in decimal but 0x12abc in hex. Values out of range are clamped to the limit of the type.
TEST(XmlNodeRead, TypedReadsUseTheDefaultOnlyForAMissingNode) {
    XmlDocument doc;
    XmlNode* root = doc.createRoot(L"r");
    const struct {
        const wchar_t* text; // null: no node
        int asInt;
        // Checked through getTextHex on the node itself. It clamps to the int range, so "FFFFFFFF"
        // gives INT_MAX here, while the unsigned read keeps 0xFFFFFFFF.
        int asSignedHex;
        // Small negative texts wrap round: "-2.5" is read as -2 and becomes 0xFFFFFFFE. A negative
        // too large in size gives UINT_MAX instead.
        unsigned asHex;
        double asDouble;
        // Only the exact text "T" is true; "t", "1", "true" and "T " with a trailing space are all
        // false.
        bool asBool;
    } cases[] = {
        {nullptr, -7, -7, 77u, 1.5, true},
        {L"", 0, 0, 0u, 0.0, false},
        {L"42", 42, 0x42, 0x42u, 42.0, false},
        {L" 12abc", 12, 0x12abc, 0x12abcu, 12.0, false},
        {L"x7", 0, 0, 0u, 0.0, false},
        {L"-2.5", -2, -2, 0xFFFFFFFEu, -2.5, false},
        {L"ff", 0, 255, 255u, 0.0, false},
        {L"99999999999", INT_MAX, INT_MAX, UINT_MAX, 99999999999.0, false},
        {L"-99999999999", INT_MIN, INT_MIN, UINT_MAX, -99999999999.0, false},
        {L"FFFFFFFF", 0, INT_MAX, 0xFFFFFFFFu, 0.0, false},
        {L"-1", -1, -1, 0xFFFFFFFFu, -1.0, false},
        {L"T", 0, 0, 0u, 0.0, true},
        {L"t", 0, 0, 0u, 0.0, false},
        {L"1", 1, 1, 1u, 1.0, false},
        {L"true", 0, 0, 0u, 0.0, false},
        {L"T ", 0, 0, 0u, 0.0, false},
    };
    for (const auto& c : cases) {
        // Clears the v of the previous case, so that the lookup finds the current text, or no node
        // at all when the text is null.
        root->removeChildren(L"v");
        if (c.text)
            root->addChild(L"v")->setText(c.text);
        const std::string label = c.text ? std::string(c.text, c.text + wcslen(c.text)) : "(missing)";
        // The defaults here and below differ from 0 and false, so a default returned for an empty
        // or unreadable text would be noticed.
        EXPECT_EQ(root->getChildInt(L"v", -7), c.asInt) << label;
        EXPECT_EQ(root->getChildHex(L"v", 77u), c.asHex) << label;
        EXPECT_DOUBLE_EQ(root->getChildDouble(L"v", 1.5), c.asDouble) << label;
        EXPECT_EQ(root->getChildBool(L"v", true), c.asBool) << label;
        if (c.text) {
            const XmlNode* v = root->findNode(L"v");
            EXPECT_EQ(v->getTextInt(), c.asInt) << label;
            EXPECT_EQ(v->getTextHex(), c.asSignedHex) << label;
            EXPECT_EQ(v->getTextBool(), c.asBool) << label;
        }
    }
}

// Numbers are written as the C library's wide formats write them, and texts
// and names as escaped UTF-8, whether they are ASCII or not and whatever
// their length.
TEST(XmlNodeWrite, NumbersAndTextsAsWritten) {
    XmlDocument doc;
    XmlNode* root = doc.createRoot(L"r");
    root->addChild(L"i")->setTextInt(INT_MIN);
    root->addChild(L"u")->setTextUnsigned(UINT_MAX);
    // The whole range of long, 32 bits on the product's ARM box, 64 here.
    root->addChild(L"l")->setTextLong(LONG_MIN);
    root->addChild(L"d")->setTextDouble(230.05);
    root->addChild(L"e")->setTextDouble(-1e300);
    EXPECT_EQ(w(root->findNode(L"i")->getText()), L"-2147483648");
    EXPECT_EQ(w(root->findNode(L"u")->getText()), L"4294967295");
    // The expected text is computed from LONG_MIN because its digits depend on the width of long
    // on the platform running the test.
    EXPECT_EQ(w(root->findNode(L"l")->getText()), std::to_wstring(LONG_MIN));
    // Doubles are written with six decimals and no exponent, so 230.05 gains trailing zeros.
    EXPECT_EQ(w(root->findNode(L"d")->getText()), L"230.050000");
    // In this format -1e300 takes 309 characters: a sign, 301 digits, the point and six decimals.
    // The array must be larger than that for the expected text to be whole.
    wchar_t big[400];
    std::swprintf(big, 400, L"%f", -1e300);
    EXPECT_EQ(w(root->findNode(L"e")->getText()), std::wstring(big));

    const std::wstring plain256(256, L'a');
    const std::string plain256Bytes(256, 'a');
    // The two characters to be escaped are numbers 256 and 257, so the text grows from 257
    // characters to 264 bytes just past the length of the plain case.
    const std::wstring marked257 = std::wstring(255, L'b') + L"<&";
    const std::string marked257Bytes = std::string(255, 'b') + "&lt;&amp;";
    const struct {
        std::wstring name;
        std::wstring text;
        std::string written;
    } cases[] = {
        {L"n", L"1 < 2 & \"x\" > 'y'", "<n>1 &lt; 2 &amp; &quot;x&quot; &gt; &apos;y&apos;</n>"},
        {L"n", L"caf\u00e9 \u20ac", "<n>caf\xC3\xA9 \xE2\x82\xAC</n>"},
        {L"gr\u00f6\u00dfe", L"x",
         "<gr\xC3\xB6\xC3\x9F"
         "e>x</gr\xC3\xB6\xC3\x9F"
         "e>"},
        {L"n", plain256, "<n>" + plain256Bytes + "</n>"},
        {L"n", marked257, "<n>" + marked257Bytes + "</n>"},
        {L"n", plain256 + L"\u00e9", "<n>" + plain256Bytes + "\xC3\xA9</n>"},
    };
    for (const auto& c : cases) {
        XmlDocument one;
        one.createRoot(c.name.c_str())->setText(c.text.c_str());
        // Only the first 40 bytes label a failure, which keeps the long cases readable.
        EXPECT_EQ(compact(*one.getRoot()), c.written) << c.written.substr(0, 40);
    }
}

TEST(XmlNodeRead, ChildTextsAndDefaults) {
    XmlDocument doc;
    XmlNode* root = doc.createRoot(L"r");
    root->addChild(L"empty");
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "e" is one; joined, it would be read as part of \x9F.
    root->addChild(L"t")->setTextUtf8("gr\xC3\xB6\xC3\x9F"
                                      "e");
    XCWString out(L"old");
    root->getChildText(out, L"missing", L"dflt");
    EXPECT_EQ(w(out), L"dflt");
    // The output still holds "dflt" from the read before, so an empty result shows that an
    // existing empty child overwrites it and does not trigger the default.
    root->getChildText(out, L"empty", L"dflt");
    EXPECT_EQ(w(out), L"");
    root->getChildText(out, L"t", L"dflt");
    EXPECT_EQ(w(out), L"gr\u00F6\u00DFe");
    XCString utf8;
    root->getChildTextUtf8(utf8, L"t", "d");
    EXPECT_STREQ(utf8.data(), "gr\xC3\xB6\xC3\x9F"
                              "e");
    root->getChildTextUtf8(utf8, L"missing", "d");
    EXPECT_STREQ(utf8.data(), "d");
    EXPECT_STREQ(root->findNode(L"t")->getTextUtf8().data(), "gr\xC3\xB6\xC3\x9F"
                                                             "e");
    // Empty and missing are told apart: an empty child equals the empty text, a missing one equals
    // nothing, not even that.
    EXPECT_TRUE(root->childTextEquals(L"empty", L""));
    EXPECT_FALSE(root->childTextEquals(L"missing", L""));
}

// The setters look the name up as a path, but append a child with the whole string as its name if
// nothing is found. "a/b" therefore means b under a when searching and a single odd name when
// adding, so repeated calls add further children.
TEST(XmlNodeWrite, SettersByPathFindOrAppendALiteralChild) {
    XmlDocument doc;
    XmlNode* root = doc.createRoot(L"r");
    root->setChildInt(L"a/b", 5);
    root->setChildInt(L"a/b", 6); // a/b still finds nothing: b under a
    ASSERT_EQ(root->childCount(), 2);
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it)
        EXPECT_EQ(w((*it)->getName()), L"a/b");
    EXPECT_EQ(root->findNode(L"a/b"), nullptr);

    XmlNode* a = root->addChild(L"a");
    // The child a already exists, so both calls write into it; the count goes from 2 to 3 through
    // addChild alone.
    root->setChildInt(L"a", 1);
    root->setChildInt(L"a", 2); // found now: replaced, not appended
    EXPECT_EQ(root->childCount(), 3);
    EXPECT_EQ(w(a->getText()), L"2");

    const struct {
        // A lambda without captures converts to this plain function pointer, so each row can call
        // a different setter or overload. Each runs on an empty root, and so must create the child
        // v exactly once. The cast null text selects the wide-pointer overload and still creates
        // v, with an empty text.
        void (*set)(XmlNode*);
        const wchar_t* text;
    } cases[] = {
        {[](XmlNode* n) { n->setChildDouble(L"v", 3); }, L"3.000000"},
        {[](XmlNode* n) { n->setChildDouble(L"v", -0.1234567); }, L"-0.123457"},
        {[](XmlNode* n) { n->setChildBool(L"v", true); }, L"T"},
        {[](XmlNode* n) { n->setChildBool(L"v", false); }, L"F"},
        {[](XmlNode* n) { n->setChildInt(L"v", INT_MIN); }, L"-2147483648"},
        {[](XmlNode* n) { n->setChildUnsigned(L"v", 4294967295u); }, L"4294967295"},
        {[](XmlNode* n) { n->setChildLong(L"v", -12L); }, L"-12"},
        {[](XmlNode* n) { n->setChildText(L"v", XCWString(L"w")); }, L"w"},
        {[](XmlNode* n) { n->setChildText(L"v", static_cast<const wchar_t*>(nullptr)); }, L""},
        {[](XmlNode* n) { n->setChildTextUtf8(L"v", "\xC3\xA9t\xC3\xA9"); }, L"\u00E9t\u00E9"},
        {[](XmlNode* n) { n->setChildTextUtf8(L"v", XCString("x\xE2\x82\xAC")); }, L"x\u20AC"},
        {[](XmlNode* n) {
             // The text is in upper-case groups of 8, 4, 4, 4 and 12 digits without braces.
             // Leading zeros are kept, as in 0718, and the first two of the single bytes form the
             // fourth group.
             n->setChildGuid(
                 L"v", XCGuid(0xA1B2C3D4u, 0xE5F6, 0x0718, 0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E, 0x8F, 0x90));
         },
         L"A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90"},
        {[](XmlNode* n) { n->setChildInt("v", 9); }, L"9"},
        {[](XmlNode* n) { n->setChildTextUtf8("v", "u"); }, L"u"},
    };
    for (const auto& c : cases) {
        XmlDocument d;
        XmlNode* r = d.createRoot(L"r");
        c.set(r);
        // Stops the test if no child was made, since the next line follows the found pointer.
        ASSERT_EQ(r->childCount(), 1);
        EXPECT_EQ(w(r->findNode(L"v")->getText()), c.text);
    }

    // A double far beyond the number buffer is written whole.
    root->setChildDouble(L"big", -1e300);
    EXPECT_EQ(root->findNode(L"big")->getTextDouble(), -1e300);

    // The UTF-8 path names the child.
    root->setChildText("gr\xC3\xB6\xC3\x9F"
                       "e",
                       L"x");
    ASSERT_NE(root->findNode(L"gr\u00F6\u00DFe"), nullptr);
    EXPECT_EQ(w(root->findNode(L"gr\u00F6\u00DFe")->getText()), L"x");
}

TEST(XmlNodeWrite, SetChildNodeCopiesNameAndContent) {
    XmlDocument source;
    XmlNode* b = source.createRoot(L"b");
    b->setAttribute(L"k", L"v");
    b->addChild(L"c")->setText(L"t");

    XmlDocument doc;
    XmlNode* root = doc.createRoot(L"r");
    // The path "a" finds nothing, so a copy of b is appended, and it keeps the name b rather than
    // taking "a". The null node in the next call changes nothing, which leaves one child.
    root->setChildNode(L"a", b);
    root->setChildNode(L"a", nullptr);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(compact(*root), "<r><b k=\"v\"><c>t</c></b></r>");
    // The copy's names live in the target document.
    EXPECT_EQ(&(*root->childrenBegin())->getName(), doc.internName(L"b", 1));
    EXPECT_NE(&(*root->childrenBegin())->getName(), &b->getName());
}

TEST(XmlNodeAttributes, SetReadRemoveRename) {
    XmlDocument doc;
    XmlNode* n = doc.createRoot(L"n");
    // The result is 1 on a node that has no attributes at all, but 0 further down where others
    // exist and only this name is missing. A caller cannot take 1 as proof that something was
    // removed.
    EXPECT_EQ(n->removeAttribute(L"x"), 1); // no attributes at all
    EXPECT_EQ(n->renameAttribute(L"x", L"y"), 0);
    EXPECT_FALSE(n->hasAttribute(L"x"));
    EXPECT_EQ(n->attributeCount(), 0);
    EXPECT_TRUE(n->attributesBegin() == n->attributesEnd());
    // An empty name is ignored without an error, so the node still has no attributes.
    n->setAttribute(L"", L"ignored");
    EXPECT_FALSE(n->hasAttributes());
    n->setAttribute(L"zeta", L"1");
    n->setAttribute(L"alpha", L"2");
    // A null value is stored as an empty one; the attribute exists and counts.
    n->setAttribute(L"mid", nullptr);
    // Setting a name again replaces its value, so four calls leave three attributes.
    n->setAttribute(L"zeta", L"3");
    EXPECT_EQ(n->attributeCount(), 3);
    std::wstring order;
    for (auto it = n->attributesBegin(); it != n->attributesEnd(); ++it)
        order += w(it->first) + L"=" + w(it->second) + L";";
    // Iteration follows the names in sorted order, not the order of setting: zeta was set first
    // and comes last.
    EXPECT_EQ(order, L"alpha=2;mid=;zeta=3;");

    XCWString out;
    n->getAttribute(out, L"missing", L"def");
    EXPECT_EQ(w(out), L"def");
    n->getAttribute(out, L"alpha", L"def");
    EXPECT_EQ(w(out), L"2");

    EXPECT_EQ(n->removeAttribute(L"other"), 0);
    EXPECT_EQ(n->removeAttribute(L"mid"), 1);
    EXPECT_FALSE(n->hasAttribute(L"mid"));

    EXPECT_EQ(n->renameAttribute(L"missing", L"new"), 0);
    // Renaming onto a name in use is refused and changes nothing, so alpha is still there with its
    // value 2 for the next rename.
    EXPECT_EQ(n->renameAttribute(L"alpha", L"zeta"), 0);
    EXPECT_EQ(n->renameAttribute(L"alpha", L"beta"), 1);
    n->getAttribute(out, L"beta", L"");
    EXPECT_EQ(w(out), L"2");
    EXPECT_FALSE(n->hasAttribute(L"alpha"));
}

// A text or value handed over whole is taken as it is only where it is one
// a copy would make (its own buffer, exactly its length): its buffer is then
// the node's, never copied; any other is copied, so that what the node holds
// is what the copying forms hold, and never a caller's buffer.
TEST(XmlNodeAttributes, TextsAndValuesHandedOverAreTheNodesOwn) {
    // A writable array, because the test changes it after the hand-over to see whether the node
    // still depends on it.
    wchar_t callers[] = L"caller's";
    XCWString spare(XCWString::GrowthSmall);
    spare.assign(L"with room");
    XCWString exact(L"exact text");
    const wchar_t* exactBuffer = exact.data();
    XCWString attached;
    attached.attach(callers);
    XCWString zeroInside;
    // The explicit length keeps the zero and the b behind it, giving a string of three characters.
    zeroInside.assignChars(L"a\0b", 3);
    XCWString zeroValue;
    zeroValue.assignChars(L"a\0b", 3);

    XmlDocument doc;
    XmlNode* n = doc.createRoot(L"n");
    XmlNode* e = n->addChild(L"e");
    e->setText(std::move(exact));
    // Equal addresses prove that the buffer itself moved into the node; equal text alone would
    // also be true of a copy.
    EXPECT_EQ(e->getText().data(), exactBuffer);
    EXPECT_EQ(w(e->getText()), L"exact text");
    XmlNode* a = n->addChild(L"a");
    a->setText(std::move(attached));
    a->setAttribute(L"k", XCWString(L"v"));
    // If the node had kept the attached buffer, its text would now begin with X.
    callers[0] = L'X';
    EXPECT_EQ(w(a->getText()), L"caller's");
    XmlNode* r = n->addChild(L"r");
    r->setText(std::move(spare));
    EXPECT_EQ(w(r->getText()), L"with room");
    // The string with another growth policy is not taken over: the node holds a copy with no spare
    // room and no growth.
    EXPECT_EQ(r->getText().spareCount(), 0u);
    EXPECT_EQ(r->getText().growthPolicy(), XCWString::GrowthNone);
    n->addChild(L"empty")->setText(XCWString());
    EXPECT_EQ(compact(*n),
              "<n><e>exact text</e><a k=\"v\">caller&apos;s</a><r>with room</r><empty></empty></n>");
    XmlNode* z = n->addChild(L"z");
    z->setText(std::move(zeroInside));
    // A text keeps all three characters, while the same string as an attribute value reads back
    // below as just "a", ending at the zero.
    EXPECT_EQ(z->getText().length(), 3);
    z->setAttribute(L"v", std::move(zeroValue));
    z->setAttribute(L"", XCWString(L"ignored"));
    EXPECT_EQ(z->attributeCount(), 1);
    XCWString value;
    z->getAttribute(value, L"v", L"");
    EXPECT_EQ(w(value), L"a");
    a->getAttribute(value, L"k", L"");
    EXPECT_EQ(w(value), L"v");
}

TEST(XmlNodeStructure, AddInsertAndRemoveChildren) {
    XmlDocument doc;
    XmlNode* r = doc.createRoot(L"r");
    XmlNode* a = r->addChild(L"a");
    XmlNode* c = r->addChild(L"c");
    // The second argument is the child to insert before; without it the new child goes to the end.
    r->addChild(L"b", c);
    r->addChild(L"a");
    EXPECT_EQ(compact(*r), "<r><a></a><b></b><c></c><a></a></r>");

    XmlDocument other;
    XmlNode* foreign = other.createRoot(L"f")->addChild(L"g");
    // A reference node from another tree is refused: the result is null and nothing is added, so
    // the count stays 4.
    EXPECT_EQ(r->addChild(L"x", foreign), nullptr);
    XmlNode* loose = new XmlNode(&doc, L"loose");
    // A refused insert leaves the loose node usable and still outside the tree, which is why it
    // can be passed again two lines down.
    r->insertChild(loose, foreign);
    EXPECT_EQ(r->childCount(), 4);
    r->insertChild(loose, a);
    EXPECT_EQ(compact(*r), "<r><loose></loose><a></a><b></b><c></c><a></a></r>");

    XmlNode* grandchild = c->addChild(L"gc");
    r->removeChild(foreign); // in another tree: left alone
    EXPECT_EQ(compact(*other.getRoot()), "<f><g></g></f>");
    // removeChild also takes nodes deeper than the direct children: gc lies under c and is removed
    // through r.
    r->removeChild(grandchild);
    EXPECT_EQ(compact(*r), "<r><loose></loose><a></a><b></b><c></c><a></a></r>");

    r->addChild(L"a")->setText(L"3");
    // The index starts at 0 and counts just the children of that name. Index 2 is the a with text
    // 3; once it is gone only two are left, so the same call gives 0.
    EXPECT_EQ(r->removeNthChild(L"a", 2), 1);
    EXPECT_EQ(r->removeNthChild(L"a", 2), 0);
    EXPECT_EQ(compact(*r), "<r><loose></loose><a></a><b></b><c></c><a></a></r>");
    // Both remaining a children go, yet the result is 1: it tells that something was removed, not
    // how many.
    EXPECT_EQ(r->removeChildren(L"a"), 1);
    EXPECT_EQ(compact(*r), "<r><loose></loose><b></b><c></c></r>");
    std::list<XmlNode*> list = r->copyChildList();
    EXPECT_EQ(list.size(), 3u);
    // The list is copied but the nodes are not; its entries are the same pointers the tree uses.
    EXPECT_EQ(list.front(), loose);
}

// Every way of removing the last or the first child leaves the children
// linked so that appending and inserting before the new first child work.
TEST(XmlNodeStructure, AppendAndInsertAfterTheEndsWereRemoved) {
    // The removers share one signature so that they fit one table. Those working by name ignore
    // the node passed in, and need the last child to be named z and the first a.
    struct Case {
        const char* label;
        void (*removeLast)(XmlNode* r, XmlNode* last);
        void (*removeFirst)(XmlNode* r, XmlNode* first);
    };
    const Case cases[] = {
        {"removeChild", [](XmlNode* r, XmlNode* last) { r->removeChild(last); },
         [](XmlNode* r, XmlNode* first) { r->removeChild(first); }},
        {"removeNthChild", [](XmlNode* r, XmlNode*) { EXPECT_EQ(r->removeNthChild(L"z", 0), 1); },
         [](XmlNode* r, XmlNode*) { EXPECT_EQ(r->removeNthChild(L"a", 0), 1); }},
        {"removeChildren", [](XmlNode* r, XmlNode*) { r->removeChildren(L"z"); },
         [](XmlNode* r, XmlNode*) { r->removeChildren(L"a"); }},
        {"removeNode", [](XmlNode* r, XmlNode*) { EXPECT_EQ(r->removeNode(L"z"), 1); },
         [](XmlNode* r, XmlNode*) { EXPECT_EQ(r->removeNode(L"a"), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        XmlDocument doc;
        XmlNode* r = doc.createRoot(L"r");
        XmlNode* a = r->addChild(L"a");
        XmlNode* b = r->addChild(L"b");
        XmlNode* z = r->addChild(L"z");
        c.removeLast(r, z);
        // If the removal left the end of the list pointing at z, this append would not land behind
        // b.
        r->addChild(L"n");
        EXPECT_EQ(compact(*r), "<r><a></a><b></b><n></n></r>");
        c.removeFirst(r, a);
        // Inserts before b, which has just become the first child; the append that follows checks
        // that the end of the list still holds.
        r->addChild(L"f", b);
        r->addChild(L"m");
        EXPECT_EQ(compact(*r), "<r><f></f><b></b><n></n><m></m></r>");
        EXPECT_EQ(r->childCount(), 4);
    }
    XmlDocument doc;
    XmlNode* r = doc.createRoot(L"r");
    XmlNode* only = r->addChild(L"only");
    // Removing the only child clears both ends at once, and the list must then behave like one
    // that was never filled.
    r->removeChild(only);
    EXPECT_FALSE(r->hasChildren());
    EXPECT_TRUE(r->childrenBegin() == r->childrenEnd());
    r->addChild(L"again");
    EXPECT_EQ(compact(*r), "<r><again></again></r>");
}

// An iterator on a child stays valid while other children are added and
// removed around it, as callers walking a list may rely on.
TEST(XmlNodeStructure, IteratorSurvivesChangesToOtherChildren) {
    XmlDocument doc;
    XmlNode* r = doc.createRoot(L"r");
    r->addChild(L"a");
    XmlNode* b = r->addChild(L"b");
    r->addChild(L"c");
    XmlNode::ChildIterator it = r->childrenBegin();
    ++it;
    ASSERT_EQ(*it, b);
    // Goes in front of the iterator's position, so the walk below does not meet it, whereas
    // "after" is appended ahead of the iterator and is met.
    r->addChild(L"before", b);
    r->removeChildren(L"a");
    r->removeChildren(L"c");
    r->addChild(L"after");
    std::vector<std::wstring> rest;
    for (; it != r->childrenEnd(); ++it)
        rest.push_back((*it)->getName().data());
    EXPECT_EQ(rest, (std::vector<std::wstring>{L"b", L"after"}));
    const XmlNode* constRoot = r;
    XmlNode::ConstChildIterator first = constRoot->childrenBegin();
    EXPECT_TRUE(first == r->childrenBegin());
    EXPECT_EQ(std::wstring((*first)->getName().data()), L"before");
}

// Equal names in one document share one string object, so these checks compare addresses, not
// characters. The sharing stops at the document: the same name in another document has another
// address.
TEST(XmlNodeStructure, NamesAreInternedPerDocument) {
    XmlDocument doc;
    XmlNode* r = doc.createRoot(L"r");
    XmlNode* a1 = r->addChild(L"same");
    XmlNode* a2 = r->addChildUtf8("same");
    XmlNode* b = r->addChild(L"other");
    EXPECT_EQ(&a1->getName(), &a2->getName());
    EXPECT_NE(&a1->getName(), &b->getName());
    // Renaming must switch the node to the shared string and not alter the old one in place, which
    // other nodes may be using.
    b->setName(L"same");
    EXPECT_EQ(&b->getName(), &a1->getName());
    // The second argument is the number of characters to use, so just "same" is looked up.
    EXPECT_EQ(doc.internName(L"samexyz", 4), &a1->getName());
    XmlDocument second;
    EXPECT_NE(&second.createRoot(L"same")->getName(), &a1->getName());
}

TEST(XmlNodeStructure, NamelessNodeThrowsWhereANameIsRead) {
    XmlDocument doc;
    XmlNode* r = doc.createRoot(L"r");
    // Belongs to a document but has no name. Declared after doc, it is destroyed before it.
    XmlNode nameless(&doc);
    try {
        nameless.getName();
        FAIL() << "no exception";
    } catch (const StdRuntimeException& e) {
        EXPECT_STREQ(e.what(), "Unexpected call!");
    }
    XCString text;
    EXPECT_THROW(nameless.writeTo(text), StdRuntimeException);
    EXPECT_THROW(r->copyFrom(nameless), StdRuntimeException);
    EXPECT_EQ(compact(*r), "<r></r>"); // a failed copy changes nothing
}

TEST(XmlNodeCopy, DeepCopyAcrossDocumentsAndWithinATree) {
    XmlDocument source;
    XmlNode* s = source.createRoot(L"s");
    s->setAttribute(L"k", L"v");
    XmlNode* child = s->addChild(L"c");
    child->setText(L"t");
    child->addChild(L"d")->setAttribute(L"x", L"1");
    source.setPath(L"/p/main.xml");
    source.setMirrorPath(L"/p/mirror.xml");

    XmlDocument target;
    XmlNode* t = target.createRoot(L"t");
    t->addChild(L"old");
    // The copy replaces everything in t, including its name and the child "old". In the written
    // form the children come before the node's own text.
    t->copyFrom(*s);
    EXPECT_EQ(compact(*t), "<s k=\"v\"><c><d x=\"1\"></d>t</c></s>");
    EXPECT_TRUE(t->equals(*s));
    EXPECT_EQ(&t->getName(), target.internName(L"s", 1));
    EXPECT_EQ(&(*t->childrenBegin())->getName(), target.internName(L"c", 1));

    // Makes the copied node the root of a new document, which also takes over both paths from the
    // document the node came from.
    XmlDocument fromNode(*child);
    EXPECT_EQ(compact(*fromNode.getRoot()), "<c><d x=\"1\"></d>t</c>");
    EXPECT_STREQ(fromNode.getPath(), L"/p/main.xml");
    EXPECT_STREQ(fromNode.getMirrorPath(), L"/p/mirror.xml");
    EXPECT_EQ(fromNode.getRoot()->getDocument(), &fromNode);

    // Copies whose source lies in the target's own tree.
    s->copyFrom(*s);
    EXPECT_EQ(compact(*s), "<s k=\"v\"><c><d x=\"1\"></d>t</c></s>");
    XmlNode* d = s->findNode(L"c/d");
    // The source contains the target, so the copy must be complete before d changes; otherwise it
    // would go on copying itself. The old d is still seen inside the new content.
    d->copyFrom(*s);
    EXPECT_EQ(compact(*s), "<s k=\"v\"><c><s k=\"v\"><c><d x=\"1\"></d>t</c></s>t</c></s>");
    // Here the source lies among the children being replaced, so its content must be secured
    // before they are destroyed.
    s->copyFrom(*s->findNode(L"c"));
    EXPECT_EQ(compact(*s), "<c><s k=\"v\"><c><d x=\"1\"></d>t</c></s>t</c>");
    s->copyFromIfAny(nullptr);
    EXPECT_EQ(compact(*s), "<c><s k=\"v\"><c><d x=\"1\"></d>t</c></s>t</c>");

    // A copy of a node without attributes or text leaves none of the old.
    XmlNode* bare = s->addChild(L"bare");
    t->copyFrom(*bare);
    EXPECT_EQ(compact(*t), "<bare></bare>");
    EXPECT_FALSE(t->hasAttributes());
}

TEST(XmlNodeCopy, EqualityComparesTheWrittenText) {
    // A node n with attributes x=1 and y=2 and two children, each set in the
    // order given.
    auto build = [](XmlDocument& doc, const wchar_t* attributeOrder, const wchar_t* childOrder) {
        XmlNode* n = doc.createRoot(L"n");
        // Each letter is one attribute name, so L"yx" sets y before x, with the same values as
        // L"xy".
        for (const wchar_t* a = attributeOrder; *a; ++a)
            n->setAttribute(std::wstring(1, *a).c_str(), *a == L'x' ? L"1" : L"2");
        for (const wchar_t* c = childOrder; *c; ++c)
            n->addChild(std::wstring(1, *c).c_str());
        return n;
    };
    XmlDocument one, two, three;
    const XmlNode* a = build(one, L"xy", L"pq");
    const XmlNode* b = build(two, L"yx", L"pq");
    const XmlNode* c = build(three, L"xy", L"qp");
    // Attributes are written in sorted order, so the order of setting does not matter; the order
    // of the children does.
    EXPECT_TRUE(a->equals(*b));
    EXPECT_FALSE(a->differs(*b));
    EXPECT_FALSE(a->equals(*c));
    EXPECT_TRUE(a->differs(*c));
}

TEST(XmlNodeSearch, CollectByAttributeInPreOrder) {
    XmlDocument doc;
    XmlNode* r = doc.createRoot(L"r");
    r->setAttribute(L"k", L"1");
    XmlNode* a = r->addChild(L"a");
    a->setAttribute(L"k", L"-1");
    XmlNode* b = a->addChild(L"b");
    b->setAttribute(L"k", L"1");
    XmlNode* c = r->addChild(L"c");
    c->setAttribute(L"k", L"2");
    r->addChild(L"d");

    // The start node counts and comes first. The value "-1" is treated as no match even when asked
    // for, but the search still goes below such a node, which is how b is found under a.
    const struct {
        const wchar_t* value;
        bool found;
        std::vector<XmlNode*> nodes;
    } cases[] = {
        {L"1", true, {r, b}},
        {L"2", true, {c}},
        {L"-1", false, {}},
        {L"3", false, {}},
    };
    for (const auto& cs : cases) {
        std::vector<XmlNode*> out;
        EXPECT_EQ(r->collectByAttribute(out, L"k", cs.value), cs.found);
        EXPECT_EQ(out, cs.nodes);
    }
    std::vector<XmlNode*> having;
    r->collectHavingAttribute(having, L"k");
    EXPECT_EQ(having, (std::vector<XmlNode*>{r, b, c}));
}

TEST(XmlNodeSearch, NumberChildrenNumbersEveryLevel) {
    XmlDocument doc;
    XmlNode* r = doc.createRoot(L"r");
    XmlNode* a = r->addChild(L"a");
    a->addChild(L"x");
    a->addChild(L"y");
    r->addChild(L"b");
    // Numbering starts again at 0 under each parent, and the node it is called on gets no number
    // itself.
    r->numberChildren();
    EXPECT_EQ(compact(*r),
              "<r><a order=\"0\"><x order=\"0\"></x><y order=\"1\"></y></a><b order=\"1\"></b></r>");
}

TEST(XmlNodeDepth, VeryDeepTreeBuiltInMemoryIsWalkedWithoutRecursion) {
    // Deep enough that a walk using one nested call per level could exhaust the stack.
    const int depth = 100000;
    XCString written;
    {
        XmlDocument doc;
        XmlNode* node = doc.createRoot(L"n");
        for (int i = 1; i < depth; ++i)
            node = node->addChild(L"n");
        node->setText(L"bottom");
        XmlNode* bottom = node;

        doc.getRoot()->writeTo(written);
        // Each node is written as <n></n>, 7 characters, and the text "bottom" adds 6, giving
        // 700006.
        EXPECT_EQ(written.length(), depth * 7 + 6);

        XmlDocument copy(*doc.getRoot());
        EXPECT_TRUE(copy.getRoot()->equals(*doc.getRoot()));
        // The node lies 99999 levels below the root and takes its text with it, so 7 characters
        // per remaining node are left.
        doc.getRoot()->removeChild(bottom);
        XCString shorter;
        doc.getRoot()->writeTo(shorter);
        EXPECT_EQ(shorter.length(), (depth - 1) * 7);
        std::vector<XmlNode*> found;
        // The copy is independent of the removal above and still has all its levels; all nodes but
        // its root get an order, hence depth - 1.
        copy.getRoot()->numberChildren();
        copy.getRoot()->collectHavingAttribute(found, L"order");
        EXPECT_EQ(found.size(), static_cast<size_t>(depth - 1));
    } // both deep trees are destroyed here
}

} // namespace
