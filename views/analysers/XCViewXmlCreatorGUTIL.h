#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The view of the GUTIL compact analyser, on an RS-485 line ("LIZO") or
// with its own TCP or Wi-Fi link ("LIZOTCP"; the creator then holds the
// container, which answers for its analyser). TEXT: a tab of the
// instantaneous, maximum and minimum pages, the energies by tariff, the
// cost page and the voltage and current harmonics, with the status above
// and the reset (and, for LIZOTCP, the Wi-Fi reset) below; ANALOG: a column
// of bar, bar-pair and harmonic boxes with the energy and cost pages in a
// tab.
class XCViewXmlCreatorGUTIL : public XCXmlCreatorView {
public:
    XCViewXmlCreatorGUTIL(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorGUTIL() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // The number of digital outputs DO<n> and alarm states ALARMSTATE<n>,
    // and of digital inputs DI<n>, the views show.
    int outputCount = 1;
    int inputCount = 1;

private:
    void writeModelPrelude(XmlNode* root) override;
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    // A value page: 0 instantaneous, 1 maximum, 2 minimum.
    XCDriverLayout* buildTextPage(int page);
    XCDriverControl* buildAlarmBox(int page);
    XCDriverControl* buildOutputsBox(int page);
    XCDriverControl* buildInputsBox(int page);
    XCDriverControl* buildQuadrantBox(int page);
    XCDriverLayout* buildEnergySheet();
    XCDriverControl* buildEnergyBox(int tariff, bool labelColumn);
    XCDriverLayout* buildCostSheet();
    // Orders 1-16 in a left column, 17-31 in a right one (voltage or
    // current); null without any.
    XCDriverLayout* buildHarmonicsSheet(bool voltage);
    // The reset and, on LIZOTCP, the Wi-Fi reset (else a gap of its width).
    XCDriverLayout* buildButtonRow();

    // Green, red and grey, filled by createXml.
    SStatusImage statusImages[3];
};
