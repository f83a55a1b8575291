/*
 * Turns a small XML message into display text, looking up language strings and formatting numbers
 * and dates on the way. resolveTextXml passes its text to resolveTextXmlString, which parses it
 * and gives the root to composeTextXml; that appends one piece for each child it knows, in
 * document order. Input that does not parse comes out as it was, only converted from UTF-8.
 */
#include "foundation/xml/ResolveTextXml.h"

#include "foundation/text/DatePattern.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// True when text begins with "IDS_"; id is then the decimal number after the
// prefix, saturated at the int bounds (0 when no number follows).
bool readTextId(const XCWString& text, int32_t& id) {
    // The comparison stops at the end of a shorter text, so the offset of 4 below is used only
    // when the whole prefix is there.
    if (std::wcsncmp(text.data(), L"IDS_", 4) != 0)
        return false;
    const long value = std::wcstol(text.data() + 4, nullptr, 10);
    // long may be wider than 32 bits, so the bounds are applied by hand: "IDS_9999999999" gives
    // 2147483647. Characters after the digits are ignored, so "IDS_12ab" gives 12.
    id = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
    return true;
}

void appendTextValue(const XmlNode& node, XCWString& out) {
    const double value = node.getChildDouble(L"value", 0.0);
    const int integers = node.getChildInt(L"integers", 0);
    const int decimals = node.getChildInt(L"decimals", 0);
    const bool thousands = node.getChildBool(L"thousandSeparator", false);
    // The padding children are numbers used as switches: above 0 is on, while 0, a negative number
    // or a missing child is off.
    const bool leftPadding = node.getChildInt(L"leftPadding", 0) > 0;
    const bool rightPadding = node.getChildInt(L"rightPadding", 0) > 0;
    XCWString text;
    formatValueText(text, value, integers, decimals, thousands, leftPadding, rightPadding);
    out.append(text);
}

void appendTextDate(const XmlNode& node, XCWString& out) {
    XCWString dateText;
    node.getChildText(dateText, L"date", L"");
    XCDateTime date;
    // A text that is not a compact date is shown as written, and its pattern is not used.
    if (!parseDateTimeCompact(dateText.data(), date)) {
        out.append(dateText);
        return;
    }
    XCWString pattern;
    node.getChildText(pattern, L"pattern", L"");
    XCWString text;
    formatDateByPattern(text, pattern, date);
    out.append(text);
}

// The argument a "param..." element gives its segment; false for an element
// that gives none.
bool paramOf(const XmlNode& node, XCSafeFormat::Param& param) {
    const XCWString& name = node.getName();
    if (name.equals(L"paramId")) {
        XCWString text;
        int32_t id = 0;
        // Without the prefix the text stays empty, but the element still counts as an argument.
        if (readTextId(node.getText(), id))
            getLanguageString(id, text);
        param = XCSafeFormat::Param::ofText(text);
    } else if (name.equals(L"paramStr")) {
        param = XCSafeFormat::Param::ofText(node.getText());
    } else if (name.equals(L"paramDouble")) {
        param = XCSafeFormat::Param::ofDouble(node.getTextDouble());
    } else if (name.equals(L"paramInteger")) {
        param = XCSafeFormat::Param::ofInteger(node.getTextInt());
    } else {
        return false;
    }
    return true;
}

