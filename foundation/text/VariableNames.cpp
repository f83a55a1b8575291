#include "foundation/text/VariableNames.h"

#include <cwchar>

namespace {

const wchar_t* const kVirtualPrefixes[] = {L"R$CAL", L"R$EVE", L"R$PKC", L"R$DISC", L"R$ZONE"};

int32_t firstIndexOf(const XCWString& text, wchar_t c) {
    const wchar_t* p = text.data();
    for (int32_t i = 0; i < text.length(); ++i)
        if (p[i] == c)
            return i;
    return -1;
}

// head = the units before position, tail = the units after it. The text is
// a copy, so head and tail may be the caller's source string.
void cutAt(const XCWString& text, int32_t position, XCWString& head, XCWString& tail) {
    const XCWString whole(text);
    head.assignLeft(whole, position);
    tail.assignTail(whole, position + 1);
}

// Splits at the last c into head and tail; without one, whole goes to head
// and tail is emptied. False when there was no c.
bool cutAtLast(const XCWString& text, wchar_t c, XCWString& head, XCWString& tail) {
    const int32_t position = text.reverseFind(c);
    if (position < 0) {
        head = text;
        tail.assign(L"");
        return false;
    }
    cutAt(text, position, head, tail);
    return true;
}

// Cuts the name at its last ":": the part after it is split into device and
// variable, the part before it goes to before. Without a ":" the whole name
// is split, before is emptied and the result is false.
bool splitAtLastColon(const XCWString& name, XCWString& before, XCWString& device, XCWString& variable,
                      bool atLast) {
    const XCWString whole(name);
    const int32_t colon = whole.reverseFind(L':');
    if (colon < 0) {
        before.assign(L"");
        splitAtDot(whole, device, variable, atLast);
        return false;
    }
    XCWString after;
    cutAt(whole, colon, before, after);
    splitAtDot(after, device, variable, atLast);
    return true;
}

void appendScopePart(const XCWString& scope, const XCWString& qualifier, XCWString& out) {
    if (scope.isEmpty())
        return;
    out.append(scope);
    if (!qualifier.isEmpty()) {
        out.appendChar(L'@');
        out.append(qualifier);
    }
    out.appendChar(L':');
}

void appendDotted(const XCWString& device, const XCWString& variable, XCWString& out) {
    out.append(device);
    out.appendChar(L'.');
    out.append(variable);
}

} // namespace

void splitAtDot(const XCWString& name, XCWString& head, XCWString& tail, bool atLast) {
    // The events variables device of an event is named by the event, whose
    // name may hold dots; its own variables' names hold none.
    const bool eventDevice = name.length() > 6 && std::wcsncmp(name.data(), L"R$EVE_", 6) == 0;
    const int32_t position = atLast || eventDevice ? name.reverseFind(L'.') : firstIndexOf(name, L'.');
    if (position < 0) {
        const XCWString whole(name);
        head.assign(L"");
        tail = whole;
        return;
    }
    cutAt(name, position, head, tail);
}

void splitAtLastDot(const XCWString& name, XCWString& head, XCWString& tail) {
    head.setGrowthPolicy(XCWString::GrowthSmall);
    tail.setGrowthPolicy(XCWString::GrowthSmall);
    splitAtDot(name, head, tail, true);
}

void joinDotted(const XCWString& a, const XCWString& b, XCWString& out) {
    XCWString joined;
    appendDotted(a, b, joined);
    out = joined;
}

void splitQualifiedVariableName(const XCWString& name, XCWString& scope, XCWString& qualifier,
                                XCWString& device, XCWString& variable, bool atLast) {
    XCWString before;
    splitAtLastColon(name, before, device, variable, atLast);
    cutAtLast(before, L'@', scope, qualifier);
}

void splitGoBackVariableName(const XCWString& name, XCWString& scope, XCWString& qualifier, XCWString& goBack,
                             XCWString& goBackArgument, XCWString& device, XCWString& variable) {
    XCWString before;
    const bool scoped = splitAtLastColon(name, before, device, variable, false);
    scope.assign(L"");
    qualifier.assign(L"");
    goBack.assign(L"");
    goBackArgument.assign(L"");
    if (!scoped)
        return;

    const int32_t innerColon = before.reverseFind(L':');
    if (innerColon < 0) {
        XCWString head, tail;
        if (!cutAtLast(before, L'@', head, tail)) {
            scope = before;
        } else if (head.equals(L"GOBACK")) {
            goBack = head;
            goBackArgument = tail;
        } else {
            scope = head;
            qualifier = tail;
        }
        return;
    }
    XCWString scopePart, goBackPart;
    cutAt(before, innerColon, scopePart, goBackPart);
    cutAtLast(scopePart, L'@', scope, qualifier);
    if (!cutAtLast(goBackPart, L'@', goBack, goBackArgument))
        goBack.assign(L"Empty");
}

void splitVariablePrefix(const XCWString& name, XCWString& prefix, XCWString& rest) {
    const XCWString whole(name);
    prefix.assign(L"");
    rest.assign(L"");
    if (std::wcsncmp(whole.data(), L"R$", 2) != 0) {
        rest = whole;
        return;
    }
    for (const wchar_t* known : kVirtualPrefixes) {
        const int32_t length = static_cast<int32_t>(std::wcslen(known));
        if (std::wcsncmp(whole.data(), known, static_cast<size_t>(length)) == 0) {
            prefix.assign(known);
            rest.assignTail(whole, length + 1);
            return;
        }
    }
}

XCWString& joinQualifiedVariableName(const XCWString& scope, const XCWString& qualifier,
                                     const XCWString& device, const XCWString& variable, XCWString& out) {
    XCWString joined;
    appendScopePart(scope, qualifier, joined);
    appendDotted(device, variable, joined);
    out = joined;
    return out;
}

XCWString& joinGoBackVariableName(const XCWString& scope, const XCWString& qualifier,
                                  const XCWString& goBackArgument, const XCWString& device,
                                  const XCWString& variable, XCWString& out) {
    XCWString joined;
    appendScopePart(scope, qualifier, joined);
    if (!goBackArgument.isEmpty()) {
        joined.appendChars(L"GOBACK@");
        joined.append(goBackArgument);
        joined.appendChar(L':');
    }
    appendDotted(device, variable, joined);
    out = joined;
    return out;
}

void joinWithUnderscore(const XCWString& a, const XCWString& b, XCWString& out) {
    XCWString joined;
    if (!a.isEmpty()) {
        joined.append(a);
        joined.appendChar(L'_');
    }
    joined.append(b);
    out = joined;
}
