#pragma once

#include "drivers/remote_engines/XCDriverVirtualEngine.h"

// The driver of another server of this product: types "TVS7000" (the
// server model with set-up pages of its own: setupEnabled) and "TELVARO".
// Only "TVS7000" reads the remote firmware version and answers the set-up
// requests 1 (read the remote system configuration), 2 (write its NTP
// servers) and 52 (firmware upgrade); both answer 29 (connection test).
//
// The request documents of the client carry the remote user and password
// ("deviceParams"); no answer gives them back.
class XCDriverVirtualTVS : public XCDriverVirtualEngine {
public:
    // Set-up request types.
    enum SetupRequest {
        RequestReadSetup = 1,
        RequestWriteNtp = 2,
        RequestConnection = 29,
        RequestFirmware = 52
    };

    explicit XCDriverVirtualTVS(int setupEnabled);
    ~XCDriverVirtualTVS() override;

    const wchar_t* getType() const override { return setupEnabled ? L"TVS7000" : L"TELVARO"; }
    void writeDescriptionXml(XCString& out) override;
    int writeGroupsXml(XmlNode* node) override;
    bool acceptsChildren() const override { return !automaticVars; }
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // Another server of this product needs no identification.
    int queryDeviceId(const XCString&, const XCString&) override { return IdentifyOk; }
    bool readRemoteVersion() override;
    XCWString getRemoteVersionText() const { return getRemoteVersion(); }

    int activityWindowMs() const override { return 30000; }
    int activeStatusPeriodMs() const override { return 5000; }
    int idleStatusPeriodMs() const override { return 60000; }
    int recordsDownloadSpan() const override { return 120; }
    int defaultMaxDownloadRegisters() const override { return 50; }
    int defaultInactivityDownloadTime() const override { return 0; }
    int defaultDownloadPeriod() const override { return 7200; }
    int configCheckPeriodMinutes() const override { return 5; }
    int maxRequestLength() const override { return 3000; }
    int reservedLimit() const override { return 50; }
    int reservedSwitch() const override { return 0; }
    bool isSetupEnabled() const { return setupEnabled; }

    // True for a host name (letters, digits, "-" in dot-separated labels of
    // at most 63 characters, 253 in all) or an IPv4 or IPv6 address.
    static bool isHostNameOrAddress(const XCWString& text);

protected:
    int testConnection(XmlDocument* document);
    int readSetup(XCHttpTaskProgress* progress, XmlDocument* document);
    int writeNtpServers(XCHttpTaskProgress* progress, XmlDocument* document);
    int upgradeRemoteFirmware(XCHttpTaskProgress* progress, XmlDocument* document);
    // The pause between two progress steps while the remote server
    // installs a firmware image.
    virtual int firmwareStepMs() const { return 3000; }

    bool setupEnabled;
};
