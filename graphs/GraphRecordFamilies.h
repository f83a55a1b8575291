#pragma once

#include <cstddef>

#include "graphs/XCXmlGraphSubsetRecord.h"

// One code form of a record series family: the prefix, the whole code when
// the row names one code only, the first title text, how the rest of the
// code becomes titles, the quantity and the harmonic magnitude used to
// probe the orders (with its maximum form for codes ending in "MX").
struct RecordCodeRow {
    enum Form : int {
        kAlone = 0,   // the title text alone; no phase
        kLine = 1,    // " L" + the rest of the code; the rest's number is the phase
        kChannel = 2, // a channel's currents: " L" + the phase, " ", the channel text
    };
    const wchar_t* prefix;
    const wchar_t* whole;
    int titleId;
    Form form;
    int quantity;
    int magnitude;
    int maximumMagnitude; // 0: the code has no maximum form
};

// The settings that tell the four record series apart.
struct XCXmlGraphSubsetRecord::Family {
    int graphType;
    // The code is the part of the name after its last point (else after
    // its first).
    bool codeAfterLast;
    const RecordCodeRow* rows;
    size_t rowCount;
    bool probesOrders;
    int payloadKind;
    PointForm form;
    // The axes learn the x values of the first record only from this
    // payload kind.
    bool firstRecordTest;
};

extern const XCXmlGraphSubsetRecord::Family kGraphFamilyARM;
extern const XCXmlGraphSubsetRecord::Family kGraphFamilyFO;
extern const XCXmlGraphSubsetRecord::Family kGraphFamilyXFO;
extern const XCXmlGraphSubsetRecord::Family kGraphFamilyXFO3;
