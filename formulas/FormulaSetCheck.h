#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

// Checks a set of named formulas (a name and a formula text each) before
// they are used: 0 when every one compiles and every name they use is in
// the set without a circle; 1 when a formula reaches itself through the
// names it uses (a shared dependency is no circle); 2 when a name is used
// that is not in the set; 3 when a formula does not compile. Only the first
// count names are checked, all of them for -1; the first failure is
// returned.
int checkFormulaSet(const std::vector<XCWString>& names, const std::vector<XCWString>& texts, int count);

// The language text of a formula result code.
void formulaErrorText(int code, XCWString& out);
// The text id that formulaErrorText looks up.
int formulaErrorTextId(int code);
