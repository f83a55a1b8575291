/*
 * Writes a counter display as one flat element: the common part, then name, placement, digit
 * count, two colors and the counter number.
 */
#include "views/framework/XCDriverControlParkingRIzuviza.h"

#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCViewSink.h"

XCDriverControlParkingRIzuviza::XCDriverControlParkingRIzuviza()
    : horizontalAlign(16), verticalAlign(16), maintainAspectRatio(true), digitColor(0), matrixColor(0),
      digits(3), counter(0) {}

XCDriverControlParkingRIzuviza::~XCDriverControlParkingRIzuviza() = default;

void XCDriverControlParkingRIzuviza::describe(XCViewSink& sink, int size, bool) const {
    // This name differs from the class name and is part of the written document, so renaming the
    // class must not change it.
    sink.open(L"parkingDazidIveruru");
    describeCommon(sink, size, false);
    sink.leaf(L"displayName", displayName);
    sink.leafBool(L"maintainAspectRatio", maintainAspectRatio);
    // Written in every case, empty for a code without a word.
    sink.leaf(L"horizontalAlign", alignmentWord(horizontalAlign));
    sink.leaf(L"verticalAlign", alignmentWord(verticalAlign));
    sink.leafInt(L"digits", digits);
    sink.leafHex6(L"digitColor", digitColor);
    sink.leafHex6(L"matrixColor", matrixColor);
    sink.leafInt(L"counter", counter);
    sink.close();
}
