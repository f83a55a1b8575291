#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;
struct TolosCodes;

// The TOLOS compact three-phase analyser on an RS-485 line (Modbus RTU), in
// its two models: "TOLOS" (type code 92) and "TOLOSEXTENDED" (93), which
// also publishes maxima and minima, maximum demand and harmonics. Register
// 2052 holds the station (high byte) and the speed code (low byte) and is
// the identity check. A cycle of block reads fills the measurements (floats,
// high word first): the instantaneous, maxima and minima blocks, the
// energies, the present and maximum demand, the harmonics of each phase,
// the distortion, the relay outputs and the inputs. Register 2049 tells
// whether the energies are kept per tariff, register 62 how the maximum
// demand of a record is kept: the present demand (non-zero) or the maximum
// the device reports (0); the held demand restarts after each record.
// Resets are function-14 commands at 0xAACC.
class XCDriverDeviceTOLOS : public XCDriverDeviceAnalyser {
public:
    // A set-up document the device cannot take (an unknown relay mode, a
    // number its register cannot hold).
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;
    // The command codes of the function-14 write.
    enum Command { CommandResetEnergy = 1, CommandResetMaxDemand = 2, CommandResetMaxMin = 3 };

    // 93 makes the extended model, any other code the plain one.
    explicit XCDriverDeviceTOLOS(int typeCode);
    ~XCDriverDeviceTOLOS() override;

    const wchar_t* getType() const override { return typeCode == 93 ? L"TOLOSEXTENDED" : L"TOLOS"; }
    int getTypeCode() const { return typeCode; }
    int start() override;
    int writePendingValues(XCDriverConnection* line) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 0 when register 2052 holds a station of 1 to 247 and a speed code of
    // 0 to 4; 4104 otherwise, 4100 without an answer, 4112 without a line.
    int verifyIdentity(XCDriverConnection* line) override;
    XCWString getModelName(XCDriverConnection* line) override;
    // 1200, 2400, 4800, 9600 and 19200 bauds.
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    // Register 2052 written (station byte, speed byte): 0xFF keeps the
    // station, speed code 0 the speed. 1 when written or nothing to change.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // Requests 14, 4 and 62 send the resets of energy, maximum demand and
    // maxima/minima (after the identity check).
    bool isRequestCommand(int type) const override { return type == 4 || type == 14 || type == 62; }
    int sendRequestCommand(XCDriverConnection* line, int type) override;
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // Request 31: the five speeds from 1200 bauds.
    int setupStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                               XmlDocument* document) override;
    // One function-14 command sent once: 0 when the device answered, 4100
    // otherwise.
    int sendCommand(XCDriverConnection* line, Command command);

    // 1 when the device keeps its energies per tariff (T1 and T2), 0
    // otherwise, also before the first identification.
    int getTariffMode() const { return m_tariffMode.load(); }
    void setTariffMode(int mode) { m_tariffMode.store(mode == 1 ? 1 : 0); }
    // Whether the held maximum demand follows the device's maxima.
    bool getDemandFromMaxima() const { return demandFromMaxima; }
    void setDemandFromMaxima(bool value) { demandFromMaxima = value; }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    bool sendPendingCommands(XCDriverConnection* line) override { return true; }
    const char* stdFileName() const override { return "DrvREDOX"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    void beforeStoreTime() override;
    void afterStoredPeriod() override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    // Structured codes: the maximum of a code is its value type + 1, the
    // minimum + 2.
    uint32_t blockSize() const override { return 1u << 29; }
    const AnalyserHistoryTable* historyTable() const override;
    void payloadOrderCodes(uint32_t code, std::vector<std::pair<uint32_t, int>>& orders) const override;

private:
    // One function-14 command exchange: 0xAACC, 0x11 0x11, the code, 0xFF.
    bool sendCommandOnce(XCDriverConnection* line, int code);
    // One input register read (3 tries).
    bool readWord(XCDriverConnection* line, int address, uint16_t& out);
    void decodeMainBlock(int kind, int base, const XCModBusTransaction& answer);
    void decodeDemand(bool maxima, int base, const XCModBusTransaction& answer);
    // The held demand fed to the instantaneous and maximum variables.
    void publishDemand();
    // A maximum variable keeps the largest reading it is given: a maximum
    // the device or the record period starts anew replaces it.
    void replaceMaximum(uint32_t code, double value);
    bool writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress, const XmlNode* setup);
    bool writeRelay(XCDriverConnection* line, const XmlNode* relay, int mode);
    bool writeWords(XCDriverConnection* line, int first, const std::vector<uint16_t>& words);

    const TolosCodes& codes;
    const int typeCode;
    bool demandFromMaxima;
    std::atomic<int> m_tariffMode{0};
    // The maxima block of this cycle was held and waits for the minima.
    bool maximaHeld;
    // The held demand per instantaneous code of a demand variable (both
    // directions); a missing code reads 0.
    std::map<uint32_t, double> demandValues;
};
