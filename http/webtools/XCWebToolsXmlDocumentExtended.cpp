/*
 * Turns a layout's XML tree into JSON by recursion: nodeToJson appends one value for the element
 * to the given parent, then calls itself for the children with that value, or one inside it, as
 * their parent. An array parent takes unnamed values, another parent takes values named after the
 * element. Pages, containers and other elements differ in how their children are gathered. No
 * state outlives a call; the order of a page's children travels in a local list.
 */
#include "http/webtools/XCWebToolsXmlDocumentExtended.h"

#include <algorithm>

#include "foundation/json/JsonValue.h"
#include "foundation/xml/XmlNode.h"

namespace {

bool hasChildElements(const XmlNode& element) {
    return element.hasChildren();
}

} // namespace

bool XCWebToolsXmlDocumentExtended::isLayoutContainer(const XmlNode& element) {
    const XCWString& name = element.getName();
    return name.equals(L"text") || name.equals(L"horizontal") || name.equals(L"vertical") ||
           name.equals(L"box");
}

void XCWebToolsXmlDocumentExtended::toJson(JsonValue& parent) const {
    const XmlNode* root = getRoot();
    if (root != nullptr)
        nodeToJson(parent, *root);
}

void XCWebToolsXmlDocumentExtended::groupPageChildren(const XmlNode& page, ChildMap& byName,
                                                      std::vector<const XmlNode*>& order) {
    byName.clear();
    order.clear();
    for (auto it = page.childrenBegin(); it != page.childrenEnd(); ++it) {
        byName[(*it)->getName()].push_back(*it);
        order.push_back(*it);
    }
}

void XCWebToolsXmlDocumentExtended::addOrder(JsonValue& parent, const XmlNode& element,
                                             const std::vector<const XmlNode*>& order) {
    if (parent.childCount() == 0)
        return;
    // The last child is the element's own value because nodeToJson has just appended it, so this
    // must run straight after that call.
    JsonValue* last = *(parent.childrenEnd() - 1);
    if (last->getKind() != JsonValue::KindObject)
        return;
    // The search compares addresses, not names: if a page holds objects a, b, a, the two a objects
    // get 0 and 2 and b gets 1.
    const auto at = std::find(order.begin(), order.end(), &element);
    if (at != order.end())
        last->setMemberInt(L"-order", static_cast<int32_t>(at - order.begin()));
}

void XCWebToolsXmlDocumentExtended::nodeToJson(JsonValue& parent, const XmlNode& element) {
    const bool container = isLayoutContainer(element);
    JsonValue* value;
    if (parent.getKind() == JsonValue::KindArray)
        value = parent.addContainer(container ? JsonValue::KindArray : JsonValue::KindObject);
    else
        value = parent.addContainer(container ? JsonValue::KindArray : JsonValue::KindObject,
                                    element.getName().data());
    // Tested before the page and container cases, so an empty "box" or "page" also becomes a
    // string and the kind chosen above is replaced.
    if (!hasChildElements(element)) {
        value->setKind(JsonValue::KindString);
        value->setString(element.getText().data());
        return;
    }
    if (element.getName().equals(L"page")) {
        ChildMap byName;
        std::vector<const XmlNode*> order;
        groupPageChildren(element, byName, order);
        for (const auto& group : byName) {
            if (group.second.size() > 1) {
                JsonValue* array = value->addContainer(JsonValue::KindArray, group.first.data());
                for (const XmlNode* child : group.second) {
                    nodeToJson(*array, *child);
                    addOrder(*array, *child, order);
                }
            } else {
                nodeToJson(*value, *group.second.front());
                addOrder(*value, *group.second.front(), order);
            }
        }
        return;
    }
    if (container) {
        for (auto it = element.childrenBegin(); it != element.childrenEnd(); ++it) {
            // Array items have no names, so each child gets an object to carry its name: children
            // a, b, a become three objects with one member each, and equal names cannot clash.
            JsonValue* item = value->addContainer(JsonValue::KindObject);
            nodeToJson(*item, **it);
        }
        return;
    }
    const XmlNode::ChildGroups groups = element.groupChildrenByName();
    for (const auto& group : groups) {
        if (group.second.size() > 1) {
            JsonValue* array = value->addContainer(JsonValue::KindArray, group.first.data());
            for (const XmlNode* child : group.second)
                nodeToJson(*array, *child);
        } else {
            nodeToJson(*value, *group.second.front());
        }
    }
}
