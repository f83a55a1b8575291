/*
 * Writes a bay sensor as one flat element: the common part, then its name, type, placement and
 * busy time.
 */
#include "views/framework/XCDriverControlParkingSensor.h"

#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCViewSink.h"

XCDriverControlParkingSensor::XCDriverControlParkingSensor()
    : horizontalAlign(16), verticalAlign(16), maintainAspectRatio(true), busyTime(0) {}

XCDriverControlParkingSensor::~XCDriverControlParkingSensor() = default;

void XCDriverControlParkingSensor::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"parkingSensor");
    describeCommon(sink, size, false);
    sink.leaf(L"sensorName", sensorName);
    // The type is free text written as it stands, unlike the alignments, which are codes looked up
    // as words.
    sink.leaf(L"type", type);
    sink.leafBool(L"maintainAspectRatio", maintainAspectRatio);
    // Written in every case, empty for a code without a word.
    sink.leaf(L"horizontalAlign", alignmentWord(horizontalAlign));
    sink.leaf(L"verticalAlign", alignmentWord(verticalAlign));
    sink.leafInt(L"busyTime", busyTime);
    sink.close();
}
