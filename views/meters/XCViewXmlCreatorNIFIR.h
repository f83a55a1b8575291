#pragma once

#include "views/meters/XCViewXmlCreatorMeter.h"

class XCDriverDeviceNIFIRMeter;

// The view of the NIFIR panel ammeters and voltmeters (NIFIRAAC, NIFIRADC,
// NIFIRVAC, NIFIRVDC): one page for TEXT and ANALOG, of the measures box,
// the digital inputs box and the alarm outputs box, each alarm with its
// pulse width, its mode, its relay state and its open and close buttons.
// The rows are tables of packed codes; a row is shown when its variable is
// enabled and binds. The NIFIRCPM process meter's view builds on it.
class XCViewXmlCreatorNIFIR : public XCViewXmlCreatorMeter {
public:
    // A row: the magnitude family of its code (-1 ends a table), the index
    // (0 or less: the instantaneous three-phase value; 1 or more: the
    // numbered variable, or the direction of a counter), the caption text
    // id, a literal suffix (null: none), and its limits.
    struct SRowData {
        int family;
        int index;
        int captionId;
        const wchar_t* suffix;
        const wchar_t* limitCode;
        int limitFlags;
        bool total;
    };
    static const SRowData kMeasureRows[];
    static const SRowData kDigitalInputRows[];

    // The alarm outputs the view shows: the names of their outputs, modes
    // and pulse widths have two entries.
    static const int kMaxAlarms = 2;

    XCViewXmlCreatorNIFIR(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    void buildBody(XmlNode* root, bool analog) override;

    XCDriverControl* buildMeasuresBox();
    XCDriverControl* buildDigitalInputsBox();
    // Built even when no alarm has a row.
    XCDriverControl* buildAlarmsBox();
    // A caption and a single value: null when the variable is absent.
    XCDriverLayout* buildValueRow(const SRowData& row);

    // The alarm-type text id of a type code; 0 for a code without text.
    static int alarmTypeTextId(int code);

    int getAlarmCount() const { return alarmCount; }

protected:
    // Whether the table walk builds the row for this device type.
    virtual bool admitsRow(const SRowData& row) const;
    // The second cell of an alarm's row: the PULSEW<n> value here; null
    // drops the alarm's row.
    virtual XCDriverControl* newPulseWidthCell(int n);
    // The images in the order grey, green, red, relay open, relay closed.
    void writeImages(XmlNode* root);
    // The rows the row builder gives for the rows of a table this device
    // admits.
    // Defined here: NIFIRCPM's rows call it with builders of its own.
    template <class Build> std::vector<XCDriverLayout*> walkTable(const SRowData* rows, Build build) {
        std::vector<XCDriverLayout*> out;
        for (const SRowData* row = rows; row->family >= 0; ++row)
            if (admitsRow(*row))
                if (XCDriverLayout* layout = build(*row))
                    out.push_back(layout);
        return out;
    }
    // The label and single value of the code: null when the variable is
    // absent. A digital input is shown as it is, any other value scaled.
    XCDriverLayout* buildCodeRow(const SRowData& row, uint32_t code, bool digital);
    // The value widget of a variable found by code; unit gets its unit text.
    XCDriverControl* newCodeValue(uint32_t code, bool digital, int limitFlags, XCWString& unit);
    // The two main rows under the status row: upper (null: none) and the
    // alarm row, then the buttons row when not null; written under root.
    void writePage(XmlNode* root, XCDriverLayout* upper, XCDriverControl* alarms, XCDriverLayout* buttons);

    XCDriverDeviceNIFIRMeter* meter;
    int alarmCount;
    XCWString greyStatusId;
    XCWString greenStatusId;
    XCWString redStatusId;
    XCWString relayOpenId;
    XCWString relayClosedId;
};
