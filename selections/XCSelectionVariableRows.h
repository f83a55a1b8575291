#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriverControlCheck;
class XCDriverLayout;
class XCDriverLayoutHorizontal;
class XCDriverLayoutMetrics;
class XmlNode;

// A plain list of selectable variables: one line per variable, its
// captioned check (holding the variable) beside a plain check, under a
// select-all line when the request asks for a graph or table; a notice in
// its place when no variable is offered.
class XCSelectionVariableRows {
public:
    struct Row {
        XCDriverControlCheck* label; // owned by the list once given
        XCWString reference;
    };

    // vertical [50, (G, select-all line at G), per row G and [label 80, G,
    // cell 20] at G, G, 50] as horizontal [G, vertical 100, G]; the lines
    // take the labels over. The select-all line is [gap 80, G, select-all
    // 20] with every reference in row order. Null, taking nothing, for no
    // row.
    static XCDriverLayoutHorizontal* build(const std::vector<Row>& rows, bool selectAll,
                                           const XCDriverLayoutMetrics* metrics);
    // horizontal [G, content 100 or the notice 100, G] written under the
    // root; the notice is the text id in "Arial" 150.0, bold, centred,
    // colour 200. Takes the content over.
    static void writeFrame(XmlNode* root, XCDriverLayout* content, int noticeTextId,
                           const XCDriverLayoutMetrics* metrics);
};
