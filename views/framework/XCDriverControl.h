#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "views/framework/XCDriverControlFont.h"

class XCHttpResponse;
class XCViewSink;
class XmlDocument;
class XmlNode;

// The base of every widget of a view document. It holds what all widgets
// share (font, enabled flag, texts and tooltips, border, background and a
// scrolling-text effect) and describes that common part of the widget's
// element; each kind describes its own element around it.
//
// A widget describes its element once, to an XCViewSink (describe); writeXml
// and writeText run that description into a DOM parent or a response. Kinds
// without a text form answer false from hasTextForm and write nothing as
// text.
class XCDriverControl {
public:
    // One rich text item of a caption, tooltip or option: a plain or
    // language-table string (kind 1, optionally with parameters), a number
    // (kind 2), a date (kind 3) or an XML fragment (kind 4); kind 0 writes
    // nothing. Owned by the list that holds it.
    class XCText {
    public:
        enum Kind : int32_t { Empty = 0, String = 1, Number = 2, Date = 3, Xml = 4 };

        // A parameter of a kind-1 text, substituted by the client.
        class XCTextParam {
        public:
            enum Kind : int32_t { Text = 0, Integer = 1, Real = 2 };
            explicit XCTextParam(const wchar_t* text);
            explicit XCTextParam(int value);
            explicit XCTextParam(double value);
            XCTextParam(const XCTextParam& other);
            XCTextParam& operator=(const XCTextParam& other) = default;
            virtual ~XCTextParam();

            void describe(XCViewSink& sink) const;
            void writeXml(XmlNode* parent) const;
            void writeText(XCHttpResponse& out) const;

            int32_t kind;
            XCWString text;
            int32_t integer;
            double real;
        };

        XCText();
        explicit XCText(const wchar_t* text);
        XCText(double value, int decimals, bool thousandSeparator, int leftPadding, int rightPadding);
        explicit XCText(const XCDateTime& date);
        explicit XCText(const XmlNode& node);
        XCText(const XCText& other);
        XCText& operator=(const XCText& other);
        ~XCText();

        int setString(const wchar_t* text);
        int setDate(const XCDateTime& date);
        // Kind 4; the document's root becomes a deep copy of node.
        int setXml(const XmlNode& node);
        int addStringParam(const wchar_t* text);
        int addIntegerParam(int value);
        int addDoubleParam(double value);

        // The item's children of the list's "text" element.
        void describe(XCViewSink& sink) const;
        void writeXml(XmlNode* textElement) const;
        void writeText(XCHttpResponse& out) const;

        int32_t kind;
        XCWString text;
        double value;
        int32_t decimals;
        bool thousandSeparator;
        int32_t leftPadding;
        int32_t rightPadding;
        XmlDocument* xml;
        XCDateTime date;
        std::vector<XCTextParam*> params;

    private:
        void clearOwned();
        void copyFrom(const XCText& other);
    };

    typedef std::vector<XCText*> TextList;

    XCDriverControl();
    virtual ~XCDriverControl();
    XCDriverControl(const XCDriverControl&) = delete;
    XCDriverControl& operator=(const XCDriverControl&) = delete;

    // The widget kind, 1 to 31.
    virtual int getControlType() const = 0;
    virtual void setFont(const wchar_t* name, double size, int style, int horizontalAlign, int verticalAlign,
                         int color, uint16_t mask);
    virtual void setBackground(int color, int style);
    // The widget's element under parent with the size its layout stored.
    virtual void writeXml(XmlNode* parent, int size, bool withFont);
    // The same element as text; nothing for a kind without a text form.
    virtual void writeText(XCHttpResponse& out, int size, bool withFont);
    // Turns a variable's limits into coloured zones; only value and bar
    // widgets have zones.
    virtual void applyLimitZones(int flags, double nominal, double maxWarning, double maxDanger,
                                 double minWarning, double minDanger);

    // Describes the widget to the sink. The base describes only the common
    // part, into the sink's current element.
    virtual void describe(XCViewSink& sink, int size, bool withFont) const;
    virtual bool hasTextForm() const { return true; }

    // Text adders; each appends a new item to its list and returns it.
    XCText* addText(const wchar_t* text);
    XCText* addNumberText(double value, int decimals, bool thousandSeparator, int leftPadding,
                          int rightPadding);
    XCText* addDateText(const XCDateTime& date);
    XCText* addTextCopy(const XCText& text);
    // s is UTF-8: a text element (or a fragment of textId/textStr elements)
    // becomes a kind-4 text; otherwise a plain kind-1 text. Always appends
    // exactly one text.
    XCText* addTextFromXml(const char* s);
    XCText* addTooltipText(const wchar_t* text);
    XCText* addTooltipNumberText(double value, int decimals, bool thousandSeparator, int leftPadding,
                                 int rightPadding);
    XCText* addTooltipDateText(const XCDateTime& date);
    XCText* addTooltipTextCopy(const XCText& text);
    XCText* addTooltipXml(const XmlNode& node);

    const TextList& getTexts() const { return m_texts; }
    const TextList& getTooltips() const { return m_tooltips; }

    XCDriverControlFont font;
    bool enabled;
    bool hasBorder;
    int32_t borderWidth;
    int32_t borderColor;
    int32_t backgroundStyle;
    int32_t backgroundColor;
    int32_t behavior;
    int32_t direction;
    int32_t scrollAmount;
    int32_t scrollDelay;

protected:
    // The common part: size, enabled, texts, tooltips, font (withFont),
    // border, scrolling, background.
    void describeCommon(XCViewSink& sink, int size, bool withFont) const;

    TextList m_texts;
    TextList m_tooltips;
};

// Deletes every item and empties the list.
void deleteTextList(XCDriverControl::TextList& list);
// One "text" element holding every item, when the list is not empty.
void describeTextList(XCViewSink& sink, const XCDriverControl::TextList& list);
void writeTextListXml(XmlNode* parent, const XCDriverControl::TextList& list);
void writeTextListText(XCHttpResponse& out, const XCDriverControl::TextList& list);
// The same for one kind-1 text per string.
void writeTextListFromStrings(XmlNode* parent, const std::vector<XCWString>& strings);
void writeTextListFromStringsText(XCHttpResponse& out, const std::vector<XCWString>& strings);
// True for a language-table id: the text begins with "IDS_".
bool isTextId(const XCWString& text);
