/*
 * Writes the variable-information answer as XML, tag by tag, through the request object. The calls
 * build on one another: begin sends the header and the XML declaration, beginVarInfo opens the
 * root, writeVar adds one complete "var" element, and endVarInfo closes the root and finishes the
 * answer. The class adds no fields of its own, so a "var" element depends on the arguments of its
 * writeVar call alone.
 */
#include "http/webtools/XCWebToolsResponseFormatterVarInfoXml.h"

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/webtools/AnswerTexts.h"
#include "http/webtools/VarInfoTexts.h"
#include "model/tables/VariableInfo.h"

XCWebToolsResponseFormatterVarInfoXml::XCWebToolsResponseFormatterVarInfoXml(XCProcessHttpRequest* request)
    : XCWebToolsResponseFormatterVarInfoAbstract(request) {}

XCWebToolsResponseFormatterVarInfoXml::~XCWebToolsResponseFormatterVarInfoXml() = default;

bool XCWebToolsResponseFormatterVarInfoXml::begin() {
    answerBeginHeader(m_request, false);
    m_request->writeXmlDeclaration();
    return true;
}

void XCWebToolsResponseFormatterVarInfoXml::beginVarInfo() {
    m_request->writeTag("varInfo");
}

// The closing tag is left out when failed is not 0, but finish runs in both cases and its result
// is returned.
int XCWebToolsResponseFormatterVarInfoXml::endVarInfo(int failed) {
    if (!failed)
        m_request->writeTag("/varInfo");
    return m_request->finish();
}

void XCWebToolsResponseFormatterVarInfoXml::writeElement(const char* name, const char* text) {
    m_request->writeElement(name, text);
}

void XCWebToolsResponseFormatterVarInfoXml::writeVar(const XCWString& id, const XCWString& extendedId,
                                                     const VariableInfo& info, bool raw, bool shortMode) {
    const VarInfoTexts texts = makeVarInfoTexts(info);
    m_request->writeTag("var");
    m_request->writeElementWide("id", id.data());
    m_request->writeElementWide("idEx", extendedId.data());
    if (raw) {
        // The raw title is a text description; it is copied as parsed XML so
        // that a description that is not well-formed cannot break the
        // answer (it is then written as escaped text).
        XCString description(info.description ? info.description : "");
        XCString wrapped;
        // The parser needs one root element. "Pump" becomes "<text>Pump</text>", a null
        // description becomes "<text></text>", and a description that already starts with "<text>"
        // is taken as it is, so it is not nested twice.
        if (description.find("<text>") == 0) {
            wrapped = description;
        } else {
            wrapped = "<text>";
            wrapped += description;
            wrapped += "</text>";
        }
        XmlDocument parsed;
        m_request->writeTag("title");
        if (parsed.parse(wrapped.data()) && parsed.getRoot() != nullptr) {
            m_request->writeXmlNode(parsed.getRoot(), false);
        } else {
            // The fallback escapes the description as it was given, not the wrapped copy, so the
            // added "<text>" tags do not show up as visible characters.
            m_request->writeTag("text");
            m_request->writeRaw(answerEscaped(description).data());
            m_request->writeTag("/text");
        }
        m_request->writeTag("/title");
        // The short mode is passed on as the "only present" choice of writeCapabilities, which
        // stands here in place of the three T/F flags of the other form.
        writeCapabilities(info, shortMode);
    } else {
        m_request->writeElement("title", texts.title);
        m_request->writeElement("hasValue", texts.hasValue ? "T" : "F");
        m_request->writeElement("hasLogger", texts.hasLogger ? "T" : "F");
        m_request->writeElement("hasForced", texts.hasForced ? "T" : "F");
    }
    m_request->writeElement("sampleMode", texts.sampleMode);
    m_request->writeElement("measureUnits", texts.measureUnits);
    m_request->writeIntElement("unitsFactor", info.unitsFactor);
    m_request->writeIntElement("decimals", info.decimals);
    // The raw form is a central server's: it shows the variable with the
    // decimals shown here, which the display set-up may make other than
    // the value's own.
    if (raw)
        m_request->writeIntElement("displayDecimals", info.displayDecimals);
    m_request->writeElement("varType", texts.varType);
    if (!shortMode) {
        m_request->writeTag("valueInfo");
        const int control = controlKind(info);
        if (control == 0) {
            m_request->writeElement("ctrlType", "EDIT");
            // Going through uint16_t keeps the low 16 bits, so the written number lies between 0
            // and 65535 and is never negative.
            m_request->writeIntElement("type", static_cast<int>(static_cast<uint16_t>(info.type)));
            // A limit that counts as "none" is left out altogether, so a reader must take a
            // missing "max" or "min" as unlimited.
            if (!isNoMaximum(info.maximum))
                m_request->writeDoubleElement("max", info.maximum);
            if (!isNoMinimum(info.minimum, true))
                m_request->writeDoubleElement("min", info.minimum);
        } else {
            m_request->writeElement("ctrlType", control == 1 ? "COMBO" : control == 2 ? "RADIO" : "DATETIME");
        }
        // The loop reads both lists with one index, so they must be of equal length: three texts
        // with two values give no "options" element at all rather than a partial list.
        if ((control == 1 || control == 2) && !info.enumTexts.empty() &&
            info.enumTexts.size() == info.enumValues.size()) {
            m_request->writeTag("options");
            for (size_t i = 0; i < info.enumTexts.size(); ++i) {
                m_request->writeTag("option");
                m_request->writeElement("xmlValue", info.enumTexts[i]);
                m_request->writeIntElement("value", info.enumValues[i]);
                m_request->writeTag("/option");
            }
            m_request->writeTag("/options");
        }
        m_request->writeTag("/valueInfo");
    }
    m_request->writeTag("/var");
}
