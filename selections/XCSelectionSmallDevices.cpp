#include "selections/XCSelectionSmallDevices.h"

#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"

void XCSelectionSmallDevices::setCaptionFont(XCDriverControl* widget, int horizontalAlign) {
    XCSelectionDocument::setFont(widget, 8.0, XCDriverControlFont::Normal, horizontalAlign,
                                 XCDriverControlFont::Center);
}

XCDriverControlCheck* XCSelectionSmallDevices::captionCheck(const XCWString& reference) {
    XCDriverControlCheck* check = XCSelectionChecks::multi();
    check->addVariable(reference.data());
    setCaptionFont(check, XCDriverControlFont::Left);
    return check;
}

XCDriverControlBox* XCSelectionSmallDevices::box(XCDriverLayout* layout, bool hidden) {
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = layout;
    box->hide = hidden;
    if (hidden)
        box->addText(L"X");
    return box;
}
