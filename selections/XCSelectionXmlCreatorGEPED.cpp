/*
 * Builds the variable selection of a power quality analyser as a tab of up to ten pages, chosen by
 * the bits of the request. Most pages come from static row tables: buildTableGrid turns mnemonic
 * patterns into offered references and buildGrid lays them out with row, column and select-all
 * checks. Null means nothing to show and is passed up through boxes, margins and inner tabs, so
 * empty pages drop out of the final tab. setRequest has to run before the page builders, because
 * the shared offer and the stored request decide what they return.
 */
#include "selections/XCSelectionXmlCreatorGEPED.h"

#include <string>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlDocument.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionHarmonicSetsPage.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The margin also serves as row height and separator in compact grids; the other grids use the
// font gap as separator.
const int kGepedMargin = kSizeSymbol0;
const int kGepedFontGap = kSizeSymbol1;

// Masks of grid columns, where bit c stands for column c. kPhases covers columns 0 to 2, kTotal
// column 3, kAll all four and kL1 column 0 alone, which is also the column a one-column grid asks
// for.
enum : unsigned { kPhases = 0x7u, kTotal = 0x8u, kAll = 0xFu, kL1 = 0x1u };

// Request bits that choose the sheets.
enum : unsigned {
    // These are bit positions and not masks: build shifts 1 by them, so kBitReport tests 0x20,
    // while requestedTypes.test takes the position itself.
    kBitEvent = 2,
    kBitScada = 4,
    kBitReport = 5,
    kBitAll = 6,
    kBitHarmonics = 7,
    kBitWaveform = 8,
    kBitVoltageDips = 10,
    kBitVoltageEvents = 11,
    kBitEventTable = 12,
};

const wchar_t* const kIconGeneral = L"SYSTEM-var_general.png";
const wchar_t* const kIconHarmonic = L"SYSTEM-harmonic.png";
const wchar_t* const kIconGraphLine = L"SYSTEM-graph_line.png";
const wchar_t* const kIconEvents = L"SYSTEM-events_graph.png";

void captionFont(XCDriverControl* widget) {
    XCSelectionDocument::setFont(widget, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                                 XCDriverControlFont::Center);
}

void headerFont(XCDriverControl* widget, int horizontalAlign = XCDriverControlFont::Right) {
    XCSelectionDocument::setFont(widget, 8.0, XCDriverControlFont::Normal, horizontalAlign,
                                 XCDriverControlFont::Center);
}

// An id above 0 wins over the literal text. A part with neither adds nothing, so a fixed-size
// caption array may end in unused zero parts.
void addCaption(XCDriverControl* widget, const XCGepedCaptionPart* parts, int count) {
    for (int i = 0; i < count; ++i) {
        if (parts[i].id > 0)
            XCSelectionDocument::addTextId(widget, parts[i].id);
        else if (parts[i].text != nullptr)
            widget->addText(parts[i].text);
    }
}

// The mnemonic of column c of a row definition; empty when the row has no
// cell there.
XCWString mnemonicOf(const XCGepedGridRowDef& def, int column) {
    XCWString out;
    const std::wstring pattern(def.pattern);
    // A pattern with bars names its columns one by one and ignores the column mask. In
    // VI12|VI23|VI31| column 1 gives VI23, and column 3 gives the empty text behind the last bar.
    // A leading bar leaves column 0 without a cell in the same way.
    if (pattern.find(L'|') != std::wstring::npos) {
        size_t start = 0;
        for (int c = 0; c <= column; ++c) {
            // After a trailing bar start equals the pattern length, which substr accepts and
            // answers with an empty string. A column beyond the last part ends the loop at the
            // break and leaves out empty.
            const size_t end = pattern.find(L'|', start);
            const std::wstring part = pattern.substr(start, end == std::wstring::npos ? end : end - start);
            if (c == column)
                out = part.c_str();
            if (end == std::wstring::npos)
                break;
            start = end + 1;
        }
        return out;
    }
    // Without bars the mask decides: VNI with kTotal gives an empty mnemonic for columns 0 to 2
    // and VNI for column 3.
    if ((def.columns & (1u << column)) == 0)
        return out;
    std::wstring name;
    // The # becomes the phase digit for columns 0 to 2 and vanishes for column 3. AI# in column 0
    // gives AI1; DV#SUPT gives DV3SUPT in column 2 and DVSUPT in column 3.
    for (wchar_t ch : pattern) {
        if (ch != L'#')
            name += ch;
        else if (column < 3)
            name += static_cast<wchar_t>(L'1' + column);
    }
    out = name.c_str();
    return out;
}

// Styles of the grids.
const XCGepedGridStyle kFourColumns = {50,
                                       50,
                                       4,
                                       {25, 25, 25, 25},
                                       {{153, nullptr}, {154, nullptr}, {155, nullptr}, {156, nullptr}},
                                       true,
                                       true,
                                       false,
                                       false,
                                       false};
// A grid with one value column gets no row of column headers in buildGrid, so the header captions
// stay empty.
const XCGepedGridStyle kOneColumn = {50, 50, 1, {100}, {}, true, true, false, false, false};
// The widths of the value columns add up to 100; with three columns one of them takes the odd
// percent.
const XCGepedGridStyle kThreeColumns = {
    50,   50,   3,     {33, 34, 33}, {{153, nullptr}, {154, nullptr}, {155, nullptr}},
    true, true, false, false,        false};
const XCGepedGridStyle kFlickerDistortion = {70,
                                             30,
                                             4,
                                             {25, 25, 25, 25},
                                             {{153, nullptr}, {154, nullptr}, {155, nullptr}, {156, nullptr}},
                                             false,
                                             true,
                                             false,
                                             false,
                                             false};
const XCGepedGridStyle kVoltageStatistics = {
    60,   40,    3,     {33, 34, 33}, {{153, nullptr}, {154, nullptr}, {155, nullptr}},
    true, false, false, false,        false};
