#include "http/query/XCDeviceStatusBuilders.h"

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

bool statusOption(const XmlNode* root, const wchar_t* name) {
    if (root == nullptr || root->findNode(name) == nullptr)
        return true;
    XCWString value;
    root->getChildText(value, name, L"T");
    return value.equals(L"T");
}

} // namespace

int readDeviceStatusInfoFlags(const XmlDocument& params, const wchar_t* infoWord, bool toolbar) {
    int flags = 0;
    const XmlNode* root = params.getRoot();
    if (root != nullptr) {
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"info"))
                continue;
            const XCWString& word = (*it)->getText();
            if (word.equals(L"VALUES"))
                flags |= XCDeviceStatusBuilders::InfoValues;
            else if (word.equals(infoWord))
                flags |= XCDeviceStatusBuilders::InfoTableInfo;
            else if (toolbar && word.equals(L"TOOLBAR"))
                flags |= XCDeviceStatusBuilders::InfoToolbar;
            else if (word.equals(L"ALL"))
                flags |= XCDeviceStatusBuilders::InfoAll;
        }
    }
    return flags == 0 ? static_cast<int>(XCDeviceStatusBuilders::InfoAll) : flags;
}

DeviceStatusTreeOptions readDeviceStatusTreeOptions(const XmlDocument& params) {
    const XmlNode* root = params.getRoot();
    DeviceStatusTreeOptions options;
    options.infoFlags = readDeviceStatusInfoFlags(params, L"TREEINFO", false);
    XCWString type;
    if (root != nullptr)
        root->getChildText(type, L"type", L"BYCONNECTION");
    options.treeType =
        type.equals(L"BYDRIVER") ? XCDeviceStatusBuilders::ByDriver : XCDeviceStatusBuilders::ByConnection;
    options.showImages = statusOption(root, L"showImages");
    options.showViews = statusOption(root, L"showViews");
    options.showRoot = statusOption(root, L"showRoot");
    return options;
}
