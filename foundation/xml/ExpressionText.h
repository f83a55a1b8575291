#pragma once

#include "foundation/text/XCStringT.h"

class XmlNode;

// Writes a condition held as an XML tree as formula text, without blanks.
// A node's kind is the text of its child "type" (or "Type"):
//   "AND", "OR": the operands joined by "&&" or "||", each in parentheses;
//   "E", "NE", "LT", "LTE", "GT", "GTE": the operands joined by "==", "!=",
//     "<", "<=", ">", ">="; "BET" and "BEF" by "==";
//   "VARIABLE": "[" + the child "variable" (or "Variable") + "]";
//   "VALUE": the child "value" (or "Value");
//   any other kind: the empty text.
// The operands are the children of the node's child "Expressions" (or
// "expressions"); an operator without either gives the empty text. So
// AND(GT(dev1.V, 10), LT(dev1.W, 5)) gives ([dev1.V]>10)&&([dev1.W]<5).
// out gets the small growth policy when it has none. Returns out.
XCWString& buildExpressionText(XCWString& out, const XmlNode& node);
