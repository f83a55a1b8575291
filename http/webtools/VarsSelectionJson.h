#pragma once

#include "foundation/text/XCStringT.h"

class JsonValue;
class XmlNode;

// The client's compact form of a variable selection dialog: the dialog's
// sheets become "tab" objects with their "text" and a "box" list, each box
// holding its "text", "hide" and a "check" list of the enabled check boxes
// ({"id", "horizontal", "vertical"}, the two numbers being the row and
// column counters of the layouts that hold the box), and a multi-check its
// "multiCheck" object. Gaps, images, labels and margins are dropped.
//
// Appends the conversion of root (the "varsSelection" element) to out (an
// object); false, with nothing appended, for a root of another name.
bool convertVarsSelectionToJson(const XmlNode* root, JsonValue& out);

// The JSON text of the whole answer ({"varsSelection": ...}); false for a
// root that is not "varsSelection".
bool writeVarsSelectionJsonText(const XmlNode* root, XCString& out);