const XCGepedGridStyle kOneColumnStatistics = {60, 40, 1, {100}, {}, true, false, false, false, false};
const XCGepedGridStyle kDisturbanceStatistics = {
    60,
    40,
    4,
    {25, 25, 25, 25},
    {{153, nullptr}, {154, nullptr}, {155, nullptr}, {156, nullptr}},
    true,
    false,
    false,
    false,
    false};
// The headers are literals with id 0, so addCaption uses the text instead of looking up an id.
const XCGepedGridStyle kQualityEvents = {
    50, 50, 3, {34, 33, 33}, {{0, L"L1"}, {0, L"L2"}, {0, L"L3"}}, false, false, true, false, false};
const XCGepedGridStyle kHarmonicGrid = {
    50,   50,    3,     {33, 34, 33}, {{153, nullptr}, {154, nullptr}, {155, nullptr}},
    true, false, false, true,         false};
const XCGepedGridStyle kHarmonicMaxGrid = {
    30,   70,    3,     {33, 34, 33}, {{153, nullptr}, {154, nullptr}, {155, nullptr}},
    true, false, false, true,         false};
const XCGepedGridStyle kFlickerInputs = {
    50,   50,    3,     {33, 34, 33}, {{153, nullptr}, {154, nullptr}, {155, nullptr}},
    true, false, false, true,         true};

// The order of the rows is the order on the page, but the last row is reached only when
// buildMainValuesBox adds one to kMainValueRowCount.
const XCGepedGridRowDef kMainValueRows[] = {
    {{{342, nullptr}}, L"VI#", kPhases},
    {{{343, nullptr}}, L"VI12|VI23|VI31|", 0},
    {{{33020, nullptr}}, L"|FDV12|FDV13|", 0},
    {{{32929, nullptr}}, L"VNI", kTotal},
    {{{346, nullptr}}, L"DVI#", kPhases},
    {{{135, nullptr}}, L"HZI", kL1},
    {{{160, nullptr}}, L"AI#", kPhases},
    // The angles of the currents are held without a value suffix.
    {{{33019, nullptr}}, L"FDVI#", kPhases},
    {{{169, nullptr}}, L"ANI", kTotal},
    {{{347, nullptr}}, L"DAI#", kPhases},
    // GEPEDEolico only: the harmonic quality event of the whole device.
    {{{32680, nullptr}, {0, L" - "}, {32209, nullptr}}, L"HXEVQ", kTotal},
};
// Counts the rows in front of HXEVQ, not the whole table. A new row for both models goes before
// HXEVQ and raises this number; otherwise the plain model would lose its last row or show the wind
// row.
const int kMainValueRowCount = 10;

// The sign shown in the caption is matched by the mnemonic: the (-) rows repeat the (+) rows with
// an N in front, such as API1 and NAPI1. VAI and NVAI fill the fourth column alone.
const XCGepedGridRowDef kPowerRows[] = {
    {{{24535, nullptr}, {0, L" (+)"}}, L"API#", kPhases},
    {{{344, nullptr}, {0, L" (+)"}}, L"CPI#", kPhases},
    {{{345, nullptr}, {0, L" (+)"}}, L"IPI#", kPhases},
    {{{241, nullptr}, {0, L" (+)"}}, L"VAI", kTotal},
    {{{133, nullptr}, {0, L" (+)"}}, L"PFI#", kPhases},
    {{{24535, nullptr}, {0, L" (-)"}}, L"NAPI#", kPhases},
    {{{344, nullptr}, {0, L" (-)"}}, L"NCPI#", kPhases},
    {{{345, nullptr}, {0, L" (-)"}}, L"NIPI#", kPhases},
    {{{241, nullptr}, {0, L" (-)"}}, L"NVAI", kTotal},
    {{{133, nullptr}, {0, L" (-)"}}, L"NPFI#", kPhases},
};

// kL1 is needed because the one-column grid asks for column 0; with kTotal the mnemonic would come
// back empty and the row would vanish.
const XCGepedGridRowDef kEnergyRows[] = {
    {{{566, nullptr}, {0, L" (+)"}}, L"AE", kL1},  {{{567, nullptr}, {0, L" (+)"}}, L"CE", kL1},
    {{{568, nullptr}, {0, L" (+)"}}, L"IE", kL1},  {{{566, nullptr}, {0, L" (-)"}}, L"NAE", kL1},
    {{{567, nullptr}, {0, L" (-)"}}, L"NCE", kL1}, {{{568, nullptr}, {0, L" (-)"}}, L"NIE", kL1},
};

const XCGepedGridRowDef kLevelEventRows[] = {
    {{{33025, nullptr}}, L"ALEVEI#", kPhases},
    {{{33026, nullptr}}, L"ALEVES#", kPhases},
    {{{33027, nullptr}}, L"ALEVEO#", kPhases},
};

const XCGepedGridRowDef kFlickerDistortionRows[] = {
    {{{0, L"Pst"}}, L"PST#", kPhases},        {{{0, L"Plt"}}, L"PLT#", kPhases},
    {{{33028, nullptr}}, L"KDV", kTotal},     {{{33029, nullptr}}, L"KAV", kTotal},
    {{{33030, nullptr}}, L"STCBE#", kPhases}, {{{33031, nullptr}}, L"STCBV#", kPhases},
    {{{33032, nullptr}}, L"STCIS#", kPhases}, {{{33033, nullptr}}, L"STCIV#", kPhases},
};

// buildStatisticsGrids cuts this table after four rows and puts each half in its own box, so a row
// moved across the middle changes its box. The frequency and disturbance tables below are cut in
// the same way.
const XCGepedGridRowDef kVoltageStatisticsRows[] = {
    {{{33113, nullptr}}, L"V#MINT", kPhases}, {{{33114, nullptr}}, L"V#MAXT", kPhases},
    {{{33115, nullptr}}, L"V#INFT", kPhases}, {{{33116, nullptr}}, L"V#SUPT", kPhases},
    {{{33113, nullptr}}, L"V#MINV", kPhases}, {{{33114, nullptr}}, L"V#NMAXV", kPhases},
    {{{33115, nullptr}}, L"V#INFV", kPhases}, {{{33116, nullptr}}, L"V#SUPV", kPhases},
};

