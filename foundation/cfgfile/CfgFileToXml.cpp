/*
 * Loads a grouped configuration file and rebuilds its tree as XML elements, with one recursive
 * call for each group.
 */
#include "foundation/cfgfile/CfgFileToXml.h"

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

bool convertCfgFileToXml(const wchar_t* cfgPath, const wchar_t* xmlPath, XmlDocument& doc) {
    XCCfgFile file;
    if (!cfgPath || !file.load(XCWString(cfgPath)))
        return false;
    XmlNode* root = doc.createRoot(L"main");
    copyCfgGroupToXml(*root, file.getRootGroup());
    doc.setPath(xmlPath);
    return true;
}

// The recursion ends at groups without subgroups; a tree filled by XCCfgFile::load nests at most
// 256 groups deep.
void copyCfgGroupToXml(XmlNode& target, const XCCfgFile::XCGroup& group) {
    for (auto it = group.entriesBegin(); it != group.entriesEnd(); ++it)
        target.addChild((*it)->getKey().data())->setText((*it)->getValue());
    for (auto it = group.groupsBegin(); it != group.groupsEnd(); ++it)
        copyCfgGroupToXml(*target.addChild((*it)->getName().data()), **it);
}
