#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// The TUJEK multi-circuit analyser on an RS-485 line (Modbus RTU): one set
// of phase voltages and four current channels, each read as one
// three-phase circuit or as three single-phase sub-channels, with four
// digital outputs. Its extended edition, the REZI (XCDriverDeviceREZI,
// variant 1), can wire channels as single-phase sub-channels with energy
// counters of their own; the differences are chosen here by the variant.
// A cycle reads 54 blocks (58 on a REZI) of at most 48 registers.
class XCDriverDeviceTUJEK;

// A new driver of the variant (0 TUJEK, 1 REZI), for the factories.
XCDriverDevice* createDriverDeviceTUJEK(int variant);

class XCDriverDeviceTUJEK : public XCDriverDeviceAnalyser {
public:
    // A request document that lacks an element or holds a value that is not
    // allowed (or does not fit its register).
    static const int REQUEST_BAD_DOCUMENT = 4608;
    // The device holds a value the set-up document cannot express.
    static const int REQUEST_BAD_DEVICE_VALUE = 4352;

    explicit XCDriverDeviceTUJEK(int variant);
    ~XCDriverDeviceTUJEK() override;

    const wchar_t* getType() const override { return modelVariant == 0 ? L"TUJEK" : L"REZI"; }
    // The device keys, then the optional sub-channel names of
    // "channelNames"; a missing or incomplete block is no error.
    int loadConfig(const XmlNode* element) override;
    int start() override;
    // A channel's maximum-demand variable asks for its channel's demand
    // reset coil (2111 to 2114); any other variable for the maximum/minimum
    // reset (coil 2104).
    bool resetVariable(VariableHandle handle) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // 1 read the set-up, 2 write it, 4 reset a channel's maximum demand
    // ("channel" 1 to 4), 14 reset a channel's or sub-channel's counters
    // ("subChannel" 1 to 12, "hasMonoPh"); the base answers the others.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // Registers 1500-1501 read once into the firmware text; false without
    // an answer.
    bool readFirmwareVersion(XCDriverConnection* line);

    // Enables the sub-channel energies of single-phase channels and the
    // channel energies, three-phase totals and three-phase demands of
    // three-phase ones.
    void applyChannelModes();
    // The display format of a channel quantity's three kinds (code, + 48,
    // + 96) or, with voltageBlock, of a voltage quantity's (864, 874 and 884
    // + code).
    void setKindsDisplayFormat(uint32_t code, int factor, int decimals, bool voltageBlock);

    // ---- periodic records ----

    // 64 for a variable of the table (its history lies in the TVF files),
    // 0 for a code the table does not hold; a REZI answers 128 (TVV files).
    int getVariableHistoryFlags(VariableHandle handle) override;
    // The month walk over the TVF (TUJEK) or TVV (REZI) files from the
    // month of `from` to one store period past `to`.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    // One month's TVF file (TUJEK) or TVV file (REZI) read back into the
    // set: stored values as they are, the channel and sub-channel counters
    // as the energy of each period (across a counter roll-over), their
    // readings at the period's beginning and end, and the harmonics
    // payloads of the stored orders 2 to 15. A record dated at its period's
    // end gives the row of that period's start. False when the file does
    // not open; true otherwise, also when nothing lies in [from, to).
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;
    // Every enabled variable with store information, its store code and
    // type and its period value.
    void prepareStoreRecord() override;
    // The record goes to the month's TVF file (TUJEK) or TVV file (REZI),
    // never to an STD file.
    void writeStdRecord(const XCDateTime& time) override;
    bool createStdFile(const XCWString& path) override { return false; }
    // Appends the snapshot to the month's file, the header of a new file
    // tagged with the device code of the TUJEK type.
    virtual void storeRecord(const XCDateTime& time);
    unsigned recordFileKind() const override;
    // The channel energy counters with their beginning and end readings:
    // offsets 168 to 191 of each channel.
    static bool isCounterCode(uint32_t code);
    // The device code the type table holds for the TUJEK type; both models
    // tag their files with it. -1 without a type table.
    static int32_t deviceFileCode();

