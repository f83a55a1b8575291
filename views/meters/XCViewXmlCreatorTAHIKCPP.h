#pragma once

#include "views/meters/XCViewXmlCreatorMeter.h"

// The view of the TAHIKCPP contracted-power (maximum-demand) controller: the
// power box (active power, its maximum demand and average, the active
// energy, the buttons that restart the peak and average and the energy
// counter) and the relays box (the states of DO1 to DO4 and, when the
// controller works as a slave, their ON and OFF buttons). A box is built only
// when the variables it needs bind, and only the widgets it places.
class XCViewXmlCreatorTAHIKCPP : public XCViewXmlCreatorMeter {
public:
    XCViewXmlCreatorTAHIKCPP(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    // Embeds "TAHIKCPP-status_off.png" (the state row then takes the height
    // of 66 pixels, otherwise its natural height) and builds the boxes.
    void buildBody(XmlNode* root, bool analog) override;

    // Null when API or AE does not bind.
    XCDriverControl* buildPowerBox(bool analog);
    // Null when IS_SLAVE does not bind.
    XCDriverControl* buildRelaysBox();

    XCWString relayOffImageId;
    int relayImageHeight = 0;

private:
    // horizontal[gap S0, label 34, gap S0, value 33, gap S0, button 33 (a
    // gap without one), gap S0], the label the caption id and " (unit)".
    // Takes the widgets.
    XCDriverLayout* valueRow(int captionId, const XCWString& unit, XCDriverControl* value,
                             XCDriverControl* button);
    // The reset button of a command variable (forced to 0, DIRECT).
    XCDriverControl* newCommandButton(int captionId, const wchar_t* variable);
};
