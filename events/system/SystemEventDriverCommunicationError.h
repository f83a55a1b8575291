#pragma once

#include "events/system/SystemEvent.h"

// A driver stopped hearing from its device and entered the time-out status;
// the text posted with it is the driver's name.
class SystemEventDriverCommunicationError : public SystemEvent {
public:
    const wchar_t* getName() const override { return L"DRIVER_COMM_ERROR"; }
    int getCode() const override { return 46; }
};
