#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/XCSelectionOffer.h"

class XCDriver;
class XCDriverControlCheck;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;
class XmlNode;

// The centred list of the panel indicators: one row per quantity, a label
// check selecting the whole row followed by the quantity's value checks in
// fixed columns (present value, maximum, and minimum or average), under a
// select-all row and a row of one check per column. Each value check is
// plain, without text; each name it holds also goes to its column's list,
// which the header rows select.
//
// Two rules decide whether a row is shown:
//   PresentFirst  the row needs its present value; a missing maximum or
//                 minimum leaves a gap of 25 % in its place;
//   AnyColumn     every column is tested on its own and the row is shown
//                 when one passes; a missing column, the present value too,
//                 leaves a gap of 25 %, and the row ends with two small
//                 gaps.
// The list owns nothing: each builder returns a new layout the caller owns.
class XCSelectionIndicatorList {
public:
    enum Rule { PresentFirst = 0, AnyColumn = 1 };
    enum : int { kColumns = 3 };

    XCSelectionIndicatorList(XCSelectionOffer& offer, const XCDriverLayoutMetrics* metrics, Rule rule);

    // The names taken per column, in the order the rows were built.
    const std::vector<XCWString>& column(int c) const { return m_columns[c]; }
    bool empty() const;

    // One value in the first column: the magnitude's numbered variable 1
    // ("C1" for 60, "F1" for 61). Null when not offered.
    XCDriverLayout* buildSingleRow(int magnitude, int captionId);
    // The same row for the active energy "AE".
    XCDriverLayout* buildActiveEnergyRow(int captionId);
    // The same row for a literal code.
    XCDriverLayout* buildSingleCodeRow(const wchar_t* code, int captionId);
    // The present value, maximum and the third kind (2 minimum, 3 average)
    // of the magnitude, by the list's rule.
    XCDriverLayout* buildStatisticsRow(int magnitude, int captionId, int thirdKind = 2);
    // The same for a literal code: code "I", code "MX", code "MN".
    XCDriverLayout* buildCodeStatisticsRow(const wchar_t* code, int captionId);
    // "ME", "PK" and "VL": the row needs "ME" and closes up the columns it
    // lacks: three checks at 25 %, two at 37 % after a gap of 1 %, one at
    // 75 %.
    XCDriverLayout* buildMeasureRow(int captionId);

    // The header rows over the names taken: a select-all row (when asked)
    // and the column row, appended to rows. With keepEmptyColumns every
    // column gets its check, an empty one without variables; otherwise an
    // empty column leaves a gap of 25 %. Nothing when no name was taken.
    void buildHeaderRows(const int columnCaptionIds[kColumns], bool withSelectAll, bool keepEmptyColumns,
                         std::vector<XCDriverLayout*>& rows) const;

    // A row's label: a multi-check captioned with the text id, in the
    // indicator label font, holding the names.
    static XCDriverControlCheck* labelCheck(int captionId, const std::vector<XCWString>& names);
    // The rows (taken over; null entries are skipped) one under the other,
    // each a line high after a small gap, centred by two gaps of 50 %.
    static XCDriverLayout* buildList(const std::vector<XCDriverLayout*>& rows,
                                     const XCDriverLayoutMetrics* metrics);
    // The list (taken over) at 70 % between margins of 15 %, written under
    // the root and deleted.
    static void writeCentred(XmlNode* root, XCDriverLayout* list, const XCDriverLayoutMetrics* metrics);
    // The rows (taken over) under the select-all row and a check for every
    // column, empty ones too, as a centred list under the root.
    void writeCentredList(XmlNode* root, const std::vector<XCDriverLayout*>& rows,
                          const int columnCaptionIds[kColumns]) const;

private:
    // The reference when the offer takes it, else empty.
    XCWString take(const XCWString& mnemonic);
    XCDriverLayout* buildColumnsRow(int captionId, const XCWString references[kColumns]);

    XCSelectionOffer& m_offer;
    const XCDriverLayoutMetrics* m_metrics;
    Rule m_rule;
    std::vector<XCWString> m_columns[kColumns];
};

// The two-column form of the list for the maximum/minimum request: a row
// per quantity with its label at 40 % and its maximum and minimum checks at
// 30 % each, or the one it has at 60 %. A variable is offered whenever it
// binds; its property flags are not looked at.
class XCSelectionIndicatorMaxMinList {
public:
    XCSelectionIndicatorMaxMinList(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    XCSelectionIndicatorMaxMinList(const XCSelectionIndicatorMaxMinList&) = delete;
    XCSelectionIndicatorMaxMinList& operator=(const XCSelectionIndicatorMaxMinList&) = delete;

    // Writes the root with the device's id and name. False when the device
    // has not been read yet (status 4): its answer is the root alone.
    bool open(XmlDocument& document);

    const std::vector<XCWString>& maxima() const { return m_maxima; }
    const std::vector<XCWString>& minima() const { return m_minima; }

    // The magnitude's maximum and minimum ("VMX", "VMN").
    XCDriverLayout* buildMaxMinRow(int magnitude, int captionId);
    // "PK" and "VL".
    XCDriverLayout* buildPeakValleyRow(int captionId);
    // code "MX" and code "MN".
    XCDriverLayout* buildCodeMaxMinRow(const wchar_t* code, int captionId);

    // The select-all row and the row of the column checks (an empty column
    // has none), appended to rows; nothing when no name was taken.
    void buildHeaderRows(int maximumCaptionId, int minimumCaptionId,
                         std::vector<XCDriverLayout*>& rows) const;
    // The rows (taken over) under the header rows, as a centred list under
    // the root.
    void writeCentredList(const std::vector<XCDriverLayout*>& rows, int maximumCaptionId,
                          int minimumCaptionId) const;

private:
    XCDriverLayout* buildRow(int captionId, const XCWString& maximum, const XCWString& minimum);

    XCDriver* m_driver;
    XCSelectionOffer m_offer;
    const XCDriverLayoutMetrics* m_metrics;
    XmlNode* m_root;
    std::vector<XCWString> m_maxima;
    std::vector<XCWString> m_minima;
};