const XCGepedGridRowDef kFrequencyStatisticsRows[] = {
    {{{33113, nullptr}}, L"HZMINT", kL1}, {{{33114, nullptr}}, L"HZMAXT", kL1},
    {{{33115, nullptr}}, L"HZINFT", kL1}, {{{33116, nullptr}}, L"HZSUPT", kL1},
    {{{33113, nullptr}}, L"HZMINV", kL1}, {{{33114, nullptr}}, L"HZMAXV", kL1},
    {{{33115, nullptr}}, L"HZINFV", kL1}, {{{33116, nullptr}}, L"HZSUPV", kL1},
};

// kAll together with # gives a fourth cell without a digit, while the UB rows have their fourth
// cell only.
const XCGepedGridRowDef kDisturbanceStatisticsRows[] = {
    {{{346, nullptr}}, L"DV#SUPT", kAll},  {{{0, L"Plt"}}, L"PLT#SUPT", kPhases},
    {{{0, L"Pst"}}, L"PST#SUPT", kPhases}, {{{33089, nullptr}}, L"UBSUPT", kTotal},
    {{{346, nullptr}}, L"DV#SUPV", kAll},  {{{0, L"Plt"}}, L"PLT#SUPV", kPhases},
    {{{0, L"Pst"}}, L"PST#SUPV", kPhases}, {{{33089, nullptr}}, L"UBSUPV", kTotal},
};

const XCGepedGridRowDef kEventCounterRows[] = {
    {{{33099, nullptr}}, L"NREGTOT", kL1},   {{{33100, nullptr}}, L"NREGEVQ", kL1},
    {{{33101, nullptr}}, L"CVHZ", kL1},      {{{33102, nullptr}}, L"CVHZEVQ", kL1},
    {{{33103, nullptr}}, L"HAVOX", kL1},     {{{33104, nullptr}}, L"HAVOX1EVQ", kL1},
    {{{33105, nullptr}}, L"HAVOX2EVQ", kL1}, {{{33106, nullptr}}, L"HAVOX3EVQ", kL1},
};

const XCGepedGridRowDef kQualityEventRows[] = {
    {{{32680, nullptr}, {0, L" - "}, {32209, nullptr}}, L"HEVQ#", kPhases},
    {{{0, L"% "}, {33043, nullptr}}, L"VPNOMI#", kPhases},
};

const XCSelectionHarmonicSetRow kQualityTableRows[] = {
    {L"ARMA", 809},
    {L"ARMV", 808},
    {L"ARMMXCV", 33087},
    {L"ARMMXPV", 33088},
    {L"FOV", 33075},
    {L"FOA", 33076},
    {L"DEVQ", 32680, nullptr, 32726},
    {L"VEVQ", 32680, nullptr, 33121},
};

// Takes the array by reference, so the count follows the table when rows are added, and passing a
// pointer does not compile.
template <size_t N> int countOf(const XCGepedGridRowDef (&)[N]) {
    return static_cast<int>(N);
}

} // namespace

// A row of a grid as built: the caption texts (a text id above 0, else the
// literal) and the offered reference of each column (empty: no cell); an
// empty row is a line of row height without widgets.
struct XCSelectionXmlCreatorGEPED::GridRow {
    std::vector<std::pair<int, XCWString>> caption;
    // Four is the upper limit for the column count of a style, since the grid code indexes this
    // array and its lists of the same size by column.
    XCWString cells[4];
    bool empty = false;
};

