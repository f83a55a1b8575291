/*
 * Keeps a widget's texts, tooltips and shared look, and describes them once against a sink that
 * writes either under a DOM parent or into a text response. Adders allocate items into the
 * widget's two lists, which own them until the destructor; the pointer handed back is for adding
 * parameters or changing the item, not for deleting it. writeXml and writeText choose the sink,
 * then describe walks the widget and describeTextList its items, each of which picks its element
 * by its kind. The order of the sink calls is the order of the elements in the output.
 */
#include "views/framework/XCDriverControl.h"

#include <cstring>
#include <string>

#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/xml/ResolveTextXml.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpResponse.h"
#include "views/framework/XCViewSink.h"

namespace {

const wchar_t kControlTextIdPrefix[] = L"IDS_";
const wchar_t kControlRawTextIdStart[] = L"<textId>";

// The length test comes first, so a text shorter than the prefix is refused before any character
// is compared. The match is case-sensitive: "IDS_OK" begins with "IDS_", "ids_OK" does not.
bool controlStartsWith(const XCWString& text, const wchar_t* prefix) {
    const size_t n = std::wcslen(prefix);
    return static_cast<size_t>(text.length()) >= n && std::wcsncmp(text.data(), prefix, n) == 0;
}

// A string that begins with "<textId>" in the streamed form: markup that the
// builders compose themselves. It is parsed as the content of a "text"
// element and written again from the parsed tree, so that only well-formed
// elements reach the stream; a string that does not parse is written as an
// ordinary escaped "textStr".
void describeRawTextIdForStream(XCViewSink& sink, const XCWString& text) {
    // The string may hold several sibling elements, which alone would not form one document. The
    // added root makes them parse, and copying just its children leaves it out of the stream
    // again.
    XCString utf8;
    wideToUtf8(utf8, text);
    std::string wrapped = "<text>";
    wrapped.append(utf8.data(), static_cast<size_t>(utf8.length()));
    wrapped += "</text>";
    XmlDocument parsed;
    if (parsed.parse(wrapped.c_str()) && parsed.getRoot())
        sink.copyChildren(*parsed.getRoot());
    else
        sink.leaf(L"textStr", text);
}

} // namespace

// ---------------------------------------------------------------- parameters

XCDriverControl::XCText::XCTextParam::XCTextParam(const wchar_t* textIn)
    : kind(Text), text(textIn ? textIn : L""), integer(0), real(0.0) {}

// The argument's type alone picks the kind: 3 is stored as Integer and described as
// "paramInteger", 3.0 as Real and "paramDouble".
XCDriverControl::XCText::XCTextParam::XCTextParam(int value) : kind(Integer), integer(value), real(0.0) {}

XCDriverControl::XCText::XCTextParam::XCTextParam(double value) : kind(Real), integer(0), real(value) {}

XCDriverControl::XCText::XCTextParam::XCTextParam(const XCTextParam& other)
    : kind(other.kind), text(other.text), integer(other.integer), real(other.real) {}

XCDriverControl::XCText::XCTextParam::~XCTextParam() = default;

// A string parameter is classed by its own prefix, apart from the text it belongs to, so a plain
// text can carry a language-table id as its parameter. A kind outside the three writes nothing.
void XCDriverControl::XCText::XCTextParam::describe(XCViewSink& sink) const {
    switch (kind) {
    case Text:
        sink.leaf(isTextId(text) ? L"paramId" : L"paramStr", text);
        break;
    case Integer:
        sink.leafInt(L"paramInteger", integer);
        break;
    case Real:
        sink.leafDouble(L"paramDouble", "%f", real);
        break;
    default:
        break;
    }
}

void XCDriverControl::XCText::XCTextParam::writeXml(XmlNode* parent) const {
    XCViewDomSink sink(parent);
    describe(sink);
}

void XCDriverControl::XCText::XCTextParam::writeText(XCHttpResponse& out) const {
    XCViewTextSink sink(&out);
    describe(sink);
}

// --------------------------------------------------------------------- texts

