#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriverControlCheck;
class XCDriverLayout;
class XCDriverLayoutMetrics;
struct VariableInfo;

// The numbered input lists of the selections (counters, inputs, outputs of
// concentrators, the host box, line gateways and their modules): every
// offered variable is a check box with its own caption, and a sheet lays
// its boxes out by one of three rules.
class XCSelectionInputList {
public:
    // How a sheet lays out its n boxes:
    //   Spread      one column, the boxes spread evenly down it, at 75 %
    //               beside a gap of 25 %;
    //   TwoColumns  one box per row up to 12 boxes, from 13 on two columns
    //               (the first half down the left one);
    //   ThreeColumns one box per row up to 16 boxes, from 17 on three
    //               columns of a third each.
    enum Rule { Spread, TwoColumns, ThreeColumns };

    // A check box holding the reference, captioned with the variable's
    // description and, when its unit text is not empty, " (", the unit and
    // ")"; "MS Sans serif" 8, NORMAL, right and centred, the box itself
    // aligned left and centred.
    static XCDriverControlCheck* captionedCheck(const XCWString& reference, const VariableInfo& info);

    // The page of the boxes by the rule, owning them; null, taking nothing,
    // for no box.
    static XCDriverLayout* page(Rule rule, const std::vector<XCDriverControlCheck*>& checks,
                                const XCDriverLayoutMetrics* metrics);
};
