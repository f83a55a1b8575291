#include "http/server/XCRequestFormulaAccess.h"

#include "drivers/framework/XCDriver.h"
#include "http/server/XCProcessHttpRequest.h"

bool XCRequestFormulaAccess::mayRead(const XCDriver& driver, const XCWString& reference) const {
    const XCWString name = driver.getName();
    return m_request.hasDeviceRight(name.data() ? name.data() : L"");
}
