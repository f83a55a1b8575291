/*
 * Wraps the common part in a label element; the base class writes everything but the optional id,
 * and the font flag passes through unchanged.
 */
#include "views/framework/XCDriverControlLabel.h"

#include "views/framework/XCViewSink.h"

XCDriverControlLabel::XCDriverControlLabel() = default;

XCDriverControlLabel::~XCDriverControlLabel() = default;

void XCDriverControlLabel::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(L"label");
    if (!id.isEmpty())
        sink.leaf(L"id", id);
    describeCommon(sink, size, withFont);
    sink.close();
}
