#pragma once

// The report service: an empty service the engine root owns.
class XCReportServer {
public:
    XCReportServer();
    virtual ~XCReportServer();
    XCReportServer(const XCReportServer&) = delete;
    XCReportServer& operator=(const XCReportServer&) = delete;

    static XCReportServer* getInstance();
};
