#pragma once

#include "foundation/text/XCStringT.h"

class XCDriverControl;
class XCDriverControlBox;
class XCDriverControlCheck;
class XCDriverLayout;

// The widgets the selections of the small devices (Bevux, RFManager, NURIL,
// SOSUALARM) share: the caption font, the captioned check of a row and the
// box that frames a column or a grid.
class XCSelectionSmallDevices {
public:
    // "MS Sans serif" 8.0, normal, vertically centred, colour 0, mask 60.
    static void setCaptionFont(XCDriverControl* widget, int horizontalAlign);
    // A multi-check holding the reference, in the left-aligned caption font;
    // the caller adds the caption.
    static XCDriverControlCheck* captionCheck(const XCWString& reference);
    // A box holding (and owning) the layout, with the caption "X" and hidden
    // when hidden is set (the caller captions a shown box).
    static XCDriverControlBox* box(XCDriverLayout* layout, bool hidden);
};
