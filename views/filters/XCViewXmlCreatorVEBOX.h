#pragma once

#include <memory>
#include <vector>

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;
class XCSupportVariablesRegulator;

// The view of a VEBOX capacitor-bank regulator. TEXT: a status row, a tab
// of the instantaneous, maximum and minimum measurements, the voltage and
// current harmonics, the capacitor steps and the relays and alarms, and the
// button that resets the maxima and minima. ANALOG: rows of bar boxes and
// the harmonic bars. Before the first reading only the status strip.
//
// The regulators' shared pieces (the status images, the row height of the
// step and relay pages, the green and red indicators, captions from the
// language table) are protected, for the other regulators' views.
class XCViewXmlCreatorVEBOX : public XCXmlCreatorView {
public:
    XCViewXmlCreatorVEBOX(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorVEBOX() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // aggregation 0 instantaneous, 1 maximum, 2 minimum.
    XCDriverLayout* buildMeasurePage(int aggregation);
    // kind 0 voltage, 1 current; always a page.
    XCDriverLayout* buildHarmonicsPage(int kind);
    XCDriverLayout* buildHarmonicRow(int n, int kind);
    // Null without NCC1.
    XCDriverLayout* buildCapacitorStepsPage();
    // Null unless DO1, ALARM1 and ALARM exist.
    XCDriverLayout* buildRelaysAndAlarmsPage();
    // The orders 3 to 13, an instantaneous and a maximum bar each; null
    // without any.
    XCDriverControl* buildHarmonicBarsBox(int kind);

    // The relay outputs the device has: 12 when its steps flag is set, else
    // 6; read once per document.
    int relayCount() const;

protected:
    XCViewXmlCreatorVEBOX(XCDriver* device, const XCDriverLayoutMetrics* metrics,
                          XCSupportVariablesRegulator* support);

    void writeModelPrelude(XmlNode* root) override;
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;

    // The language text of textId used as a format with the integer n,
    // cut to 127 characters; a text holding other conversions never reads
    // beyond its parameter.
    static XCWString languageCaption(int textId, int n);
    // A label of that caption in the centred font.
    XCDriverControl* newLanguageLabel(int textId, int n) const;
    // A condition over id: 0 shows the green status image (tooltip 32180),
    // 1 to 2147483647 the red one (32179); other values show nothing.
    XCDriverControl* newRelayIndicator(const XCWString& id) const;
    // The boxes present, weighted, under the header box:
    // V[gap FF, header FE, column 100, gap FF].
    XCDriverLayout* buildMeasureColumn(XCDriverControl* header, std::vector<XCDriverControl*> boxes,
                                       std::vector<int> weights);
    // The header of the four columns L1, L2, L3, III (hidden box).
    XCDriverControl* newPhaseHeader();
    // The maximum/minimum reset button with the text id, in
    // H[gap FF, button 50, gap 50].
    XCDriverLayout* newResetRowWithText(int textId);

    // [gap FF, inner 100, gap FF], vertical or horizontal; takes inner.
    XCDriverLayout* withMargins(XCDriverLayout* inner, bool vertical);
    // The box between margins: V[gap FF, box 100, gap FF].
    XCDriverLayout* framedBox(XCDriverControl* box);
    // The box of harmonic bar rows (taken) under the header of the
    // instantaneous and maximum columns, the first rows one share larger
    // until the remainder is used; captioned 808 (kind 0) or 809 with the
    // unit of VI1 or AI1. Null for no row.
    XCDriverControl* newHarmonicBarsBox(std::vector<XCDriverLayout*>& rows, int kind);

    std::unique_ptr<XCSupportVariablesRegulator> support;
    // One font height, the height of every row of the step and relay pages.
    int rowHeight;
};
