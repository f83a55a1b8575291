/*
 * Supplies the table of RIFUK closings, one row per closing with its date, contract, tariff and
 * register values. The inherited frame counts the closings, asks keepsEntry about each and calls
 * writeEntry for those that pass. The order of the headers and the order in which writeEntry sends
 * its columns are kept the same, with equal ids.
 */
#include "tables/XCXmlTableRIFUKCLW.h"

#include "http/wire/XCHttpResponse.h"
#include "model/values/XCValueComplexRIFUKCLW.h"

const XCXmlTablePayload::Header* XCXmlTableRIFUKCLW::headers(size_t& count) const {
    static const Header kRifukHeaders[] = {
        {"CIERRE_DATE", "<size>11</size>", 34311, nullptr, false},
        {"CONTRACT", "<size>5</size>", 34307, nullptr, false},
        {"TARIFF", "<size>5</size>", 34308, nullptr, false},
        {"AETARIF", "<size>11</size>", 24502, nullptr, false},
        {"IETARIF", "<size>11</size>", 521, nullptr, false},
        {"CETARIF", "<size>11</size>", 520, nullptr, false},
        {"AETOTAL", "<size>11</size>", 35191, nullptr, false},
        {"IETOTAL", "<size>11</size>", 35548, nullptr, false},
        {"CETOTAL", "<size>11</size>", 35549, nullptr, false},
        {"MDTOTAL", "<size>11</size>", 35550, nullptr, false},
        {"MDTARIF", "<size>13</size>", 34325, nullptr, false},
    };
    count = sizeof kRifukHeaders / sizeof kRifukHeaders[0];
    return kRifukHeaders;
}

bool XCXmlTableRIFUKCLW::headerUnit(XCString& unit) const {
    // Returning true matters even with an empty unit, since false would make writeTableInfo leave
    // out all the headers.
    unit = XCString();
    return true;
}

size_t XCXmlTableRIFUKCLW::entryCount(const XCValueComplex& payload) const {
    return static_cast<const XCValueComplexRIFUKCLW&>(payload).closings.size();
}

bool XCXmlTableRIFUKCLW::keepsEntry(const XCValueComplex& payload, size_t entry) const {
    const XCValueComplexRIFUKCLW::Closing& closing =
        static_cast<const XCValueComplexRIFUKCLW&>(payload).closings[entry];
    // Runs before the row is opened, so a closing of another contract or tariff than those let
    // through leaves no trace in the output.
    return passes(closing.contract, closing.tariff);
}

void XCXmlTableRIFUKCLW::writeEntry(XCHttpResponse& response, const XCDateTime& date, int,
                                    const XCValueComplex& payload, size_t entry) {
    const XCValueComplexRIFUKCLW::Closing& c =
        static_cast<const XCValueComplexRIFUKCLW&>(payload).closings[entry];
    // The position -1 leaves the column suffix off, so the id is made of the date alone.
    writeRowId(response, date, -1);
    writeDateColumn(response, "CIERRE_DATE", date, "");
    // Each number is passed twice, as the shown value and as the sort weight, so the order is
    // numeric: 9 before 10.
    writeIntegerColumn(response, "CONTRACT", c.contract, c.contract);
    writeIntegerColumn(response, "TARIFF", c.tariff, c.tariff);
    writeIntegerColumn(response, "AETARIF", c.activeTariff, c.activeTariff);
    writeIntegerColumn(response, "IETARIF", c.inductiveTariff, c.inductiveTariff);
    writeIntegerColumn(response, "CETARIF", c.capacitiveTariff, c.capacitiveTariff);
    writeIntegerColumn(response, "AETOTAL", c.activeTotal, c.activeTotal);
    writeIntegerColumn(response, "IETOTAL", c.inductiveTotal, c.inductiveTotal);
    writeIntegerColumn(response, "CETOTAL", c.capacitiveTotal, c.capacitiveTotal);
    writeIntegerColumn(response, "MDTOTAL", c.maxDemandTotal, c.maxDemandTotal);
    writeIntegerColumn(response, "MDTARIF", c.maxDemandTariff, c.maxDemandTariff);
}
