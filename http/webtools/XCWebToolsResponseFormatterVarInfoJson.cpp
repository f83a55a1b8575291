/*
 * Writes the variable-information answer as JSON text, piece by piece, through a writer bound to
 * the request. begin and beginVarInfo open the array, each writeVar adds one object, and
 * endVarInfo closes the array and finishes. Commas are placed by hand, so flags remember whether a
 * variable or a capability has already been written. The exception is a title in raw mode, which
 * is parsed as XML, rebuilt as a small tree and converted to JSON before anything of it is sent.
 */
#include "http/webtools/XCWebToolsResponseFormatterVarInfoJson.h"

#include <cstdio>

#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/json/XmlToJson.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/webtools/AnswerTexts.h"
#include "http/webtools/VarInfoTexts.h"
#include "http/webtools/XCWebToolsJsonWriter.h"
#include "model/tables/VariableInfo.h"

XCWebToolsResponseFormatterVarInfoJson::XCWebToolsResponseFormatterVarInfoJson(XCProcessHttpRequest* request)
    : XCWebToolsResponseFormatterVarInfoAbstract(request), m_writer(new XCWebToolsJsonWriter(request)),
      m_inCapabilities(0), m_capabilityWritten(0), m_varWritten(0) {}

XCWebToolsResponseFormatterVarInfoJson::~XCWebToolsResponseFormatterVarInfoJson() = default;

bool XCWebToolsResponseFormatterVarInfoJson::begin() {
    // An unbound writer makes begin fail before any output is tried.
    return m_writer->isBound() && m_writer->beginAnswer();
}

void XCWebToolsResponseFormatterVarInfoJson::beginVarInfo() {
    m_writer->writeRaw("{\"varInfo\": [");
}

int XCWebToolsResponseFormatterVarInfoJson::endVarInfo(int failed) {
    // After a failure the array was not opened, so its closing brackets must not be sent.
    if (!failed)
        m_writer->writeRaw("]}");
    return m_writer->finish();
}

// Lets the base class walk the table while the flags tell writeElement that it is inside the list.
// The first capability then gets no comma, because writeVar has already written one, and the later
// ones do. The table has an entry that is always set, so the list is never empty and that comma
// never dangles.
void XCWebToolsResponseFormatterVarInfoJson::writeCapabilities(const VariableInfo& info, bool onlyPresent) {
    m_inCapabilities = 1;
    m_capabilityWritten = 0;
    XCWebToolsResponseFormatterVarInfoAbstract::writeCapabilities(info, onlyPresent);
    m_inCapabilities = 0;
}

void XCWebToolsResponseFormatterVarInfoJson::writeElement(const char* name, const char* text) {
    // The third argument asks for a comma before the member. Outside the capability list it is 1,
    // as such an element follows another member.
    m_writer->writeMember(name, text, m_inCapabilities ? m_capabilityWritten : 1, 0);
    if (m_inCapabilities)
        m_capabilityWritten = 1;
}

// Turns the description into a "title" member and returns false, with nothing written, if it
// cannot be parsed or has no child nodes. The description is not escaped, since its own tags must
// be parsed as markup. The caller supplies the comma before the member.
bool XCWebToolsResponseFormatterVarInfoJson::writeTitleJson(const char* description) {
    XCString wrapped("<title>");
    wrapped += description ? description : "";
    wrapped += "</title>";
    XmlDocument title;
    if (!title.parse(wrapped.data()) || title.getRoot() == nullptr || title.getRoot()->childCount() == 0)
        return false;
    XmlDocument converted;
    XmlNode* text = converted.createRoot(L"text");
    int order = 0;
    // Each child of the title becomes a node of the same name with "val" and "order". For two
    // children the orders are 0 and 1, which keeps their sequence readable from the data itself.
    for (auto it = title.getRoot()->childrenBegin(); it != title.getRoot()->childrenEnd(); ++it, ++order) {
        XmlNode* part = text->addChild((*it)->getName().data(), nullptr);
        XmlNode* val = part->addChild(L"val", nullptr);
        // A part without children is copied as text; otherwise its children are copied below "val"
        // one by one with their content.
        if ((*it)->childCount() == 0) {
            val->setText((*it)->getText());
        } else {
            for (auto child = (*it)->childrenBegin(); child != (*it)->childrenEnd(); ++child)
                val->addChild((*child)->getName().data(), nullptr)->copyFrom(**child);
        }
        // A 32-bit int needs at most 11 characters and a terminator, so 16 is enough.
        char number[16];
        std::snprintf(number, sizeof(number), "%d", order);
        part->addChild(L"order", nullptr)->setText(XCWString(number).data());
    }
    JsonDocument json;
    json.reset(6);
    xmlNodeToJson(text, *json.getRoot());
    XCString out;
    json.getRoot()->writeTo(out);
    m_writer->writeRaw("\"title\": ");
    m_writer->writeRaw(out.data());
    return true;
}

