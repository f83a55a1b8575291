/*
 * Turns XML text into JSON by filling a root object created before the parse, so input that fails
 * to parse still reaches the writer as an empty object.
 */
#include "support/WholeJson.h"

#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/json/XmlToJson.h"
#include "foundation/xml/XmlDocument.h"

std::string wholeJsonOfXml(const std::string& xml) {
    XmlDocument document;
    JsonDocument json;
    json.reset(JsonValue::KindObject);
    if (document.parse(xml.c_str()) && document.hasRoot())
        xmlNodeToJson(document.getRoot(), *json.getRoot());
    XCString text;
    json.getRoot()->writeTo(text);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}
