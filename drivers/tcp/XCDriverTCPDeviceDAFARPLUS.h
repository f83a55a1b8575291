#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "drivers/framework/XCDriverCounterBank.h"
#include "drivers/framework/XCSetupCommParticipant.h"
#include "drivers/tcp/XCDriverTCPDevice.h"

class XCDriverConnectionLELUNPLUS;
class XCLELUNPlus;

// The network pulse and I/O concentrator "DAFARPLUS": 50 digital inputs and
// 50 pulse counters read by Modbus (input registers, station 1) through its
// own TCP/UDP-to-RS-485 converter line, of which it is the only device, and
// an HTTP interface on the same box for its identity ("/device-id"), its
// converter set-up ("/setup.cgi") and firmware ("/upgrade.cgi").
//
// The counters are published as raw counts times the user's factors, with
// flows computed from them every ten store ticks; counters can be preset
// (forced values, or request 2 of the set-up service). The STD history
// gives the counters' increments per period across the 32-bit wrap.
//
// Threads: the poll, pending writes and store tick run in the line's
// polling thread; requests in HTTP threads, serialised with the poll by the
// line. Values are fed and read under the driver mutex; the firmware version
// under a mutex of its own.
class XCDriverTCPDeviceDAFARPLUS : public XCDriverTCPDevice, public XCSetupCommParticipant {
public:
    static const int kStation = 1;
    // Serial numbers of the model: 900 000 000 to 900 999 999.
    static const uint32_t kSerialMillions = 900;
    // A set-up document holding a value the box cannot take.
    static const int REQUEST_BAD_DOCUMENT = 4608;

    XCDriverTCPDeviceDAFARPLUS();
    ~XCDriverTCPDeviceDAFARPLUS() override;

    const wchar_t* getType() const override { return L"DAFARPLUS"; }

    // The line set-up: the devices under the box on its own converter line.
    XCSetupCommParticipant::Kind getSetupKind() const override { return SetupTcpDevice; }
    XCDriverConnection* getSetupLine() override;

    // The line keys ("address", "socket", "socketCfg", "type", "user",
    // "password") make the converter line; then counters, flows and inputs.
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    bool matchesConfig(const XmlNode* element, bool compareType) const override;
    void applyUnits(const XmlNode* units) override;

    int start() override;

    // Counters and their readings (C, CB, CE) and flows scaled by their
    // factors, as numbers.
    bool getVariableValue(XCVSVariable* variable, XCValue& out) override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    void writeDescriptionXml(XCString& out) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 14; }
    bool canSetBaudRate() const override { return false; }
    int writePendingValues(XCDriverConnection* line) override;
    void onStoreTick(const XCDateTime& time) override;

    // Posts the image to "/upgrade.cgi" with the configured credentials.
    bool upgradeFirmware(const uint8_t* bytes, int count, const wchar_t* version) override;
    // 1 reads the set-up, 2 presets counters, 29 reads the converter's
    // set-up, 52 loads firmware; 4097 for other codes.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    const XCDriverCounterBank& counterBank() const { return bank; }
    // The firmware version from "/device-id" or the last upgrade (UTF-8);
    // empty until known.
    std::string getFirmwareVersion() const;

    // The pause after each of the 90 steps while the box restarts after a
    // firmware load (1000 ms; tests make it 0).
    static void setUpgradeStepMs(int ms);
    // The largest firmware image taken (16 MiB).
    static void setFirmwareSizeLimit(size_t bytes);

protected:
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    bool createStdFile(const XCWString& path) override;

private:
    XCDriverConnectionLELUNPLUS* converterLine() const;
    // The client aimed at the box's HTTP interface with these credentials.
    void pointClient(XCLELUNPlus& client, const XCWString& user, const XCWString& password) const;
    // Reads "/device-id" with the configured credentials; true with a
    // non-empty version, which becomes the firmware version.
    bool readHttpIdentity();
    void setFirmwareVersion(const std::string& version);
    // Writes a count as two single registers, high word first.
    static bool writeCount(XCDriverConnection* line, int counterIndex, uint32_t count);
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int presetCounters(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int readConverterSetup(XCHttpTaskProgress* progress, XmlDocument* document);
    int loadFirmware(XCHttpTaskProgress* progress, XmlDocument* document);

    XCDriverCounterBank bank;
    // Polling thread only.
    bool identityPending;
    mutable std::mutex versionMutex;
    std::string firmwareVersion;
};
