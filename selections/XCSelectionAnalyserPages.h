#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/XCSelectionColumnForm.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverLayoutMetrics.h"

class XCDriver;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;
class XmlNode;
struct XCSelectionHarmonicSetRow;

// How a row of an analyser's table is built.
enum XCSelectionAnalyserRowForm : int32_t {
    // The kind over the value columns I, MX and MN, each with L1, L2, L3 and
    // III (VI1 ... VI, VMX1 ... VMN).
    AnalyserRowStandard = 0,
    // The same over I and MX only (maximum demand has no minimum).
    AnalyserRowTwoColumn = 1,
    // HZI, HZMX and HZMN, each under L1 of its column.
    AnalyserRowFrequency = 2,
    // The bare prefix (AE) under III of column I.
    AnalyserRowTotal = 3,
    // The numbered kind without value kind (DO1) under III of column I, no
    // row toggle, captioned with the caption text id and the number; only
    // for SCADA (bit 4) and EVENT (bit 2) requests.
    AnalyserRowNumberedState = 4,
    // The numbered kind with the value kinds (AII1, AIMX1, AIMN1) under III
    // of each value column, captioned by the row.
    AnalyserRowNumberedValue = 5,
    // The numbered state (DO1) as AnalyserRowNumberedState, only for SCADA
    // (bit 4) requests: EVENT alone does not offer it.
    AnalyserRowScadaState = 6,
    // The same captioned with the row's caption followed by the number as
    // a literal text (" 1").
    AnalyserRowScadaStateNumberText = 7,
};

// One row of an analyser's table: {magnitude code, caption text id, extra
// caption or null, row form}. A table ends at the first negative kind.
struct XCSelectionAnalyserRowDef {
    int32_t kind;
    int32_t captionId;
    const wchar_t* extraCaption;
    int32_t form;
    // The number of a numbered row (AnalyserRowNumberedState).
    int32_t number = 0;
};

// One row of a page of digital and leakage variables: the magnitude (AELI
// 7, AELD 69, DO 55), its number (-1: none; DO0) and the caption text id.
struct XCSelectionDigitalRowDef {
    int32_t kind;
    int32_t number;
    int32_t captionId;
};

// The pages of the analysers' variable selections: a label column beside
// value columns (instant I, maximum MX, minimum MN) of four places (L1, L2,
// L3, III), harmonic columns of three phases, tariff columns T1 to T3, the
// analog inputs and the digital inputs and outputs. Every analyser creator
// fills these pages from its own tables; the column variants of the models
// are XCSelectionColumnStyle data.
//
// A row builder writes one row into the form when anything of it is
// offered (else false and nothing): the value kind of column c is
// firstKind + c (0 I, 1 MX, 2 MN), over `columns` columns from 0. The
// maximum/minimum selections set bind-only: a reference is then offered as
// soon as it binds, whatever the request's types.
class XCSelectionAnalyserPages {
public:
    enum : int { kColumnI = 0, kColumnMX = 1, kColumnMN = 2, kValueColumns = 3 };
    // The captions of the value columns I, MX and MN.
    static const int kValueCaptions[kValueColumns];

    // Value columns built only when they have a line, the half gap before
    // the select-all check.
    static const XCSelectionColumnStyle kValueStyle;
    // Value columns always built, the small gap before the select-all check
    // (also the single instant column of a sectioned page).
    static const XCSelectionColumnStyle kFullValueStyle;
    // The maximum/minimum columns: always built, captioned labels.
    static const XCSelectionColumnStyle kMaxMinStyle;
    // Harmonic rows and columns: three phases at 33 %, set off by 1 %.
    static const XCSelectionColumnStyle kHarmonicStyle;
    // Tariff columns: T1, T2, T3 at 33, 34, 33 %, no row toggle, a header
    // only for a tariff some row has.
    static const XCSelectionColumnStyle kTariffStyle;
    // The energy column of one tariff: the full value style in a hidden
    // box.
    static const XCSelectionColumnStyle kEnergyStyle;
    // The headers of the harmonic halves: the 1 % before the select-all
    // check and before the phase checks, after the row-height place.
    static const XCSelectionColumnStyle kHarmonicHalfHeaderStyle;

