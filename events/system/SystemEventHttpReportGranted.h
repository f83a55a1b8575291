#pragma once

#include "events/system/SystemEvent.h"

// HTTP_REPORT_GRANTED: html5Api "report.json" and reports "reportLayout.xml", user allowed.
class SystemEventHttpReportGranted : public SystemEvent {
public:
    SystemEventHttpReportGranted() : SystemEvent(4102, L"HTTP_REPORT_GRANTED") {}
    ~SystemEventHttpReportGranted() override = default;
};
