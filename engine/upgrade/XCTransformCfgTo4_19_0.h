#pragma once

#include "foundation/text/XCStringT.h"

class XmlDocument;

// Upgrade step to 4.19.0: every embedded line device (GOJOSLINEEMBEDDED)
// directly below "commSystem" gets its two explicit connections, the
// internal line ("connectionLine", port 2) and the outgoing serial port
// ("connectionRS", port 3), built from its own settings.
class XCTransformCfgTo4_19_0 {
public:
    XCTransformCfgTo4_19_0();
    virtual ~XCTransformCfgTo4_19_0();

    // The configuration folder, ending with "/".
    void setPath(const XCWString& cfgFolder) { m_cfgFolder = cfgFolder; }
    // Rewrites the application document (the caller saves it); 1. Nothing
    // without a configuration folder or a root. Running it twice adds a
    // second pair: the chain runs it once, before it stamps the version.
    int transform(XmlDocument& document);

private:
    XCWString m_cfgFolder;
};
