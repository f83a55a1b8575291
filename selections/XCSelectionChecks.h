#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriverControlCheck;
struct XCSelectionCheckImages;

// The check boxes of the selection documents, by role:
//   cell        a plain check holding one reference;
//   row toggle  a multi-check without text holding a row's references of one
//               column, showing the document's two check images;
//   row label   a multi-check with the row caption holding the whole row;
//   select-all  a multi-check captioned with text id 183;
//   header      a multi-check with a caption ("L1", a text id) holding its
//               column or group.
class XCSelectionChecks {
public:
    enum : int { kSelectAllTextId = 183 };

    static XCDriverControlCheck* cell(const XCWString& reference);
    // How a cell is made from the outcome of the offer test:
    //   OnlySelectable     a cell only for a selectable variable;
    //   DisabledWithout    a cell for every existing variable, holding the
    //                      reference only when selectable, else disabled;
    //   DisabledWith       a cell for every existing variable, always
    //                      holding the reference, disabled when not
    //                      selectable.
    // Null for a missing variable (and, by the first rule, for one that is
    // not selectable).
    enum CellRule { OnlySelectable = 0, DisabledWithout = 1, DisabledWith = 2 };
    static XCDriverControlCheck* cellByRule(CellRule rule, const XCWString& reference, int outcome);
    static XCDriverControlCheck* multi();
    // A cell captioned with the variable's own description (a text fragment,
    // or plain text, escaped when written, when it is not one), in the
    // regular 8.0 font, the box on the left of its caption.
    static XCDriverControlCheck* described(const XCWString& reference, const char* description);
    static XCDriverControlCheck* rowToggle(const std::vector<XCWString>& references,
                                           const XCSelectionCheckImages& images);
    static XCDriverControlCheck* selectAll();
    // A multi-check captioned with the literal text.
    static XCDriverControlCheck* header(const wchar_t* caption);
    // A multi-check captioned with the text id.
    static XCDriverControlCheck* headerTextId(int textId);

    static void addAll(XCDriverControlCheck* check, const std::vector<XCWString>& references);
};
