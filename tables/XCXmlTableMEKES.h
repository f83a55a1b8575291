#pragma once

#include "tables/XCXmlTablePayload.h"

class LoggerDataRecordList;
class XCLoggerInfo;

// The charges of charge points: one row per logged charge with its begin
// date, charging time, socket, energy and the identification tag (card)
// used, filtered by the tag the request chose ("ALL" for every tag). A
// tag's identity is its text: the card number as ten capital hexadecimal
// digits, empty for 0.
class XCXmlTableMEKES : public XCXmlTablePayload {
public:
    XCXmlTableMEKES();

    int getTableType() const override { return 15; }
    void setFilters(const XCString& contract, const XCString& tariff, const XCString& tag) override;

    // The tag text of a card number.
    static XCString tagText(double tag);

protected:
    int payloadKind() const override { return 10; }
    const Header* headers(size_t& count) const override;
    size_t entryCount(const XCValueComplex& payload) const override { return 1; }
    bool keepsEntry(const XCValueComplex& payload, size_t entry) const override;
    void writeEntry(XCHttpResponse& response, const XCDateTime& date, int position,
                    const XCValueComplex& payload, size_t entry) override;
    bool headerUnit(XCString& unit) const override;
    void inspectRecords(const XCLoggerInfo& info, LoggerDataRecordList& records) override;
    // The tag button: "ALL" and one option per tag of the loaded charges,
    // in ascending order of their numbers.
    void writeFilterButtons(XCHttpResponse& response) override;

    // The caption of the begin date column.
    virtual int beginDateTextId() const { return 24536; }

private:
    void writeRowTooltip(XCHttpResponse& response, const XCDateTime& requested, const XCDateTime& ended);

    XCString m_tagFilter;
    std::vector<double> m_tags;
};
