/*
 * Writes a message sign as one flat element: the common part, then its name, placement and
 * animation flag.
 */
#include "views/framework/XCDriverControlParkingNPVMS.h"

#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCViewSink.h"

XCDriverControlParkingNPVMS::XCDriverControlParkingNPVMS()
    : horizontalAlign(16), verticalAlign(16), maintainAspectRatio(true), displayAnimation(false) {}

XCDriverControlParkingNPVMS::~XCDriverControlParkingNPVMS() = default;

void XCDriverControlParkingNPVMS::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"parkingNPVMS");
    // The caller's font flag is ignored and false passed on, so asking for a font has no effect on
    // this control.
    describeCommon(sink, size, false);
    sink.leaf(L"displayName", displayName);
    sink.leafBool(L"maintainAspectRatio", maintainAspectRatio);
    // Written in every case, empty for a code without a word.
    sink.leaf(L"horizontalAlign", alignmentWord(horizontalAlign));
    sink.leaf(L"verticalAlign", alignmentWord(verticalAlign));
    sink.leafBool(L"displayAnimation", displayAnimation);
    sink.close();
}
