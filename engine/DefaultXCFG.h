#pragma once

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/xml/XmlDocument.h"

// The application document "default.xcfg" of the configuration folder.
//
// For now it is the plain document with saves serialised process-wide; the
// device indexes over its "commSystem" tree come with the communication
// system.
class DefaultXCFG : public XmlDocument, public XCInstancePointer<DefaultXCFG> {
public:
    DefaultXCFG() : XCInstancePointer(this) {}
    ~DefaultXCFG() override = default;

    // Empties the document and forgets its path.
    void clearAll();
    // Clears, then reads and parses the file; false (an empty document that
    // keeps the path) when it cannot be loaded.
    bool loadFile(const wchar_t* path);
    // Saves under the process-wide save lock.
    bool save() override;
};
