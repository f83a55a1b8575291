#pragma once

#include "datafiles/XCEvaFile.h"

// The records log that the remote-engine driver downloads from another
// server: an EVA file whose year base defaults to 2013.
class XCLogFile : public XCEvaFile {
public:
    explicit XCLogFile(bool rejectEqualDates = true);
    ~XCLogFile() override;
};