XCSelectionXmlCreatorGEPED::XCSelectionXmlCreatorGEPED(XCDriver* d, const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorGEPED(d, metrics, false) {}

// The wind flag has one effect here: buildMainValuesBox takes one more row. The public
// two-argument form delegates with false.
XCSelectionXmlCreatorGEPED::XCSelectionXmlCreatorGEPED(XCDriver* d, const XCDriverLayoutMetrics* metrics,
                                                       bool wind)
    : driver(d), rowHeight(XCSelectionDocument::rowHeight(metrics)), viewMetrics(metrics),
      offer(d, SelectionTypeSet()), windModel(wind) {}

XCSelectionXmlCreatorGEPED::~XCSelectionXmlCreatorGEPED() {}

// The request is kept twice: offer uses its copy to decide on variables, and requestedTypes lets
// single pages test a bit. Both are set together so that the two answers cannot differ.
void XCSelectionXmlCreatorGEPED::setRequest(const SelectionTypeSet& request) {
    requestedTypes = request;
    offer.setRequest(request);
}

// Turns the offer's yes or no into a string: empty means no cell. The grid code relies on this and
// tests cells with isEmpty instead of asking the offer again.
XCWString XCSelectionXmlCreatorGEPED::offered(const XCWString& mnemonic) {
    const XCWString reference = offer.referenceOf(mnemonic);
    return offer.offers(reference) ? reference : XCWString();
}

int XCSelectionXmlCreatorGEPED::build(XmlDocument& document, const SelectionTypeSet& request) {
    setRequest(request);
    XCSelectionDocument::createRoot(document, driver);
    const uint32_t low = request.lowWord();
    const auto has = [low](unsigned bit) { return (low & (1u << bit)) != 0; };

    XCDriverLayout* pages[10] = {};
    const wchar_t* tableIcon = kIconEvents;
    int tableCaption = 32680;
    // Three exclusive groups, tested in this order. A request with bits 6 and 7 gets the quality
    // table alone, because the first group wins and the standard pages sit in the last else.
    // Likewise the event table is reached only when none of bits 7, 8, 10 and 11 is set.
    if (has(kBitHarmonics) || has(kBitWaveform) || has(kBitVoltageDips) || has(kBitVoltageEvents)) {
        pages[5] = buildQualityTablePage();
        // The same page is shown for the four bits, so the icon and caption tell them apart.
        // Harmonics win over waveforms; voltage dips and voltage events keep the event icon and
        // text set above.
        if (has(kBitHarmonics)) {
            tableIcon = kIconHarmonic;
            tableCaption = 562;
        } else if (has(kBitWaveform)) {
            tableIcon = kIconGraphLine;
            tableCaption = 33078;
        }
    } else if (has(kBitEventTable)) {
        pages[9] = buildEventTablePage();
    } else {
        // The general page serves four request kinds, the digital inputs two of them and the
        // remaining pages the other two. These tests are not exclusive, so a request with bits 4
        // and 5 gets all of these pages that have something to offer.
        if (has(kBitEvent) || has(kBitScada) || has(kBitReport) || has(kBitAll))
            pages[0] = buildGeneralPage();
        if (has(kBitEvent) || has(kBitScada))
            pages[8] = buildDigitalInputsPage();
        if (has(kBitReport) || has(kBitAll)) {
            pages[1] = buildHarmonicsPage();
            pages[2] = buildFlickerDistortionPage();
            pages[4] = buildFlickerInputsPage();
            pages[6] = buildHarmonicMaxPage();
            pages[7] = buildStatisticsPage();
            pages[3] = buildQualityEventsPage();
        }
    }
    // The tab order follows this array and not the order in which the pages were built. Null pages
    // may stay in it, because newTab skips them.
    const Sheet sheets[] = {
        {pages[0], kIconGeneral, {{3329, nullptr}}},
        {pages[1], kIconHarmonic, {{562, nullptr}}},
        {pages[2], kIconGeneral, {{825, nullptr}}},
        {pages[3], kIconGeneral, {{32680, nullptr}}},
        {pages[4], L"SYSTEM-flicker.png", {{33084, nullptr}}},
        {pages[5], tableIcon, {{tableCaption, nullptr}}},
        {pages[6], kIconGraphLine, {{0, L"H24"}}},
        {pages[7], kIconGraphLine, {{0, L"STP"}}},
        {pages[8], L"SYSTEM-var_digital.png", {{32260, nullptr}}},
        {pages[9], kIconEvents, {{32680, nullptr}}},
    };
    return writeSheets(document, sheets, 10);
}

namespace {

// A tab of the sheets whose page is not null, captioned with the sheet
// font; null when every page is null.
template <class SheetT> XCDriverControlTab* newTab(const SheetT* sheets, int count) {
    // Looks for a page before creating the tab, so that there is nothing to release when every
    // page is null.
    bool any = false;
    for (int i = 0; i < count; ++i)
        any = any || sheets[i].page != nullptr;
    if (!any)
        return nullptr;
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (int i = 0; i < count; ++i) {
        if (sheets[i].page == nullptr)
            continue;
        XCDriverControlTab::Sheet* sheet = tab->addSheet(sheets[i].page, sheets[i].icon);
        for (const XCGepedCaptionPart& part : sheets[i].caption) {
            // Follows the rule of addCaption, id first and then literal, but a tab sheet takes its
            // text as a string, so the id is first turned into one by makeStringIdW.
            if (part.id > 0) {
                XCWString id;
                makeStringIdW(part.id, id);
                tab->addSheetText(sheet, id.data());
            } else if (part.text != nullptr) {
                tab->addSheetText(sheet, part.text);
            }
        }
        sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                    XCDriverControlFont::Center);
    }
    return tab;
}

} // namespace

int XCSelectionXmlCreatorGEPED::writeSheets(XmlDocument& document, const Sheet* sheets, int count) {
    XCDriverControlTab* tab = newTab(sheets, count);
    // With no page at all the result is 0 and no tab is written; the root made by build is already
    // in the document then.
    if (tab == nullptr)
        return 0;
    XCSelectionDocument::writeTabFrame(document.getRoot(), tab, viewMetrics);
    return 1;
}

// ------------------------------------------------------------------ grids

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildTableGrid(const XCGepedGridRowDef* defs, int rowCount,
                                                           const XCGepedGridStyle& style,
                                                           std::vector<XCWString>* lists) {
    // Resolves the table into rows of captions and offered references and leaves the layout to
    // buildGrid. Rows without an offered cell are passed on as well, since buildGrid drops them
    // itself. rowCount may be smaller than the table, which is how the wind row and the halves of
    // the statistics are cut off.
    std::vector<GridRow> rows;
    for (int r = 0; r < rowCount; ++r) {
        GridRow row;
        // Unused caption parts have neither id nor text and are left out here, so buildGrid does
        // not have to tell them from real literals.
        for (const XCGepedCaptionPart& part : defs[r].caption)
            if (part.id > 0 || part.text != nullptr)
                row.caption.emplace_back(part.id, XCWString(part.text != nullptr ? part.text : L""));
        for (int c = 0; c < style.columnCount; ++c) {
            // A single value column holds the row's one variable.
            const XCWString mnemonic = mnemonicOf(defs[r], style.columnCount == 1 ? 0 : c);
            if (!mnemonic.isEmpty())
                row.cells[c] = offered(mnemonic);
        }
        rows.push_back(std::move(row));
    }
    return buildGrid(rows, style, lists);
}

