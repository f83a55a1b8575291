#pragma once

#include "foundation/cfgfile/XCCfgFile.h"

class XmlDocument;
class XmlNode;

// Loads the grouped configuration file and turns it into the document: the
// root "main" holds the file's groups, each group an element holding first
// one element per entry (named by the key, the value as text) and then its
// subgroups. The document's path becomes xmlPath; it is not saved. False,
// with the document untouched, when the file cannot be loaded.
bool convertCfgFileToXml(const wchar_t* cfgPath, const wchar_t* xmlPath, XmlDocument& doc);

// Appends the group's entries and then its subgroups (recursively) to the
// target element.
void copyCfgGroupToXml(XmlNode& target, const XCCfgFile::XCGroup& group);
