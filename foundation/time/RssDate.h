#pragma once

#include "foundation/text/XCStringT.h"

class XCDateTime;

// The date of an RSS element in the form of RFC 822 with a four-digit year,
// for a UTC date: "Sun, 03 Mar 2024 10:05:09 GMT". Empty for an invalid
// date.
XCWString formatRssDate(const XCDateTime& utc);
