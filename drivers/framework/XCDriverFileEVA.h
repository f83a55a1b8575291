#pragma once

#include "drivers/framework/XCDriverFilePOF.h"

// A file driver over EVA files (type "FILEEVA"); it adds nothing to
// its base and, like it, is never created by the factories.
class XCDriverFileEVA : public XCDriverFilePOF {
public:
    explicit XCDriverFileEVA(XCDriverVars* variables);
    ~XCDriverFileEVA() override;
};
