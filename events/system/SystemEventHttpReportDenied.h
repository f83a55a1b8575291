#pragma once

#include "events/system/SystemEvent.h"

// HTTP_REPORT_DENIED: the services of HTTP_REPORT_GRANTED, user refused.
class SystemEventHttpReportDenied : public SystemEvent {
public:
    SystemEventHttpReportDenied() : SystemEvent(4103, L"HTTP_REPORT_DENIED") {}
    ~SystemEventHttpReportDenied() override = default;
};
