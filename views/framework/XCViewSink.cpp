/*
 * Describes view elements once and sends them either into a DOM or out as text. The typed leaf
 * helpers of the base turn numbers, colours and flags into text and pass it to the virtual leaf,
 * so an end has to supply just that one form. Both ends keep a stack of open elements, which is
 * why open and close must be called in pairs. A sink made with a null parent or stream accepts the
 * same calls and writes nothing.
 */
#include "views/framework/XCViewSink.h"

#include <cstdio>
#include <string>

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpResponse.h"
#include "views/framework/XCDriverControl.h"

namespace {

// The ASCII element name as bytes.
XCString viewSinkNarrowName(const wchar_t* name) {
    XCString out;
    wideToUtf8(out, XCWString(name ? name : L""));
    return out;
}

// A printf text of any length.
XCWString viewSinkFormatted(const char* format, double value) {
    // The first call writes nothing and returns the length, so the buffer can be sized exactly. A
    // format error gives an empty text.
    int needed = std::snprintf(nullptr, 0, format, value);
    if (needed < 0)
        return XCWString();
    // One more byte holds the terminator that snprintf writes; the resize below takes it off
    // again.
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, value);
    text.resize(static_cast<size_t>(needed));
    return XCWString(text.c_str());
}

} // namespace

XCViewSink::~XCViewSink() = default;

void XCViewSink::leaf(const wchar_t* name, const wchar_t* text) {
    leaf(name, XCWString(text ? text : L""));
}

void XCViewSink::leafInt(const wchar_t* name, int value) {
    // Sixteen bytes hold the longest 32-bit value, -2147483648, with its terminator: 12 in all.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    leaf(name, XCWString(text));
}

void XCViewSink::leafDouble(const wchar_t* name, const char* format, double value) {
    leaf(name, viewSinkFormatted(format, value));
}

void XCViewSink::leafHex6(const wchar_t* name, int color) {
    char text[16];
    // Pads to six upper-case digits, so 255 becomes 0000FF. The cast is there because %X takes an
    // unsigned value.
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(color));
    leaf(name, XCWString(text));
}

void XCViewSink::leafBool(const wchar_t* name, bool value) {
    leaf(name, value ? L"T" : L"F");
}

XCViewDomSink::XCViewDomSink(XmlNode* parent) : m_lastOpened(nullptr) {
    m_stack.push_back(parent);
}

XCViewDomSink::~XCViewDomSink() = default;

void XCViewDomSink::open(const wchar_t* name) {
    XmlNode* parent = current();
    XmlNode* child = parent ? parent->addChild(name) : nullptr;
    // A null child is pushed too, so that the matching close removes this level and not its
    // parent; until then the calls beneath it write nothing.
    m_stack.push_back(child);
    if (child)
        m_lastOpened = child;
}

void XCViewDomSink::close() {
    // The bottom entry is the constructor's parent and stays, so a surplus close changes nothing.
    if (m_stack.size() > 1)
        m_stack.pop_back();
}

void XCViewDomSink::leaf(const wchar_t* name, const XCWString& text) {
    XmlNode* parent = current();
    if (!parent)
        return;
    XmlNode* child = parent->addChild(name);
    if (child)
        child->setText(text);
}

void XCViewDomSink::copyChildren(const XmlNode& element) {
    XmlNode* parent = current();
    if (!parent)
        return;
    for (auto it = element.childrenBegin(); it != element.childrenEnd(); ++it)
        copyElement(**it);
}

void XCViewDomSink::copyElement(const XmlNode& element) {
    XmlNode* parent = current();
    if (!parent)
        return;
    XmlNode* copy = new XmlNode(parent->getDocument());
    copy->copyFrom(element);
    parent->insertChild(copy);
}

void XCViewDomSink::control(XCDriverControl& widget, int size, bool withFont) {
    XmlNode* parent = current();
    if (parent)
        widget.writeXml(parent, size, withFont);
}

XCViewTextSink::XCViewTextSink(XCHttpResponse* stream) : m_stream(stream) {}

XCViewTextSink::~XCViewTextSink() = default;

void XCViewTextSink::open(const wchar_t* name) {
    if (!m_stream)
        return;
    XCString tag = viewSinkNarrowName(name);
    m_stream->writeText("<");
    m_stream->writeString(tag);
    m_stream->writeText(">");
    m_open.push_back(tag);
}

void XCViewTextSink::close() {
    if (!m_stream || m_open.empty())
        return;
    m_stream->writeText("</");
    // The end tag comes from the name that open stored, since close receives none.
    m_stream->writeString(m_open.back());
    m_stream->writeText(">");
    m_open.pop_back();
}

void XCViewTextSink::leaf(const wchar_t* name, const XCWString& text) {
    if (!m_stream)
        return;
    XCString utf8;
    wideToUtf8(utf8, text);
    XCString escaped;
    // Escaping works on the UTF-8 bytes, so the conversion comes first.
    escapeXmlUtf8(escaped, utf8);
    const XCString tag = viewSinkNarrowName(name);
    m_stream->writeText("<");
    m_stream->writeString(tag);
    m_stream->writeText(">");
    m_stream->writeString(escaped);
    m_stream->writeText("</");
    m_stream->writeString(tag);
    m_stream->writeText(">");
}

void XCViewTextSink::copyChildren(const XmlNode& element) {
    for (auto it = element.childrenBegin(); it != element.childrenEnd(); ++it)
        copyElement(**it);
}

void XCViewTextSink::copyElement(const XmlNode& element) {
    if (!m_stream)
        return;
    XCString text;
    element.writeTo(text);
    m_stream->writeString(text);
}

void XCViewTextSink::writeMarkup(const XCString& markup) {
    if (m_stream)
        m_stream->writeString(markup);
}

void XCViewTextSink::control(XCDriverControl& widget, int size, bool withFont) {
    if (m_stream)
        widget.writeText(*m_stream, size, withFont);
}
