#pragma once

#include "foundation/text/XCStringT.h"

class XmlDocument;

// Upgrade step to 4.04: the variables of OPC clients carry their group in
// the item text ("group.item"), and the resource GUID table is dropped so
// that the next load rebuilds it.
class XCTransformCfgTo404 {
public:
    XCTransformCfgTo404();
    virtual ~XCTransformCfgTo404();

    // The configuration folder, ending with "/".
    void setPath(const XCWString& cfgFolder) { m_cfgFolder = cfgFolder; }
    // Rewrites the application document (the caller saves it); 1. Nothing
    // without a configuration folder.
    int transform(XmlDocument& document);

private:
    XCWString m_cfgFolder;
};
