#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "model/tables/VariableInfo.h"

class XCDriver;
class XCDriverControl;
class XCDriverLayout;
class XCVSVariable;
class XCXmlCreatorView;
class XmlNode;

// One variable of a list view: its information, with its name and
// description copied (the information's own pointers lead into the driver's
// table and are not used after collection), its resolved display text and
// its id "device.variable".
struct XCViewVariableEntry {
    VariableInfo info;
    XCWString name;
    XCString description;
    XCWString text;
    XCWString id;
};

// Variables listed as text rows sorted by their texts and cut into titled
// pages, as the list views (the Generic Modbus legacy view, the remote
// engines' own view) show them: a page of at most 30 rows, up to 15 rows in
// one centred column, more in two; one page alone, several on a tab of
// sheets titled "first - last". Also the captioned bar box of one such
// variable for the ANALOG forms.
//
// Works for one creator (its device, metrics and view set-up limits); every
// builder allocates and hands ownership to its caller.
class XCViewPagedRows {
public:
    enum { kRowsPerPage = 30, kRowsPerColumn = 15 };

    explicit XCViewPagedRows(XCXmlCreatorView& creator);

    // The entry of the device's variable name: false when it has no handle
    // or no information.
    static bool readEntry(XCDriver* device, const XCWString& name, XCViewVariableEntry& out);
    // The entries of the device's variables that pick accepts, in code
    // order (the table is walked under a use permit, the information then
    // read by handle). Nothing for a null device.
    static void collectEntries(XCDriver* device, const std::function<bool(const XCVSVariable&)>& pick,
                               std::vector<XCViewVariableEntry>& out);
    // a before b when a's display text is less (wcscmp).
    static bool compareVariableEntriesByText(const XCViewVariableEntry& a, const XCViewVariableEntry& b);
    // Sorts by text, stably: equal texts keep their collection order, so
    // the document repeats. Each text is resolved once, at collection.
    static void sortByText(std::vector<XCViewVariableEntry>& entries);

    // Sorts the entries, builds one value row each and lays them out in
    // pages: horizontal[S0, vertical[S0, the page or the tab of pages 100,
    // S0] 100, S0]. Null for no entry.
    XCDriverLayout* buildPagedRows(std::vector<XCViewVariableEntry>& entries, bool numeric);
    // [S0, caption 70, S0, value 30, S0]: the description (and " (unit)"
    // when numeric) and the value in base 10; numeric values take the
    // display's factor and decimals and the configured limits (maximum and
    // minimum), binary ones factor 0 and no decimals.
    XCDriverLayout* buildValueRow(const XCViewVariableEntry& entry, bool numeric);
    // One value row per entry, in list order.
    std::vector<XCDriverLayout*> buildValueRows(const std::vector<XCViewVariableEntry>& entries,
                                                bool numeric);
    // A box captioned with the description and " (unit)" holding a bar of
    // the variable at the tallest symbolic height between gaps of 50, with
    // the configured limits.
    XCDriverControl* buildBarBox(const XCViewVariableEntry& entry);
    // The bar boxes of the entries, three to a row in list order (the last
    // row may hold one or two), each row after a gap S0 at twice the
    // tallest symbolic height; nothing for no entry.
    void addBarBoxRows(XCDriverLayout& column, const std::vector<XCViewVariableEntry>& entries);
    // The widget (taken) at 100 in horizontal[S0, ..., S0], that at 100 in
    // vertical[S0, ..., S0]: the content of a list view's page.
    XCDriverLayout* buildFramedContent(XCDriverControl* widget);
    // The TEXT page of a list view under root: vertical[S0, status row S1,
    // S0, horizontal[S0, content 100, S0] 100, S0] within horizontal[S0,
    // ..., S0]; takes the status row and the content.
    void writeTextPage(XmlNode* root, XCDriverLayout* statusRow, XCDriverLayout* content);
    // An empty row that keeps a place: horizontal[gap 100].
    XCDriverLayout* newFiller();
    // slots places of rows[first..first+count) by equal steps b = 100 /
    // (slots + 1), the rest split above and below; places past count are
    // fillers. Takes the rows it places.
    XCDriverLayout* buildCenteredColumn(std::vector<XCDriverLayout*>& rows, size_t first, size_t count,
                                        size_t slots);

private:
    void buildPageLayouts(const std::vector<XCViewVariableEntry>& entries, std::vector<XCDriverLayout*>& rows,
                          std::vector<XCDriverLayout*>& pages, std::vector<XCWString>& titles);
    XCDriverLayout* buildPagesTab(std::vector<XCDriverLayout*>& pages, const std::vector<XCWString>& titles);

    XCXmlCreatorView& creator;
};
