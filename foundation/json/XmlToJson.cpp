/*
 * Walks the XML tree recursively and builds the JSON tree in place: each value is linked into its
 * parent before it is filled, so the parent owns it throughout.
 */
#include "foundation/json/XmlToJson.h"

#include "foundation/json/JsonValue.h"
#include "foundation/xml/XmlNode.h"

void xmlNodeToJson(const XmlNode* element, JsonValue& parent) {
    const bool intoArray = parent.getKind() == JsonValue::KindArray;
    if (!element) {
        parent.addContainer(JsonValue::KindObject, intoArray ? nullptr : L"");
        return;
    }
    JsonValue* target =
        parent.addContainer(JsonValue::KindObject, intoArray ? nullptr : element->getName().data());
    if (!element->hasChildren()) {
        // The kind must change first: setString does nothing on an object.
        target->setKind(JsonValue::KindString);
        target->setString(element->getText().data());
        xmlAttributesToJson(*element, *target);
        return;
    }
    for (const auto& group : element->groupChildrenByName()) {
        if (group.second.size() == 1) {
            xmlNodeToJson(group.second.front(), *target);
            continue;
        }
        // The array carries the name and its elements stay unnamed: two b children holding 1 and 2
        // give "b": ["1","2"].
        JsonValue* array = target->addContainer(JsonValue::KindArray, group.first.data());
        for (const XmlNode* child : group.second)
            xmlNodeToJson(child, *array);
    }
    xmlAttributesToJson(*element, *target);
}

void xmlAttributesToJson(const XmlNode& element, JsonValue& target) {
    for (auto attribute = element.attributesBegin(); attribute != element.attributesEnd(); ++attribute) {
        // An XML element name cannot start with "-", so attributes never collide with child
        // members.
        XCWString name(L"-");
        name.append(attribute->first);
        target.appendChild(jsonString(name.data(), attribute->second.data()));
    }
}
