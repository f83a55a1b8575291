#pragma once

#include "views/meters/XCViewXmlCreatorMeter.h"

// What the views of the FABIX panel indicators share: the five images every
// page embeds (the grey, green and red lamps, the open and closed relay) with
// the width of a lamp, and the pieces of an alarm's row (its caption, the
// state of its relay and the two buttons that set its type).
class XCViewXmlCreatorFABIX : public XCViewXmlCreatorMeter {
public:
    XCViewXmlCreatorFABIX(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    // Ids of the document's images; empty when the image was not found.
    XCWString statusGreenImageId;
    XCWString statusGreyImageId;
    XCWString statusRedImageId;
    XCWString relayOpenImageId;
    XCWString relayCloseImageId;
    // The width of a lamp (negative millimetres); 0 while no status image
    // was found.
    int lampWidth = 0;

protected:
    // Puts the five images into the document (ids change with every
    // request) and sets lampWidth.
    void writeImages(XmlNode* root);
    // The device's variable "<format n>" ("ALARMSTATE%d" and the like).
    XCWString numberedVariable(const wchar_t* format, int n) const;
    // Whether alarm n has a row: its ALARMSTATEn binds and its information
    // can be read.
    bool hasAlarm(int n) const;
    // The relay of alarm n: open at 0, closed at any other value.
    XCDriverControl* newAlarmRelayLamp(int n);
    // A label (caption font) of the language text textId filled with n by
    // the safe formatter.
    XCDriverControl* newNumberedCaption(int textId, int n) const;
    // The type buttons of alarm n on ALARMTYPEn: horizontal[gap S0, the
    // 5.0 button (open relay, tooltip 39058) 50, gap S1, the 4.0 button
    // (closed relay, tooltip 39054) 50].
    XCDriverLayout* buildAlarmTypeButtons(int n);
    // A value row: horizontal[gap S0, label 50, gap S0, value 50, gap S0].
    XCDriverLayout* buildValueRow(XCDriverControl* label, XCDriverControl* value);
};
