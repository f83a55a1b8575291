#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverLayout.h"

class XCDriver;
class XCDriverControl;
class XCDriverControlCheck;
class XCDriverLayoutMetrics;
class XCSelectionOffer;
class XmlDocument;
class XmlNode;

// The variable selection of the NIFIR panel ammeters and voltmeters: one
// box of rows spread evenly over its height, a header row with the
// select-all check, then a row per offered quantity (a label check beside
// the quantity's check). The voltage shows on the voltmeters, the current
// on the ammeters and the frequency on the AC meters, told apart by the
// driver's type; the inputs and outputs on every meter. Variables are found
// by their packed codes and named by the driver's own variable names.
class XCSelectionXmlCreatorNIFIR {
public:
    // One row of the table: the variable family, its number (0 for the
    // measures), the caption text id and an extra caption or null.
    struct Row {
        int32_t kind;
        int32_t index;
        int32_t captionId;
        const wchar_t* suffix;
    };
    static const Row kRows[];

    XCSelectionXmlCreatorNIFIR(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorNIFIR();

    // The selection limit of the request (1 for EVENT, SCADA and REPORT
    // requests, else 50) is kept; it does not change the answer. Always 1.
    int build(XmlDocument& document, const SelectionTypeSet& request);
    int build(XmlDocument& document, const SelectionTypeSet& request, int limit);

    // The caption of a numbered row: the language text of the id used as a
    // format with the number, filled by the safe formatter, whatever the
    // text holds. Measures (number below 1) show the text id itself.
    static void addRowCaption(XCDriverControl* label, int captionId, int index, bool numbered,
                              const wchar_t* suffix);
    // The select-all check of a header or row label, in the small font.
    static XCDriverControlCheck* smallSelectAll();
    // The rows (taken over) spread evenly in a box: with n rows, q = 100 / n
    // and the rest r split into a leading r / 2 and a trailing gap,
    // [lead, q / 2, the rows at rowHeight with q between two, q - q / 2,
    // trail].
    static XCDriverControl* buildSpreadBox(const wchar_t* caption, const std::vector<XCDriverLayout*>& rows,
                                           int rowHeight, const XCDriverLayoutMetrics* metrics);
    // After the header row already in rows, the row that build makes of
    // each table entry whose kind the meter type shows (null ones left
    // out). False, with every row deleted, when no entry made a row.
    template <class TableRow, class Build>
    static bool collectRows(const TableRow* table, bool (*shows)(const wchar_t* type, int32_t kind),
                            const wchar_t* type, Build build, std::vector<XCDriverLayout*>& rows) {
        for (const TableRow* row = table; row->kind >= 0; ++row)
            if (shows(type, row->kind))
                if (XCDriverLayout* made = build(*row))
                    rows.push_back(made);
        if (rows.size() > 1)
            return true;
        for (XCDriverLayout* row : rows)
            delete row;
        rows.clear();
        return false;
    }
    // Root, check images and the box (or a full gap without one) between
    // small gaps.
    static void writeDocument(XmlDocument& document, XCDriver* driver, XCDriverControl* box,
                              const XCDriverLayoutMetrics* metrics);
    // The height of a row: the font height in the millimetre encoding.
    static int resolveRowHeight(const XCDriverLayoutMetrics* metrics);

private:
    XCDriverControl* buildContent();
    XCDriverLayout* buildQuantityRow(XCSelectionOffer& offer, const Row& row);

    XCDriver* driver;
    std::vector<XCWString> columnNames;
    int rowHeight;
    SelectionTypeSet mask;
    const XCDriverLayoutMetrics* metrics;
    int limit;
};
