#pragma once

// The mark of a charge-point driver (the charge-point base of the charge
// point family): services beside the families find the charge points of
// the communication system by it, without naming a model.
class XCChargePointDriver {
public:
    virtual ~XCChargePointDriver() = default;
};