// Works in two passes. The first turns each row with at least one cell into a strip and collects
// the references by column; the second puts the select-all line and the column headers above the
// strips. The headers need the complete lists, so the strips have to be built first. The result is
// owned by the caller and is null when no row has a cell.
XCDriverLayout* XCSelectionXmlCreatorGEPED::buildGrid(const std::vector<GridRow>& rows,
                                                      const XCGepedGridStyle& style,
                                                      std::vector<XCWString>* outLists) {
    const int height = style.compact ? kGepedMargin : rowHeight;
    const int separator = style.compact ? kGepedMargin : kGepedFontGap;
    std::vector<XCWString> lists[4];
    std::vector<XCDriverLayoutHorizontal*> strips;
    bool any = false;
    for (const GridRow& row : rows) {
        // A padding row becomes a null strip, which the second pass turns into a gap of row
        // height. It does not count as content, so any stays false.
        if (row.empty) {
            strips.push_back(nullptr);
            continue;
        }
        std::vector<XCWString> references;
        for (int c = 0; c < style.columnCount; ++c)
            if (!row.cells[c].isEmpty())
                references.push_back(row.cells[c]);
        // A row without an offered cell disappears together with its caption, unlike a padding
        // row, which keeps its place.
        if (references.empty())
            continue;
        XCDriverControlCheck* label = XCSelectionChecks::multi();
        for (const auto& part : row.caption) {
            if (part.first > 0)
                XCSelectionDocument::addTextId(label, part.first);
            else
                label->addText(part.second.data());
        }
        if (!style.compact)
            captionFont(label);
        // The caption check carries all references of its row, so it stands for the whole row just
        // as a column header stands for its column.
        XCSelectionChecks::addAll(label, references);
        XCDriverLayoutHorizontal* strip = new XCDriverLayoutHorizontal(viewMetrics);
        if (style.outerMargins)
            strip->addGap(kGepedMargin);
        strip->addControl(label, style.captionShare, true);
        strip->addGap(kGepedMargin);
        if (style.columnCount == 1) {
            strip->addControl(XCSelectionChecks::cell(row.cells[0]), style.valueShare, true);
            lists[0].push_back(row.cells[0]);
        } else {
            XCDriverLayoutHorizontal* values = new XCDriverLayoutHorizontal(viewMetrics);
            for (int c = 0; c < style.columnCount; ++c) {
                if (c > 0)
                    values->addGap(kGepedMargin);
                // A missing cell leaves a gap of the same width, so later cells stay under their
                // headers. A row with its total alone has three gaps of 25 and then the cell in
                // the fourth column.
                if (row.cells[c].isEmpty()) {
                    values->addGap(style.widths[c]);
                } else {
                    values->addControl(XCSelectionChecks::cell(row.cells[c]), style.widths[c], true);
                    lists[c].push_back(row.cells[c]);
                }
            }
            strip->addOwnedLayout(values, style.valueShare);
        }
        if (style.outerMargins)
            strip->addGap(kGepedMargin);
        strips.push_back(strip);
        any = true;
    }
    // A real strip sets any, so the strips present here are null entries from padding rows, and
    // deleting null does nothing. A group made of padding alone therefore gives no grid.
    if (!any) {
        for (XCDriverLayoutHorizontal* strip : strips)
            delete strip;
        return nullptr;
    }

    XCDriverControlCheck* all = XCSelectionChecks::selectAll();
    if (!style.compact)
        captionFont(all);
    // Gathers the references column by column; lists beyond the column count are empty and add
    // nothing.
    for (const std::vector<XCWString>& list : lists)
        XCSelectionChecks::addAll(all, list);
    // Repeats the outline of a row strip with a gap in place of the caption, so the header stands
    // exactly above the values. One of the two arguments is given and the other is null; a layout
    // is handed over as owned.
    const auto headerRow = [&](XCDriverControl* control, XCDriverLayout* layout) {
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(viewMetrics);
        if (style.outerMargins)
            row->addGap(kGepedMargin);
        row->addGap(style.captionShare);
        row->addGap(kGepedMargin);
        if (control != nullptr)
            row->addControl(control, style.valueShare, true);
        else
            row->addOwnedLayout(layout, style.valueShare);
        if (style.outerMargins)
            row->addGap(kGepedMargin);
        return row;
    };
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(viewMetrics);
    column->addGap(50);
    if (style.edgeMargins)
        column->addGap(kGepedMargin);
    column->addOwnedLayout(headerRow(all, nullptr), height);
    // Headers are made for each column of the style, even when its list stayed empty; such a
    // header has its caption but no variable.
    if (style.columnCount > 1) {
        XCDriverLayoutHorizontal* headers = new XCDriverLayoutHorizontal(viewMetrics);
        for (int c = 0; c < style.columnCount; ++c) {
            XCDriverControlCheck* header = XCSelectionChecks::multi();
            addCaption(header, &style.headers[c], 1);
            if (style.rightHeaders)
                headerFont(header);
            else
                captionFont(header);
            XCSelectionChecks::addAll(header, lists[c]);
            if (c > 0)
                headers->addGap(kGepedMargin);
            headers->addControl(header, style.widths[c], true);
        }
        column->addGap(separator);
        column->addOwnedLayout(headerRow(nullptr, headers), height);
    }
    // The separator goes before each line, so the first one also parts the rows from the header. A
    // null strip takes the full row height, which keeps the lines of neighbouring grids level.
    for (XCDriverLayoutHorizontal* strip : strips) {
        column->addGap(separator);
        if (strip != nullptr)
            column->addOwnedLayout(strip, height);
        else
            column->addGap(height);
    }
    if (style.trailingGap)
        column->addGap(separator);
    if (style.edgeMargins)
        column->addGap(kGepedMargin);
    // Matches the gap of 50 at the top, so the grid is centred in the height that is left.
    column->addGap(50);
    // The caller's array needs at least columnCount entries. It is not touched on the early null
    // return, so a caller that reuses an array has to clear it first, as buildQualityEventsPage
    // does.
    if (outLists != nullptr)
        for (int c = 0; c < style.columnCount; ++c)
            outLists[c] = lists[c];
    return column;
}

