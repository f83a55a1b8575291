#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionOffer.h"

class XCDriver;
class XCDriverControlBox;
class XCDriverLayout;
class XCDriverLayoutMetrics;
class XmlDocument;

// One part of a row caption: a text id (written "IDS_%05d") when id is
// above 0, else the literal text (none when null).
struct XCGepedCaptionPart {
    int32_t id;
    const wchar_t* text;
};

// One row of a GEPED grid: up to three caption parts and the row's
// mnemonics. With a '|' in the pattern, the pattern lists the mnemonics of
// the columns in order ("VI12|VI23|VI31|": an empty entry is no cell);
// otherwise column c of the mask gets the pattern with '#' replaced by the
// phase c + 1, and the III column (3) with '#' removed ("DV#SUPT": DV1SUPT,
// DV2SUPT, DV3SUPT, DVSUPT).
struct XCGepedGridRowDef {
    XCGepedCaptionPart caption[3];
    const wchar_t* pattern;
    unsigned columns;
};

// The shape of a GEPED grid: the caption and value shares, the value
// columns with their widths and header captions, and the variations of the
// builders.
struct XCGepedGridStyle {
    int captionShare;
    int valueShare;
    int columnCount;
    int widths[4];
    XCGepedCaptionPart headers[4];
    // The row and header strips have a margin at each end.
    bool outerMargins;
    // A font-height gap after the last row.
    bool trailingGap;
    // Heights and separators are margins instead of the row height and the
    // font height; row captions and the select-all keep the default font.
    bool compact;
    // The column headers take the right-aligned header font (else the
    // centred caption font).
    bool rightHeaders;
    // A margin after the leading and before the trailing 50 % gap.
    bool edgeMargins;
};

// The variable selection of the GEPED power-quality analysers (RUMIN and
// VEVI, on a line or in a container): a tab of up to ten sheets chosen by
// the request's selection types, each built from fixed row tables. A check
// box is offered only for a variable that the device has, that the
// requester may read and whose selection types meet the request
// (XCSelectionOffer).
//
// The GEPEDEolico analyser shares the builders
// (XCSelectionXmlCreatorGEPEDEolico): another choice of sheets, one more
// row in the main-values box and a harmonic and waveform sheet of its own.
//
// One creator serves one request on the stack of the selection callback.
class XCSelectionXmlCreatorGEPED {
public:
    XCSelectionXmlCreatorGEPED(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    virtual ~XCSelectionXmlCreatorGEPED();
    XCSelectionXmlCreatorGEPED(const XCSelectionXmlCreatorGEPED&) = delete;
    XCSelectionXmlCreatorGEPED& operator=(const XCSelectionXmlCreatorGEPED&) = delete;

    // Writes the root "varsSelection" with "id" and "device", then the tab
    // of the sheets the request chooses. 1 when a sheet was written, 0 when
    // nothing is offered (the root alone stays).
    virtual int build(XmlDocument& document, const SelectionTypeSet& request);
    int createXml(XmlDocument& document, const SelectionTypeSet& request) { return build(document, request); }

    // Pages and boxes; each returns a new layout or box owned by the caller,
    // or null when it has no row. The request is the one of the last build
    // (setRequest for a builder called alone).
    void setRequest(const SelectionTypeSet& request);
    XCDriverLayout* buildGeneralPage();
    XCDriverControlBox* buildMainValuesBox();
    XCDriverControlBox* buildPowerBox();
    XCDriverControlBox* buildEnergyBox();
    XCDriverControlBox* buildLevelEventBox();
    XCDriverLayout* buildDigitalInputsPage();
    XCDriverControlBox* buildDigitalInputsBox();
    XCDriverLayout* buildHarmonicsPage();
    XCDriverLayout* buildHarmonicColumns(bool voltage);
    XCDriverLayout* buildFlickerDistortionPage();
    XCDriverLayout* buildFlickerInputsPage();
    XCDriverControlBox* buildFlickerInputsBox();
    XCDriverLayout* buildHarmonicMaxPage();
    XCDriverLayout* buildHarmonicMaxColumns(bool voltage);
    XCDriverLayout* buildStatisticsPage();
    XCDriverLayout* buildVoltageStatisticsPage();
    XCDriverLayout* buildFrequencyStatisticsPage();
    XCDriverLayout* buildDisturbanceStatisticsPage();
    XCDriverLayout* buildEventCounterPage();
    XCDriverLayout* buildQualityEventsPage();
    XCDriverLayout* buildQualityTablePage();
    XCDriverLayout* buildEventTablePage();

protected:
    // The twin's creator: windModel adds the GEPEDEolico row to the
    // main-values box.
    XCSelectionXmlCreatorGEPED(XCDriver* driver, const XCDriverLayoutMetrics* metrics, bool windModel);

    // The grid column of the table's offered rows, null without one. The
    // references of column c also go to lists[c] when lists is not null.
    XCDriverLayout* buildTableGrid(const XCGepedGridRowDef* rows, int rowCount, const XCGepedGridStyle& style,
                                   std::vector<XCWString>* lists = nullptr);
    // The reference when offered, else empty.
    XCWString offered(const XCWString& mnemonic);
    // [M, layout 100, M] horizontally; null for null.
    XCDriverLayout* marginStrip(XCDriverLayout* layout);
    // The horizontal [M, vertical [M, layout 100, M] 100, M]; null for null.
    XCDriverLayout* framedPage(XCDriverLayout* layout);
    // A sheet of a tab: its page (null: no sheet), icon and caption.
    struct Sheet {
        XCDriverLayout* page;
        const wchar_t* icon;
        XCGepedCaptionPart caption[5];
    };
    // Writes the tab of the sheets in the frame under the root; 0, writing
    // nothing, when every page is null.
    int writeSheets(XmlDocument& document, const Sheet* sheets, int count);

    XCDriver* driver;
    // Offered ids per phase L1, L2, L3 of the quality-event pages.
    std::vector<XCWString> phaseIds[3];
    int rowHeight;
    SelectionTypeSet requestedTypes;
    const XCDriverLayoutMetrics* viewMetrics;
    XCSelectionOffer offer;
    bool windModel;

private:
    struct GridRow;
    XCDriverLayout* buildGrid(const std::vector<GridRow>& rows, const XCGepedGridStyle& style,
                              std::vector<XCWString>* lists);
    XCDriverLayout* buildStatisticsGrids(const XCGepedGridRowDef* rows, const XCGepedGridStyle& style,
                                         bool disturbances);
    XCDriverLayout* buildHarmonicGrids(bool voltage, bool maxima);
    XCDriverLayout* buildInnerTab(const Sheet* sheets, int count);
};
