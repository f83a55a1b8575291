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

private:
    void runTo40(XmlDocument& document);
    // Whether the stored version is older than the target, field by field
    // (XCVersion): "4.5" is below "4.19", "4.04" below "4.5". An empty or
    // non-numeric text reads as 0.0.0.
    bool storedVersionBelow(const wchar_t* target) const;
    // Whether the stored version is 4.0 (any revision).
    bool storedVersionIsFour() const;

    XCWString m_storedVersion;
    XCWString m_program;
    XCWString m_cfgFolder;
    XCWString m_dataFolder;
    XCWString m_imagesFolder;
    XCWString m_applicationsRoot;
};