// Null goes in and comes out, so page builders can wrap the result of buildTableGrid without
// testing it. Otherwise the layout passes to the strip, and the caller owns the strip.
XCDriverLayout* XCSelectionXmlCreatorGEPED::marginStrip(XCDriverLayout* layout) {
    if (layout == nullptr)
        return nullptr;
    XCDriverLayoutHorizontal* strip = new XCDriverLayoutHorizontal(viewMetrics);
    strip->addGap(kGepedMargin);
    strip->addOwnedLayout(layout, 100);
    strip->addGap(kGepedMargin);
    return strip;
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::framedPage(XCDriverLayout* layout) {
    if (layout == nullptr)
        return nullptr;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(viewMetrics);
    column->addGap(kGepedMargin);
    column->addOwnedLayout(layout, 100);
    column->addGap(kGepedMargin);
    return marginStrip(column);
}

namespace {

// Keeps the null rule of marginStrip: an empty grid gives no box, so a caption never frames
// nothing. parts is the number of caption entries read, and font false leaves the box with its
// default font.
XCDriverControlBox* boxAround(XCDriverLayout* layout, const XCGepedCaptionPart* caption, int parts,
                              bool font) {
    if (layout == nullptr)
        return nullptr;
    XCDriverControlBox* box = new XCDriverControlBox();
    addCaption(box, caption, parts);
    if (font)
        captionFont(box);
    box->layout = layout;
    return box;
}

} // namespace

// ---------------------------------------------------------- general page

XCDriverControlBox* XCSelectionXmlCreatorGEPED::buildMainValuesBox() {
    // The wind model reads one row further into the same table and so reaches the HXEVQ row.
    const int rows = windModel ? kMainValueRowCount + 1 : kMainValueRowCount;
    const XCGepedCaptionPart caption = {825, nullptr};
    return boxAround(buildTableGrid(kMainValueRows, rows, kFourColumns), &caption, 1, true);
}

XCDriverControlBox* XCSelectionXmlCreatorGEPED::buildPowerBox() {
    const XCGepedCaptionPart caption = {24534, nullptr};
    return boxAround(buildTableGrid(kPowerRows, countOf(kPowerRows), kFourColumns), &caption, 1, true);
}

XCDriverControlBox* XCSelectionXmlCreatorGEPED::buildEnergyBox() {
    const XCGepedCaptionPart caption = {181, nullptr};
    return boxAround(buildTableGrid(kEnergyRows, countOf(kEnergyRows), kOneColumn), &caption, 1, true);
}

XCDriverControlBox* XCSelectionXmlCreatorGEPED::buildLevelEventBox() {
    const XCGepedCaptionPart caption = {33024, nullptr};
    return boxAround(buildTableGrid(kLevelEventRows, countOf(kLevelEventRows), kThreeColumns), &caption, 1,
                     true);
}

namespace {

// Two boxes: [first 50, M, second 50]; one: [10, box 80, 10]; none: null.
XCDriverLayout* boxPair(const XCDriverLayoutMetrics* metrics, XCDriverControlBox* first,
                        XCDriverControlBox* second) {
    if (first == nullptr && second == nullptr)
        return nullptr;
    XCDriverLayoutHorizontal* strip = new XCDriverLayoutHorizontal(metrics);
    if (first != nullptr && second != nullptr) {
        strip->addControl(first, 50, true);
        strip->addGap(kGepedMargin);
        strip->addControl(second, 50, true);
    } else {
        strip->addGap(10);
        strip->addControl(first != nullptr ? first : second, 80, true);
        strip->addGap(10);
    }
    return strip;
}

} // namespace

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildGeneralPage() {
    XCDriverControlBox* mainValues = buildMainValuesBox();
    XCDriverControlBox* power = buildPowerBox();
    XCDriverControlBox* level = buildLevelEventBox();
    XCDriverControlBox* energy = buildEnergyBox();
    XCDriverLayout* top = boxPair(viewMetrics, mainValues, power);
    XCDriverLayout* bottom = boxPair(viewMetrics, energy, level);
    // boxPair has already dealt with missing boxes inside a line, so two null lines mean that none
    // of the four boxes has a variable.
    if (top == nullptr && bottom == nullptr)
        return nullptr;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(viewMetrics);
    column->addGap(kGepedMargin);
    // Two lines share the height 60 to 40. A single line, whichever it is, is centred with 10 + 80
    // + 10.
    if (top != nullptr && bottom != nullptr) {
        column->addOwnedLayout(top, 60);
        column->addGap(kGepedMargin);
        column->addOwnedLayout(bottom, 40);
    } else {
        column->addGap(10);
        column->addOwnedLayout(top != nullptr ? top : bottom, 80);
        column->addGap(10);
    }
    column->addGap(kGepedMargin);
    return marginStrip(column);
}

// ------------------------------------------------------- digital inputs

XCDriverControlBox* XCSelectionXmlCreatorGEPED::buildDigitalInputsBox() {
    std::vector<XCDriverControlCheck*> entries;
    for (int n = 1; n <= 20; ++n) {
        const XCWString reference = offered(XCWString((L"DI" + std::to_wstring(n)).c_str()));
        if (reference.isEmpty())
            continue;
        XCDriverControlCheck* check = XCSelectionChecks::cell(reference);
        headerFont(check, XCDriverControlFont::Left);
        // The label is the input number, so it stays right when inputs in between are not offered
        // and the list closes up.
        check->addText(std::to_wstring(n).c_str());
        entries.push_back(check);
    }
    if (entries.empty())
        return nullptr;
    // Pads to an even number so that both columns have the same number of places. Seven inputs
    // become eight entries with half 4: four checks on the left, three checks and one blank place
    // on the right.
    if (entries.size() % 2 != 0)
        entries.push_back(nullptr);
    const size_t half = entries.size() / 2;
    // Fills one column from entries from to from + half - 1, so the numbers run down the left
    // column first and then down the right one.
    const auto columnOf = [&](size_t from) {
        XCDriverLayoutVertical* column = new XCDriverLayoutVertical(viewMetrics);
        column->addGap(50);
        for (size_t k = from; k < from + half; ++k) {
            column->addGap(kGepedMargin);
            if (entries[k] != nullptr) {
                column->addControl(entries[k], kGepedFontGap, true);
            } else {
                // The blank place has the same height as a check, which keeps the two columns
                // level line by line.
                XCDriverLayoutVertical* empty = new XCDriverLayoutVertical(viewMetrics);
                empty->addGap(100);
                column->addOwnedLayout(empty, kGepedFontGap);
            }
        }
        column->addGap(kGepedMargin);
        column->addGap(50);
        return column;
    };
    XCDriverLayoutHorizontal* strip = new XCDriverLayoutHorizontal(viewMetrics);
    // The gaps and the two columns take 25 each and make 100.
    strip->addGap(25);
    strip->addOwnedLayout(columnOf(0), 25);
    strip->addGap(25);
    strip->addOwnedLayout(columnOf(half), 25);
    strip->addGap(kGepedMargin);
    const XCGepedCaptionPart caption = {570, nullptr};
    return boxAround(strip, &caption, 1, false);
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildDigitalInputsPage() {
    XCDriverControlBox* box = buildDigitalInputsBox();
    if (box == nullptr)
        return nullptr;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(viewMetrics);
    column->addGap(kGepedMargin);
    column->addGap(25);
    column->addControl(box, 50, true);
    column->addGap(25);
    column->addGap(kGepedMargin);
    return marginStrip(column);
}

// ------------------------------------------------------------ harmonics

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildHarmonicGrids(bool voltage, bool maxima) {
    // The middle part of the mnemonic, between order and phase digit. Order 5 and phase 1 give
    // ARM5V1 for voltage and ARM5MXCV1 for current maxima.
    const wchar_t* part = maxima ? (voltage ? L"MXPV" : L"MXCV") : (voltage ? L"V" : L"A");
    std::vector<GridRow> rows;
    // The maxima begin at order 2 and the plain values at order 1, so there are at most 49 or 50
    // rows.
    for (int n = maxima ? 2 : 1; n <= 50; ++n) {
        const std::wstring stem = L"ARM" + std::to_wstring(n) + part;
        // The first phase decides; the row then offers all three phases.
        if (offered(XCWString((stem + L"1").c_str())).isEmpty())
            continue;
        GridRow row;
        // Order 1 is named by a language text, while the others show their number as a literal
        // with id 0.
        if (n == 1 && !maxima)
            row.caption.emplace_back(816, XCWString());
        else
            row.caption.emplace_back(0, XCWString(std::to_wstring(n).c_str()));
        for (int p = 0; p < 3; ++p)
            row.cells[p] = offer.referenceOf(XCWString((stem + std::to_wstring(p + 1)).c_str()));
        rows.push_back(std::move(row));
    }
    if (rows.empty())
        return nullptr;
    // Pads to a multiple of three so that the three grids have equally many lines. 50 rows get one
    // empty row and 49 get two; both make 51, that is 17 lines in each grid.
    while (rows.size() % 3 != 0) {
        rows.emplace_back();
        rows.back().empty = true;
    }
    const size_t third = rows.size() / 3;
    const XCGepedGridStyle& style = maxima ? kHarmonicMaxGrid : kHarmonicGrid;
    XCDriverLayoutHorizontal* strip = new XCDriverLayoutHorizontal(viewMetrics);
    static const int shares[3] = {33, 34, 33};
    strip->addGap(kGepedMargin);
    for (int g = 0; g < 3; ++g) {
        // Cuts the rows in sequence: with 50 plain orders the grids hold 1 to 17, 18 to 34 and 35
        // to 50 plus one empty line.
        const std::vector<GridRow> part(rows.begin() + g * third, rows.begin() + (g + 1) * third);
        XCDriverLayout* grid = buildGrid(part, style, nullptr);
        // A grid is null when its third is padding alone. With a single offered order the rows
        // become three, the first grid shows it and the other two leave gaps of their share.
        if (grid != nullptr)
            strip->addOwnedLayout(grid, shares[g]);
        else
            strip->addGap(shares[g]);
        strip->addGap(kGepedMargin);
    }
    return strip;
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildHarmonicColumns(bool voltage) {
    return buildHarmonicGrids(voltage, false);
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildHarmonicMaxColumns(bool voltage) {
    return buildHarmonicGrids(voltage, true);
}

// A tab inside a page, for pages that have sheets of their own. It is null when all its sheets are
// null, so the outer tab then leaves out the page as well.
XCDriverLayout* XCSelectionXmlCreatorGEPED::buildInnerTab(const Sheet* sheets, int count) {
    XCDriverControlTab* tab = newTab(sheets, count);
    if (tab == nullptr)
        return nullptr;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(viewMetrics);
    column->addGap(kGepedMargin);
    column->addControl(tab, 100, true);
    column->addGap(kGepedMargin);
    return marginStrip(column);
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildHarmonicsPage() {
    // A sheet without an offered order is null and newTab skips it, so the page can show voltage
    // or current alone.
    const Sheet sheets[] = {
        {buildHarmonicColumns(true), L"SYSTEM-var_armonic_voltage.png", {{808, nullptr}}},
        {buildHarmonicColumns(false), L"SYSTEM-var_armonic_current.png", {{809, nullptr}}},
    };
    return buildInnerTab(sheets, 2);
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildHarmonicMaxPage() {
    const Sheet sheets[] = {
        {buildHarmonicMaxColumns(true), L"SYSTEM-var_armonic_voltage.png", {{33088, nullptr}}},
        {buildHarmonicMaxColumns(false), L"SYSTEM-var_armonic_voltage.png", {{33087, nullptr}}},
    };
    return buildInnerTab(sheets, 2);
}

// -------------------------------------------------------------- flicker

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildFlickerDistortionPage() {
    // buildTableGrid may return null, which marginStrip passes on, so the page is null when
    // nothing in the table is offered.
    return marginStrip(
        buildTableGrid(kFlickerDistortionRows, countOf(kFlickerDistortionRows), kFlickerDistortion));
}

XCDriverControlBox* XCSelectionXmlCreatorGEPED::buildFlickerInputsBox() {
    // The input's caption is a language text filled with the input number;
    // the text comes from a file, so it is filled by the safe formatter.
    const XCWString format = getLanguageString(32066);
    std::vector<GridRow> rows;
    for (int i = 1; i <= 20; ++i) {
        GridRow row;
        bool any = false;
        // Each phase is asked separately, as in PST1DI4 to PST3DI4, and one offered phase is
        // enough for the row. The others become gaps, unlike the harmonic rows, where the first
        // phase decides for all three.
        for (int p = 0; p < 3; ++p) {
            row.cells[p] =
                offered(XCWString((L"PST" + std::to_wstring(p + 1) + L"DI" + std::to_wstring(i)).c_str()));
            any = any || !row.cells[p].isEmpty();
        }
        if (!any)
            continue;
        // The caption is a ready string by now, so it is stored as a literal with id 0 and
        // buildGrid does not look it up.
        XCWString caption = XCSafeFormat::format(format, {XCSafeFormat::Param::ofInteger(i)});
        caption += L" - Pst";
        row.caption.emplace_back(0, caption);
        rows.push_back(std::move(row));
    }
    // With no rows buildGrid returns null, and marginStrip and boxAround hand it on, so the page
    // builder sees a null box.
    XCDriverLayout* grid = buildGrid(rows, kFlickerInputs, nullptr);
    const XCGepedCaptionPart caption = {0, L"Pst"};
    return boxAround(marginStrip(grid), &caption, 1, true);
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildFlickerInputsPage() {
    XCDriverControlBox* box = buildFlickerInputsBox();
    if (box == nullptr)
        return nullptr;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(viewMetrics);
    column->addGap(kGepedMargin);
    column->addControl(box, 100, true);
    column->addGap(kGepedMargin);
    return marginStrip(column);
}

// ----------------------------------------------------------- statistics

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildStatisticsGrids(const XCGepedGridRowDef* rows,
                                                                 const XCGepedGridStyle& style,
                                                                 bool disturbances) {
    const XCGepedCaptionPart first[3] = {{33117, nullptr}, {0, L" - "}, {33116, nullptr}};
    const XCGepedCaptionPart second[3] = {{33118, nullptr}, {0, L" - "}, {33116, nullptr}};
    // The caption arrays have three parts, but the voltage and frequency pages use the first text
    // alone. The disturbance page also shows the dash and the second text.
    const int parts = disturbances ? 3 : 1;
    // Takes rows 0 to 3 for the first box and 4 to 7 for the second, so the table passed in needs
    // at least eight rows.
    XCDriverControlBox* box1 = boxAround(buildTableGrid(rows, 4, style), first, parts, true);
    XCDriverControlBox* box2 = boxAround(buildTableGrid(rows + 4, 4, style), second, parts, true);
    if (box1 == nullptr && box2 == nullptr)
        return nullptr;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(viewMetrics);
    column->addGap(kGepedMargin);
    if (box1 != nullptr && box2 != nullptr) {
        column->addControl(box1, 50, true);
        column->addGap(kGepedMargin);
        column->addControl(box2, 50, true);
    } else {
        // A box without a partner takes the full height instead of half.
        column->addControl(box1 != nullptr ? box1 : box2, 100, true);
    }
    column->addGap(kGepedMargin);
    return marginStrip(column);
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildVoltageStatisticsPage() {
    return buildStatisticsGrids(kVoltageStatisticsRows, kVoltageStatistics, false);
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildFrequencyStatisticsPage() {
    return buildStatisticsGrids(kFrequencyStatisticsRows, kOneColumnStatistics, false);
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildDisturbanceStatisticsPage() {
    return buildStatisticsGrids(kDisturbanceStatisticsRows, kDisturbanceStatistics, true);
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildEventCounterPage() {
    return marginStrip(buildTableGrid(kEventCounterRows, countOf(kEventCounterRows), kOneColumnStatistics));
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildStatisticsPage() {
    // Four sheets, matching the count passed below. The disturbance caption joins three language
    // texts with slashes, which newTab adds part by part in this order.
    const Sheet sheets[] = {
        {buildVoltageStatisticsPage(), L"SYSTEM-voltage.png", {{24560, nullptr}}},
        {buildFrequencyStatisticsPage(), L"SYSTEM-frequency.png", {{135, nullptr}}},
        {buildDisturbanceStatisticsPage(),
         L"SYSTEM-flicker.png",
         {{346, nullptr}, {0, L"/"}, {33098, nullptr}, {0, L"/"}, {33089, nullptr}}},
        {buildEventCounterPage(), L"SYSTEM-flicker.png", {{487, nullptr}}},
    };
    return buildInnerTab(sheets, 4);
}

// -------------------------------------------------------- quality events

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildQualityEventsPage() {
    // build calls this for bit 5 or bit 6, but the page belongs to bit 6 alone, so a request with
    // only bit 5 gets null here.
    if (!requestedTypes.test(kBitAll))
        return nullptr;
    // phaseIds is a member and buildTableGrid fills it only when there is a grid. Clearing it
    // first keeps the references of an earlier request from staying behind when nothing is offered
    // now.
    for (std::vector<XCWString>& list : phaseIds)
        list.clear();
    return marginStrip(
        buildTableGrid(kQualityEventRows, countOf(kQualityEventRows), kQualityEvents, phaseIds));
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildQualityTablePage() {
    // This page does not fill phaseIds, so the lists are emptied to drop what a quality events
    // page may have left in them.
    for (std::vector<XCWString>& list : phaseIds)
        list.clear();
    return XCSelectionHarmonicSetsPage::build(
        offer, viewMetrics, kQualityTableRows,
        static_cast<int>(sizeof kQualityTableRows / sizeof kQualityTableRows[0]));
}

XCDriverLayout* XCSelectionXmlCreatorGEPED::buildEventTablePage() {
    // build already tests this bit before the call; the test here makes the method give null on a
    // direct call without it too.
    if (!requestedTypes.test(kBitEventTable))
        return nullptr;
    const XCWString reference = offered(XCWString(L"TEVE"));
    if (reference.isEmpty())
        return nullptr;
    XCDriverControlCheck* label = XCSelectionChecks::headerTextId(34194);
    // The caption carries the same variable as the cell, so the line has two checks for one
    // reference.
    label->addVariable(reference.data());
    XCDriverLayoutHorizontal* strip = new XCDriverLayoutHorizontal(viewMetrics);
    // The shares 20 + 50 + 10 + 20 make 100, with the margin between caption and cell on top.
    strip->addGap(20);
    strip->addControl(label, 50, true);
    strip->addGap(kGepedMargin);
    strip->addControl(XCSelectionChecks::cell(reference), 10, true);
    strip->addGap(20);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(viewMetrics);
    column->addGap(50);
    // One line of row height between two gaps of 50 stands in the middle of the page.
    column->addOwnedLayout(strip, rowHeight);
    column->addGap(50);
    return column;
}