XCDriverControl::XCText::XCText()
    : kind(Empty), value(0.0), decimals(0), thousandSeparator(false), leftPadding(0), rightPadding(0),
      xml(nullptr) {}

XCDriverControl::XCText::XCText(const wchar_t* textIn) : XCText() {
    setString(textIn);
}

XCDriverControl::XCText::XCText(double valueIn, int decimalsIn, bool separator, int left, int right)
    : XCText() {
    kind = Number;
    value = valueIn;
    decimals = decimalsIn;
    thousandSeparator = separator;
    leftPadding = left;
    rightPadding = right;
}

XCDriverControl::XCText::XCText(const XCDateTime& dateIn) : XCText() {
    setDate(dateIn);
}

// The default constructor has to run first: setXml deletes the old xml pointer, which must be null
// here and not uninitialised.
XCDriverControl::XCText::XCText(const XmlNode& node) : XCText() {
    setXml(node);
}

XCDriverControl::XCText::XCText(const XCText& other) : XCText() {
    copyFrom(other);
}

XCDriverControl::XCText& XCDriverControl::XCText::operator=(const XCText& other) {
    // Assigning an item to itself must do nothing, since clearOwned would delete the very
    // parameters and document that copyFrom is about to read.
    if (this != &other) {
        clearOwned();
        copyFrom(other);
    }
    return *this;
}

XCDriverControl::XCText::~XCText() {
    clearOwned();
}

// Leaves the item ready to be filled again, as operator= does at once, so params must end empty
// and xml null. Kind and the plain values stay as they were.
void XCDriverControl::XCText::clearOwned() {
    for (XCTextParam* param : params)
        delete param;
    params.clear();
    delete xml;
    xml = nullptr;
}

// Expects params empty and xml null, as after the default constructor or clearOwned. It appends
// parameters and leaves xml alone when the source has no document, so older contents would mix in
// or leak. Parameters and document are cloned because each item deletes its own.
void XCDriverControl::XCText::copyFrom(const XCText& other) {
    kind = other.kind;
    text = other.text;
    value = other.value;
    decimals = other.decimals;
    thousandSeparator = other.thousandSeparator;
    leftPadding = other.leftPadding;
    rightPadding = other.rightPadding;
    date = other.date;
    for (const XCTextParam* param : other.params)
        params.push_back(new XCTextParam(*param));
    // A source document without a root is not copied. The copy then has kind Xml with a null xml,
    // and describe writes nothing for either item.
    if (other.xml && other.xml->getRoot())
        xml = new XmlDocument(*other.xml->getRoot());
}

// Null becomes an empty string, which still counts as a String item and is described as "textStr".
// Parameters added earlier stay and go out with the new text.
int XCDriverControl::XCText::setString(const wchar_t* textIn) {
    kind = String;
    text = textIn ? textIn : L"";
    return 1;
}

// A former string or document stays stored but is ignored, because describe goes by kind.
int XCDriverControl::XCText::setDate(const XCDateTime& dateIn) {
    kind = Date;
    date = dateIn;
    return 1;
}

int XCDriverControl::XCText::setXml(const XmlNode& node) {
    kind = Xml;
    // The copy is made before the old document is deleted, as node may lie inside that document.
    XmlDocument* copy = new XmlDocument(node);
    delete xml;
    xml = copy;
    return 1;
}

// Parameters are written in the order they were added. An item of any kind accepts them, but only
// a String item writes them.
int XCDriverControl::XCText::addStringParam(const wchar_t* textIn) {
    params.push_back(new XCTextParam(textIn));
    return 1;
}

int XCDriverControl::XCText::addIntegerParam(int valueIn) {
    params.push_back(new XCTextParam(valueIn));
    return 1;
}

int XCDriverControl::XCText::addDoubleParam(double valueIn) {
    params.push_back(new XCTextParam(valueIn));
    return 1;
}

