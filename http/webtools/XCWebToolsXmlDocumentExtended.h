#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

class JsonValue;

// An XML document of a screen, report or event-action layout with its own
// conversion to JSON, which keeps the order of the children where the
// general conversion (grouped by name) would lose it:
//   - a layout container ("text", "horizontal", "vertical", "box") becomes
//     an array holding one object per child, in document order;
//   - the children of a "page" are grouped by name (names in ascending
//     order), and every object among them gets the member "-order": its
//     position among all children of the page;
//   - any other element is grouped by name like the general conversion;
//   - an element without children becomes the string of its text;
//     attributes are never converted.
// Two shapes that these rules leave without a JSON form get one: a
// container that is an item of an array becomes an unnamed array (not an
// object that would hold unnamed items), and a container under a page gets
// no "-order" (an array holds no members), as strings get none.
class XCWebToolsXmlDocumentExtended : public XmlDocument {
public:
    XCWebToolsXmlDocumentExtended() = default;
    ~XCWebToolsXmlDocumentExtended() override = default;

    // Converts the root element into parent (normally the empty root object
    // of a fresh JSON document): one member named after the root.
    void toJson(JsonValue& parent) const;
    static void nodeToJson(JsonValue& parent, const XmlNode& element);

    typedef XmlNode::ChildGroups ChildMap;
    // The page's children by name (document order within a name) and all of
    // them in document order.
    static void groupPageChildren(const XmlNode& page, ChildMap& byName, std::vector<const XmlNode*>& order);
    // Gives the value last appended to parent the member "-order": the
    // element's position in order. Only objects take it.
    static void addOrder(JsonValue& parent, const XmlNode& element, const std::vector<const XmlNode*>& order);

    static bool isLayoutContainer(const XmlNode& element);
};
