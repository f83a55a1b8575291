#pragma once

#include "foundation/text/XCStringT.h"

// A charging tag of a users-by-charger user: its name (the user parameter
// "TAGNAME") and its id (the user parameter "TAGID"), which the charge
// records carry.
struct XCGUsersTag {
    XCWString name;
    XCWString id;
};
