#pragma once

#include <memory>
#include <initializer_list>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/framework/XCDriverControl.h"

class SelectionTypeSet;
class XCDriver;
class XCDriverControlCondition;
class XCDriverControlTab;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XCHttpRequestHeader;
class XCHttpResponse;
class XCViewSink;
class SelectionTypeSet;
struct VariableInfo;
class XmlDocument;
class XmlNode;

// The single-bar boxes of the compact analysers' ANALOG form.
enum CompactBarBox {
    CompactBarPhaseVoltage,
    CompactBarLineVoltage,
    CompactBarVoltageDistortion,
    CompactBarCurrent,
    CompactBarNeutral,
    CompactBarCurrentDistortion,
    CompactBarFrequency,
    CompactBarDemandCurrent,
    CompactBarAnalogInput,
    CompactBarCount
};
// The bar-pair boxes (a magnitude beside the next, generated, one).
enum CompactPairBox {
    CompactPairActive,
    CompactPairCapacitive,
    CompactPairInductive,
    CompactPairApparent,
    CompactPairPowerFactor,
    CompactPairCosPhi,
    CompactPairDemandActive,
    CompactPairDemandCapacitive,
    CompactPairDemandInductive,
    CompactPairDemandApparent,
    CompactPairCount
};

// The base of every model's view creator (the varsViewer document of one
// device). A view callback makes the model's creator on its stack for one
// request, calls createXml and destroys it.
//
// The base is a kit: besides the shared builders of rows, boxes, tariff
// pages and weighted columns, it holds the document frame every model writes
// (root, id, device, TEXT or ANALOG, the status-only document of a device not
// read yet, the status and reset rows, the tab of pages) and builds boxes and
// pages from tables of rows, so that a model's creator holds its tables and
// only the builders that are truly its own.
//
// Layouts and widgets: every builder allocates and hands ownership to its
// caller; a null result means nothing to show and the caller leaves the place
// out (or empty where a fixed grid needs it).
class XCXmlCreatorView {
public:
    // How a caption carries its unit, after the caption texts and only when
    // the unit text is not empty: the three texts " (", the unit and ")"
    // (UnitSplit), or the one text " (unit)" (UnitJoined). Families differ:
    // a client reading the caption list item by item sees the difference.
    enum UnitCaption { UnitSplit = 0, UnitJoined = 1 };

    // The limits of a variable group: 0x2 upper limits, 0x4 lower limits,
    // 0x20 absolute values (alone: power factors, shown as "PF"); the code
    // under which the view set-up configures them; and whether the group's
    // last widget is a three-phase value (nominal three times the phase's).
    struct SVariableLimitData {
        virtual ~SVariableLimitData() = default;
        int flags = 0;
        XCWString code;
        bool threePhaseTotal = false;
    };

    // One variable group: the magnitude and aggregation kind of its
    // mnemonic, its range of phases or indexes (3 is the three-phase value
    // III), an optional device suffix and prefix for the ids, the caption
    // texts (owned) and the limits.
    struct SVariableData {
        SVariableData() = default;
        SVariableData(const SVariableData&) = delete;
        SVariableData& operator=(const SVariableData&) = delete;
        virtual ~SVariableData() { clearTexts(); }
        // Deletes the captions and empties the list.
        void clearTexts();
        // Appends a caption: a text id ("IDS_nnnnn"), with an integer
        // parameter when param is not negative; returns the text.
        XCDriverControl::XCText* addCaptionId(int textId, int param = -1);
        XCDriverControl::XCText* addCaptionText(const wchar_t* text);

        int magnitude = 0;
        int kind = 0;
        int firstIndex = 0;
        int lastIndex = 0;
        XCWString deviceSuffix;
        XCWString devicePrefix;
        std::vector<XCDriverControl::XCText*> captions;
        SVariableLimitData limits;
        // buildVariableRow gives a frequency row (magnitude 4) three empty
        // columns after its values, aligning it with the phase rows of a
        // four-column box; false lays it out like any other row.
        bool padFrequencyColumns = true;
        // How buildVariableRow (and the harmonic rows) caption the unit.
        UnitCaption unitCaption = UnitSplit;
    };