    XCSelectionAnalyserPages(XCDriver* driver, const XCDriverLayoutMetrics* metrics);

    XCSelectionOffer& offer() { return m_offer; }
    XCSelectionColumnForm& form() { return m_form; }
    const XCDriverLayoutMetrics* metrics() const { return m_metrics; }
    int rowHeight() const { return m_rowHeight; }
    // The height of the rows built from now on.
    void setRowHeight(int rowHeight) {
        m_rowHeight = rowHeight;
        m_form.setRowHeight(rowHeight);
    }
    // The style of the energy sheets' column I (kEnergyStyle unless set;
    // kept, not copied).
    void setEnergyColumnStyle(const XCSelectionColumnStyle& style) { m_energyColumnStyle = &style; }
    void setRequest(const SelectionTypeSet& request) { m_offer.setRequest(request); }
    void setImages(const XCSelectionCheckImages& images) { m_form.setImages(images); }
    void setBindOnly(bool bindOnly) { m_bindOnly = bindOnly; }
    // The style of the value rows (kValueStyle unless set; kept, not copied).
    void setValueRowStyle(const XCSelectionColumnStyle& style) { m_valueRowStyle = &style; }
    // The styles of the harmonic rows and of the harmonic halves' headers
    // (kHarmonicStyle and kHarmonicHalfHeaderStyle unless set; kept, not
    // copied). A style of four places adds the neutral (ARM5VN) after the
    // phases.
    void setHarmonicStyles(const XCSelectionColumnStyle& rows, const XCSelectionColumnStyle& headers) {
        m_harmonicRowStyle = &rows;
        m_harmonicHeaderStyle = &headers;
    }
    // The text set into every mnemonic the row builders make, after the
    // magnitude's word (a multi-circuit analyser's circuit, "AC1MX2",
    // "ARMC23A1"); empty unless set.
    void setMnemonicInfix(const XCWString& infix) { m_infix = infix; }
    // The offer outcome of the device's variable of the mnemonic
    // (XCSelectionOffer::Outcome; bind-only: existing or missing), and its
    // reference.
    int outcomeOf(const XCWString& mnemonic, XCWString& reference);

    // Sets the request and writes the document's root and check images;
    // the root.
    XmlNode* startDocument(XmlDocument& document, const SelectionTypeSet& request);

    // Row builders.
    bool buildStandardRow(const XCSelectionRowRecord& record, int firstKind, int columns);
    // The standard row over I and MX only (maximum demand has no minimum).
    bool buildTwoColumnRow(const XCSelectionRowRecord& record) { return buildStandardRow(record, 0, 2); }
    bool buildFrequencyRow(const XCSelectionRowRecord& record, int firstKind, int columns);
    // One reference per column under III: the kind with the value kind of
    // the column (none for a negative firstKind) and the index (a phase, or
    // the number of a numbered kind: AIMX2, DO1; none for -1).
    bool buildTotalRow(const XCSelectionRowRecord& record, int index, int firstKind, int columns);
    // The record's harmonic order over L1, L2, L3 of column I.
    bool buildHarmonicRow(const XCSelectionRowRecord& record);
    // The kind with the value kind (-1 none) for tariffs T1 to T3.
    bool buildTariffRow(const XCSelectionRowRecord& record, int valueKind);

    // The rows of a table, each by its form.
    void addTableRows(const XCSelectionAnalyserRowDef* table);
    // Harmonic orders first to last of the kind: order 1 captioned text id
    // 816, order k text id 564 with the parameter k.
    void addHarmonicRows(int kind, int first, int last);

