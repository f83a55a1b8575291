#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriverControl;
class XCHttpResponse;
class XmlNode;

// Where a layout or widget describes its element. Every writer of the view
// documents describes its element once, to this interface; the two ends
// make the DOM form (XCViewDomSink, elements under an XmlNode) and the
// streamed text form (XCViewTextSink, XML text written to a response), so
// the two forms cannot drift apart.
//
// Element names are plain ASCII. Texts are escaped by the text end and
// stored as they are by the DOM end.
class XCViewSink {
public:
    virtual ~XCViewSink();

    // False when nothing can be written (a DOM sink without parent, a text
    // sink without stream); the writers then skip their work.
    virtual bool isOpen() const = 0;
    // True for the streamed text form.
    virtual bool isStream() const = 0;

    // Starts a child element of the current element and makes it current.
    virtual void open(const wchar_t* name) = 0;
    // Ends the current element.
    virtual void close() = 0;
    // A child element holding one text.
    virtual void leaf(const wchar_t* name, const XCWString& text) = 0;
    void leaf(const wchar_t* name, const wchar_t* text);
    // A child element holding a number written with "%d".
    void leafInt(const wchar_t* name, int value);
    // A child element holding the text of a printf format with one double or
    // one unsigned value; the text has no length limit.
    void leafDouble(const wchar_t* name, const char* format, double value);
    void leafHex6(const wchar_t* name, int color);
    void leafBool(const wchar_t* name, bool value);
    // Deep copies of the children of element under the current element.
    virtual void copyChildren(const XmlNode& element) = 0;
    // The whole element (its name included) under the current element.
    virtual void copyElement(const XmlNode& element) = 0;
    // A widget's own element, through its writeXml or writeText (a kind
    // without a text form writes nothing to a stream).
    virtual void control(XCDriverControl& widget, int size, bool withFont) = 0;
};

// The DOM end: children are added under the given parent.
class XCViewDomSink : public XCViewSink {
public:
    // A null parent makes a sink that writes nothing.
    explicit XCViewDomSink(XmlNode* parent);
    ~XCViewDomSink() override;

    bool isOpen() const override { return !m_stack.empty() && m_stack.back() != nullptr; }
    bool isStream() const override { return false; }
    void open(const wchar_t* name) override;
    void close() override;
    void leaf(const wchar_t* name, const XCWString& text) override;
    using XCViewSink::leaf;
    void copyChildren(const XmlNode& element) override;
    void copyElement(const XmlNode& element) override;
    void control(XCDriverControl& widget, int size, bool withFont) override;

    // The element most recently opened (or the parent).
    XmlNode* current() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    // The last element that open created (null before any).
    XmlNode* lastOpened() const { return m_lastOpened; }

private:
    std::vector<XmlNode*> m_stack;
    XmlNode* m_lastOpened;
};

// The text end: every piece goes to the response as soon as it is made.
class XCViewTextSink : public XCViewSink {
public:
    // A null stream makes a sink that writes nothing.
    explicit XCViewTextSink(XCHttpResponse* stream);
    ~XCViewTextSink() override;

    bool isOpen() const override { return m_stream != nullptr; }
    bool isStream() const override { return true; }
    void open(const wchar_t* name) override;
    void close() override;
    void leaf(const wchar_t* name, const XCWString& text) override;
    using XCViewSink::leaf;
    void copyChildren(const XmlNode& element) override;
    void copyElement(const XmlNode& element) override;
    void control(XCDriverControl& widget, int size, bool withFont) override;

    // Raw UTF-8 bytes that the caller has made well-formed.
    void writeMarkup(const XCString& markup);
    XCHttpResponse* stream() const { return m_stream; }

private:
    XCHttpResponse* m_stream;
    std::vector<XCString> m_open;
};
