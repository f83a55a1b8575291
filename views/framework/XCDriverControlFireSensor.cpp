#include "views/framework/XCDriverControlFireSensor.h"

#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCViewSink.h"

XCDriverControlFireSensor::XCDriverControlFireSensor()
    : horizontalAlign(16), verticalAlign(16), maintainAspectRatio(true) {}

XCDriverControlFireSensor::~XCDriverControlFireSensor() = default;

void XCDriverControlFireSensor::describe(XCViewSink& sink, int size, bool) const {
    sink.open(L"fireSensor");
    describeCommon(sink, size, false);
    sink.leaf(L"sensorName", sensorName);
    sink.leafBool(L"maintainAspectRatio", maintainAspectRatio);
    // Written in every case, empty for a code without a word.
    sink.leaf(L"horizontalAlign", alignmentWord(horizontalAlign));
    sink.leaf(L"verticalAlign", alignmentWord(verticalAlign));
    sink.open(L"image");
    sink.leaf(L"imageId", imageId);
    sink.close();
    sink.close();
}
