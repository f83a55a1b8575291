#pragma once

#include "views/filters/XCViewXmlCreatorVEBOX.h"

// The view of a ROPOD capacitor-bank regulator, on the VEBOX's frame.
// TEXT: the instantaneous page (with energies and the capacitor steps),
// the maximum and minimum pages, voltage and current harmonics per phase
// (instantaneous and maximum sheets) and the eighteen alarms. ANALOG: rows
// of bar boxes and the harmonic bars of each phase. The measuring
// connection and the step count are read from the driver once per
// document.
class XCViewXmlCreatorROPOD : public XCViewXmlCreatorVEBOX {
public:
    XCViewXmlCreatorROPOD(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorROPOD() override;

    XCDriverLayout* buildMeasurePage(int aggregation);
    XCDriverControl* buildCapacitorStepsBox();
    XCDriverLayout* buildHarmonicsPage(int kind);
    XCDriverLayout* buildHarmonicsSheet(int kind, bool maximum);
    XCDriverLayout* buildHarmonicRow(int index, int kind, bool maximum);
    XCDriverLayout* buildAlarmsPage();
    XCDriverLayout* buildAlarmRow(int index);
    XCDriverLayout* buildAlarmHeaderRow(bool second);
    // Orders 1 to 20 of one phase (0 to 2); null without any.
    XCDriverControl* buildHarmonicBarsBox(int kind, int phase);

protected:
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;

private:
    XCDriverControl* makeHeaderLabel(int textId, int horizontalAlign) const;
    // 0 full three-phase measurement; 2 without phase voltages.
    int measureMode = 0;
    int stepCount = 14;
};
