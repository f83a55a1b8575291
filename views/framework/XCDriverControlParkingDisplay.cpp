/*
 * Writes a parking display as one flat element: the common part, then name, placement, arrow and
 * digit settings in a fixed order. Alignment and arrow are held as codes and become words only
 * here.
 */
#include "views/framework/XCDriverControlParkingDisplay.h"

#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCViewSink.h"

// Never null, so describe can write the arrow without the check that optional words need.
const wchar_t* parkingArrowWord(int code) {
    switch (code) {
    case 1:
        return L"UP";
    case 2:
        return L"DOWN";
    case 3:
        return L"LEFT";
    case 4:
        return L"RIGHT";
    default:
        return L"NONE";
    }
}

// Starts with three digits and arrow code 0, which is written as NONE.
XCDriverControlParkingDisplay::XCDriverControlParkingDisplay()
    : horizontalAlign(16), verticalAlign(16), maintainAspectRatio(true), digitColor(0), digits(3),
      arrowType(0), displayAnimation(false) {}

XCDriverControlParkingDisplay::~XCDriverControlParkingDisplay() = default;

void XCDriverControlParkingDisplay::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"parkingDisplay");
    describeCommon(sink, size, false);
    sink.leaf(L"displayName", displayName);
    sink.leafBool(L"maintainAspectRatio", maintainAspectRatio);
    // Written in every case, empty for a code without a word.
    sink.leaf(L"horizontalAlign", alignmentWord(horizontalAlign));
    sink.leaf(L"verticalAlign", alignmentWord(verticalAlign));
    sink.leaf(L"arrowType", parkingArrowWord(arrowType));
    sink.leafInt(L"digits", digits);
    sink.leafHex6(L"digitColor", digitColor);
    sink.leafBool(L"displayAnimation", displayAnimation);
    sink.close();
}
