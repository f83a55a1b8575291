#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/XCSupportVariablesRegulator.h"
#include "views/framework/XCXmlCreatorView.h"

class XCDriverControlCondition;
class XCDriverLayout;

// The view of the BOKOS power-factor regulator: a network analyser with up
// to 16 switched capacitor steps, eleven configured alarms and relays.
//
// TEXT: a status row, a tab of up to eight pages (instantaneous, maximum and
// minimum values, three harmonic pages of voltage, current and step current,
// the alarms, the capacitor steps) and the reset button. ANALOG: one tall
// page of phase and bar boxes, harmonic bars, energies, the step strip and
// step currents, the alarm boxes and the reset button. Both forms show the
// alarm boxes built from the device's alarm set-up, read once per document
// as one snapshot.
//
// The builders are public so that their layout arithmetic can be checked on
// their own; each returns null when it has nothing to show, and its caller
// leaves the place out or keeps it as a gap of the same share.
class XCViewXmlCreatorBOKOS : public XCXmlCreatorView {
public:
    // One alarm of the device's set-up as the view reads it: the thresholds
    // in device units, the output contact (0 off, 1 "NO", 2 "NC") and the
    // relay (1 on).
    struct SAlarmRecord {
        bool valid = false;
        double max = 0.0;
        double min = 0.0;
        int output = 0;
        int relay = 0;
    };
    enum : int { kAlarmCount = 11 };

    XCViewXmlCreatorBOKOS(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorBOKOS() override;

    // The TEXT or ANALOG document; the status alone while the device has
    // not been read. Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // --- TEXT form
    // Page type 0 instantaneous, 1 maximum, 2 minimum; always a page.
    XCDriverLayout* buildMagnitudePage(int type);
    // The step lamps of the instantaneous page (type 0 only), when the
    // device measures step currents (C1AI1).
    XCDriverControl* buildStepStrip(int type);
    // Step n's number above its lamp; null without C<n>ST.
    XCDriverLayout* buildStepIndicator(int n);
    // Harmonic kind 0 voltage, 1 current, 2 step current: orders 1 to 16 in
    // a left column, 17 to 32 in a right one; null without any order.
    XCDriverLayout* buildHarmonicPage(int kind);
    // The 14 steps with their currents, hours and state, and the button of
    // the step set-up; null without C1AI1.
    XCDriverLayout* buildStepsPage();
    // Two inner sheets of alarm boxes; null unless one of the regulator
    // alarms (0 to 8) and one of the special alarms (9, 10) was read.
    XCDriverLayout* buildAlarmPage();

    // --- ANALOG form
    // The energies m (consumed) and m + 1 (generated); always a box.
    XCDriverControl* buildEnergyPairBox(int magnitude);
    // Bars of the harmonic orders 1 to 32 of kind 0, 1 or 2; null for none.
    XCDriverControl* buildHarmonicBarBox(int kind);
    // Bars of the 14 steps' phase currents with hours and state; null
    // without any.
    XCDriverControl* buildStepCurrentsBox();

    // --- alarm boxes (both forms)
    // Alarm i (0 to 10) whose output is off; null for another index.
    XCDriverControl* buildAlarmNoticeBox(int i);
    // Regulator alarm i (0 to 8) with its limits, state, value and date;
    // null without its value variable.
    XCDriverControl* buildRegulatorAlarmBox(int i);
    // Special alarm 9 (earth leakage) or 10 (lost step current) with a state
    // per step channel; null without its first channel.
    XCDriverControl* buildSpecialAlarmBox(int i);
    XCDriverControl* buildSpecialLeakageBox();
    XCDriverControl* buildSpecialCurrentBox();
    // Always a box.
    XCDriverControl* buildAlarmRelayBox();

    // The alarm set-up the builders read (loaded by createXml).
    const SAlarmRecord& alarmRecord(int i) const { return alarms[i]; }
    int getIndicatorWidth() const { return indicatorWidth; }
    int getIndicatorHeight() const { return indicatorHeight; }

protected:
    // The relay and status images, then the alarm set-up.
    void writeModelPrelude(XmlNode* root) override;
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    // Reads the device's alarm set-up as one snapshot.
    virtual void loadAlarmTable(SAlarmRecord (&table)[kAlarmCount]);
    // The builders' alarm set-up read again (loadAlarmTable).
    void readAlarmSetup() { loadAlarmTable(alarms); }

private:
    XCDriverLayout* buildMagnitudeColumn(std::vector<XCDriverControl*> boxes, const std::vector<int>& weights,
                                         XCDriverControl* header, bool trailingMargin);
    XCDriverLayout* buildAlarmRow(XCDriverControl* a, XCDriverControl* b, XCDriverControl* c);
    // The box of alarm i chosen by its record: none when it was not read,
    // the notice box when its output is off, else the full box.
    XCDriverControl* buildAlarmBoxOf(int i);

    // Widgets shared by the builders.
    // The step state lamp of C<n>ST: green at 0, red from 1 on, grey else.
    XCDriverControl* newStepStateImage(int n, int horizontalAlign);
    // The step state as text: 32179 at 1, 32180 at 0, 32149 else.
    XCDriverControl* newStepStateText(int n);
    XCDriverControl* newSetupButton();
    XCDriverControl* newLabelText(const XCWString& text, int style, int horizontalAlign) const;
    // The alarm's threshold bar: zones around [min, max] scaled by factor.
    XCDriverControl* newLimitBar(const SAlarmRecord& record, double factor, const XCWString& unit);
    XCDriverControl* newContactLabel(const SAlarmRecord& record) const;
    XCDriverControl* newRelayImage(const SAlarmRecord& record) const;
    // Green at 1, red at 2, grey else, with the alarm tooltips.
    XCDriverControl* newOutputStateImage(const XCWString& id, int horizontalAlign);
    // A condition of texts by exact value; the default text, when given,
    // otherwise.
    struct ValueText {
        double value;
        int textId; // 0: an empty text
    };
    XCDriverControl* newTextCondition(const XCWString& id, const ValueText* texts, size_t count,
                                      const int* defaultTextId, int horizontalAlign);
    // The green, red and grey image displays of a condition.
    void addStateImage(XCDriverControlCondition& condition, const XCWString& id, double begin, double end,
                       const XCWString& image, int tooltip, int horizontalAlign);
    void addDefaultImage(XCDriverControlCondition& condition, const XCWString& image, int horizontalAlign);
    // The encoded height of a row of one font height plus the indicator.
    int heightOf(int size) const;

    XCSupportVariablesBOKOS supportVariables;
    XCWString relayOnImageId;
    XCWString relayOffImageId;
    int indicatorWidth;
    int indicatorHeight;
    SAlarmRecord alarms[kAlarmCount];
};
