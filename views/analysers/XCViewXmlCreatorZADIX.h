#pragma once

#include <vector>

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The ZADIX analyser (and ZADIXTCP, through its inner device): what the
// view shows follows the variables the device holds.
//   TEXT: a tab of the instantaneous, maximum and minimum sheets, then the
//   energies and the maximum demand per tariff, the voltage and current
//   harmonics up to order 50, the digital inputs and counters and the
//   analog inputs, each when it has content; the reset button below.
//   ANALOG: one page of bar boxes and value boxes whose heights follow the
//   font, with the reset button below.
class XCViewXmlCreatorZADIX : public XCXmlCreatorView {
public:
    XCViewXmlCreatorZADIX(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorZADIX() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // A column of a tariff table: magnitude, phase (-1 none), limit code
    // (null: none) and the two header texts.
    struct TariffColumn {
        int magnitude;
        int phase;
        const wchar_t* limitCode;
        int header1;
        int header2;
    };

    // How many rows or lines the input blocks of this request hold (the
    // ANALOG heights follow them); set by their builders.
    int digitalInputRows = 0;
    int counterRows = 0;
    int analogInputLines = 0;

    // Sheets and blocks, each null when it has no content.
    XCDriverLayout* buildMeasureSheet(int kind);
    XCDriverLayout* buildEnergySheet();
    XCDriverLayout* buildMaxDemandSheet();
    XCDriverLayout* buildHarmonicsSheet(bool voltage);
    XCDriverLayout* buildDigitalSheet();
    XCDriverControl* buildDigitalInputsBox();
    XCDriverControl* buildCountersBox();
    XCDriverLayout* buildAnalogInputs(bool bars);

private:
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    void rowCaption(const RowLayout& row, int index, SVariableData& group) override;

    XCDriverControl* buildKFactorBox(int kind);
    XCDriverControl* buildEnergyTotalsBox(int kind);
    XCDriverLayout* buildEnergyTariffRow(int tariff);
    // A row of a tariff table: the label, then per column its value (null:
    // a gap) of 12 after a half gap.
    XCDriverLayout* buildTariffRow(XCDriverControl* label, const std::vector<XCDriverControl*>& values);
    // The three header rows over the rows (taken): texts, texts and the
    // units of the columns' variables of (unitKind, unitTariff).
    XCDriverLayout* buildTariffTable(const TariffColumn* columns, int unitKind, int unitTariff,
                                     std::vector<XCDriverLayout*>& rows);
    XCDriverLayout* buildMaxDemandTable(int kind);
    XCDriverLayout* buildMaxDemandTariffRow(int kind, int tariff);
    XCDriverLayout* buildHarmonicRow(int order, bool voltage);
    XCDriverControl* buildInputsBox(int magnitude, int captionId, bool withUnits, int& rows);
    XCDriverControl* buildEnergyCounterBox(int magnitude);
};

// The ZADIX of a driver: the driver when it is a ZADIX, the inner device
// of a ZADIXTCP container (possibly null), else null.
XCDriver* castToZADIXDevice(XCDriver* driver);
