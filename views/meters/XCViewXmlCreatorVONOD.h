#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverTCPDeviceVONOD;

// The view of the Wi-Fi meters: TEXT, two columns of value boxes with one
// column per phase (one for a single-phase meter); ANALOG, rows of bar and
// energy boxes with heights in millimetres that follow the font. What it
// shows follows the meter's single-phase and extended flags, its register
// map (map 2: the voltage angles) and its type name (the VONODMAX variants:
// the analog input), all read once when the creator is made.
class XCViewXmlCreatorVONOD : public XCXmlCreatorView {
public:
    XCViewXmlCreatorVONOD(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    int createXml(XmlDocument& document, const XCWString& type) override;
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;

    XCDriverLayout* buildTextContent();
    XCDriverControl* buildVoltageBox();
    XCDriverControl* buildCurrentBox();
    XCDriverControl* buildAnalogInputBox();
    XCDriverControl* buildEnergyBox();
    XCDriverControl* buildPowerBox();
    XCDriverControl* buildAngleBox();
    XCDriverControl* buildHarmonicsBox(bool voltage);
    XCDriverLayout* buildHarmonicRow(int order, bool voltage);
    XCDriverControl* buildPhaseBarBox(SVariableData& group);
    XCDriverControl* buildPhaseEnergyBox(int magnitude);

private:
    // The last index of a group: 0 (L1) single-phase, else 3 (III).
    int lastIndex() const { return m_singlePhase ? 0 : 3; }
    // Fills a group of the meter's phases.
    void setGroup(SVariableData& group, int captionId, int magnitude, int kind, const wchar_t* limitCode,
                  int limitFlags, bool total) const;
    // The rows that exist into a box captioned captionId; null for none.
    XCDriverControl* boxOfRows(int captionId, std::vector<XCDriverLayout*>& rows);

    bool m_singlePhase;
    bool m_secondGeneration;
    bool m_extended;
    XCWString m_typeName;
};
