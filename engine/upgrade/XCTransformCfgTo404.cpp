/*
 * Folds the group of OPC client variables into their item text, in the loaded document. The walk
 * goes from "commSystem" through its direct "device" children to the entries of "variables". Nodes
 * with another name or driver are passed over.
 */
#include "engine/upgrade/XCTransformCfgTo404.h"

#include "engine/upgrade/UpgradeFiles.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

XCTransformCfgTo404::XCTransformCfgTo404() = default;

XCTransformCfgTo404::~XCTransformCfgTo404() = default;

int XCTransformCfgTo404::transform(XmlDocument& document) {
    if (m_cfgFolder.isEmpty())
        return 1;
    // Deleted before the document is looked at, so the file goes even when there is no
    // "commSystem".
    removeUpgradeFile(fromXC(m_cfgFolder) + L"default.xgid");
    XmlNode* commSystem = document.hasRoot() ? document.getRoot()->findNode(L"commSystem") : nullptr;
    if (commSystem == nullptr)
        return 1;
    for (auto d = commSystem->childrenBegin(); d != commSystem->childrenEnd(); ++d) {
        XmlNode& device = **d;
        if (!device.getName().equals(L"device") || !device.childTextEquals(L"driver", L"OPCCLIENT"))
            continue;
        XmlNode* variables = device.findNode(L"variables");
        if (variables == nullptr)
            continue;
        for (auto v = variables->childrenBegin(); v != variables->childrenEnd(); ++v) {
            XmlNode& variable = **v;
            if (!variable.getName().equals(L"variable"))
                continue;
            const std::wstring group = childTextOf(variable, L"group");
            const std::wstring item = childTextOf(variable, L"item");
            // Group "Boiler" and item "Temp" give "Boiler.Temp"; without a group the item stays,
            // so a second pass changes no text.
            setOwnChild(variable, L"item", group.empty() ? item : group + L"." + item);
            variable.removeChildren(L"group");
        }
    }
    return 1;
}
