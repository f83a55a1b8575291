#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCSelectionDocument.h"

class XCDriverControlCheck;
class XCDriverDeviceBillingMeter;
class XCDriverDeviceHEMUN;
class XCDriverDeviceKOVU;
class XCDriverLayout;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XCSelectionOffer;
class XmlDocument;

// One row of a billing meter's selection sheet: the magnitude, the caption
// (a text id, then " " and a second text id when not 0, then the extra
// text when not null) and, on the phase sheets, whether the row holds
// energies (no statistic in the mnemonic) rather than instant values. A
// table ends at the first entry whose kind is negative.
struct XCSelectionBillingRowDef {
    int32_t kind;
    int32_t captionId;
    int32_t secondCaptionId;
    const wchar_t* extraCaption;
    uint8_t energy;
};

// The variable selection of the KOVU, HEMUN and GIEC billing meters (HEMUN
// also as its ZESUL variant): a tab of the general sheet (phases and total),
// HEMUN's counters, one sheet per shown contract (tariff columns), the
// digital outputs and the contract energies when forced values or SCADA
// are asked, and the ZESUL's IEC values for reports. The models share
// every builder and differ as data (Model) and by three settings of their
// device: the shown contracts, the ZESUL flag and the output count. The
// GIEC's general sheet holds the total energies alone, in one column, and
// it has no contract energy sheets.
class XCSelectionXmlCreatorBillingMeter {
public:
    virtual ~XCSelectionXmlCreatorBillingMeter();

    // Always 1, also when the tab gets no sheet.
    int createXml(XmlDocument& document, const SelectionTypeSet& request);

    // Each sheet's layout (the caller owns it), or null without a row.
    XCDriverLayout* buildGeneralTab();
    XCDriverLayout* buildIecTab();
    XCDriverLayout* buildCounterTab();
    XCDriverLayout* buildContractTab(int contract);
    XCDriverLayout* buildContractEnergyTab(int contract);
    XCDriverLayout* buildDigitalOutputsTab();

    static const XCSelectionBillingRowDef kContractEnergyRows[];

protected:
    struct Model {
        const XCSelectionBillingRowDef* generalRows;
        const XCSelectionBillingRowDef* iecRows; // null: no IEC sheet
        const XCSelectionBillingRowDef* contractRows;
        const wchar_t* totalPhaseCaption; // "III" or "I"
        const wchar_t* contractIcon;
        const wchar_t* outputsIcon;
        int tariffs;           // tariff columns before the total
        int contractCellWidth; // percent of a tariff cell
        int contractEdgeGap;   // gap before the first and after the last cell (0: none)
        int energyHeaderWidth; // percent of a header of the contract energy sheet
        int contractTopGap;    // margins of the contract sheet
        int contractBottomGap;
        bool counters;        // a counter sheet after the general sheet
        bool ownFrequencyRow; // kind 4 of the general sheet: HZI in the L1 column
        // The general sheet is one column of totals (the energies of the
        // rows) rather than the phases and the total.
        bool totalGeneral = false;
        // FORCED and SCADA requests add the contract energy sheets.
        bool contractEnergies = true;
        // The total's column header is captioned with the text id itself
        // rather than its language text.
        bool totalHeaderById = false;
    };

    XCSelectionXmlCreatorBillingMeter(XCDriverDeviceBillingMeter* device,
                                      const XCDriverLayoutMetrics* metrics, const Model& model, bool zesul,
                                      int outputCount);

private:
    enum : int { kColumnLists = 10 };

    XCDriverLayout* buildPhaseSheet(const XCSelectionBillingRowDef* table, const wchar_t* suffix);
    XCDriverLayout* buildTotalSheet(const XCSelectionBillingRowDef* table);
    XCDriverLayout* buildTariffSheet(const XCSelectionBillingRowDef* table, int contract, bool energies);
    bool addPhaseRow(const XCSelectionRowRecord& record, bool energy, const wchar_t* suffix);
    bool addFrequencyRow(const XCSelectionRowRecord& record);
    bool addTotalRow(const XCSelectionRowRecord& record);
    bool addTariffRow(const XCSelectionRowRecord& record, int contract);
    XCDriverControlCheck* makeCounterCheck(int counter);

    void fillRecord(XCSelectionRowRecord& record, const XCSelectionBillingRowDef& row) const;
    XCDriverControlCheck* offeredCell(XCSelectionOffer& offer, const XCWString& mnemonic,
                                      const wchar_t* suffix, std::vector<XCWString>& rowList, int column);
    XCDriverControlCheck* rowLabel(const XCSelectionRowRecord& record,
                                   const std::vector<XCWString>& references);
    void clearColumns(int count);
    XCDriverLayout* spreadRows(XCDriverLayout* first, XCDriverLayout* second, int top, int bottom);

    XCDriverDeviceBillingMeter* device;
    XCSelectionCheckImages images;
    std::vector<XCDriverLayoutHorizontal*> rows;
    std::vector<XCWString> columnIds[kColumnLists];
    int rowHeight;
    SelectionTypeSet requestMask;
    const XCDriverLayoutMetrics* metrics;
    Model model;
    bool zesul;
    int outputCount;
};

class XCSelectionXmlCreatorKOVU : public XCSelectionXmlCreatorBillingMeter {
public:
    static const XCSelectionBillingRowDef kGeneralRows[];
    static const XCSelectionBillingRowDef kContractRows[];

    XCSelectionXmlCreatorKOVU(XCDriver* device, const XCDriverLayoutMetrics* metrics);
};

class XCSelectionXmlCreatorHEMUN : public XCSelectionXmlCreatorBillingMeter {
public:
    static const XCSelectionBillingRowDef kGeneralRows[];
    static const XCSelectionBillingRowDef kIecRows[];
    static const XCSelectionBillingRowDef kContractRows[];

    XCSelectionXmlCreatorHEMUN(XCDriver* device, const XCDriverLayoutMetrics* metrics);
};

// The GIEC generic utility meter: the total energies of the four quadrants
// on its general sheet, then a sheet per shown contract with the KOVU's
// rows under the tariffs T1 to T9 and the total.
class XCSelectionXmlCreatorGIEC : public XCSelectionXmlCreatorBillingMeter {
public:
    XCSelectionXmlCreatorGIEC(XCDriver* device, const XCDriverLayoutMetrics* metrics);
};
