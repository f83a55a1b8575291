#pragma once

#include "views/meters/XCViewXmlCreatorFABIX.h"

// The view of the FABIX O panel indicator, and through its model table of
// the FABIX H and U indicators: one page for TEXT and ANALOG of the status
// bar; the display box (DSPI and its extremes) stacked over the measurement
// box beside the status-bit box; the alarm box, each alarm with its relay,
// its type buttons, its LED and the button that switches the LED off; and,
// for the O model, the reset box of the RESET and STARTSTOP lamps. A box
// whose variables are all missing stays, captioned, with an empty column.
class XCViewXmlCreatorFABIXO : public XCViewXmlCreatorFABIX {
public:
    // A row of the measurement box and whether it takes the limits the view
    // set-up holds under its name.
    struct SMeasurementRow {
        const wchar_t* name;
        bool limits;
    };
    // What tells the models apart.
    struct SModel {
        const SMeasurementRow* measurements;
        int measurementCount;
        const wchar_t* const* statusBits;
        int statusBitCount;
        int alarms;
        bool resetBox;
        // The left column: display box and measurement box shares.
        int displayShare;
        int measurementShare;
        // The main column: upper row, alarm row and reset row (0: none).
        int upperShare;
        int alarmShare;
        int resetShare;
    };
    static const SModel kFABIXO;
    static const SModel kFABIXH;
    static const SModel kFABIXU;

    XCViewXmlCreatorFABIXO(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    // The images, then the page.
    void buildBody(XmlNode* root, bool analog) override;

    XCDriverControl* buildDisplayBox();
    XCDriverControl* buildMeasurementBox();
    XCDriverControl* buildStatusBox();
    XCDriverControl* buildAlarmsBox();
    XCDriverControl* buildResetBox();

protected:
    XCViewXmlCreatorFABIXO(XCDriver* device, const XCDriverLayoutMetrics* metrics, const SModel& model);

private:
    const SModel& m_model;
};
