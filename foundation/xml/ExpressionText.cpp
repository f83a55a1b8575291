/*
 * Renders a condition tree as formula text by recursion: a node is a variable, a value, or an
 * operator whose operands are rendered by the same function and joined. The operator table decides
 * which other kinds are known and how their operands are written.
 */
#include "foundation/xml/ExpressionText.h"

#include "foundation/xml/XmlNode.h"

namespace {

// The text of the child called name, else of the child called altName,
// else the empty text.
void childText(const XmlNode& node, const wchar_t* name, const wchar_t* altName, XCWString& out) {
    // Presence decides, not content: an empty child called name still hides the one called
    // altName.
    const XmlNode* child = node.findNode(name);
    if (child == nullptr)
        child = node.findNode(altName);
    out.assign(child != nullptr ? child->getText().data() : L"");
}

struct Operator {
    const wchar_t* type;
    const wchar_t* text;
    bool parenthesised;
};

// Only the logical operators put their operands in parentheses. An OR of a and b inside an AND
// with c gives ((a)||(b))&&(c), which keeps the grouping whatever the precedence.
const Operator kOperators[] = {
    {L"AND", L"&&", true},  {L"OR", L"||", true},   {L"E", L"==", false}, {L"NE", L"!=", false},
    {L"LT", L"<", false},   {L"LTE", L"<=", false}, {L"GT", L">", false}, {L"GTE", L">=", false},
    {L"BET", L"==", false}, {L"BEF", L"==", false},
};

} // namespace

XCWString& buildExpressionText(XCWString& out, const XmlNode& node) {
    out.ensureGrowthPolicy(XCWString::GrowthSmall);
    out.assign(L"");
    XCWString type;
    childText(node, L"type", L"Type", type);

    if (type.equals(L"VARIABLE")) {
        XCWString variable;
        childText(node, L"variable", L"Variable", variable);
        out.appendChar(L'[');
        out.append(variable);
        out.appendChar(L']');
        return out;
    }
    if (type.equals(L"VALUE")) {
        XCWString value;
        childText(node, L"value", L"Value", value);
        out.append(value);
        return out;
    }

    const Operator* op = nullptr;
    for (const Operator& candidate : kOperators)
        if (type.equals(candidate.type))
            op = &candidate;
    if (op == nullptr)
        return out;
    const XmlNode* operands = node.findNode(L"Expressions");
    if (operands == nullptr)
        operands = node.findNode(L"expressions");
    if (operands == nullptr)
        return out;

    bool first = true;
    for (auto child = operands->childrenBegin(); child != operands->childrenEnd(); ++child) {
        XCWString operand;
        // Each operand gets its own string, because the call empties the one it is given.
        buildExpressionText(operand, **child);
        // The operator goes before every operand but the first: three operands under "AND" give
        // (a)&&(b)&&(c), a single one gives just (a).
        if (!first)
            out.appendChars(op->text);
        first = false;
        if (op->parenthesised)
            out.appendChar(L'(');
        out.append(operand);
        if (op->parenthesised)
            out.appendChar(L')');
    }
    return out;
}
