#pragma once

#include <functional>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverLayout;
class XCDriverControlTab;
class XCDriverLayoutMetrics;
class XCVSVariable;

// Selections of devices without a fixed variable list (Generic Modbus
// devices, remote engines): one check row per offered variable, captioned
// by its description, sorted by the description's display text and cut
// into pages of one number of rows; with several pages each is a sheet of
// an inner tab titled by its first and last descriptions.
class XCSelectionPagedRows {
public:
    // One offered variable: its reference, its description fragment and
    // the description's display text, resolved once for sorting and titles.
    struct Record {
        XCWString reference;
        XCString description;
        XCWString text;
    };

    enum : int { kDefaultRowsPerPage = 15 };

    // The names of the driver's variables that keep() accepts, in code
    // order, copied under a use permit so that the table is not rebuilt
    // meanwhile; empty when no permit came in time.
    static std::vector<XCWString> collectNames(XCDriver* driver,
                                               const std::function<bool(const XCVSVariable&)>& keep);
    // The record of a named variable that is enabled and whose flags meet
    // the request; false otherwise.
    static bool offered(XCDriver* driver, const XCWString& name, const SelectionTypeSet& request,
                        Record& record);
    // Sorts by display text, code point by code point; equal texts keep
    // their order, so the document repeats from one request to the next.
    static void sortByText(std::vector<Record>& records);
    // The rows of one page for a list of n records: n halved, thirded, ...
    // until it is 15 or less; 0 for an empty list.
    static int rowsForCount(int n);
    // The pages of the records, rowsPerPage rows each: the one page, or an
    // inner tab of the pages between small gaps. Owned by the caller; null
    // for an empty list.
    static XCDriverLayout* buildPages(const std::vector<Record>& records, int rowsPerPage,
                                      const XCDriverLayoutMetrics* metrics);
    // A tab between small gaps: vertical [G, horizontal [G, tab 100, G]
    // 100, G]; the frame owns the tab.
    static XCDriverLayout* tabFrame(XCDriverControlTab* tab, const XCDriverLayoutMetrics* metrics);
};
