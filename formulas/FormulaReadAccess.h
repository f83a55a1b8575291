#pragma once

#include "foundation/text/XCStringT.h"

class XCDriver;

// Decides whether a formula may read a variable, for formulas that arrive
// with a request and so must see no more than the requesting user may. The
// layer that knows the user (the HTTP services) implements it and hands it
// to the evaluator (XCPolaca::setReadAccess). Events, calculated variables
// and the other virtual drivers evaluate without one: their formulas come
// from the configuration and read every variable.
class FormulaReadAccess {
public:
    virtual ~FormulaReadAccess() = default;
    // The reference (as written in the formula, without brackets) has been
    // bound to a variable of the driver; true when the formula may read it.
    virtual bool mayRead(const XCDriver& driver, const XCWString& reference) const = 0;
};
