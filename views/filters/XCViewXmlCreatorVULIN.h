#pragma once

#include <vector>

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// What tells one wireless sensor's view from its twin's: the measurement
// and alarm rows, the bars of the ANALOG form and whether the sensor has
// digital inputs and counters (DETI).
struct SensorViewModel {
    struct Measure {
        const wchar_t* code;
        // 4 lower limits, 6 both.
        int limitFlags;
    };
    enum BarKind { PlainBar, SignalBar, BatteryBar };
    struct Bar {
        BarKind kind;
        int magnitude;
        int phase;
        int captionId;
        // A literal after the caption id; null for none.
        const wchar_t* captionSuffix;
        int limitFlags;
        // The bar's share of the column.
        int share;
    };
    const Measure* measures;
    int measureCount;
    const wchar_t* const* alarms;
    int alarmCount;
    // The bars in the column's order.
    const Bar* bars;
    int barCount;
    // DETI: digital inputs, counters with their reset buttons, the relay
    // images, a gap before the battery bar's indicator.
    bool inputsAndCounters;
};

// The view of a VULIN radio sensor (temperature, light, humidity) in TEXT
// form (rows of values with the signal and battery indicators) or ANALOG
// form (bars); the DETI's view is the same creator on the DETI's table.
// Before the first reading only the status strip is written.
class XCViewXmlCreatorVULIN : public XCXmlCreatorView {
public:
    XCViewXmlCreatorVULIN(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorVULIN() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // The boxes (never null) and indicators (null without their percentage
    // variable).
    XCDriverControl* buildMeasuresBox();
    XCDriverControl* buildAlarmsBox();
    XCDriverControl* buildSignalCondition();
    XCDriverControl* buildBatteryCondition();
    XCDriverControl* buildSignalBarBox(const SVariableData& group, const XCWString& suffix);
    XCDriverControl* buildBatteryBarBox(const SVariableData& group, const XCWString& suffix);
    XCDriverControl* buildDigitalInputsBox();
    XCDriverControl* buildCountersBox();

    // Image ids and sizes as the last document set them.
    enum { kBatteryImages = 5, kCoverageImages = 6 };
    XCWString alarmOffImage, alarmOnImage, relayOpenImage, relayCloseImage;
    XCWString batteryImages[kBatteryImages];
    XCWString coverageImages[kCoverageImages];
    int alarmImageWidth = 0;
    int alarmImageHeight = 0;
    int relayImageWidth = 0;
    int iconHeight = 0;

protected:
    XCViewXmlCreatorVULIN(XCDriver* device, const XCDriverLayoutMetrics* metrics,
                          const SensorViewModel& model);

    void writeModelPrelude(XmlNode* root) override;
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;

private:
    // A condition over the percentage variable (code) of one image per
    // range; null without the variable.
    XCDriverControl* buildPercentageCondition(const wchar_t* code, const double* bounds,
                                              const XCWString* images, const int* tooltips, int count);
    // The bar of the group's variable beside the indicator indicatorOf
    // builds (spaced: a gap between them); null without the variable.
    XCDriverControl* buildIndicatorBarBox(const SVariableData& group, const XCWString& suffix,
                                          XCDriverControl* (XCViewXmlCreatorVULIN::*indicatorOf)(),
                                          bool spaced);
    // The rows stacked by the sensors' column rule, each of height h, in a
    // box captioned captionId.
    XCDriverControl* buildRowsBox(int captionId, std::vector<XCDriverLayout*>& rows, int rowHeight);
    // A box (captionId) of one row per variable of codes that exists: its
    // description beside its lamp (0 the off image, 1 the on image).
    XCDriverControl* buildLampRowsBox(int captionId, const wchar_t* const* codes, int count,
                                      const XCWString& offImage, const XCWString& offTooltip,
                                      const XCWString& onImage, const XCWString& onTooltip, int lampWidth,
                                      int rowHeight);
    // The page under root: status row, then the rows (null: none) with
    // their shares, as the model lays them out.
    void writeRows(XmlNode* root, XCDriverLayout* first, XCDriverLayout* second);
    // Two boxes side by side at 50 %, one alone at 100 %; null for none.
    XCDriverLayout* buildPairRow(XCDriverControl* left, XCDriverControl* right);

    const SensorViewModel& model;
};
