#pragma once

#include "foundation/text/XCStringT.h"

// The grammar of variable names. A variable is named device "." variable; a
// reference may put a scope, an optional "@" qualifier and a ":" in front
// of it, and a history query a go-back marker:
//
//   [scope ["@" qualifier] ":"] ["GOBACK" "@" argument ":"] device "." variable
//
// The virtual devices of the system are named by a reserved prefix ("R$CAL",
// "R$EVE", "R$PKC", "R$DISC", "R$ZONE"), one separator character and the
// rest of the name. An event's variables device ("R$EVE_" and the event's
// name) may hold dots: a name that begins with it has its device before
// its last ".".
//
// Inputs and outputs may be the same string object: every operation reads
// its input completely before it writes an output.

// Splits at the first "." (the last one with atLast, or for a name of an
// event's variables device): head before it, tail after it. Without a "." the head is empty and the tail is
// the whole name.
void splitAtDot(const XCWString& name, XCWString& head, XCWString& tail, bool atLast);

// splitAtDot at the last "."; both outputs get the small growth policy.
void splitAtLastDot(const XCWString& name, XCWString& head, XCWString& tail);

// out = a "." b.
void joinDotted(const XCWString& a, const XCWString& b, XCWString& out);

// Splits [scope ["@" qualifier] ":"] device "." variable. The name is cut at
// its last ":"; the part after it is split with splitAtDot (atLast as
// given), the part before it is the scope, cut at its last "@" into scope
// and qualifier when it holds one. Without a ":" scope and qualifier are
// empty and the whole name is split into device and variable.
void splitQualifiedVariableName(const XCWString& name, XCWString& scope, XCWString& qualifier,
                                XCWString& device, XCWString& variable, bool atLast);

// Splits a go-back name. The part after the last ":" gives device and
// variable (first "."). The part before it:
//   - without a further ":" it is cut at its last "@": a head of exactly
//     "GOBACK" gives goBack "GOBACK" and the argument, any other head scope
//     and qualifier; without "@" it is the scope;
//   - with a further ":" (its last one), the text before that colon is the
//     scope part (cut at its last "@" into scope and qualifier when it holds
//     one) and the text after it the go-back part, cut at its last "@" into
//     goBack and argument; a go-back part without "@" gives goBack "Empty".
// Outputs not set this way are empty.
void splitGoBackVariableName(const XCWString& name, XCWString& scope, XCWString& qualifier, XCWString& goBack,
                             XCWString& goBackArgument, XCWString& device, XCWString& variable);

// Splits a virtual-device prefix off a name. Both outputs are emptied
// first. A name not beginning with "R$" gives an empty prefix and the whole
// name as rest; a name beginning with one of the five prefixes gives the
// prefix and what follows the prefix and one separator character. A name
// beginning with "R$" and no known prefix leaves both outputs empty.
void splitVariablePrefix(const XCWString& name, XCWString& prefix, XCWString& rest);

// out = [scope ["@" qualifier] ":"] device "." variable, the qualifier being
// written only with a non-empty scope and the "." also for an empty device.
// Returns out.
XCWString& joinQualifiedVariableName(const XCWString& scope, const XCWString& qualifier,
                                     const XCWString& device, const XCWString& variable, XCWString& out);

// out = the scope part as joinQualifiedVariableName writes it, then
// "GOBACK@" argument ":" when the argument is not empty, then device "."
// variable. Returns out.
XCWString& joinGoBackVariableName(const XCWString& scope, const XCWString& qualifier,
                                  const XCWString& goBackArgument, const XCWString& device,
                                  const XCWString& variable, XCWString& out);

// out = a "_" b, or b alone when a is empty.
void joinWithUnderscore(const XCWString& a, const XCWString& b, XCWString& out);
