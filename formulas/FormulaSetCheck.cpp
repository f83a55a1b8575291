/*
 * Follows the names used by a formula depth first, compiling each formula on the way, and stops at
 * the first failure. Every start name gets its own tree of XCTreeNode, whose path back to the root
 * reveals a circle. The rest maps formula result codes to language texts.
 */
#include "formulas/FormulaSetCheck.h"

#include <algorithm>

#include "formulas/XCEvaluator.h"
#include "formulas/XCTreeNode.h"
#include "foundation/text/LanguageTable.h"

namespace {

// Text ids of the codes 62 to 107.
const int kFormulaTextIdsFrom62[] = {32740, 32741, 32742, 33934, 33936, 33935, 33937, 33958, 33959, 33961,
                                     34196, 34197, 34501, 34198, 34199, 34200, 34201, 34202, 34203, 34913,
                                     34915, 34914, 34916, 34917, 34918, 35233, 35234, 35370, 35364, 35371,
                                     35365, 35372, 35366, 35375, 35369, 35373, 35367, 35374, 35368, 35593,
                                     35594, 35595, 35596, 35765, 35766, 35767};

// With A using B and B using A, the walk goes from A to B, finds A in the path and returns 1. If B
// and C both use D, D is visited once under each, which is no circle.
int checkFormulaNode(XCTreeNode& node, const std::vector<XCWString>& names,
                     const std::vector<XCWString>& texts) {
    size_t index = 0;
    // Of duplicate names the first one counts.
    while (index < names.size() && !(names[index] == node.getName()))
        ++index;
    // A name without a text at the same index is treated like an unknown name.
    if (index >= names.size() || index >= texts.size())
        return 2;
    XCEvaluator evaluator(texts[index]);
    if (evaluator.compile() == -1)
        return 3;
    std::vector<XCWString> used;
    evaluator.getPolaca().collectFormulaNames(used);
    for (const XCWString& name : used) {
        if (node.hasInPath(name))
            return 1;
        const int result = checkFormulaNode(*node.addChild(name), names, texts);
        if (result != 0)
            return result;
    }
    return 0;
}

} // namespace

int checkFormulaSet(const std::vector<XCWString>& names, const std::vector<XCWString>& texts, int count) {
    // The count limits only the starting names; formulas they use are checked even beyond it. A
    // count larger than the set is cut to its size.
    const size_t limit = count < 0 ? names.size() : std::min(names.size(), static_cast<size_t>(count));
    for (size_t i = 0; i < limit; ++i) {
        XCTreeNode root(names[i]);
        const int result = checkFormulaNode(root, names, texts);
        if (result != 0)
            return result;
    }
    return 0;
}

int formulaErrorTextId(int code) {
    // Code 1 gives 32556 and code 61 gives 32616. Code 62 starts the table at index 0, and 107
    // reads its last entry, index 45.
    if (code >= 1 && code <= 61)
        return 32555 + code;
    if (code >= 62 && code <= 107)
        return kFormulaTextIdsFrom62[code - 62];
    // Codes outside 1 to 107, zero and negative ones included, share this text.
    return 32617;
}

void formulaErrorText(int code, XCWString& out) {
    getLanguageString(formulaErrorTextId(code), out);
}
