#pragma once

#include <memory>
#include <mutex>

#include "drivers/framework/ConverterLineSupport.h"
#include "drivers/framework/XCDriverConnectionBase.h"

class XCLINENOTU;

// The converter line "COM_NOTU": devices on an RS-485 bus behind a NOTU
// converter, polled over the inner line of the configured channel type. The
// converter's set-up is read and written through its JSON interface with a
// login token, by one XCLINENOTU client that the line shares with whoever
// created it (the client lives as long as its last holder).
//
// Before its first cycle the line logs in and reads the converter's device
// information; only a converter whose "SerialId" is 872 is polled. Until the
// check passes the line does not poll, and after two failed checks every
// other cycle puts it into status 34.
//
// The shared client keeps target, credentials and token between calls, so
// the polling thread's check and the set-up requests each hold the client's
// session for their whole sequence of calls.
class XCDriverConnectionNOTU : public XCDriverConnectionBase {
public:
    static const int kExpectedSerialId = 872;
    // The longest wait for the shared client.
    static const int kSessionWaitMs = 120000;

    // A null client throws Domain::CoreExceptionNS::CoreException code 0.
    explicit XCDriverConnectionNOTU(std::shared_ptr<XCLINENOTU> client);
    ~XCDriverConnectionNOTU() override;

    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    bool matchesConfig(const XmlNode* element, bool compareType) const override;
    const wchar_t* getType() const override { return L"COM_NOTU"; }
    // The base description, then "<embeddedInfo><version>..</version>
    // </embeddedInfo>" once the firmware version is known.
    void writeDescriptionXml(XCString& out) override;
    // The start-up check, then the ordinary cycle.
    void pollCycle() override;

    // Types 29, and 1, 34, 47: the protocol and serial-port set-up as
    // "deviceCfg", with the converter's firmware and serial number.
    int requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                         XmlDocument* document) override;
    int readConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                            XmlDocument* document) override;
    // Types 2, 33, 46: the protocol and data port of the root to the
    // converter (the serial port is not written).
    int writeConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                             XmlDocument* document) override;

    std::shared_ptr<XCLINENOTU> getClient() const { return m_client; }
    ConverterLineKeys getKeys() const;
    // What the passed check found; empty before.
    XCWString getFirmwareVersion() const;
    XCWString getSerialNumber() const;
    XCWString getModel() const;
    XCWString getDeviceId() const;

private:
    // Logs in with the line's target and the credentials; a failure is
    // logged with the line's address and set-up port.
    bool connectClient(const ConverterLineKeys& keys, const XCWString& user, const XCWString& password);
    bool runStartupCheck();

    std::shared_ptr<XCLINENOTU> m_client;
    mutable std::mutex m_keysMutex;
    ConverterLineKeys m_keys;
    XCWString m_firmware;
    XCWString m_serialNumber;
    XCWString m_model;
    XCWString m_deviceId;
    // Polling thread only.
    int m_checkTries;
    bool m_needsCheck;
};