// Writes into whatever element is open in the sink; the enclosing "text" element comes from
// describeTextList. An Empty item, an invalid date or a missing XML root adds nothing.
void XCDriverControl::XCText::describe(XCViewSink& sink) const {
    switch (kind) {
    case String: {
        const wchar_t* name = isTextId(text) ? L"textId" : L"textStr";
        if (params.empty()) {
            // Only a text without parameters that goes to the stream takes the raw path. In a DOM
            // sink the same string becomes a "textStr" leaf, since it begins with markup and not
            // with "IDS_".
            if (sink.isStream() && controlStartsWith(text, kControlRawTextIdStart))
                describeRawTextIdForStream(sink, text);
            else
                sink.leaf(name, text);
            return;
        }
        // With parameters, the text and its values are grouped under one element, text first.
        // "IDS_TEMP" with the integer 5 and the string "IDS_UNIT" gives textParams holding textId
        // IDS_TEMP, paramInteger 5 and paramId IDS_UNIT.
        sink.open(L"textParams");
        sink.leaf(name, text);
        for (const XCTextParam* param : params)
            param->describe(sink);
        sink.close();
        return;
    }
    case Number:
        // The value is not rounded to decimals here; the formatting travels beside it as separate
        // leaves. 1234.5 with 1 decimal, the separator and paddings 6 and 0 gives value, decimals
        // 1, thousandSeparator T and leftPadding 6, with rightPadding left out.
        sink.open(L"textValue");
        sink.leafDouble(L"value", "%f", value);
        sink.leafInt(L"decimals", decimals);
        if (thousandSeparator)
            sink.leaf(L"thousandSeparator", L"T");
        if (leftPadding > 0)
            sink.leafInt(L"leftPadding", leftPadding);
        if (rightPadding > 0)
            sink.leafInt(L"rightPadding", rightPadding);
        sink.close();
        return;
    case Date: {
        // An invalid date returns before anything is written, so a list holding just this item
        // yields an empty "text" element.
        if (!date.isValid())
            return;
        XCString compact;
        formatDateTimeCompact(compact, date, false, false);
        XCWString wide;
        utf8ToWide(wide, compact);
        sink.leaf(L"textDate", wide);
        return;
    }
    case Xml: {
        const XmlNode* root = xml ? xml->getRoot() : nullptr;
        if (!root)
            return;
        // The usual root "text" gives its children in both forms; the text
        // form writes a root of another name (or one with attributes)
        // whole, the DOM form its children.
        const bool plainTextRoot = root->getName().equals(L"text") && !root->hasAttributes();
        if (sink.isStream() && !plainTextRoot)
            sink.copyElement(*root);
        else
            sink.copyChildren(*root);
        return;
    }
    default:
        return;
    }
}

void XCDriverControl::XCText::writeXml(XmlNode* textElement) const {
    XCViewDomSink sink(textElement);
    describe(sink);
}

void XCDriverControl::XCText::writeText(XCHttpResponse& out) const {
    XCViewTextSink sink(&out);
    describe(sink);
}

// ---------------------------------------------------------------- text lists

bool isTextId(const XCWString& text) {
    return controlStartsWith(text, kControlTextIdPrefix);
}

void deleteTextList(XCDriverControl::TextList& list) {
    for (XCDriverControl::XCText* item : list)
        delete item;
    list.clear();
}

// The test comes before open, so that an empty list leaves no element behind. Null entries are
// skipped, yet a list of nothing but nulls or Empty items still gets its "text" element.
void describeTextList(XCViewSink& sink, const XCDriverControl::TextList& list) {
    if (list.empty() || !sink.isOpen())
        return;
    sink.open(L"text");
    for (const XCDriverControl::XCText* item : list)
        if (item)
            item->describe(sink);
    sink.close();
}

void writeTextListXml(XmlNode* parent, const XCDriverControl::TextList& list) {
    XCViewDomSink sink(parent);
    describeTextList(sink, list);
}

void writeTextListText(XCHttpResponse& out, const XCDriverControl::TextList& list) {
    XCViewTextSink sink(&out);
    describeTextList(sink, list);
}

namespace {

// Builds temporary items so that plain strings follow the same rules as widget texts,
// language-table ids included, and deletes them once described. An empty string still makes an
// item.
void describeControlStrings(XCViewSink& sink, const std::vector<XCWString>& strings) {
    XCDriverControl::TextList list;
    for (const XCWString& s : strings)
        list.push_back(new XCDriverControl::XCText(s.data()));
    describeTextList(sink, list);
    deleteTextList(list);
}

} // namespace

