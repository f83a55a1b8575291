#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "drivers/framework/XCDriverCounterBank.h"
#include "drivers/framework/XCDriverDevice.h"

class XCModBusTransaction;
class XmlDocument;

// The Modbus pulse concentrators of an RS-485 line: NOBAX (24 pulse
// inputs), SAKAS (25, each with a time counter), VISAL (4 and 4 digital
// outputs) and VISALA (2, 2 outputs and 4 analog 0/4-20 mA inputs). Each
// pulse input gives a digital state, a 32-bit counter and a flow computed
// here from the counter; the counters, flows and inputs are the counter
// bank's (configuration, scaling, flow feeding, STD history), the models
// differ in their register maps, set-up requests and line speeds.
//
// Register maps (16-bit registers, 32-bit counters high word first):
//   NOBAX  (read 3, write 6): 1 station << 8 | 0x80 | speed; 2-3 inputs;
//          4 firmware (15 or more); 8+2k counter k+1.
//   SAKAS  (read 4, write 16): 0-1 inputs (low word first); 128+2k
//          counters; 178+2k time counters; 240 minimum time per pulse;
//          241-242 time-counter states; 243-244 read each cycle; 245 time
//          base; 246-247 time-counter modes; 512-513 station and speed;
//          1400-1402 version; 10000-10001 serial (917 millions).
//   VISAL, VISALA (read 4, write 16): 2k counters; 1280-1283 analog inputs
//          (VISALA, 0..1024 for 0..20 mA); 4096 outputs; 5376 output
//          pulses; 8192 inputs; 9472-9473 timers (one byte each, low byte
//          first); 12288-12289 station and speed; 13568-13570 version;
//          13571-13572 serial (903 VISAL, 907 VISALA millions).
//
// Threads: the poll, pending writes and store tick run in the line's
// polling thread, device requests in an HTTP thread serialised with it by
// the line. Values are decoded, fed and read under the driver mutex, which
// the pending writes hold across their exchanges; the analog set-up and the
// version text under a mutex of their own.
class XCDriverDevicePulseConcentrator : public XCDriverDevice {
public:
    enum Model { NOBAX, SAKAS, VISAL, VISALA };

    // An analog input's set-up (VISALA); scaleZero is the value that 0 mA
    // stands for.
    struct AnalogInputCfg {
        XCWString description;
        XCWString unit;
        double zero = 0.0;
        double fullScale = 100.0;
        int type = 0; // 0 = "0-20 mA", 1 = "4-20 mA"
        double scaleZero = 0.0;
    };

    // A set-up document holding a value the device cannot take.
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;

    ~XCDriverDevicePulseConcentrator() override;

    Model getModel() const { return model; }

    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    void applyUnits(const XmlNode* units) override;

    // Base start, flow countdowns at 10 and the selection bits 2 to 6. 1.
    int start() override;

    // Counters and their period readings scaled by the counter factors,
    // flows by the flow factors, as numbers.
    bool getVariableValue(XCVSVariable* variable, XCValue& out) override;
    // Counter and flow codes show the significant decimals of their factor.
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    bool isBaudRateSupported(int speedCode) const override { return speedIndex(speedCode) >= 0; }
    bool canSetBaudRate() const override { return true; }

    int writePendingValues(XCDriverConnection* line) override;
    void onStoreTick(const XCDateTime& time) override;

    // 1 reads the device's set-up, 2 writes the entries marked changed;
    // the base's 29 and 30; 4097 for other types.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;

    const XCDriverCounterBank& counterBank() const { return bank; }
    AnalogInputCfg analogInput(int n) const;
    // The device's speed index of a speed code (the value its set-up
    // register holds); -1 when the model cannot run at that speed.
    int speedIndex(int speedCode) const;
    // The engineering value of a raw analog reading (0..1024 for 0..20 mA).
    static double scaleAnalog(const AnalogInputCfg& input, unsigned raw);

protected:
    explicit XCDriverDevicePulseConcentrator(Model model);

    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    bool createStdFile(const XCWString& path) override;
    void writeStdRecord(const XCDateTime& time) override;
    unsigned recordFileKind() const override;
    // The version text read at identification (VISAL); empty before.
    std::string versionUtf8() const;

    const Model model;

private:
    struct Identity;
    const Identity& identity() const;
    bool identityMet(const XCModBusTransaction& t) const;
    // The version text of a read of the version registers: the data from
    // its second byte up to the first zero byte or the answer's end.
    static XCWString versionText(const XCModBusTransaction& t, int first, int count);
    bool writeCount(XCDriverConnection* line, int firstRegister, uint32_t count);
    bool writeOneRegister(XCDriverConnection* line, int reg, uint16_t value);
    bool writeTwoRegisters(XCDriverConnection* line, int reg, uint16_t first, uint16_t second);
    int writeForcedCounters(XCDriverConnection* line, uint32_t firstCode, int firstRegister, bool pulses);
    int writeForcedOutputs(XCDriverConnection* line);
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSakasSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, const XmlNode* root);
    void loadAnalogInputs(const XmlNode* element);
    void loadTimeCounters(const XmlNode* element);
    void loadOutputs(const XmlNode* element);
    // VISALA: the counters' increments, readings and flows and the analog
    // inputs of one month's TVF file.
    bool readTvfHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                            const wchar_t* path);

    XCDriverCounterBank bank;
    // SAKAS: the time counters as a second bank without flows or factors,
    // for their history.
    XCDriverCounterBank timeBank;
    XCWString timeCounterTexts[25];
    XCWString outputTexts[4];
    mutable std::mutex setupMutex;
    AnalogInputCfg analogs[4];
    std::string version;
};
