#pragma once

#include "drivers/framework/XCDriverFile.h"

// A file driver over standard record files (type "FILESTD"); it adds nothing to
// its base and, like it, is never created by the factories.
class XCDriverFileSTD : public XCDriverFile {
public:
    explicit XCDriverFileSTD(XCDriverVars* variables);
    ~XCDriverFileSTD() override;
};