void writeTextListFromStrings(XmlNode* parent, const std::vector<XCWString>& strings) {
    XCViewDomSink sink(parent);
    describeControlStrings(sink, strings);
}

void writeTextListFromStringsText(XCHttpResponse& out, const std::vector<XCWString>& strings) {
    XCViewTextSink sink(&out);
    describeControlStrings(sink, strings);
}

// -------------------------------------------------------------------- widget

XCDriverControl::XCDriverControl()
    : enabled(true), hasBorder(false), borderWidth(1), borderColor(0), backgroundStyle(-1),
      backgroundColor(0), behavior(0), direction(0), scrollAmount(1), scrollDelay(25) {}

// Pointers returned by the adders end here and must not be used once the widget is gone.
XCDriverControl::~XCDriverControl() {
    deleteTextList(m_texts);
    deleteTextList(m_tooltips);
}

// Replaces the whole font description, mask included; nothing is merged with former values.
void XCDriverControl::setFont(const wchar_t* name, double size, int style, int horizontalAlign,
                              int verticalAlign, int color, uint16_t mask) {
    font.name = name ? name : L"";
    font.size = size;
    font.style = style;
    font.horizontalAlign = horizontalAlign;
    font.verticalAlign = verticalAlign;
    font.color = color;
    font.mask = mask;
}

// Any style but -1 switches the background on; -1 switches it off while the colour stays stored.
// Colour comes first, and as both are int, swapped arguments would still compile.
void XCDriverControl::setBackground(int color, int style) {
    backgroundColor = color;
    backgroundStyle = style;
}

// describe runs only on an open sink, so an override reached from here can open its element
// without testing for that.
void XCDriverControl::writeXml(XmlNode* parent, int size, bool withFont) {
    XCViewDomSink sink(parent);
    if (sink.isOpen())
        describe(sink, size, withFont);
}

void XCDriverControl::writeText(XCHttpResponse& out, int size, bool withFont) {
    if (!hasTextForm())
        return;
    XCViewTextSink sink(&out);
    describe(sink, size, withFont);
}

void XCDriverControl::applyLimitZones(int, double, double, double, double, double) {}

// Opens no element of its own. A widget kind overrides this and calls describeCommon inside the
// element it opened, as the bar does; writeXml and writeText reach the override through the
// virtual call.
void XCDriverControl::describe(XCViewSink& sink, int size, bool withFont) const {
    describeCommon(sink, size, withFont);
}

void XCDriverControl::describeCommon(XCViewSink& sink, int size, bool withFont) const {
    sink.leafInt(L"size", size);
    sink.leafBool(L"enabled", enabled);
    describeTextList(sink, m_texts);
    // Tested here because describeTextList leaves out only its own "text" element; without the
    // test a widget with no tooltips would get an empty "tooltip".
    if (!m_tooltips.empty()) {
        sink.open(L"tooltip");
        describeTextList(sink, m_tooltips);
        sink.close();
    }
    if (withFont)
        font.describe(sink);
    if (hasBorder) {
        sink.open(L"border");
        sink.leafInt(L"width", borderWidth);
        sink.leafHex6(L"color", borderColor);
        sink.close();
    }
    if (behavior != 0) {
        // 2 alternates and every other non-zero value scrolls. The direction falls back to left
        // for 0 and for values outside 1 to 3: behavior 1 with direction 2 gives BEHAVIOR_SCROLL
        // and DIRECTION_UP.
        sink.leaf(L"behavior", behavior == 2 ? L"BEHAVIOR_ALTERNATE" : L"BEHAVIOR_SCROLL");
        const wchar_t* word = L"DIRECTION_LEFT";
        if (direction == 1)
            word = L"DIRECTION_RIGHT";
        else if (direction == 2)
            word = L"DIRECTION_UP";
        else if (direction == 3)
            word = L"DIRECTION_DOWN";
        sink.leaf(L"direction", word);
        sink.leafInt(L"scrollamount", scrollAmount);
        sink.leafInt(L"scrolldelay", scrollDelay);
    }
    // -1, the constructor's default, means no background. The style number itself is not written:
    // 0 and 5 both come out as SOLID.
    if (backgroundStyle != -1) {
        sink.open(L"background");
        sink.leaf(L"type", L"SOLID");
        sink.leafHex6(L"color", backgroundColor);
        sink.close();
    }
}