    // The value column: null when it has no line and the style does not
    // build it always.
    XCDriverLayout* buildValueColumn(int column, const XCSelectionColumnStyle& style);
    // Column I of harmonic rows, captioned 138.
    XCDriverLayout* buildHarmonicColumn();

    // A numbered state (DO1) under III of column I, captioned with the
    // record's text id and the number; only for SCADA and EVENT requests.
    bool buildNumberedStateRow(const XCSelectionRowRecord& record, int number);
    // The same only for SCADA requests.
    bool buildScadaStateRow(const XCSelectionRowRecord& record, int number);
    // The energies of the record's kind for the tariff (0: none): the
    // phases "AE1T2" ... under L1, L2, L3 and the total "AET2" under III of
    // column I.
    bool buildEnergyRow(const XCSelectionRowRecord& record, int tariff);

    // The energies of the table's rows for one tariff (0: none): the label
    // column beside column I, whose box is hidden, at 50 % each. Null
    // without rows.
    XCDriverLayout* buildEnergySheet(const XCSelectionRowDef* table, int tariff);
    // The same page of the rows the form holds: the label column beside
    // column I in the energy column style. Null without rows.
    XCDriverLayout* buildTariffSheetPage();
    // A tab of the energy sheets of the totals (captioned 32312) and of the
    // tariffs 1 to lastTariff (622 with the tariff), those that have rows,
    // then the extra sheet when its page is not null, between small gaps;
    // null when none has. The tab's sheets have no icon.
    XCDriverLayout* buildEnergyTab(const XCSelectionRowDef* table, int lastTariff,
                                   const XCSelectionSheet* extra = nullptr);
    // The same tab over sheets the creator builds: sheetOf(t) for t = 0 to
    // lastTariff, each null when it has no rows.
    template <class SheetOf>
    XCDriverLayout* buildTariffTab(int lastTariff, SheetOf sheetOf, const XCSelectionSheet* extra = nullptr) {
        std::vector<XCDriverLayout*> sheets;
        for (int t = 0; t <= lastTariff; ++t)
            sheets.push_back(sheetOf(t));
        return tariffTab(sheets, extra);
    }
    // The energies of the table's rows without tariff in the proportions of
    // the general page: the label column and column I (shown, captioned
    // 138) at 25 % each, the places of the maximum and minimum columns left
    // empty. Null without rows.
    XCDriverLayout* buildEnergyQuarterSheet(const XCSelectionRowDef* table);
    // The totals of the table's kinds ("AE", "NVAE"), one centred check a
    // row, under a select-all check of them all in a shown box captioned
    // 138; the label column and that column at 25 % each, the places of the
    // maximum and minimum columns left empty. Null without rows.
    XCDriverLayout* buildCentredTotalsSheet(const XCSelectionRowDef* table);
    // The harmonic orders first to last of the kind, each captioned with
    // its number, filled with empty lines up to minRows: the label column
    // at 20 % beside column I at 80 %, between small gaps. Null without
    // rows.
    XCDriverLayout* buildHarmonicHalf(int kind, int first, int last, int minRows);
    // Orders 1 to split and split + 1 to last side by side in halves of
    // minRows lines, at 50 % each between half gaps; null when either half
    // has no rows.
    XCDriverLayout* buildHarmonicSplitSheet(int kind, int split, int last, int minRows);
    // The harmonic orders in parts side by side, part k running from
    // firsts[k] to firsts[k + 1] - 1 (the last to last) at widths[k], each
    // filled to minRows lines, between half gaps; null when any part has no
    // rows.
    XCDriverLayout* buildHarmonicPartsSheet(int kind, const std::vector<int>& firsts, int last,
                                            const std::vector<int>& widths, int minRows);