void XCWebToolsResponseFormatterVarInfoJson::writeVar(const XCWString& id, const XCWString& extendedId,
                                                      const VariableInfo& info, bool raw, bool shortMode) {
    if (!m_writer->isBound())
        return;
    const VarInfoTexts texts = makeVarInfoTexts(info);
    // The flag is never reset, so one formatter object writes one array of variables.
    m_writer->writeRaw(m_varWritten ? ",{" : "{");
    m_varWritten = 1;
    m_writer->writeMember("id", answerEscaped(id).data(), 0, 0);
    m_writer->writeStringMember("idEx", answerEscaped(extendedId).data());
    // Raw mode sends the converted description and the capability list; otherwise a ready title
    // text and three flags are sent instead.
    if (raw) {
        m_writer->writeRaw(",");
        if (!writeTitleJson(info.description)) {
            // No title member: the capabilities follow the id directly.
        } else {
            m_writer->writeRaw(",");
        }
        // Short mode also limits the list to the capabilities that are set.
        writeCapabilities(info, shortMode);
    } else {
        m_writer->writeStringMember("title", answerEscaped(texts.title).data());
        m_writer->writeStringMember("hasValue", texts.hasValue ? "T" : "F");
        m_writer->writeStringMember("hasLogger", texts.hasLogger ? "T" : "F");
        m_writer->writeStringMember("hasForced", texts.hasForced ? "T" : "F");
    }
    m_writer->writeStringMember("sampleMode", answerEscaped(texts.sampleMode).data());
    m_writer->writeStringMember("measureUnits", answerEscaped(texts.measureUnits).data());
    m_writer->writeIntMember("unitsFactor", info.unitsFactor);
    m_writer->writeIntMember("decimals", info.decimals);
    // As in the XML form: the decimals shown here, for a central server.
    if (raw)
        m_writer->writeIntMember("displayDecimals", info.displayDecimals);
    m_writer->writeStringMember("varType", answerEscaped(texts.varType).data());
    if (!shortMode) {
        m_writer->writeRaw(",\"valueInfo\": {");
        const int control = controlKind(info);
        if (control == 0) {
            m_writer->writeMember("ctrlType", "EDIT", 0, 0);
            // The cast through uint16_t keeps the number from being negative: 0x8001 is written as
            // 32769.
            m_writer->writeIntMember("type", static_cast<int>(static_cast<uint16_t>(info.type)));
            // A limit that means "none" is left out instead of being sent as a huge number. For
            // the minimum only DBL_MIN counts as none here, so -DBL_MAX would be written.
            if (!isNoMaximum(info.maximum))
                m_writer->writeDoubleMember("max", info.maximum);
            if (!isNoMinimum(info.minimum, false))
                m_writer->writeDoubleMember("min", info.minimum);
        } else {
            m_writer->writeMember("ctrlType",
                                  control == 1   ? "COMBO"
                                  : control == 2 ? "RADIO"
                                                 : "DATETIME",
                                  0, 0);
        }
        // Texts and values are read with one index, so their sizes must match. With 3 texts and 2
        // values the options are left out and only the control type remains.
        if ((control == 1 || control == 2) && !info.enumTexts.empty() &&
            info.enumTexts.size() == info.enumValues.size()) {
            m_writer->writeRaw(",\"options\": [");
            for (size_t i = 0; i < info.enumTexts.size(); ++i) {
                m_writer->writeRaw(i ? ",{" : "{");
                m_writer->writeMember("xmlValue", answerEscaped(info.enumTexts[i]).data(), 0, 0);
                m_writer->writeIntMember("value", info.enumValues[i]);
                m_writer->writeRaw("}");
            }
            m_writer->writeRaw("]");
        }
        m_writer->writeRaw("}");
    }
    m_writer->writeRaw("}");
}
