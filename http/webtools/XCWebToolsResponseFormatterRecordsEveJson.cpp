#include "http/webtools/XCWebToolsResponseFormatterRecordsEveJson.h"

#include <cstdio>
#include <string>

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/webtools/XCRecordsEveAnswer.h"
#include "http/webtools/XCWebToolsJsonWriter.h"
#include "model/values/XCValue.h"

namespace {

// {"textValue":{"textStr":"<text>"}}
std::string recordsEveTextItem(const char* text) {
    std::string escaped;
    XCWebToolsJsonWriter::escapeJson(escaped, text);
    return "{\"textValue\":{\"textStr\":\"" + escaped + "\"}}";
}

} // namespace

void XCWebToolsResponseFormatterRecordsEveJson::begin() {
    if (isBound())
        XCWebToolsJsonWriter(m_request).beginAnswer();
}

void XCWebToolsResponseFormatterRecordsEveJson::beginMain() {
    if (isBound())
        XCWebToolsJsonWriter(m_request).writeRaw("{\"main\":[");
}

int XCWebToolsResponseFormatterRecordsEveJson::endMain(bool nothingOpened) {
    if (!isBound())
        return 0;
    XCWebToolsJsonWriter writer(m_request);
    if (!nothingOpened)
        writer.writeRaw("]}");
    return writer.finish();
}

void XCWebToolsResponseFormatterRecordsEveJson::beginRecordGroup(const XCString& device) {
    if (!isBound())
        return;
    XCWebToolsJsonWriter writer(m_request);
    if (m_groupWritten)
        writer.writeRaw(",");
    writer.writeRaw("{");
    writer.writeMember("device", device.data(), 0, 0);
    writer.writeRaw(",\"records\":[");
    m_groupWritten = true;
    m_recordWritten = false;
}

void XCWebToolsResponseFormatterRecordsEveJson::endRecordGroup() {
    if (!isBound())
        return;
    XCWebToolsJsonWriter(m_request).writeRaw("]}");
    m_recordWritten = false;
}

void XCWebToolsResponseFormatterRecordsEveJson::beginRecord(const XCString& date) {
    if (!isBound())
        return;
    XCWebToolsJsonWriter writer(m_request);
    if (m_recordWritten)
        writer.writeRaw(",");
    writer.writeRaw("{");
    writer.writeMember("dateTime", date.data(), 0, 0);
    writer.writeRaw(",\"fields\":[");
    m_recordWritten = true;
    m_fieldWritten = false;
}

void XCWebToolsResponseFormatterRecordsEveJson::endRecord() {
    if (!isBound())
        return;
    XCWebToolsJsonWriter(m_request).writeRaw("]}");
    m_fieldWritten = false;
}

void XCWebToolsResponseFormatterRecordsEveJson::writeField(const XCString& id,
                                                           const std::vector<XCValue>& values) {
    if (!isBound())
        return;
    // The items are made first, so that a value without a JSON form leaves
    // out its separator too and the array stays valid.
    std::vector<std::string> items;
    for (const XCValue& value : values) {
        switch (value.getType()) {
        case XCValue::TypeDouble: {
            char text[400];
            std::snprintf(text, sizeof text, "%f", value.getDouble());
            items.push_back(std::string("{\"value\":") + text + "}");
            break;
        }
        case XCValue::TypeWString: {
            XCString utf8, escaped;
            wideToUtf8(utf8, XCWString(value.getWString()));
            escapeXmlUtf8(escaped, utf8);
            items.push_back(recordsEveTextItem(escaped.data()));
            break;
        }
        case XCValue::TypeString: {
            XCString converted;
            if (textValueToJson(XCString(value.getString()), "textValue", converted))
                items.push_back(converted.data());
            break;
        }
        default: {
            char text[16];
            std::snprintf(text, sizeof text, "IDS_%05d", kRecordsEveUnknownTextId);
            items.push_back(recordsEveTextItem(text));
        }
        }
    }
    XCWebToolsJsonWriter writer(m_request);
    if (m_fieldWritten)
        writer.writeRaw(",");
    writer.writeRaw("{");
    writer.writeMember("id", id.data(), 0, 0);
    writer.writeRaw(",\"values\":[");
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            writer.writeRaw(",");
            writer.writeRaw(recordsEveTextItem("<BR>").c_str());
            writer.writeRaw(",");
        }
        writer.writeRaw(items[i].c_str());
    }
    writer.writeRaw("]}");
    m_fieldWritten = true;
}
