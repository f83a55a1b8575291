#pragma once

#include "events/system/SystemEvent.h"

// DRIVER_COMM_ERROR: XCDriver::setStatus, when a driver's status changes to 34 (timeout).
class SystemEventDriverCommunicationError : public SystemEvent {
public:
    SystemEventDriverCommunicationError() : SystemEvent(46, L"DRIVER_COMM_ERROR") {}
    ~SystemEventDriverCommunicationError() override = default;
};
