#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "drivers/framework/ConverterLineSupport.h"
#include "drivers/framework/XCDriverConnectionBase.h"

class XCLELUNPlus;

// The converter line "COM_LELUNPLUS": devices on an RS-485 bus behind a
// TCP/UDP-to-RS-485 converter whose set-up is served over HTTP. Polling runs
// over the inner line of the configured channel type ("UDP", "TCP" or
// "ModbusTCP") to the converter's data port; the set-up requests (read,
// write, network by MAC, firmware) talk to its set-up port with an
// XCLELUNPlus client made for the request, with the credentials of the
// request document.
//
// Before its first cycle the line reads the converter's firmware version
// from "/device-id"; until that succeeds it does not poll, and after two
// failed checks every other cycle puts it into status 34.
//
// Threads: the keys and the version are read by the polling thread's check
// and by the HTTP threads' requests and descriptions, and changed by a
// network request, so they are kept under a mutex of their own.
class XCDriverConnectionLELUNPLUS : public XCDriverConnectionBase {
public:
    XCDriverConnectionLELUNPLUS();
    ~XCDriverConnectionLELUNPLUS() override;

    // The line keys, then the driver and inner line keys; 0 for a channel
    // type the line cannot run over.
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    bool matchesConfig(const XmlNode* element, bool compareType) const override;
    const wchar_t* getType() const override { return L"COM_LELUNPLUS"; }
    // The base description, then "<embeddedInfo><version>..</version>
    // </embeddedInfo>" once the firmware version is known.
    void writeDescriptionXml(XCString& out) override;
    // Posts the image to "/upgrade.cgi"; on success the version becomes the
    // firmware version of the line.
    bool upgradeFirmware(const uint8_t* bytes, int count, const wchar_t* version) override;
    // The start-up check, then the ordinary cycle.
    void pollCycle() override;

    // Types 29, and 1, 34, 47: the converter's set-up as "deviceCfg", with
    // its identification ("deviceId") when it answers one.
    int requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                         XmlDocument* document) override;
    int readConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                            XmlDocument* document) override;
    // Types 2, 33, 46: the set-up of the "deviceCfg" root to the converter.
    int writeConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                             XmlDocument* document) override;
    // Type 32: the network text to the converter's MAC; the line then talks
    // to the new address and waits (up to eleven reads 500 ms apart) until
    // the converter answers there.
    int writeConverterNetwork(XCDriverConnection* line, XCHttpTaskProgress* progress,
                              XmlDocument* document) override;
    // Type 52: the "firmwareFile" image to "/upgrade.cgi", then 80 seconds
    // while the converter restarts.
    int upgradeConverterFirmware(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                 XmlDocument* document) override;

    ConverterLineKeys getKeys() const;
    XCWString getAddress() const;
    int getSocket() const;
    int getSocketCfg() const;
    // The firmware version as last read or loaded (UTF-8); empty until then.
    std::string getEmbeddedVersion() const;
    void setEmbeddedVersion(const std::string& version);

    // The pause after each of the 80 steps of a firmware load (1000 ms;
    // tests shorten it).
    static void setFirmwareStepMs(int ms);

protected:
    // The client pointed at the converter's set-up interface.
    void pointClient(XCLELUNPlus& client, const XCWString& user, const XCWString& password) const;
    // The start-up check: true when it passed.
    virtual bool runStartupCheck();
    // Reads the set-up at the line's address up to eleven times 500 ms
    // apart after a network change; progress from 55 up to 100.
    using SetupPoll = std::function<bool(XmlDocument* document)>;
    int pollAfterNetworkChange(XCHttpTaskProgress* progress, XmlDocument* document, const SetupPoll& poll);
    void setAddress(const XCWString& address);

private:
    mutable std::mutex m_keysMutex;
    ConverterLineKeys m_keys;
    std::string m_embeddedVersion;
    // Polling thread only.
    int m_checkTries;
    int m_checkLimit;
    bool m_needsVersion;
};
