/*
 * Writes a "box" element: the common part, a hide flag only when set, then the owned layout, which
 * describes itself into the same open element.
 */
#include "views/framework/XCDriverControlBox.h"

#include "views/framework/XCDriverLayout.h"
#include "views/framework/XCViewSink.h"

XCDriverControlBox::XCDriverControlBox() : layout(nullptr), hide(false) {}

XCDriverControlBox::~XCDriverControlBox() {
    // Frees whichever layout the public pointer holds now, so code replacing it must delete the
    // old one.
    delete layout;
}

std::pair<int, int> XCDriverControlBox::getLayoutSize() const {
    if (!layout)
        return {0, 0};
    const XCDriverLayout::NaturalSize natural = layout->getNaturalSize();
    return {natural.width, natural.height};
}

void XCDriverControlBox::describe(XCViewSink& sink, int size, bool withFont) const {
    sink.open(L"box");
    describeCommon(sink, size, withFont);
    if (hide)
        sink.leaf(L"hide", L"T");
    if (layout)
        layout->describe(sink, false, 0);
    sink.close();
}
