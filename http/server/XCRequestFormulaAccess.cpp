/*
 * Answers a formula's read checks from the request's view of the driver.
 */
#include "http/server/XCRequestFormulaAccess.h"

#include "drivers/framework/XCDriver.h"
#include "http/server/XCProcessHttpRequest.h"

// The reference is ignored: all variables of one driver share its answer.
bool XCRequestFormulaAccess::mayRead(const XCDriver& driver, const XCWString&) const {
    return m_request.seesDevice(driver);
}