    // What configuration and identification found, for tests and views.
    int getModelVariant() const { return modelVariant; }
    int getDigitalOutputCount() const { return digitalOutputCount; }
    int getChannelResetCoil() const { return channelResetCoil.load(); }
    bool isChannelResetPending() const { return channelResetPending.load(); }
    // Channel 1 to 4.
    bool isMonoPhase(int channel) const;
    // Under driverMutex, as an identification does: the channel's mode and
    // the variables it enables.
    void setMonoPhase(int channel, bool mono);
    // Sub-channel 1 to 12 (3 x (channel - 1) + sub-channel).
    const XCWString& getSubChannelName(int subChannel) const;
    const XCWString& getFirmwareText() const { return firmwareText; }
    // The circuits as the views show them: whether each channel is split
    // into single-phase sub-channels and the name of every sub-channel (a
    // three-phase channel shows the name of its first).
    struct CircuitConfiguration {
        bool circuitIsSinglePhase[4];
        XCWString circuitNames[4][3];
    };
    // One consistent copy, taken under driverMutex, so that an
    // identification or set-up that switches a channel's mode meanwhile
    // never gives a mixture. False, leaving out as it was, when the lock
    // could not be had.
    bool readCircuitConfiguration(CircuitConfiguration& out);

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    bool sendPendingCommands(XCDriverConnection* line) override;
    const AnalyserOutputCoil* outputCoils(size_t& count) const override;
    const char* stdFileName() const override { return modelVariant == 0 ? "DrvTUJEK" : "DrvREZI"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override {}
    void afterStoredPeriod() override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    uint32_t blockSize() const override { return 48; }

private:
    template <typename File>
    void readTypedHistory(File& file, bool tvf, HistoryRecordSet& records, const XCDateTime& from,
                          const XCDateTime& to);
    void assign(uint32_t code, double value);
    void decodeVoltages(uint32_t base, const XCModBusTransaction& a, int q);
    // Part 1 of a channel block: kind 0 instantaneous, 1 maxima, 2 minima.
    void decodeChannelBlock(int channel, int kind, const XCModBusTransaction& a, int q);
    void decodeInstantDemands(int channel, const XCModBusTransaction& a, int q);
    void decodeMaximumDemands(int channel, const XCModBusTransaction& a, int q);
    void decodeReactiveExtremes(int channel);
    void decodeHarmonicGroup(int group, bool fundamental, const XCModBusTransaction& a);
    void decodeOutputs(const XCModBusTransaction& a);
    void decodeSubChannelEnergies(int channel, const XCModBusTransaction& a, int q);
    // Register 3010 (channels 1 and 2) or 3011 (3 and 4) read, 3 tries.
    bool readChannelModes(XCDriverConnection* line, int pair, unsigned& value);

    std::atomic<bool> channelResetPending;
    int digitalOutputCount;
    std::atomic<int> channelResetCoil;
    int32_t maxReactive[3];
    int32_t maxReactiveExport[3];
    int32_t minReactive[3];
    int32_t minReactiveExport[3];
    // Per channel, block kind (instantaneous, maxima, minima) and position
    // (phases 1 to 3, then the three-phase total): 1 when the active power
    // last read there was 0 or more.
    uint8_t activePowerPositive[4][3][4];
    const int modelVariant;
    bool monoPhase[4];
    XCWString subChannelNames[12];
    XCWString firmwareText;
};

// The REZI analyser: the TUJEK driver in its variant 1.
class XCDriverDeviceREZI : public XCDriverDeviceTUJEK {
public:
    explicit XCDriverDeviceREZI(int variant = 1);
    ~XCDriverDeviceREZI() override;

    const wchar_t* getType() const override { return L"REZI"; }
    int getVariableHistoryFlags(VariableHandle handle) override;
    void storeRecord(const XCDateTime& time) override;
    unsigned recordFileKind() const override;
};
