#pragma once

#include "views/io/XCViewXmlCreatorVirtualDevice.h"

// The view of a zone ("R$ZONE"): a calculated device whose variables are
// the sums and means of the standard variables of its member analysers, so
// it is shown like an analyser. The text form has a sheet per measure
// (instantaneous, maximum, minimum) with the voltage and current groups on
// the left and the power and temperature groups on the right, and an
// energy sheet with a row per tariff; the analog form has rows of boxes of
// bars, the energy boxes, an energy sheet and the reset button. Only the
// standard variables the zone has are shown; a zone with none of them has
// its text form listed as a calculated device's.
class XCViewXmlCreatorZone : public XCViewXmlCreatorVirtualDevice {
public:
    XCViewXmlCreatorZone(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorZone() override;

    // 1 in every case.
    int createXml(XmlDocument& document, const XCWString& type) override;
    // Whether the zone has a variable beside its own (status, date, name
    // and description): a measure its members add.
    bool hasMeasures();

    // The text form under root; when no sheet has anything to show, the
    // list of the zone's variables (or the words that it has none).
    void buildTextView(XmlNode* root) override;
    // The analog form under root.
    void buildAnalogView(XmlNode* root) override;

    // The page of a measure (0 instantaneous, 1 maximum, 2 minimum); null
    // when no group has a row.
    XCDriverLayout* buildAggregationPage(int aggregation);
    // The groups of a measure: captioned boxes of phase rows, null without
    // a row.
    XCDriverControl* buildVoltageGroup(int aggregation);
    XCDriverControl* buildCurrentGroup(int aggregation);
    XCDriverControl* buildTemperatureGroup(int aggregation);
    XCDriverControl* buildPowerGroup(int aggregation, bool negative);
    // The energies per tariff under a header of the energy magnitudes the
    // zone has; null without the total or any tariff's active energy.
    XCDriverLayout* buildEnergyPage();
    // The row of a tariff (0: the totals) under the energy page's columns;
    // null without its active energy.
    XCDriverLayout* buildTariffRow(int tariff);
    // The analog energy box of a magnitude (34 AE, 38 CE, 44 IE, 50 VAE):
    // the consumed and generated values; built even when neither exists.
    XCDriverControl* buildEnergyBox(int magnitude);
    // The box of consumed and generated bars of a power row; null without
    // a bar.
    XCDriverControl* buildPowerBarBox(const BarBoxLayout& row);

protected:
    void rowCaption(const RowLayout& row, int index, SVariableData& group) override;

private:
    // The energy magnitudes of the columns that the totals hold, and the
    // widths of the columns: value e, leading f and trailing t.
    struct EnergyColumns {
        std::vector<int> magnitudes;
        int e = 90;
        int f = 0;
        int t = 0;
    };
    EnergyColumns energyColumns() const;
    // The energy variable of a magnitude and tariff (0: the total).
    XCWString energyMnemonic(int magnitude, int tariff) const;
};
