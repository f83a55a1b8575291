#pragma once

#include "foundation/text/XCStringT.h"
#include "views/framework/XCXmlCreatorView.h"

class XCDriverControlValue;
class XmlDocument;
class XmlNode;
struct VariableInfo;

// What the views of the virtual devices (calculated variables, zones,
// events, discriminators) share: their document names the device without
// its virtual-device prefix ("R$CAL_Plant" is shown as "Plant"), they show
// only the variables flagged for SCADA, and the events and discriminator
// views show a state with three images of their own.
class XCViewXmlCreatorVirtualDevice : public XCXmlCreatorView {
public:
    XCViewXmlCreatorVirtualDevice(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorVirtualDevice() override;

    // Under root, the status line and one row per variable offered for
    // SCADA (caption with its unit, and the value with the limits of the
    // device's view set-up), in the order of the captions' display texts;
    // a notice in words when there is none. 1.
    int buildVariableList(XmlNode* root);

protected:
    // The variables the list leaves out: the status and its date.
    static bool isListFrameVariable(const XCWString& name);
    // The root "varsViewer" with "id" (the change GUID), "device" (the name
    // after the virtual-device prefix) and "type".
    XmlNode* writeVirtualFrame(XmlDocument& document, const wchar_t* type);
    // The variable's information when the driver enables it and offers it
    // for SCADA (bit 4); the handle is given back in every case.
    bool readScadaVariable(const wchar_t* name, VariableInfo& info);
    // "<device name>.<name>".
    XCWString reference(const wchar_t* name) const;

    // The grayed, red and green state images "<prefix>-status_grayed.png",
    // "...red.png", "...green.png", in that order; an image that cannot be
    // read is not written and its id stays empty.
    void writeStateImages(XmlNode* root, const wchar_t* prefix);
    // A condition over the reference: 1 shows the green image with the
    // tooltip oneTooltip, 0 the grayed image with zeroTooltip; any other
    // value the widget's default display.
    XCDriverControl* newStateCondition(const XCWString& ref, int oneTooltip, int zeroTooltip) const;
    // A value (bold, centred) bound to the reference with the variable's
    // selection kinds, factor and decimals; the pattern when not null.
    XCDriverControlValue* newCentredValue(const XCWString& ref, const VariableInfo& info,
                                          const wchar_t* pattern) const;
    // A centred label "<html><p align="center"> " + the description + tail.
    // The description is shown as text: markup in it is escaped, so a
    // configured description cannot change how the client draws the page.
    XCDriverControl* newHtmlCaption(const VariableInfo& info, const wchar_t* tail) const;

    XCWString m_grayedImage;
    XCWString m_redImage;
    XCWString m_greenImage;
};
