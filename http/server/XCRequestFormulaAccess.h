#pragma once

#include "formulas/FormulaReadAccess.h"

class XCProcessHttpRequest;

// The read access of a formula that arrives with a request: a variable may
// be read when the request's user sees the variable's driver
// (XCProcessHttpRequest::seesDevice), so a formula shows no more than the
// user could ask for directly.
class XCRequestFormulaAccess : public FormulaReadAccess {
public:
    // The request must outlive the evaluations.
    explicit XCRequestFormulaAccess(XCProcessHttpRequest& request) : m_request(request) {}
    bool mayRead(const XCDriver& driver, const XCWString& reference) const override;

private:
    XCProcessHttpRequest& m_request;
};
