#pragma once

#include "drivers/framework/XCDriverFile.h"

// A file driver over period files (type "FILEPOF"); it adds nothing to
// its base and, like it, is never created by the factories.
class XCDriverFilePOF : public XCDriverFile {
public:
    explicit XCDriverFilePOF(XCDriverVars* variables);
    ~XCDriverFilePOF() override;
};
