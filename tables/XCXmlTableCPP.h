#pragma once

#include "tables/XCXmlTablePayload.h"

// The event records of CPP payloads: one row per event with the record's
// date, the event's text and its kind as a language text.
class XCXmlTableCPP : public XCXmlTablePayload {
public:
    int getTableType() const override { return 28; }

    // The text id of an event code, 0 for a code without one.
    static int eventTextId(int32_t code);

protected:
    int payloadKind() const override { return 18; }
    const Header* headers(size_t& count) const override;
    size_t entryCount(const XCValueComplex& payload) const override;
    void writeEntry(XCHttpResponse& response, const XCDateTime& date, int position,
                    const XCValueComplex& payload, size_t entry) override;
};
