#include "http/webtools/XCWebToolsResponseFormatterRecordsEveXml.h"

#include <cstdio>
#include <string>

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValue.h"

void XCWebToolsResponseFormatterRecordsEveXml::begin() {
    if (!isBound())
        return;
    const bool deflate = m_request->getRequestHeader()->acceptsDeflate();
    m_request->getResponse()->writeHeader(200, deflate ? XCHttpResponse::FlagDeflate
                                                       : XCHttpResponse::FlagChunked);
    m_request->writeXmlDeclaration();
}

void XCWebToolsResponseFormatterRecordsEveXml::beginMain() {
    if (isBound())
        m_request->writeTag("main");
}

int XCWebToolsResponseFormatterRecordsEveXml::endMain(bool nothingOpened) {
    if (!isBound())
        return 0;
    if (!nothingOpened)
        m_request->writeTag("/main");
    return m_request->finish();
}

void XCWebToolsResponseFormatterRecordsEveXml::beginRecordGroup(const XCString& device) {
    if (!isBound())
        return;
    m_request->writeTag("recordGroup");
    m_request->writeElement("device", device);
}

void XCWebToolsResponseFormatterRecordsEveXml::endRecordGroup() {
    if (isBound())
        m_request->writeTag("/recordGroup");
}

void XCWebToolsResponseFormatterRecordsEveXml::beginRecord(const XCString& date) {
    if (!isBound())
        return;
    m_request->writeTag("record");
    m_request->writeElement("dateTime", date);
}

void XCWebToolsResponseFormatterRecordsEveXml::endRecord() {
    if (isBound())
        m_request->writeTag("/record");
}

void XCWebToolsResponseFormatterRecordsEveXml::writeField(const XCString& id,
                                                          const std::vector<XCValue>& values) {
    if (!isBound())
        return;
    m_request->writeTag("field");
    m_request->writeElement("id", id);
    bool first = true;
    for (const XCValue& value : values) {
        if (!first)
            m_request->writeRaw("<textValue><textStr>&lt;BR&gt;</textStr></textValue>");
        first = false;
        switch (value.getType()) {
        case XCValue::TypeDouble:
            m_request->writeDoubleElement("value", value.getDouble());
            break;
        case XCValue::TypeWString: {
            XCString utf8;
            wideToUtf8(utf8, XCWString(value.getWString()));
            m_request->writeTag("textValue");
            m_request->writeElement("textStr", utf8);
            m_request->writeTag("/textValue");
            break;
        }
        case XCValue::TypeString: {
            // The fragment is markup of its own; one that does not parse is
            // written as text, so the answer stays well-formed.
            std::string enclosed("<tag>");
            enclosed += value.getString();
            enclosed += "</tag>";
            XmlDocument check;
            m_request->writeTag("textValue");
            if (check.parse(enclosed.c_str()))
                m_request->writeRaw(value.getString());
            else
                m_request->writeElement("textStr", value.getString());
            m_request->writeTag("/textValue");
            break;
        }
        default: {
            char text[16];
            std::snprintf(text, sizeof text, "IDS_%05d", kRecordsEveUnknownTextId);
            m_request->writeTag("textValue");
            m_request->writeElement("textId", text);
            m_request->writeTag("/textValue");
        }
        }
    }
    m_request->writeTag("/field");
}
