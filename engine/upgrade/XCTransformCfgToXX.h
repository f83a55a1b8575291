#pragma once

#include "foundation/text/XCStringT.h"

class XmlDocument;

// The upgrade chain: brings an application written by an older version to
// the current layout. It reads the version stored in the application
// document and runs, in order, every step whose target is above it (3.2,
// 4.0, 4.04, 4.19.0), then stamps the document with the current version
// and saves it. The steps rewrite files in place; the caller backs the
// configuration folder up first.
class XCTransformCfgToXX {
public:
    // The "version" and "program" texts of the document's "information".
    XCTransformCfgToXX(const XCWString& storedVersion, const XCWString& program);
    virtual ~XCTransformCfgToXX();

    // Folders end with "/"; the images folder and the applications root are
    // not used by any step.
    void setPaths(const XCWString& cfgFolder, const XCWString& dataFolder, const XCWString& imagesFolder,
                  const XCWString& applicationsRoot);
    // Runs the chain on the application document loaded from the
    // configuration folder's "default.xcfg" and saves it to its file.
    void transform(XmlDocument& document);

    // The stored version read as a decimal number (reading stops at the
    // second point, so "4.19.0" is 4.19; an empty or other text is 0).
    static double versionNumber(const XCWString& version);

private:
    void runTo40(XmlDocument& document);

    XCWString m_storedVersion;
    XCWString m_program;
    XCWString m_cfgFolder;
    XCWString m_dataFolder;
    XCWString m_imagesFolder;
    XCWString m_applicationsRoot;
};
