#pragma once

#include "selections/XCSelectionColumnForm.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;

// The pages of the filters whose variables exist once with the suffix N and
// once with the suffix L (VI1N, VI1L): a label column at 34 % beside the
// reference columns N (caption 35652) and L (35651) at 33 % each, three
// phases per row (33 %, 34 %, 33 %). The filter creators share it.
class XCSelectionNLPages {
public:
    enum : int { kColumnN = 0, kColumnL = 1, kHarmonicOrders = 25 };

    static const XCSelectionColumnStyle kRowStyle;
    static const XCSelectionColumnStyle kHarmonicHeaderStyle;

    XCSelectionNLPages(XCDriver* driver, const XCDriverLayoutMetrics* metrics);

    XCSelectionOffer& offer() { return m_offer; }
    XCSelectionColumnForm& form() { return m_form; }
    int rowHeight() const { return m_rowHeight; }
    const XCDriverLayoutMetrics* metrics() const { return m_metrics; }
    void setRequest(const SelectionTypeSet& request) { m_offer.setRequest(request); }
    void setImages(const XCSelectionCheckImages& images) { m_form.setImages(images); }

    // Rows of a table: kind 4 (frequency) through addTotalRow, every other
    // kind through addVariableRow. Null when no row was offered.
    XCDriverLayout* buildTablePage(const XCSelectionRowDef* table);
    // Every row through addVariableRow.
    XCDriverLayout* buildRowsPage(const XCSelectionRowDef* table);
    // 25 current-harmonic rows: order 1 captioned 816, order n 564 with n.
    XCDriverLayout* buildHarmonicCurrentPage();

    // The three phases of the row's magnitude per column.
    bool addVariableRow(const XCSelectionRowRecord& record);
    // One reference per column, without phase, under the first header.
    bool addTotalRow(const XCSelectionRowRecord& record);
    // The row's harmonic order, three phases per column.
    bool addHarmonicRow(const XCSelectionRowRecord& record);

    // Column N or L with the phase headers in the caption font.
    XCDriverLayout* buildReferenceColumn(int column);
    // The same for the harmonic rows: headers without font, set off by 1 %.
    XCDriverLayout* buildHarmonicReferenceColumn(int column);

private:
    XCWString offeredOf(const XCWString& mnemonic, const wchar_t* suffix);
    XCDriverLayout* buildPage(bool harmonic);

    const XCDriverLayoutMetrics* m_metrics;
    int m_rowHeight;
    XCSelectionOffer m_offer;
    XCSelectionColumnForm m_form;
};