    // The label column and the value columns side by side: with n columns
    // each takes 100 / n, small gaps between them and the rest split into a
    // left and a right margin (the odd percent to the right). Null without
    // rows. The form is emptied first and the table's rows added.
    XCDriverLayout* buildGeneralPage(const XCSelectionAnalyserRowDef* table,
                                     const XCSelectionColumnStyle& style, int gap = kSizeSymbol0);
    // Orders 1 to last in one label and one harmonic column, in the left
    // half of the page. Null without rows.
    XCDriverLayout* buildHarmonicPage(int kind, int last);
    // Orders 1 to split and split + 1 to last side by side, each half with
    // its label and harmonic column; the second half gets one empty line
    // so both have the same number of lines; a half alone is centred. Null
    // without rows.
    XCDriverLayout* buildHarmonicHalvesPage(int kind, int split, int last);
    // Analog inputs 1 to names.size(): per input AII, AIMX and AIMN, the
    // label the input's name or, without one, text id 565 with the number.
    XCDriverLayout* buildAnalogInputsPage(const std::vector<XCWString>& names);
    // The spectrum page of the rows (XCSelectionHarmonicSetsPage), for harmonic
    // graph and table requests (bit 7) only; else null.
    XCDriverLayout* buildSpectrumPage(const XCSelectionHarmonicSetRow* rows, int rowCount);
    // Boxes of the digital inputs DI1 to DI<inputs> (570) and outputs DO1
    // to DO<outputs> (571), each spread evenly; null when neither offers.
    XCDriverLayout* buildDigitalPage(int inputs, int outputs);

    // The rows' variables one a line: the caption check at 70 % and the
    // cell at 30 % between small gaps, a row only for a variable offered.
    // With r rows, m = r + 1, c = 50 / m, d = (50 - m c) / 2 and e = 50 - m
    // c - d, the column is [top, d when above 0, c, then each row at the
    // small gap followed by c, e when above 0, 50 - top], at 50 % between
    // gaps of 25. Built also when no row is offered.
    XCDriverLayout* buildDigitalRowsPage(const XCSelectionDigitalRowDef* rows, int count, int top);

    // A section of one instant column: kind 4 a frequency row, any other
    // kind a phase row; [labels 50, G, column 50]. Null without rows.
    XCDriverLayout* buildInstantSection(const XCSelectionRowDef* table);
    // A section of tariffs T1 to T3; kind 21 captioned 623 is the present
    // demand (I), shown only when SCADA is asked, 271 the maximum demand
    // (MX); other rows have no value kind. Null without rows.
    XCDriverLayout* buildTariffSection(const XCSelectionRowDef* table);

    // [e when above 0, then G and each column at 100 / n, G, f when above
    // 0], e and f the rest's halves (the odd percent to the right); takes
    // the columns over.
    static XCDriverLayout* spreadColumns(const XCDriverLayoutMetrics* metrics,
                                         const std::vector<XCDriverLayout*>& columns, int gap = kSizeSymbol0);

private:
    // The tab of the tariff sheets (sheet t captioned 32312 for 0, else 622
    // with t) and the extra sheet; null when every page is null.
    XCDriverLayout* tariffTab(const std::vector<XCDriverLayout*>& sheets, const XCSelectionSheet* extra);
    XCWString offeredOf(const XCWString& mnemonic);
    // The form emptied and the table's energy rows of the tariff added.
    void addEnergyRows(const XCSelectionRowDef* table, int tariff);
    // [labels 50, G, column I 50] of the form's rows; null without rows.
    XCDriverLayout* buildSection(const XCSelectionColumnStyle& style);
    // The box in its band [20, box 60, 20]; null when nothing is offered.
    XCDriverLayout* buildDigitalBox(int kind, int count, int textId, int captionId);

    const XCDriverLayoutMetrics* m_metrics;
    int m_rowHeight;
    bool m_bindOnly;
    const XCSelectionColumnStyle* m_valueRowStyle;
    const XCSelectionColumnStyle* m_harmonicRowStyle;
    const XCSelectionColumnStyle* m_harmonicHeaderStyle;
    const XCSelectionColumnStyle* m_energyColumnStyle;
    XCWString m_infix;
    XCSelectionOffer m_offer;
    XCSelectionColumnForm m_form;
};
