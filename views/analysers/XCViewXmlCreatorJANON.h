#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "views/io/XCViewXmlCreatorRSLINEModule.h"

class XCDriverControlBox;

// The view of the JANON modular analyser (type 97), standalone or as the
// sheet of module 554 in the view of its RS-485 line. TEXT: a tab of the
// instantaneous, maximum and minimum measure sheets, maximum demand, energy,
// cost, voltage and current harmonics, the three groups and the input/output
// sheets of the base unit and its two expansion modules; standalone with the
// reset row, inside a line with the module's status row instead. ANALOG
// (standalone only): rows of bar boxes with the same demand, energy, cost,
// group and input/output sheets in a tab.
//
// Every id is "<device>.<code>" with the device reference: the device's
// name, or "<line>.<module>" inside the line's view.
class XCViewXmlCreatorJANON : public XCViewXmlCreatorRSLINEModule {
public:
    // line: the line device whose view shows the module, or null for the
    // device's own view.
    XCViewXmlCreatorJANON(XCDriver* line, XCDriverRSLineModule* module, const XCDriverLayoutMetrics* metrics);
    // The device's own view (the analysers' table makes it so).
    XCViewXmlCreatorJANON(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorJANON() override;

    // The varsViewer document; 1 on every path.
    int createXml(XmlDocument& document, const XCWString& type) override;
    // The base's three status images, then the open and closed relay and the
    // green, red and grey status images of this view.
    void moduleStatusImage(XmlNode* root) override;
    // The tab of sheets with the reset row (standalone) or the status row
    // (inside a line); the form is always the TEXT one.
    XCDriverLayout* moduleContent(bool analog) override;

    const XCWString& getDeviceReference() const { return deviceReference; }
    int getAlarmCount() const { return alarmCount; }

    // The sheets, each owned by the caller; null when it has nothing to
    // show (the measure, demand, cost and group sheets never are).
    XCDriverLayout* buildMeasureSheet(int kind);
    XCDriverLayout* buildHarmonicsSheet(bool voltage);
    XCDriverLayout* buildMaxDemandSheet();
    XCDriverLayout* buildEnergySheet();
    XCDriverLayout* buildCostSheet();
    XCDriverLayout* buildGroupSheet();
    // group -1 the base unit, 0 and 1 the expansion modules; bars: the
    // analog inputs as bars (ANALOG form).
    XCDriverLayout* buildIoSheet(int group, bool bars);

    // The images of the view, in this order.
    enum ImageIndex { ImageRelayOpen, ImageRelayClosed, ImageGreen, ImageRed, ImageGrey, ImageCount };
    const SStatusImage& getImage(int index) const { return images[index]; }

private:
    void writeModelPrelude(XmlNode* root) override;
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;

    // The captions of the consumed and generated reactive power rows.
    void rowCaption(const RowLayout& row, int index, SVariableData& group) override;
    XCDriverControl* buildReactivePowerBox(int kind);
    XCDriverControl* buildAlarmBox(int kind);
    XCDriverLayout* buildCostRow(int family, int direction);
    XCDriverLayout* buildGroupRow(int family);
    // A value widget of the variable of the packed code, under the name
    // the driver gives it and bound as any id; null when the driver has no
    // such variable in use or the id does not bind. unit: its unit text.
    XCDriverControl* newPackedCodeValue(uint32_t code, XCWString& unit);
    XCDriverControl* buildDigitalInputsBox(int first, int count);
    XCDriverControl* buildCountersBox(int first, int count);
    XCDriverControl* buildDigitalOutputsBox(int first, int count);
    XCDriverControl* buildAnalogInputsBox(int first, int count, bool bars);
    // The rows (taken) in the column the input/output boxes share, in a box
    // captioned captionId; null without rows.
    XCDriverControl* newIoBox(int captionId, std::vector<XCDriverLayout*>& rows, int rowSize);
    XCWString ioId(const wchar_t* format, int number) const;

    int alarmCount;
    XCWString deviceReference;
    SStatusImage images[ImageCount];
};

class XCViewXmlCreatorRSLINEModuleFactory;

// The module view factory's creator of module 554: a new view of the
// module shown in the line's view; the caller owns it.
XCViewXmlCreatorRSLINEModule* createViewXmlCreatorJANON(XCDriver* line, XCDriverRSLineModule* module,
                                                        const XCDriverLayoutMetrics* metrics);
// Enters that creator under 554 into the factory (by the start-up
// registration of the module views); a second subscription is logged and
// refused: 1 entered, 0 refused.
int subscribeJANONModuleView(XCViewXmlCreatorRSLINEModuleFactory& factory);
