#pragma once

#include "drivers/framework/XCDriverFilePOF.h"

// A file driver over event files (type "FILEEVE"); it adds nothing to
// its base and, like it, is never created by the factories.
class XCDriverFileEVE : public XCDriverFilePOF {
public:
    explicit XCDriverFileEVE(XCDriverVars* variables);
    ~XCDriverFileEVE() override;
};
