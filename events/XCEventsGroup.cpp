#include "events/XCEventsGroup.h"

#include "foundation/xml/XmlNode.h"

const wchar_t* const XCEventsGroup::kDefaultGroupId = L"22222222-2222-2222-2222-222222222222";

bool XCEventsGroup::loadConfig(const XmlNode* node) {
    if (node == nullptr)
        return false;
    node->getChildText(idText, L"id", L"");
    if (idText.isEmpty())
        return false;
    id.parse(idText);
    if (id.isNull())
        return false;
    node->getChildText(name, L"name", L"");
    return !name.isEmpty();
}
