#pragma once

#include "graphs/XCXmlGraphAxisRecord.h"

// The axis of harmonics: the orders across, from 0 up.
class XCXmlGraphAxisARM : public XCXmlGraphAxisRecord {
public:
    XCXmlGraphAxisARM();
};