// ----------------------------------------------------------------- adders

XCDriverControl::XCText* XCDriverControl::addText(const wchar_t* text) {
    // The list holds pointers to separately allocated items, so the returned one stays valid when
    // later calls make the vector grow.
    m_texts.push_back(new XCText(text));
    return m_texts.back();
}

XCDriverControl::XCText* XCDriverControl::addNumberText(double value, int decimals, bool thousandSeparator,
                                                        int leftPadding, int rightPadding) {
    m_texts.push_back(new XCText(value, decimals, thousandSeparator, leftPadding, rightPadding));
    return m_texts.back();
}

XCDriverControl::XCText* XCDriverControl::addDateText(const XCDateTime& date) {
    m_texts.push_back(new XCText(date));
    return m_texts.back();
}

XCDriverControl::XCText* XCDriverControl::addTextCopy(const XCText& text) {
    m_texts.push_back(new XCText(text));
    return m_texts.back();
}

// Tries three readings in turn: well-formed XML, the text composed by resolveTextXml, then the
// input decoded as plain text. The first that succeeds appends its item and returns; the last has
// no failure branch, so null or empty input gives an empty String item.
XCDriverControl::XCText* XCDriverControl::addTextFromXml(const char* s) {
    const char* in = s ? s : "";
    // Five characters are enough to accept a "text" element as well as textId and textStr
    // fragments, but only at the very start: a leading space makes the input plain text.
    if (std::strncmp(in, "<text", 5) == 0) {
        std::string candidate;
        if (std::strncmp(in, "<text>", 6) == 0) {
            candidate = in;
        } else {
            // A fragment can hold elements side by side and needs one root to parse: a textId
            // followed by a textStr becomes a "text" root with two children.
            candidate = "<text>";
            candidate += in;
            candidate += "</text>";
        }
        XmlDocument parsed;
        if (parsed.parse(candidate.c_str()) && parsed.getRoot()) {
            XCText* item = new XCText();
            // setXml copies the tree, so the item does not depend on parsed, which is destroyed
            // when this block ends.
            item->setXml(*parsed.getRoot());
            m_texts.push_back(item);
            return item;
        }
        XCWString composed;
        resolveTextXml(in, composed);
        if (!composed.isEmpty()) {
            m_texts.push_back(new XCText(composed.data()));
            return m_texts.back();
        }
    }
    XCWString decoded;
    utf8ToWide(decoded, XCString(in));
    m_texts.push_back(new XCText(decoded.data()));
    return m_texts.back();
}

XCDriverControl::XCText* XCDriverControl::addTooltipText(const wchar_t* text) {
    m_tooltips.push_back(new XCText(text));
    return m_tooltips.back();
}

XCDriverControl::XCText* XCDriverControl::addTooltipNumberText(double value, int decimals,
                                                               bool thousandSeparator, int leftPadding,
                                                               int rightPadding) {
    m_tooltips.push_back(new XCText(value, decimals, thousandSeparator, leftPadding, rightPadding));
    return m_tooltips.back();
}

XCDriverControl::XCText* XCDriverControl::addTooltipDateText(const XCDateTime& date) {
    m_tooltips.push_back(new XCText(date));
    return m_tooltips.back();
}

XCDriverControl::XCText* XCDriverControl::addTooltipTextCopy(const XCText& text) {
    m_tooltips.push_back(new XCText(text));
    return m_tooltips.back();
}

// The node is copied, so the caller may change or free its document afterwards.
XCDriverControl::XCText* XCDriverControl::addTooltipXml(const XmlNode& node) {
    m_tooltips.push_back(new XCText(node));
    return m_tooltips.back();
}
