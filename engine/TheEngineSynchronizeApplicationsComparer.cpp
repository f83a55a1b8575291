#include "engine/TheEngineSynchronizeApplicationsComparer.h"

#include "drivers/framework/ModelRegistry.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

std::vector<XCWString> TheEngineSynchronizeApplicationsComparer::embeddedDriverTypes() {
    return typeNamesWith(&DriverTypeRegistration::isOwnComputer);
}

TheEngineSynchronizeApplicationsComparer& TheEngineSynchronizeApplicationsComparer::instance() {
    static TheEngineSynchronizeApplicationsComparer comparer;
    return comparer;
}

bool TheEngineSynchronizeApplicationsComparer::compare(const XmlDocument& application) {
    const std::vector<XCWString> types = embeddedDriverTypes();
    if (types.empty())
        return false;
    const XmlNode* root = application.getRoot();
    const XmlNode* commSystem = root == nullptr ? nullptr : root->findNode(L"commSystem");
    if (commSystem == nullptr)
        return false;
    const XmlNode::ChildList children = commSystem->copyChildList();
    for (const XmlNode* child : children) {
        if (!child->getName().equals(L"device"))
            continue;
        const XmlNode* driver = child->findNode(L"driver");
        if (driver == nullptr)
            return false;
        for (const XCWString& type : types)
            if (driver->getText() == type)
                return true;
    }
    return false;
}
