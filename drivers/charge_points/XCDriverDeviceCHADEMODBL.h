#pragma once

#include "drivers/framework/XCDriverDevice.h"

// The types "CHADEMO", "CHADEMODBL", "CHADEMOMIX": known by name, code and catalogue entry, but without a
// working driver. No object of this class is ever created: `create` answers
// no driver, so a configuration element of the types loads nothing.
class XCDriverDeviceCHADEMODBL : public XCDriverDevice {
public:
    ~XCDriverDeviceCHADEMODBL() override;

    // The creation the driver factories call for the types: no driver.
    static XCDriver* create();

protected:
    explicit XCDriverDeviceCHADEMODBL(XCDriverVars* variables);
};
