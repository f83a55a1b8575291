#pragma once

#include "datafiles/XCEvaFile.h"

// The records log that the remote-engine driver downloads from another
// server: an EVA file whose year base defaults to 2013. Each record holds a
// kind (bytes 4 and 5) and a code (bytes 6 and 7).
class XCLogFile : public XCEvaFile {
public:
    explicit XCLogFile(bool rejectEqualDates = true);
    ~XCLogFile() override;

    // The record in the buffer as text markup: the kind's key, ": ", then
    // the code's key (with an integer or a name as parameter) or a name.
    void getRecordText(XCValue& value) const;
    // The markup of a kind and code.
    static XCString recordText(unsigned kind, unsigned code);
    // The name of an input ("M1-S2") or output ("M1-E2") at its offset
    // 16 x module + (number - 1); null when there is none.
    static const char* inputName(unsigned offset);
    static const char* outputName(unsigned offset);
};
