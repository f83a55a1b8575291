#pragma once

#include "tables/XCXmlTable.h"

// The table kind of the engine's own events in the logger service's
// table: it has no body of its own and never receives columns, so its
// document is the builder's frame alone.
class XCXmlTableEngineEvents : public XCXmlTable {
public:
    int getTableType() const override { return 22; }
    int writeTable(const XCHttpRequestHeader&, XCHttpResponse&) override { return 0; }
};
