#pragma once

#include <cstddef>

#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionOffer.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
struct XCSelectionGridShape;
class XmlDocument;

// One sheet of a flat selection: its caption text id and its fixed list of
// variable codes, in the order they are shown. A list sheet indents its
// checks by the indent (percent) and, unless told otherwise, starts with a
// select-all check when the client may pick several variables; a grid
// sheet places its checks in a grid of the shape given.
struct XCSelectionFlatSheet {
    int captionId;
    const wchar_t* const* codes;
    size_t codeCount;
    const XCSelectionGridShape* grid = nullptr;
    int indent = 35;
    bool withSelectAll = true;
};

// The flat form of a selection document: a tab whose sheets each list, one
// under the other, a check box per variable code that the device offers for
// the request, captioned with the variable's own description. When the
// client may pick several variables, every sheet starts with a select-all
// check holding every reference of the sheet. Models differ only by their
// sheets.
class XCSelectionFlatList {
public:
    enum : int { kSingleChoice = 1, kMultipleChoice = 50 };

    XCSelectionFlatList(XCDriver* driver, const XCDriverLayoutMetrics* metrics);

    // The choice limit of a request: one variable for EVENT, SCADA and
    // REPORT requests, several for any other.
    static int selectionLimitOf(const SelectionTypeSet& request);

    void setRequest(const SelectionTypeSet& request, int selectionLimit);
    // The sheet's page, or null when the device offers none of its codes.
    XCDriverLayout* buildPage(const XCSelectionFlatSheet& sheet);
    // The whole document: root, check images, one sheet per page that is
    // not null, the outer frame. Always 1.
    int write(XmlDocument& document, const XCSelectionFlatSheet* sheets, size_t sheetCount);

    // The height of the select-all row: the font height turned back into
    // the millimetre encoding along the vertical axis.
    int rowHeight() const { return m_rowHeight; }

private:
    XCDriver* m_driver;
    const XCDriverLayoutMetrics* m_metrics;
    XCSelectionOffer m_offer;
    int m_selectionLimit;
    int m_rowHeight;
};

// The creator of a model whose selection is made of flat sheets only: the
// model hands over its sheets, in tab order.
class XCSelectionFlatCreator {
public:
    XCSelectionFlatCreator(XCDriver* driver, const XCDriverLayoutMetrics* metrics,
                           const XCSelectionFlatSheet* sheets, size_t sheetCount);
    virtual ~XCSelectionFlatCreator();

    // The selection limit of the request (XCSelectionFlatList::
    // selectionLimitOf). Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
    // selectionLimit: 1 when the client picks one variable (no select-all
    // check on the list sheets), 50 when it may pick several. Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request, int selectionLimit);

    // The page of the sheet at the place given, for the request of the last
    // build; null when the device offers none of its codes.
    XCDriverLayout* buildSheet(size_t place);

private:
    XCSelectionFlatList m_list;
    const XCSelectionFlatSheet* m_sheets;
    size_t m_sheetCount;
};
