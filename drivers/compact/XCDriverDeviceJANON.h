#pragma once

#include <cstdint>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "model/tables/MaximumDemandWindow.h"

struct DriverConfigRecord;
class XmlNode;

// The JANON modular analyser (Modbus RTU): a base unit with two expansion
// slots for input/output modules (556 PUNUDA, 557 PUNUDT, 558 PUNUDR, 559
// PUNUDRV). It stands alone on a line (module code 0) or sits as module 554
// on an RS line of modules. Its register map is the JSON description of the
// type "JANON": one poll step per Modbus block, a failed block read again.
// Around the walk the driver identifies the device (61450-61451 hold 554),
// reads the demand window (10061: non-zero fixed) and enables the variables
// of the modules found in the slots, writes forced outputs, resets and
// ratios, resets the device's maxima and minima after each record (coil
// 2103) and, with a sliding window, its demand maxima (coil 2111), and
// stores a "DrvJANON" record each store period.
//
// The demand values of the description feed the window state this driver
// is (MaximumDemandWindow): with a fixed window each record stores the
// last demand read, with a sliding window the largest maximum since the
// record before.
class XCDriverDeviceJANON : public XCDriverDeviceAnalyser, public MaximumDemandWindow {
public:
    static constexpr int32_t kModuleCode = 554;
    static constexpr int kResetCoilMaxMin = 2103;
    static constexpr int kResetCoilDemand = 2111;
    // The coils of the digital outputs DO1 to DO10.
    static constexpr int kOutputCoils[10] = {30009, 30029, 50809, 50829, 50849,
                                             50869, 51809, 51829, 51849, 51869};
    // A set-up document value its register cannot hold.
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;

    // The table and the configuration record from the description; module
    // code 0 stands alone. A description without a name, or with a block
    // whose read function is not 1 to 4, throws
    // Domain::CoreExceptionNS::CoreException.
    XCDriverDeviceJANON(const DriverConfigRecord& description, int32_t moduleCode, int station);
    ~XCDriverDeviceJANON() override;

    // The device factory's creation: the description of "JANON" loaded,
    // module code 0. A description that does not load or is refused is
    // logged and no driver is made (null).
    static XCDriver* create(int variant);
    // The RS line's creation of module `code` at the station; null as
    // above.
    static XCDriverRSLineModule* createModule(int station, int32_t code);

    const wchar_t* getType() const override { return L"JANON"; }
    int start() override;
    int writePendingValues(XCDriverConnection* line) override;
    void applyUnits(const XmlNode* units) override;
    uint32_t mapVariableCode(uint32_t code) const override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 61450-61451 (function 3, up to 3 tries) hold 554: 0; another code
    // 4104; no answer 4100; a line not open 4112.
    int verifyIdentity(XCDriverConnection* line) override;
    // The firmware version of 49800-49802 (function 4) "%d.%d.%d", or
    // "unknown".
    XCWString getModelName(XCDriverConnection* line) override { return moduleModelName(line); }

    // Stand-alone: 4800 to 115200 bauds (codes 12 to 15, 4097, 4098); as a
    // module only the line's 4098.
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    // Registers 10041-10043: station (low byte of 10041) and speed (10042
    // high word, 10043 low word). Nothing to change answers 1 without a
    // write; otherwise the four registers from 10041 are written (up to 3
    // tries): 1 when taken, 0 otherwise or for a speed not supported.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;

    // Request 1: the set-up read into the document ("deviceCfg", or a new
    // "module" entry under "modules" for a module); the device password is
    // never read into it, only whether one is set ("hasPassword"). 0, or
    // 4100 at the first read not answered.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // Request 2: the elements marked changed written, the whole pass tried
    // up to maxErrors times: 0, 4100, or 4608 (nothing written) for a
    // number its register cannot hold. A module without its entry in
    // "modules" answers 4100 without traffic.
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

    // The forced outputs, reset commands, ratios and counter resets
    // written: 0 when every write was taken or not needed, -1 otherwise.
    int writeForcedValues(XCDriverConnection* line);

    // The demand window: 1 fixed, 0 sliding.
    int isFixedWindow() const { return getMode(); }
    void setFixedWindow(int fixed) { setMode(fixed != 0 ? 1 : 0); }

    // The module code found in a slot (1 or 2) at the last identification.
    int32_t getSlotModule(int slot) const { return slot == 1 || slot == 2 ? slotModules[slot - 1] : 0; }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    bool sendPendingCommands(XCDriverConnection* line) override;
    // Applies the output modes: an output whose mode reads 0 (manual) may be
    // forced, one that follows a variable may not. STATUS_OK.
    int completedCycleStatus() override;
    bool isRequestCommand(int type) const override { return false; }
    const char* stdFileName() const override { return "DrvJANON"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    // Fixed window: the demand of the window to the present and maximum
    // demand variables of the consumed side.
    void beforeStoreTime() override;
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    void afterStoredPeriod() override;
    // Records read back: values as stored; the energies, times, costs, CO2
    // and counters as period increases (rolling over at 999999999999) with
    // their begin and end readings; the harmonic spectra rebuilt from their
    // stored orders 2 to 40.
    const AnalyserHistoryTable* historyTable() const override;

private:
    // One pass over the changed elements; false when a write was not taken.
    bool writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress, const XmlNode* info,
                           const XmlNode* setup);
    // The variables of slot 1 or 2 set up for the module code found there.
    void setUpSlot(int slot, int32_t module);
    bool readPair(XCDriverConnection* line, int first, int function, uint32_t& value);

    std::vector<AnalyserReadStep> blockSteps;
    int32_t slotModules[2];
};