void appendTextParams(const XmlNode& node, XCWString& out) {
    XCWString format;
    node.getChildText(format, L"textId", L"");
    int32_t id = 0;
    // "textStr" is used only when "textId" is missing or empty. A "textId" without the "IDS_"
    // prefix serves as the format itself.
    if (format.isEmpty())
        node.getChildText(format, L"textStr", L"");
    else if (readTextId(format, id))
        getLanguageString(id, format);

    // Chosen by the first five letters alone, so an element such as "paramX" is taken too; it uses
    // up a segment although paramOf gives no argument for it.
    std::vector<const XmlNode*> params;
    for (auto it = node.childrenBegin(); it != node.childrenEnd(); ++it)
        if (std::wcsncmp((*it)->getName().data(), L"param", 5) == 0)
            params.push_back(*it);

    // Each "%" starts a segment that runs to the next "%" and is filled with
    // the next parameter; a "%%" is a segment of its own without one.
    const wchar_t* p = format.data();
    const int32_t length = format.length();
    int32_t pos = 0;
    const XCSafeFormat::Params none;
    // With "A %d of %d" and the parameters 3 and 10, the first "%" is at 2 and the next at 8, so
    // "A %d of " gets 3; then "%d" gets 10 and pos reaches the length, 10. Text before the first
    // "%" goes with the first segment.
    for (size_t next = 0; next < params.size() && pos < length;) {
        const int32_t percent = format.find(L"%", pos);
        if (percent < 0)
            break;
        if (percent + 1 < length && p[percent + 1] == L'%') {
            // In "50%% of %d" this appends the four characters "50%%" and moves pos to 4. next
            // stays, so the parameter is still there for "%d".
            XCSafeFormat::append(out, p + pos, percent + 2 - pos, none);
            pos = percent + 2;
            continue;
        }
        // The search starts after the current "%", so pos moves forward in each round. In "%d%%"
        // the segment is just "%d", and the "%%" is handled in the next round.
        int32_t end = format.find(L"%", percent + 1);
        if (end < 0)
            end = length;
        XCSafeFormat::Params args(1);
        if (!paramOf(*params[next], args[0]))
            args.clear();
        ++next;
        XCSafeFormat::append(out, p + pos, end - pos, args);
        pos = end;
    }
    // What is left has no parameter: a "%%" still gives "%".
    XCSafeFormat::append(out, p + pos, length - pos, none);
}

} // namespace

void resolveTextXml(const char* in, XCWString& out) {
    // Tested before the conversion to XCString, so a null input gives an empty text.
    if (in == nullptr) {
        out = L"";
        return;
    }
    resolveTextXmlString(XCString(in), out);
}

void resolveTextXmlString(const XCString& in, XCWString& out) {
    XmlDocument document;
    bool parsed;
    // A bare list such as <textStr>a</textStr><textStr>b</textStr> has no single root, so it is
    // wrapped in one. The ">" belongs to the comparison, because "<textStr>" begins with "<text"
    // as well.
    if (std::strncmp(in.data(), "<text>", 6) == 0) {
        parsed = document.parse(in.data());
    } else {
        XCString wrapped("<text>");
        wrapped.append(in);
        wrapped.appendChars("</text>");
        parsed = document.parse(wrapped.data());
    }
    if (parsed && document.hasRoot())
        composeTextXml(*document.getRoot(), out);
    else
        utf8ToWide(out, in);
}

// Also usable on a tree that is already parsed. out is replaced, not extended, and stays empty
// when the root is not called "text".
void composeTextXml(const XmlNode& root, XCWString& out) {
    out.ensureGrowthPolicy(XCWString::GrowthSmall);
    out = L"";
    if (!root.getName().equals(L"text"))
        return;
    for (auto it = root.childrenBegin(); it != root.childrenEnd(); ++it) {
        const XmlNode& child = **it;
        const XCWString& name = child.getName();
        if (name.equals(L"textId")) {
            int32_t id = 0;
            // A "textId" without the prefix adds nothing here, unlike in appendTextParams, where
            // it becomes the format.
            if (readTextId(child.getText(), id)) {
                XCWString text;
                out.append(getLanguageString(id, text));
            }
        } else if (name.equals(L"textStr")) {
            out.append(child.getText());
        } else if (name.equals(L"textValue")) {
            appendTextValue(child, out);
        } else if (name.equals(L"textDate")) {
            appendTextDate(child, out);
        } else if (name.equals(L"textParams")) {
            appendTextParams(child, out);
        }
    }
}
