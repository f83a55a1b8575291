/*
 * Writes a parking controller as one flat element: the common part, then its name and placement,
 * with the alignment codes turned into words.
 */
#include "views/framework/XCDriverControlParkingREJES.h"

#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCViewSink.h"

XCDriverControlParkingREJES::XCDriverControlParkingREJES()
    : horizontalAlign(16), verticalAlign(16), maintainAspectRatio(true) {}

XCDriverControlParkingREJES::~XCDriverControlParkingREJES() = default;

void XCDriverControlParkingREJES::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"parkingREJES");
    describeCommon(sink, size, false);
    // The element name differs from the field name; renaming the field must leave the written name
    // alone.
    sink.leaf(L"rejesName", controllerName);
    sink.leafBool(L"maintainAspectRatio", maintainAspectRatio);
    // Written in every case, empty for a code without a word.
    sink.leaf(L"horizontalAlign", alignmentWord(horizontalAlign));
    sink.leaf(L"verticalAlign", alignmentWord(verticalAlign));
    sink.close();
}
