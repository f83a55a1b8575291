/*
 * Writes a "showDeviceEvents" element, sharing its grouping words and time range output with the
 * logger button.
 */
#include "views/framework/XCDriverControlShowDeviceEvents.h"

#include "views/framework/XCDriverControlShowLogger.h"
#include "views/framework/XCViewSink.h"
#include "views/framework/writeImageXml.h"

// A grouping of -1 has no word, so "groupBy" is left out until a code from 0 to 4 is set.
XCDriverControlShowDeviceEvents::XCDriverControlShowDeviceEvents()
    : button(true), grouping(-1), imageFile(L"") {}

XCDriverControlShowDeviceEvents::~XCDriverControlShowDeviceEvents() = default;

void XCDriverControlShowDeviceEvents::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(L"showDeviceEvents");
    describeCommon(sink, size, withFont);
    sink.leafBool(L"button", button);
    describeImage(sink, nullptr, imageFile, 16, 16, true, true, L"image");
    if (const wchar_t* word = loggerGroupingWord(grouping))
        sink.leaf(L"groupBy", word);
    describeLoggerRange(sink, begin, end);
    // Each device becomes its own leaf; an empty list writes none.
    for (const XCWString& device : devices)
        sink.leaf(L"device", device);
    sink.close();
}
