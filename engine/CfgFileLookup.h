#pragma once

#include "foundation/text/XCStringT.h"

// Styles, screens, reports and discriminators are stored in the
// configuration folder in files named id + "." + name + "." + extension;
// these look-ups find one part from the other.
enum CfgFileKind {
    CfgFileStyle,        // "xsty"
    CfgFileScreen,       // "xscn" (by name also "XSCN")
    CfgFileReport,       // "xrpt"
    CfgFileDiscriminator // "XDCT", by id only
};

// The id of the kind's file with that name; false when none matches, the
// kind has no look-up by name, or the name could widen the search (it holds
// a wildcard, a separator, a control character or is empty).
bool findCfgFileIdByName(CfgFileKind kind, const XCWString& name, XCWString& id);
// The name of the kind's file with that id, under the same rules.
bool findCfgFileNameById(CfgFileKind kind, const XCWString& id, XCWString& name);