    // The device and the request's metrics are not owned. The device's view
    // set-up is copied from the installed source (XCViewSetupSource.h).
    XCXmlCreatorView(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    virtual ~XCXmlCreatorView();
    XCXmlCreatorView(const XCXmlCreatorView&) = delete;
    XCXmlCreatorView& operator=(const XCXmlCreatorView&) = delete;

    // The varsViewer document; the base builds nothing and returns 0.
    virtual int createXml(XmlDocument& document, const XCWString& type);
    // The view written as text into the response; the base returns 0.
    virtual int createXmlStream(XCHttpResponse& response, const XCHttpRequestHeader& head,
                                const XCWString& type);

    // Caption and one value per index of the group, weight 1 each.
    virtual XCDriverLayout* buildVariableRow(SVariableData& group);
    // A captioned box of stacked layouts (given away to the box); null for
    // none.
    virtual XCDriverControl* buildLayoutsBox(const wchar_t* caption, std::vector<XCDriverLayout*>& layouts,
                                             bool hasLeadingShare, int leadingShare, bool enabled);
    virtual XCDriverControl* buildLayoutsBoxWithLeader(const wchar_t* caption,
                                                       std::vector<XCDriverLayout*>& layouts,
                                                       XCDriverLayout* leader, int leaderSize, bool enabled);
    virtual XCDriverControl* buildEqualLayoutsBox(XCDriverControl::XCText& caption,
                                                  std::vector<XCDriverLayout*>& layouts, bool enabled);
    // A box of bars, one per index of the group that exists.
    virtual XCDriverControl* buildPhaseBox(SVariableData& group);
    // The same of one circuit (see buildCircuitValueRow): the bars of a
    // circuit's phases or sub-circuits, fonts and limits by the highlight.
    XCDriverControl* buildCircuitPhaseBox(SVariableData& group, const XCWString& circuit, int highlight);
    // Rows of codes (null-terminated) for one tariff (0: none), per phase
    // and total; the caption column instead when captionColumn.
    virtual XCDriverControl* buildTariffValues(const XCWString& device, int tariff, bool captionColumn,
                                               const wchar_t* const* codes, const int* captionIds,
                                               const int* secondIds);
    // The tariff pages: a caption column and a tab of one sheet per tariff
    // plus the total.
    virtual XCDriverLayout* buildTabbedPages(const XCWString& device, const wchar_t* const* codes,
                                             const int* captionIds, const int* secondIds);

    // The row of one circuit of a multi-circuit device: the group's
    // mnemonics carry the circuit code (empty: none) after their word; with
    // subCircuits the columns are the circuit's sub-circuits (suffixes "S1",
    // "S2", "S3", "SIII" after the mnemonic) instead of its phases. With a
    // highlight of 0..3 only that column's value is bold and each column
    // takes the limits of the code, the circuit and its own sub-circuit
    // suffix; with -1 every value is bold and the limits of the code and the
    // circuit apply to the row. buildVariableRow is this row without a
    // circuit. Null when no variable exists.
    XCDriverLayout* buildCircuitValueRow(SVariableData& group, const XCWString& circuit, int highlight,
                                         bool subCircuits);
    // The sub-circuit suffix of a column: "S1", "S2", "S3", "SIII".
    static const wchar_t* subCircuitSuffix(int index);
    // The font of a value of a circuit's column: bold for the highlighted
    // column (or for every column when highlight is -1), else normal; right
    // aligned.
    static void setCircuitValueFont(XCDriverControl& widget, int highlight, int index);

    XCDriverLayout* buildVariableValueRow(const SVariableData& group);
    XCDriverControl* buildVariableBarBox(const SVariableData& group, const XCWString& barCaption, bool full);
    // A column of widgets (null entries: empty space) with weighted shares.
    XCDriverLayout* buildWeightedColumn(std::vector<XCDriverControl*>& widgets,
                                        const std::vector<int>& weights, int gapSize);
    // The header at the font height above the boxes that were built (null
    // entries left out), which share the rest by their weights, between
    // small gaps: [G, header, column 100, G when trailingGap].
    XCDriverLayout* buildHeadedColumn(XCDriverControl* header, const std::vector<XCDriverControl*>& boxes,
                                      const std::vector<int>& weights, bool trailingGap);
    // The same without the leading gap when leadingGap is false: [header,
    // column 100, G when trailingGap].
    XCDriverLayout* buildHeadedColumn(XCDriverControl* header, const std::vector<XCDriverControl*>& boxes,
                                      const std::vector<int>& weights, bool leadingGap, bool trailingGap);
    // One to three widgets in a row; a null entry keeps its place empty.
    // Null for no widget, more than three, or only null entries.
    XCDriverLayout* buildRowOfUpToThree(std::vector<XCDriverControl*>& widgets, bool compact);
    // A model's TEXT or ANALOG document: the frame, the status alone while
    // the device has not been read, else the model's prelude (images and
    // the like) and its text or analog view. 1.
    int createModelXml(XmlDocument& document, const XCWString& type);
    // The parts of a model's document ahead of its view; the base writes
    // none.
    virtual void writeModelPrelude(XmlNode* root) {}
    virtual void buildTextView(XmlNode* root) {}
    virtual void buildAnalogView(XmlNode* root) {}
    // The same row of the boxes that were built: null boxes are left out.
    XCDriverLayout* buildRowOfPresent(std::initializer_list<XCDriverControl*> boxes, bool compact);
    // A box between two gaps, with its share; null for a null box.
    XCDriverLayout* buildPaddedBox(XCDriverControl* box, int lead, int share, int trail);
    // The configured limits of the group as zones of each widget; 0 without
    // a limit code or a view set-up, else 1.
    int applyVariableLimits(std::vector<XCDriverControl*>& widgets, const SVariableLimitData& limits,
                            const XCWString& suffix);

    XCDriver* getDevice() const { return device; }
    const XmlNode* getViewSetup() const { return viewSetup; }
    const XCDriverLayoutMetrics* getMetrics() const { return metrics; }

    // ------------------------------------------------------------------ kit

    // How a table row names its caption.
    enum CaptionRule {
        CaptionFixed = 0,  // the text id
        CaptionIndexParam, // the text id with the index as integer parameter
        CaptionModel,      // the model's rowCaption
    };
    // Which measure a row uses on page k (0 instantaneous, 1 maximum, 2
    // minimum, 3 average).
    enum MeasureRule { MeasurePage = 0, MeasureNone = -1 };
    // Bits of the pages a row or box is built for; PageAll is the three
    // measure pages, the average page is asked for by name.
    enum PageBits { PageInstant = 1, PageMaximum = 2, PageMinimum = 4, PageAll = 7, PageAverage = 8 };

    // One row of a table-built box: buildVariableRow of the group, or with
    // perIndexValueRows one buildVariableValueRow per index (firstIndex to
    // lastIndex). limitCode may hold "%d", replaced by the index.
    struct RowLayout {
        int captionId;
        CaptionRule captionRule;
        int magnitude;
        int measure; // MeasurePage or a fixed kind
        int firstIndex;
        int lastIndex;
        const wchar_t* limitCode;
        int limitFlags;
        bool threePhaseTotal;
        bool perIndexValueRows;
        // The pages the row is built for (PageBits).
        int pages = PageAll;
    };
    // A box of rows: buildLayoutsBox(caption, rows, 0, -1, 1) over the rows
    // that exist, on the pages named.
    struct BoxLayout {
        int captionId;
        int pages;
        const RowLayout* rows;
        int rowCount;
        // No box unless the first row exists.
        bool firstRowRequired = false;
    };
    // One box of the ANALOG form made from a group (measure -1): a phase box,
    // or a single bar box with its bar text (narrow).
    struct BarBoxLayout {
        int captionId;
        int magnitude;
        int firstIndex;
        int lastIndex;
        const wchar_t* limitCode;
        int limitFlags;
        bool threePhaseTotal;
        const wchar_t* barText; // null: buildPhaseBox
        bool fullWidth;         // the single bar box over the whole height
    };
    // One entry of an energy column: the variable code, its caption and
    // qualifier text ids.
    struct EnergyEntry {
        const wchar_t* code;
        int captionId;
        int qualifierId;
    };
    // One sheet of the tab of the TEXT form.
    struct SheetLayout {
        XCDriverLayout* layout;
        const wchar_t* image; // a literal: the tab keeps the pointer
        int captionId;
        // An integer parameter of the caption; 0 for none.
        int captionParameter = 0;
    };
    // One row of the ANALOG form: its layout (a row of boxes) and its height
    // in multiples of t (three and a half font heights), f (one font height)
    // and w (the vertical size of a standard gap).
    struct AnalogRow {
        XCDriverLayout* layout;
        int t;
        int f;
        int w;
        // A further height in the millimetre encoding, added as it is (an
        // indicator's or a margin's height).
        int extra = 0;
    };

protected:
    // The table-built pieces.
    XCDriverControl* buildBoxFromTable(const BoxLayout& box, int page);
    // The same of one circuit (see buildCircuitValueRow).
    XCDriverControl* buildBoxFromTable(const BoxLayout& box, int page, const XCWString& circuit,
                                       int highlight, bool subCircuits);
    XCDriverControl* buildBarBoxFromTable(const BarBoxLayout& box);
    // The same of one circuit: buildCircuitPhaseBox (bar texts: none) or,
    // with pair, buildCircuitPairBarBox.
    XCDriverControl* buildCircuitBarBoxFromTable(const BarBoxLayout& box, const XCWString& circuit,
                                                 int highlight, bool pair);
    // A caption for CaptionModel rows; the base adds the row's text id.
    virtual void rowCaption(const RowLayout& row, int index, SVariableData& group);

    // The frame: the root "varsViewer" with "id" (the device's change GUID),
    // "device" and "type"; analog tells the form chosen from the request's
    // type and the view set-up's "representation".
    XmlNode* writeDocumentFrame(XmlDocument& document, const XCWString& type, bool& analog);
    // The children of the frame ("id", "device", "type") into the sink's
    // current element; true for the ANALOG form.
    bool describeDocumentFrame(XCViewSink& sink, const XCWString& type) const;
    // The frame of a model with a single form: the root with "id" and
    // "device" only, no "type".
    XmlNode* writeUntypedDocumentFrame(XmlDocument& document);
    void describeDocumentIdentity(XCViewSink& sink) const;
    // horizontal[gap S0, column 100, gap S0] written under root; takes the
    // column.
    void writeColumnPage(XmlNode* root, XCDriverLayout* column);
    // The same page as a new layout owned by the caller; takes the column.
    XCDriverLayout* newColumnPage(XCDriverLayout* column);
    // A box captioned with the text id holding the column of rows (taken);
    // null, the column deleted, when it holds no row (anyRow false).
    XCDriverControl* finishRowsBox(int captionId, XCDriverLayout* column, bool anyRow);
    // The document of a device not read yet (status 4): the status widget
    // alone under root. True when it was written.
    bool writeStatusOnlyIfNotRead(XmlNode* root);
    // vertical[gap S0, status row S1, gap 100]: the view of a device not
    // read yet.
    XCDriverLayout* buildStatusOnlyLayout();
    // The status widget and the reset button of the device (text id 182).
    XCDriverControl* newStatusWidget() const;
    XCDriverControl* newResetButton() const;
    // horizontal[gap S0, status 100, gap S0] and horizontal[gap S0, reset 50,
    // gap 50], owning their widget.
    XCDriverLayout* newStatusRow();
    XCDriverLayout* newResetRow();
    // horizontal[gap S0, reset 50, gap S0, gap 50].
    XCDriverLayout* newSpacedResetRow();
    // A tab with one sheet per page description that has a layout, in the sheet font.
    XCDriverControlTab* buildSheets(const SheetLayout* sheets, int count);
    // A header box (hidden frame) of labels with literal texts in font, laid
    // out as horizontal[gap S0, gap lead, label share, gap S1, ..., gap S0].
    XCDriverControl* buildPhaseHeaderBox(const wchar_t* const* labels, int count, int lead, int share);
    // A page of two columns of boxes (weight 1 each, empty entries allowed),
    // each under its own header box.
    XCDriverLayout* buildTwoColumnPage(std::vector<XCDriverControl*>& left,
                                       std::vector<XCDriverControl*>& right, XCDriverControl* leftHeader,
                                       XCDriverControl* rightHeader);
    // The same with the weights of each column's places and the gap between
    // places.
    XCDriverLayout* buildTwoColumnPage(std::vector<XCDriverControl*>& left,
                                       const std::vector<int>& leftWeights,
                                       std::vector<XCDriverControl*>& right,
                                       const std::vector<int>& rightWeights, XCDriverControl* leftHeader,
                                       XCDriverControl* rightHeader, int gapSize);
    // A box of a value page with its weight in its column; a null box takes
    // no place.
    struct WeightedBox {
        XCDriverControl* box;
        int weight;
    };
    // The value page of the analysers: the boxes that exist in a left and a
    // right column by their weights, each column under its header of L1,
    // L2, L3 and III (36 before, 16 each), the places a font height apart.
    XCDriverLayout* buildPhaseColumnsPage(std::initializer_list<WeightedBox> left,
                                          std::initializer_list<WeightedBox> right);
    // The ANALOG view under root: the status row, each row with its height
    // and a gap, the reset row.
    void writeAnalogRows(XmlNode* root, std::vector<AnalogRow>& rows, bool withReset = true);
    // The same with the model's own reset row (taken; null: none).
    void writeAnalogRows(XmlNode* root, std::vector<AnalogRow>& rows, XCDriverLayout* resetRow);
    // Bars of one harmonic order per row: orders 1..lastOrder of the current
    // harmonics (magnitude 56) whose L1 variable exists, captioned 569;
    // rowCount tells how many rows were built. Null without a row.
    XCDriverControl* buildHarmonicBarBox(int lastOrder, int& rowCount);
    // The same for the harmonics of magnitude (56 current, 57 voltage, 252
    // step current) with the box caption captionId and, when the device has unitMnemonic (null:
    // never), that variable's unit caption.
    XCDriverControl* buildHarmonicBarBox(int magnitude, int lastOrder, int captionId,
                                         const wchar_t* unitMnemonic, int& rowCount);
    // The same of one circuit: the mnemonics ("ARMC23A1") and the limit
    // codes ("ARMC23A") carry the circuit code.
    XCDriverControl* buildHarmonicBarBox(int magnitude, int lastOrder, int captionId,
                                         const wchar_t* unitMnemonic, const XCWString& circuit,
                                         int& rowCount);
    // The same with a fourth bar per order, the neutral's harmonic of
    // neutralMagnitude (59 voltage, 58 current: "ARM5VN"), under "N"; the
    // four bars share the width evenly and take the display of L1.
    XCDriverControl* buildHarmonicBarBoxWithNeutral(int magnitude, int neutralMagnitude, int lastOrder,
                                                    int captionId, const wchar_t* unitMnemonic,
                                                    int& rowCount);
    // The value rows of the harmonics of magnitude for the orders
    // firstOrder..lastOrder that exist (caption 816 for the first order, 564
    // with the order otherwise), each with the limits of its own order
    // ("ARM%dA", "ARM%dV" or "ARM%dAC").
    // unitCaption: how each row's caption carries the unit.
    std::vector<XCDriverLayout*> buildHarmonicRows(int magnitude, int firstOrder, int lastOrder,
                                                   UnitCaption unitCaption = UnitSplit);
    // The same of one circuit: mnemonics "ARMC23A1", limits "ARMC23A".
    std::vector<XCDriverLayout*> buildHarmonicRows(int magnitude, int firstOrder, int lastOrder,
                                                   const XCWString& circuit,
                                                   UnitCaption unitCaption = UnitSplit);
    // Rows of bars under their header: vertical[header S1, then for each
    // row a gap S1 and the row at an equal share (the first rows one percent
    // more until 100 is reached), gap S1]. Takes the header and the rows.
    XCDriverLayout* stackBarRows(XCDriverLayout* header, std::vector<XCDriverLayout*>& rows);
    // The header box of the L1, L2, L3 columns of harmonic rows.
    XCDriverControl* buildHarmonicHeaderBox();
    // vertical[gap S0, header box S1, rows box (captionId) 100, gap S0 when
    // trailingGap]; takes the rows. Null for no row.
    XCDriverLayout* buildHarmonicColumn(std::vector<XCDriverLayout*>& rows, int captionId, bool trailingGap);
    // The harmonic rows of the TEXT form (orders 1..lastOrder), one column.
    XCDriverLayout* buildHarmonicsPage(int lastOrder);
    // The page of one column (box 569) of the rows given; takes them.
    XCDriverLayout* buildHarmonicsPage(std::vector<XCDriverLayout*>& rows);
    // The maximum demand of the ANALOG form: the bar of MDI (III) when the
    // device has it, else the phase box of MDI1..MDI; null without either.
    XCDriverControl* buildDemandBarBox();

    // A box of bar pairs, one row per phase of the group: the bar of the
    // group's magnitude (consumed) beside the bar of the next magnitude
    // (generated, limits from "N" and the group's limit code), under the
    // headers 32271 and 32270. Null when no phase has a bar.
    XCDriverControl* buildPairBarBox(const SVariableData& group);
    // The same with the bars' phase texts ("L1" .. "III") left out when
    // phaseTexts is false (a single-phase device).
    XCDriverControl* buildPairBarBox(const SVariableData& group, bool phaseTexts);
    // The box of rows of two bars, as the pair boxes lay it out:
    // vertical[header S1, gap S1, the rows of equal share each after a gap
    // S1, gap S1] with the remainder split around the rows, the header
    // horizontal[gap S0, label leftHeaderId 50, gap S0, label rightHeaderId
    // 50, gap S0] (centred); the box captioned with the group's captions and
    // the unit. Takes the rows; null for none.
    XCDriverControl* buildBarRowsBox(std::vector<XCDriverLayout*>& rows, int leftHeaderId, int rightHeaderId,
                                     const SVariableData& group, const XCWString& unit);
    // The same of one circuit (see buildCircuitValueRow): the mnemonics
    // carry the circuit code; with a highlight of 0..3 each bar takes its own
    // limits (code, circuit, sub-circuit suffix of its row), with -1 the
    // consumed and the generated bars take theirs as two groups with the
    // circuit as suffix: each side's bars as one list of the group's places
    // L1..III, a missing bar keeping its place, so only the bar of index 3
    // can be the three-phase total.
    XCDriverControl* buildCircuitPairBarBox(const SVariableData& group, const XCWString& circuit,
                                            int highlight);
    // The energies of one tariff (0: the totals) as a captioned box of rows,
    // one per code (null-terminated) whose variable exists: with
    // captionColumn the names (captionIds, " ", secondIds, the unit) under
    // the caption 181, else the values of L1, L2, L3 and III, each only when
    // its variable binds, under the tariff's caption (the language text 622
    // filled with the tariff, or 32312 for the totals). Null when the first
    // code's variable does not exist.
    XCDriverControl* buildEnergyTariffBox(int tariff, bool captionColumn, const wchar_t* const* codes,
                                          const int* captionIds, const int* secondIds);
    // Boxes side by side, the first one taking the remainder of the equal
    // shares: vertical[gap S0, horizontal[gap S0, box, gap S0, ...] 100, gap
    // S0]; takes them. Null for none.
    XCDriverLayout* buildBoxesSideBySidePage(std::vector<XCDriverControl*>& boxes);
    // The cost, CO2 and time page: a header of the tariffs 1..tariffCount
    // and the total, the nine counter rows (TIME, COST, NCOST, KGCO2, NKGCO2,
    // then RCOST, NRCOST, RKGCO2, NRKGCO2 after a wider gap), each with its
    // caption and one value per tariff and the total (a gap where missing),
    // all at share; then the two reset buttons of the resettable cost and
    // CO2 counters of every tariff.
    XCDriverLayout* buildCostPage(int tariffCount, int share);

    // The values of one energy magnitude (34 AE, 38 CE, 44 IE, 50 VAE) of a
    // circuit: a consumed (magnitude) and a generated (magnitude + 1) column
    // under the headings 32271 and 32270, one row per phase (or
    // sub-circuit, when single) L1, L2, L3, III with its label; fonts by the
    // highlight. The box (caption captionId and the unit) is built even when
    // no variable exists.
    XCDriverControl* buildEnergyValuesBox(int magnitude, int captionId, const XCWString& circuit, bool single,
                                          int highlight);
    // The values of one energy magnitude (34 AE, 38 CE, 44 IE, 50 VAE) per
    // phase, the consumed (magnitude) group above the generated (magnitude
    // + 1) one, each under its heading (32271, 32270), a missing phase
    // keeping its place: vertical[gap 10, per group: heading S1, gap 9, per
    // phase L1..III the row or a gap S1, then a gap 9]. Captioned 24502,
    // 520, 521 or 32235 and the unit of the first value as one text (empty
    // without any). Built even when no variable exists.
    XCDriverControl* buildPhaseEnergyBox(int magnitude);

    // An image of the document: the GUID text under which it was put into
    // the document (empty when its file could not be read) and its width and
    // height in the layout encoding (-1 until loaded).
    struct SStatusImage {
        XCWString imageId;
        int width = -1;
        int height = -1;
    };
    enum StatusImage { StatusGreen = 0, StatusRed = 1, StatusGrey = 2 };
    // Loads the image file; when found, a fresh GUID becomes its id and an
    // "image" element with "imageId" and "image64" is appended to root.
    // Empty, adding nothing, when the file cannot be read.
    XCWString writeDocumentImage(XmlNode* root, const wchar_t* fileName);
    // The open and the closed contact images ("SYSTEM-relay_open.png",
    // "SYSTEM-relay_close.png"), in that order, with their ids (empty when a
    // file was not found); the width of a contact state (52 pixels), 0 when
    // neither was found.
    int writeContactImages(XmlNode* root, XCWString& openId, XCWString& closedId);
    // The green, red and grey status images, in that order, each taken as
    // 19 by 19 pixels and laid out 19 + 2 pixels wide and 2 x 19 high.
    void writeStatusImages(XmlNode* root, SStatusImage (&images)[3]);
    // A condition widget over the variable id: the value 0 shows zeroImage,
    // any other value otherImage, each centred at its real size; a tooltip
    // text id of 0 gives no tooltip.
    XCDriverControl* newImageCondition(const XCWString& id, const XCWString& zeroImage, int zeroTooltip,
                                       const XCWString& otherImage, int otherTooltip);
    // The same for any one value: value shows valueImage, any other value
    // otherImage.
    XCDriverControl* newValueImageCondition(const XCWString& id, double value, const XCWString& valueImage,
                                            int valueTooltip, const XCWString& otherImage, int otherTooltip);
    // A lamp over the variable id: on at the value 1, off at any other
    // value; an empty image id leaves that state without an image.
    XCDriverControl* newLamp(const XCWString& id, const XCWString& onImage, const XCWString& offImage);
    // The lamp at the right end of its cell: horizontal[gap 100, lamp
    // width].
    XCDriverLayout* newLampCell(const XCWString& id, const XCWString& onImage, const XCWString& offImage,
                                int width);
    // The same two displays added to a condition widget after the
    // conditions it already holds.
    void addImageConditions(XCDriverControlCondition& condition, const XCWString& id,
                            const XCWString& zeroImage, int zeroTooltip, const XCWString& otherImage,
                            int otherTooltip);
    // The same for any one value.
    void addValueImageConditions(XCDriverControlCondition& condition, const XCWString& id, double value,
                                 const XCWString& valueImage, int valueTooltip, const XCWString& otherImage,
                                 int otherTooltip);
    // Widgets side by side by their weights: each at weight x share (share =
    // 100 / the sum of the weights), the first also taking the remainder,
    // each followed by a gap S0; leadingGap puts a gap S0 before the first.
    // Takes the widgets; null for none.
    XCDriverLayout* buildWeightedRow(std::vector<XCDriverControl*>& widgets, const std::vector<int>& weights,
                                     bool leadingGap);
    // A notice in place of a page that has nothing to show: a condition
    // widget without conditions whose default display holds the texts three
    // times, then a single blank, each as a text display in "Arial" of size
    // BOLD, centred, colour 200, field mask 60.
    static XCDriverControlCondition* newRepeatedNotice(const std::vector<XCDriverControl::XCText*>& texts,
                                                       double size);
    // The no-variables notice: the text id three times and a blank, in
    // "Arial" 150.0.
    static XCDriverControlCondition* newNoVariablesNotice(int textId);
    // A box (captionId) of one row per state variable of magnitude and index
    // 1..lastIndex that exists: its own description, then its lamp (zero
    // shows at 0 with the tooltip 32180, other at any other value with
    // 32179), laid out horizontal[gap leadGap, label 100, gap S1, lamp
    // (zero's width), gap S1]. Null when none exists.
    XCDriverControl* buildStateLampBox(int captionId, int magnitude, int lastIndex, const SStatusImage& zero,
                                       const SStatusImage& other, int leadGap);
    // The rows of that box, appended to rows.
    void addStateLampRows(std::vector<XCDriverLayout*>& rows, int magnitude, int lastIndex,
                          const SStatusImage& zero, const SStatusImage& other, int leadGap);
    // The TEXT form: horizontal[gap S0, vertical[gap S0, status row S1, gap
    // S0, tab 100, gap S0, buttonRow S0, gap S0] 100, gap S0] under root;
    // takes the tab and the row. Without a button row the tab's gap ends
    // the column.
    void writeTabView(XmlNode* root, XCDriverControl* tab, XCDriverLayout* buttonRow);
    // The ANALOG form of the compact analysers: the single-bar boxes and the
    // bar-pair boxes of the tables (in the order of CompactBarBox and
    // CompactPairBox), the voltage and current harmonic bars of orders 1 to
    // 31, and the model's outputs, quadrant and tab (each may be null, all
    // taken), in rows of three (voltages; currents; frequency, analog input
    // and quadrant) and of two (powers by pairs, maximum demands), then the
    // current demand, the harmonics, the outputs and the tab, each at its
    // height, between the status row and the reset row.
    void writeCompactAnalogView(XmlNode* root, const BarBoxLayout (&bars)[CompactBarCount],
                                const BarBoxLayout (&pairs)[CompactPairCount], XCDriverControl* outputs,
                                XCDriverControl* quadrant, XCDriverControl* tab);
    // buildPairBarBox of the group the table entry describes (measure -1).
    XCDriverControl* buildPairBarBoxFromTable(const BarBoxLayout& box);
    // The harmonics page of magnitude (57 voltage: box 808; 56 current: box
    // 809) for the orders 1..lastOrder: the rows up to splitOrder in a left
    // column, the others in a right column padded with empty rows to the
    // left one's length; a column without rows is left out, so one column
    // takes the whole width. trailingGap ends each column with a gap. Null
    // without a row. With keepRightColumn the right column stands also when
    // no order above splitOrder exists, all its rows empty.
    XCDriverLayout* buildHarmonicColumnsPage(int magnitude, int lastOrder, int splitOrder, bool trailingGap,
                                             bool keepRightColumn = false);

    // One column of an energy page for tariff (0: the totals), either the
    // captions or the values of the entries whose variables exist; null when
    // the first entry's variable does not exist.
    XCDriverLayout* buildEnergyColumn(const EnergyEntry* entries, int count, int tariff, bool captions);
    // The columns side by side (the first one takes the remainder); takes
    // them. Null for none.
    XCDriverLayout* buildEnergyColumnsPage(std::vector<XCDriverLayout*>& columns);
    // A bar of the group's instantaneous variable of index (value font),
    // with its maximum and minimum marks when they exist; unit is the
    // variable's unit text. Null when the variable does not exist.
    XCDriverControl* newGroupBar(const SVariableData& group, int index, XCWString& unit);
    // The energy totals as values: a header of the consumed (32271) and the
    // generated (32270) columns over the rows of AE, CE, IE and VAE with
    // their "N" counterparts (captions 129 to 132), each row only when one of
    // its two variables exists, in a box captioned 181.
    // unitCaption: how each row's caption carries the unit.
    XCDriverControl* buildEnergyPairsBox(UnitCaption unitCaption = UnitSplit);
    // The same with literal headings (or text ids "IDS_nnnnn") over the two
    // columns; with fixedDecimals of 0 or more the values show that many
    // decimals with factor 0; with rowRequired no box when no row exists.
    XCDriverControl* buildEnergyPairsBox(const XCWString& consumedHeading, const XCWString& generatedHeading,
                                         int fixedDecimals, bool rowRequired,
                                         UnitCaption unitCaption = UnitSplit);
    // One of those rows: [S0, caption and unit 34, S0, value 33 (or a gap),
    // S0, value 33 (or a gap), S0]; null when neither variable exists.
    XCDriverLayout* buildEnergyPairRow(int magnitude, int captionId, int fixedDecimals = -1,
                                       UnitCaption unitCaption = UnitSplit);
    // The consumed (magnitude, heading 32271) and generated (magnitude + 1,
    // 32270) values of one energy in a box: vertical[gap 34, row or a gap
    // S1, gap 33, row or a gap S1, gap 33], each row [S0, heading 50, S0,
    // value 50, S0]; captioned 24502, 520, 521 or 32235 (none for another
    // magnitude), then " (unit)" of the first value as one text.
    // fixedDecimals as buildEnergyPairRow. Null when neither exists.
    XCDriverControl* buildEnergyValuePairBox(int magnitude, int fixedDecimals = -1);
    // The value of one energy-like variable in a box (caption id and the
    // unit), centred.
    // With fixedDecimals of 0 or more the value shows that many decimals
    // with factor 0, whatever the variable's own display.
    // Not selectable: the value is never offered for selection from the
    // view.
    XCDriverControl* buildSingleValueBox(int captionId, int magnitude, int fixedDecimals = -1,
                                         bool selectable = true, UnitCaption unitCaption = UnitSplit);

    // A value widget (value font) of the device variable id (device name,
    // ".", code) with its selection mask, factor and decimals; unit, when
    // given, gets its unit text. Null when the variable does not bind.
    XCDriverControl* newValueWidget(const XCWString& id, int displayType, XCWString* unit);
    // The same with factor 0 and fixedDecimals decimals whatever the
    // variable's own display (counters and outputs shown raw).
    XCDriverControl* newRawValueWidget(const XCWString& id, int fixedDecimals, XCWString* unit);
    // True when the variable binds; unit gets its unit text.
    bool variableUnit(const XCWString& id, XCWString& unit) const;
    // How a widget shows the variable id: its selection mask, factor
    // (unitsFactor less the display's), display decimals and unit text. A
    // variable that does not bind, or whose information cannot be read,
    // gives an empty mask, factor 0, decimals 0 and no unit, and false.
    struct VariableDisplay {
        SelectionTypeSet* mask = nullptr; // filled when not null
        int factor = 0;
        int decimals = 0;
        XCWString unit;
    };
    bool readVariableDisplay(const XCWString& id, VariableDisplay& out) const;
    // A label (caption font) with the variable's own description, then its
    // unit caption when withUnit and the unit is not empty; null when the
    // variable does not bind.
    XCDriverControl* newDescriptionLabel(const XCWString& id, bool withUnit) const;
    // The caption label of a row: copies of the group's captions, then
    // the unit as unitCaption says when there is a unit; caption font.
    XCDriverControl* newCaptionLabel(const SVariableData& group, const XCWString& unit,
                                     UnitCaption unitCaption = UnitSplit) const;
    // A box (no font of its own) captioned like newCaptionLabel, holding the
    // layout (taken).
    XCDriverControl* newCaptionedBox(const SVariableData& group, const XCWString& unit,
                                     XCDriverLayout* layout) const;
    // A horizontal bar (value font) with the variable id at the top, centred;
    // null when it does not bind.
    XCDriverControl* newBarWidget(const XCWString& id, int barType, XCWString* unit);
    // Adds markId to the bar at the bottom (align 2 right, 1 left) with the
    // display of the bar's first variable ofId, when markId binds.
    void addBarMark(XCDriverControl* bar, const XCWString& markId, const XCWString& ofId, int align);

    // Mnemonic and id helpers. The harmonic magnitudes (56 current, 57
    // voltage, 252 step current) are named by order and phase ("ARM5AC2").
    static bool isHarmonicMagnitude(int magnitude);
    XCWString mnemonic(int magnitude, int kind, int index, const XCWString& infix = XCWString()) const;
    XCWString variableId(const XCWString& mnemonicText) const;
    // True when device.mnemonic binds.
    bool variableExists(const XCWString& mnemonicText) const;
    // The sizes f, t and w of the ANALOG heights (negative millimetres).
    int fontHeightMm() const;
    int threeAndHalfFontHeightMm() const;
    int gapHeightMm() const;

    // The fonts of the views.
    static void setCaptionFont(XCDriverControl& widget);
    static void setValueFont(XCDriverControl& widget);
    static void setHeaderFont(XCDriverControl& widget);
    static void setCentredFont(XCDriverControl& widget);
    static void setCentredValueFont(XCDriverControl& widget);
    // The text of a text id ("IDS_nnnnn").
    static XCWString textId(int id);
    // The selection kinds among a variable's property flags (bits 0..33),
    // as value and bar widgets are bound with them.
    static SelectionTypeSet selectionMaskOf(const VariableInfo& info);

    XCDriver* device;
    const XmlNode* viewSetup;
    const XCDriverLayoutMetrics* metrics;
    // The name of the line whose view shows the device as one of its
    // modules, empty otherwise: the ids of variableId and of the rows whose
    // group names no prefix of its own are then "<line>.<device>.<code>".
    XCWString lineIdPrefix;

private:
    // The layouts stacked in a vertical layout (given away to it), as the
    // box builders lay them out; null for none.
    XCDriverLayout* stackLayouts(std::vector<XCDriverLayout*>& layouts, bool hasLeadingShare,
                                 int leadingShare);

    XCDriverControl* harmonicBarBox(int magnitude, int neutralMagnitude, int lastOrder, int captionId,
                                    const wchar_t* unitMnemonic, const XCWString& circuit, int& rowCount);
    // The box of buildTariffValues and buildEnergyTariffBox, captioned.
    XCDriverControl* tariffValuesBox(const XCWString& deviceName, int tariff, bool captionColumn,
                                     const wchar_t* const* codes, const int* captionIds, const int* secondIds,
                                     const wchar_t* caption);
    // One row of buildCostPage.
    XCDriverLayout* buildCostPageRow(int row, int tariffCount, int share);

    // An energy column's heading: horizontal[gap S0, label headingId 100,
    // gap S0], centred.
    XCDriverLayout* newEnergyHeading(int headingId) const;
    // horizontal[gap S0, phase label 50, gap S0, value 50, gap S0], the
    // label left aligned (bold when boldLabel); takes the value.
    XCDriverLayout* newEnergyPhaseRow(XCDriverControl* value, int phase, bool boldLabel) const;
    // The same with any label text (a text id "IDS_nnnnn" or a literal).
    XCDriverLayout* newLabelValueRow(const XCWString& text, bool boldLabel, XCDriverControl* value) const;

    // The value of a bare energy mnemonic (see buildEnergyPairRow); unit
    // gets its unit text.
    XCDriverControl* newEnergyValue(int magnitude, int fixedDecimals, XCWString& unit);

    XCDriverControl* pairBarBox(const SVariableData& group, const XCWString& circuit, int highlight,
                                bool limitsPerBar, bool phaseTexts = true);

    std::unique_ptr<XmlDocument> m_viewSetupCopy;
};
