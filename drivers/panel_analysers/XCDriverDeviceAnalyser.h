#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "drivers/framework/XCDriverRSLineModule.h"
#include "model/values/RunningTotal.h"

class StdFileLayout;
class XCStdFile;
class XCModBusTransaction;

// One read of an analyser's poll cycle.
struct AnalyserReadStep {
    int function; // 4 input registers, 1 coils
    int address;
    // The fixed register (or bit) count; 0 asks the model (stepCount).
    int count;
    // 1 a maxima block, 2 a minima block: the first two registers read as
    // 0x80000001 (maxima) or 0x7FFFFFFF (minima) mean "no extreme yet".
    int extreme;
    // Not decoded while a reset it waits for is pending (resetPendingFor):
    // read again after it.
    bool waitsForReset;
    // A read the cycle can do without: when it is not answered, the cycle
    // goes on with the next step (a device without those registers), and
    // no error is counted for it.
    bool optional = false;
    // A request of the device's own form: the data bytes after station and
    // function (null: a standard read) and the answer's whole length.
    const uint8_t* rawData = nullptr;
    int rawLength = 0;
    int rawAnswerLength = 0;
};

// Width of one set-up value in its register block.
enum AnalyserFieldWidth {
    AnalyserU16,   // one register
    AnalyserU32,   // two registers, high word first
    AnalyserHigh8, // the high byte of a register
    AnalyserLow8   // the low byte of a register
};

// One number of a set-up document and where it lives in its register
// block; the reader and the writer use the same row, so a value the device
// holds always reads back as the writer would write it.
struct AnalyserSetupField {
    const wchar_t* path; // element below the entry ("primaryVoltage")
    int offset;          // register offset in the block
    AnalyserFieldWidth width;
    unsigned defaultValue; // written when the element is absent or empty
};

// A field default meaning "absent or empty: the register keeps what the
// device holds" (takeSetupFields leaves the block's words alone).
const unsigned kAnalyserKeepDeviceValue = 0xFFFFFFFFu;

// A communication block of 6 registers (function 4 read, function 16
// write) holding the station at offset 1 and the speed index at offset 2
// (0 9600, 1 19200, 2 38400, 3 57600 baud): written as 0, station, index,
// 0, 0, lastWord. An index read above 3 becomes `aboveMaximum`.
struct AnalyserSpeedBlock {
    int address;
    int aboveMaximum;
    uint16_t lastWord;
};

// An item of the STD file header: (value type, id, value).
struct AnalyserHeaderItem {
    int type;
    int id;
    double value;
};

// A forceable output and the coil it drives.
struct AnalyserOutputCoil {
    uint32_t code;
    int coil;
};

// A unit set-up entry ("unit?name=V?"): the variables whose display format
// it sets. Each family code also gives its maximum (+ block size) and
// minimum (+ 2 x block size); plain codes are set alone.
struct AnalyserUnitEntry {
    const wchar_t* name;
    bool decimalsOnly;
    std::vector<uint32_t> familyCodes;
    std::vector<uint32_t> plainCodes;
};

// What identification tells about an analyser, from its capability bits or
// its firmware number.
enum AnalyserCapability {
    AnalyserReady,            // the device is configured and measuring
    AnalyserRelay1,           // alarm relay 1 fitted
    AnalyserRelay2,           // alarm relay 2 fitted
    AnalyserMaxDemand,        // maximum-demand function
    AnalyserSetupVoltage,     // the voltage ratio can be set up
    AnalyserAlarmsL123,       // alarms with phase selection
    AnalyserDemandByPhase,    // maximum demand per phase
    AnalyserDemandCurrentIII, // maximum demand on the three-phase current
    AnalyserSlicingWindow,    // slicing maximum-demand window
    AnalyserInputVisualized,  // analog inputs scaled by the device (decimal point)
    AnalyserNeutralCurrent,   // neutral current measured
    AnalyserExtendedMeasures, // expansion card and current harmonics read
    AnalyserCapabilityCount
};

// A capability the device reports in one of its capability bits.
struct AnalyserCapabilityBit {
    AnalyserCapability capability;
    int bit; // its address in the block of capability bits
};

// A capability of the firmware: numbers from `fromVersion` on have it; with
// `fSeriesOnly` only the F series from that number, otherwise the F series
// whatever its number.
struct AnalyserVersionRule {
    AnalyserCapability capability;
    int fromVersion;
    bool fSeriesOnly;
};

// How a model is recognised: its serial number (two input registers, high
// word first) in a range of its own, and the block of capability bits; or,
// for a model that gives `text`, that text in a block of input registers.
struct AnalyserIdentity {
    int serialAddress;
    uint32_t firstSerial;
    uint32_t lastSerial;
    int capabilityAddress;
    int capabilityCount;
    // The identity block (textCount registers from textAddress) holds the
    // characters of `text` from data byte textByte on (0 the high byte of
    // the first register).
    int textAddress = 0;
    int textCount = 0;
    int textByte = 0;
    const char* text = nullptr;
};

// The capabilities found at one identification (or one set-up read).
struct AnalyserCapabilities {
    bool has[AnalyserCapabilityCount] = {};
    bool operator[](AnalyserCapability c) const { return has[c]; }
};

// A repeated group of a set-up document ("alarms" with its "alarm"
// entries): entry n lives in `registers` registers from first + stride x n;
// its signal type, when it has one, in the low byte of register typeOffset.
struct AnalyserSetupGroup {
    const wchar_t* list;  // "alarms"
    const wchar_t* entry; // "alarm?num=%d?"
    int count;
    int first;
    int stride;
    int registers;
    const AnalyserSetupField* fields;
    size_t fieldCount;
    int typeOffset; // -1: no signal type
};

// A value of a measurement block that the device does not store, derived
// from three stored values of the same block when its records are read
// back.
enum AnalyserDerivedKind {
    AnalyserPhaseApparent,    // phaseApparentPower of voltage, current, active power
    AnalyserThreePhaseSum,    // the sum of the three phases' values
    AnalyserThreePhaseAverage // the mean of the three phases' values
};

// One derived row: its code and its sources' codes less their block's base
// (the same in the instantaneous, maxima and minima blocks).
struct AnalyserDerivedRow {
    uint32_t offset;
    AnalyserDerivedKind kind;
    uint32_t sources[3];
};

// A counter's roll-over point, by the running-total rule: from a reading
// above the fraction of the maximum and not above it, a lower reading means
// the counter passed the maximum, went to 0 in one unit and counted on.
using AnalyserCounterLimit = RunningTotalRollover;

// An energy counter and the readings derived from it: its value at the
// beginning and at the end of each record period.
struct AnalyserCounterRow {
    uint32_t counter;
    uint32_t beginning;
    uint32_t end;
    // Roll-over limits of this counter alone, in place of the table's
    // (null: the table's).
    const AnalyserCounterLimit* limits = nullptr;
    size_t limitCount = 0;
};

// A total over the tariffs of one energy kind: its energy over each period
// (the sum of the stored tariff counters' energies, none when one of them
// has none), its beginning reading (the sum of the readings the counters
// had at the previous record of the file, none at the first row) and its
// end reading (the sum of the current readings, 0 when none is stored).
struct AnalyserTotalRow {
    uint32_t total;
    uint32_t beginning;
    uint32_t end;
    uint32_t counters[3];
};

// A value that is the largest of up to three stored and enabled variables,
// and 0 when none of them is above it.
struct AnalyserMaximumRow {
    uint32_t code;
    uint32_t sources[3];
};

// The harmonics payloads of one quantity: the payload of phase p (1 to 3),
// code firstPayload + p - 1, holds the orders 2 to lastOrder of that phase
// that the file stores; order j of phase p has the code
// firstOrder + 3 (j - 1) + (p - 1), firstOrder being order 1 of phase 1.
// With packed codes the steps differ: the payload of phase p is
// firstPayload + payloadStep (p - 1), order j of phase p firstOrder +
// orderStep (j - 1) + phaseStep (p - 1).
struct AnalyserHarmonicsRow {
    uint32_t firstPayload;
    uint32_t firstOrder;
    int lastOrder;
    uint32_t payloadStep = 1;
    uint32_t orderStep = 3;
    uint32_t phaseStep = 1;
    // The payloads of the row: phases 1 to 3, or a fourth one (the
    // neutral) with 4.
    uint32_t phaseCount = 3;
};

// How a model's STD records read back into record sets: its blocks (the
// maxima from blockSize, the minima from 2 x blockSize), the values derived
// in them, its energy counters and its harmonics payloads.
struct AnalyserHistoryTable {
    uint32_t blockSize;
    std::vector<AnalyserDerivedRow> derived;
    std::vector<AnalyserCounterRow> counters;
    std::vector<AnalyserHarmonicsRow> harmonics;
    // The largest count an energy counter reaches before it rolls over to
    // 0, in the counter's stored counts; the file scales it as it scales
    // the counter.
    double counterMaximum;
    // Roll-over limits in the unit the file reads the counter in; when
    // given, they replace counterMaximum: a counter that went down from a
    // reading above a limit's threshold and not above its maximum rolled
    // over there.
    std::vector<AnalyserCounterLimit> counterLimits = {};
    // Older record codes a counter was stored under (stored code, older
    // code), tried when a file has no column of the stored code.
    std::vector<std::pair<int, int>> olderRecordCodes = {};
    // Totals over the tariffs and largest-of values.
    std::vector<AnalyserTotalRow> totals = {};
    std::vector<AnalyserMaximumRow> maxima = {};
    // A record whose row falls exactly on the end of the period asked for
    // is read too (the period's end is included).
    bool rowAtEndIncluded = false;
};

// The derived rows of the three-phase block layout of AnalyserVariableTable:
// the phases' apparent powers (offsets 9 to 11) and the three-phase active,
// capacitive and inductive powers (16, 20, 24).
const std::vector<AnalyserDerivedRow>& analyserThreePhaseDerivedRows();

// ---- rows of the compact analysers ----

// How a signed reading of a measurement block goes to its pair of
// variables (consumed and generated).
enum AnalyserSignRule {
    // The reading's own sign: the consumed side gets it when it is 0 or
    // more, the generated side its magnitude when it is below 0, the other
    // side 0. The active power of a phase, which also decides the side of
    // the ratios that follow it.
    AnalyserSignActive,
    // The same rule for another power.
    AnalyserSignOwn,
    // The side of the phase's active power; the generated side keeps the
    // value as read (power factors).
    AnalyserSignOfActive
};

// A signed reading: i32 at `offset` of the block times `scale`; its codes
// are those of the instantaneous kind, a kind offset is added when a
// maxima or minima block is decoded.
struct AnalyserSignedRow {
    int offset;
    double scale;
    uint32_t consumed;
    uint32_t generated;
    AnalyserSignRule rule;
};

// A maximum-demand reading (i32 at `offset` times `scale`): a value of 0 or
// more goes to the consumed variables, the magnitude of a negative one to
// the generated variables (generated 0: none). Held values: consumed at
// `slot`, generated at slot + 1.
struct AnalyserDemandRow {
    int offset;
    double scale;
    uint32_t consumed;
    uint32_t generated;
    uint32_t consumedMaximum;
    uint32_t generatedMaximum;
    int slot;
};

// A forced value written to one register, or `registerCount` registers
// high word first (function 16): the value divided by `scale`, rounded to
// the nearest integer, or as a float (asFloat).
struct AnalyserForcedRegister {
    uint32_t code;
    int address;
    double scale;
    int registerCount = 1;
    // Written as a big-endian IEEE single in two registers (value / scale)
    // instead.
    bool asFloat = false;
};

// A forced command: a value above 0 switches the coil on; 0 or less is
// only cleared. A command of two coils (secondCoil not 0) switches both on,
// in order, and is done only once both were taken.
struct AnalyserCommandCoil {
    uint32_t code;
    int coil;
    int secondCoil = 0;
};

// A forced value sent as a frame of the device's own form: a value with a
// row of its own sends that row's data bytes after station and function;
// any other value is refused and dropped.
struct AnalyserFrameChoice {
    double value;
    uint8_t data[4];
};
struct AnalyserForcedFrame {
    uint32_t code;
    int function;
    AnalyserFrameChoice choices[2];
    int choiceCount;
    int answerLength;
};

// A unit set-up entry of the packed-code analysers: the families whose
// display format it sets, at one harmonic order (0: the family as a whole;
// 1 the fundamental of a harmonic family). A later entry overrides the
// families an earlier one set.
struct AnalyserUnitFamilies {
    const wchar_t* name;
    std::vector<int> families;
    int order;
};

// The STD header items the compact analysers with packed codes share:
// 320 = -1, 321 = -3, 307 = 1, 392 = 1, 393 = -3 and 495 = -3.
void analyserCompactHeaderItems(std::vector<AnalyserHeaderItem>& items);

// The STD header items the energy meters share: 320 = -1, 321 = -3, 392 = 1
// and 393 = -3.
void analyserEnergyHeaderItems(std::vector<AnalyserHeaderItem>& items);

// The record code a compact analyser with packed codes stores a code
// under: 890 to 895 go to their energy codes (2072, 2076, 2073, 2074, 2077,
// 2078) and the halves of each group of eight codes from 3900 to 3915 swap
// (3900 <-> 3904 ...). False for any other code (mapped left alone).
bool analyserCompactRecordCode(uint32_t code, uint32_t& mapped);

// The unit entries the compact analysers with packed codes share ("V",
// "A", "D", "HZ", "AP-VA", "CP-IP", "IP", "CP", "PF", "AE", "CE-IE", "CE",
// "IE", "VAE", "ARM", "KGCO2", "COST", "TIME").
const std::vector<AnalyserUnitFamilies>& analyserCompactUnitFamilies();

// The resets a compact analyser gets after a stored record: its maxima and
// minima always, its demand maxima when the demand window slides.
struct AnalyserRecordResets {
    int maxMinCoil;
    int demandCoil;
};

// How a device takes a new station from its serial number: a broadcast
// write (function 16 to station 0) of the frame from `address`, at each
// speed in turn, until the device answers at the new station.
struct AnalyserSerialStation {
    const wchar_t* type; // for the station range of the type
    const int* speedCodes;
    int speedCount;
    int address;
    // The frame's bytes (an even number) for the serial, the new station
    // and the speed code tried.
    void (*frame)(uint32_t serial, int station, int speedCode, std::vector<uint8_t>& bytes);
};

// The frame every panel analyser shares, driven by the model's tables: a
// poll cycle of block reads with pending device commands in front of them
// and the "no extreme yet" markers of maxima and minima blocks, the writes
// of forced relay outputs, the store tick with its snapshot and header
// items, the serial-number identification, the unit set-up and the set-up
// document's register fields. A model gives its tables and decodes its
// answers; the base XCDriverDevice runs the line, error and status
// skeleton around pollTransaction. An analyser standing alone has module
// code 0; a model that also sits as a module on an RS line of modules is
// made there with its module code.
class XCDriverDeviceAnalyser : public XCDriverRSLineModule {
public:
    explicit XCDriverDeviceAnalyser(XCDriverVars* variables, int32_t moduleCode = 0);
    ~XCDriverDeviceAnalyser() override;

    int start() override;
    int writePendingValues(XCDriverConnection* line) override;
    // The store tick on the landed schedule (storeIfDue), with the model's
    // hooks before a due record (fixed-window demand) and after a period
    // that held a complete cycle (reset requests).
    void onStoreTick(const XCDateTime& time) override;
    void prepareStoreRecord() override;
    // Appends the record; a month file whose header no longer matches the
    // one this driver would write now (the stored variables or the header
    // items changed) is moved aside first, so records never land under an
    // old header.
    void writeStdRecord(const XCDateTime& time) override;
    bool createStdFile(const XCWString& path) override;
    void applyUnits(const XmlNode* units) override;
    // Reads one month's STD file back by the model's history table:
    // stored values as they are, derived values, harmonics payloads,
    // period energies and the counters' beginning and end readings, in rows
    // dated by their period's start. False when the model has no table,
    // the file does not open or it has no record date.
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    // A verification of the device at the station: its serial number read
    // (3 tries) and checked against the model's range, or its identity
    // block read (3 tries) and checked for the model's text.
    int verifyIdentity(XCDriverConnection* line) override;
    // Reads the model's identity block (tries) and tells whether it holds
    // the model's text; false without an answer.
    bool readIdentityText(XCDriverConnection* line, int tries, bool& matches);
    bool isModelSerial(uint32_t serial) const;
    // The capabilities the model's bit and version tables give for the
    // capability block (null: the version rules only), the firmware number
    // and the F-series mark.
    void findCapabilities(const XCModBusTransaction* bits, int version, bool fSeries,
                          AnalyserCapabilities& out) const;

    // The display format of a code, its maximum (+ block size) and its
    // minimum (+ 2 x block size).
    void setBlockDisplayFormat(uint32_t code, int unitsFactor, int decimals);

    // The STD layout this driver writes now: name, version "Alpha", the
    // record date, the model's header items and every enabled variable with
    // store information and a record code of 0 or more, in code order.
    void buildStdLayout(StdFileLayout& layout);

    // The step the next poll reads.
    int getPollStepIndex() const { return pollStepIndex; }
    // What identification found, for tests and views.
    bool getHasMaxDemand() const { return hasMaxDemand; }
    bool isResetMaxMinPending() const { return resetMaxMinPending.load(); }
    bool isResetMaxDemandPending() const { return resetMaxDemandPending.load(); }

    // ---- device requests ----

    // The requests of the set-up pages: those of XCDriverDevice first; 31
    // a new station by serial number; once the device at the station is
    // verified as the model, 1 reads the set-up document, 2 writes it and
    // the model's commands are sent (sendRequestCommand); 4097 otherwise.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // Request 31; 4097 here (no such request).
    virtual int setupStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
        return REQUEST_UNSUPPORTED;
    }
    // Whether the request type is one of the model's commands: 4 and 14
    // here.
    virtual bool isRequestCommand(int type) const { return type == 4 || type == 14; }
    // Sends the command of a request type: the coils 2101 (4) and 2100
    // (14) here; 0, or 4100 without a good answer.
    virtual int sendRequestCommand(XCDriverConnection* line, int type);
    // Request 1: the device's set-up as a "deviceCfg" document; 0 or 4100.
    virtual int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) = 0;
    // Request 2: the document written to the device; 0, 4100, or 4608 for a
    // document value that its register cannot hold (nothing written then).
    virtual int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) = 0;
    // One command coil ON, sent once; 0 or 4100.
    int sendCommandCoil(XCDriverConnection* line, int coil);
    // Before a set-up request of a model identified by its poll: the
    // identity check (its result when not 0), then, while the poll has not
    // identified the device yet, up to 3 identifications (4100 when all
    // fail). 0 when the request may go on.
    int verifyAndIdentify(XCDriverConnection* line);

    // ---- set-up document helpers ----

    // The CO2 and cost ratios of a set-up document ("ratioKgCO2" and
    // "ratioCost", each "consumed" at 10020 and 10028, "generated" at 10024
    // and 10032) with the tariff fields; the progress step after each of
    // the two. Read: the sections added below `setup`; write: the changed
    // sides written. False when a read or write failed.
    bool readSetupRatioSections(XCDriverConnection* line, XmlNode* setup, const AnalyserSetupField* fields,
                                size_t count, XCHttpTaskProgress* progress, double step, int& k);
    bool writeSetupRatioSections(XCDriverConnection* line, const XmlNode* setup,
                                 const AnalyserSetupField* fields, size_t count, XCHttpTaskProgress* progress,
                                 double step, int& k);
    // Reads `count` registers from `first` (function 4, 3 tries unless
    // given).
    bool readSetupRegisters(XCDriverConnection* line, int first, int count, std::vector<uint16_t>& out,
                            int tries = 3);
    // The fields of a block read into the element.
    static void putSetupFields(XmlNode* element, const std::vector<uint16_t>& block,
                               const AnalyserSetupField* fields, size_t count);
    // Whether every entry of the groups present under the root holds only
    // numbers its registers can hold and, for a group with a signal type,
    // a type that `typeCode` knows (0 or more).
    static bool checkSetupGroups(const XmlNode* root, const AnalyserSetupGroup* groups, size_t count,
                                 int (*typeCode)(const XCWString& text));
    // Entry n of the group: its registers read, the entry's fields (and the
    // signal type code, when the group has one) put in, written back.
    bool writeSetupEntry(XCDriverConnection* line, const AnalyserSetupGroup& group, int n,
                         const XmlNode* entry, int typeCode);
    // Whether every field present under the element is a decimal number its
    // width can hold.
    static bool checkSetupFields(const XmlNode* element, const AnalyserSetupField* fields, size_t count);
    // The fields of the element into the block (absent or empty: the
    // field's default, or the block's own words for a default of
    // kAnalyserKeepDeviceValue); the block keeps what no field covers.
    static void takeSetupFields(const XmlNode* element, std::vector<uint16_t>& block,
                                const AnalyserSetupField* fields, size_t count);
    // Writes the block with function 16 (3 tries unless given).
    bool writeSetupRegisters(XCDriverConnection* line, int first, const std::vector<uint16_t>& block,
                             int tries = 3);
    // One coil written ON once; true when the device took it.
    bool sendCommandCoilOnce(XCDriverConnection* line, int coil);
    // One coil written ON up to `tries` times until the device takes it;
    // true when it did.
    bool sendCommandCoilTries(XCDriverConnection* line, int coil, int tries);
    // A flag of the set-up documents: "T" or "F".
    static const wchar_t* setupFlag(bool value);
    // Whether the element below the node is the flag "T"; false without a
    // node.
    static bool setupIsTrue(const XmlNode* node, const wchar_t* path);
    // The document's password restored from its scrambled form: true with a
    // number of the width (16 bits unless given), read from the element at
    // `path`, or true leaving `out` alone when the document has none; false
    // for a text that is no scrambled number of that width.
    static bool restoreSetupPassword(const XmlNode* info, unsigned& out,
                                     AnalyserFieldWidth width = AnalyserU16,
                                     const wchar_t* path = L"password");
    // Registers 1400-1402 read (3 tries), their version text put in the
    // element; the firmware number and the F-series mark given back.
    bool readSetupFirmware(XCDriverConnection* line, XmlNode* info, int& version, bool& fSeries);
    // The model's block of capability bits read (3 tries) and the
    // capabilities it gives with the firmware number and F-series mark.
    bool readSetupCapabilities(XCDriverConnection* line, XCModBusTransaction& bits, int version, bool fSeries,
                               AnalyserCapabilities& caps);
    // The measuring inputs of the capability bits (current 10013-10015,
    // voltage 10009-10011), whether the voltage ratio can be set up and the
    // relays fitted put in; the relays as a mask (bit 0 relay 1, bit 1
    // relay 2).
    static unsigned putSetupInputs(XmlNode* info, XmlNode* ratios, const XCModBusTransaction& bits,
                                   const AnalyserCapabilities& caps);
    // The password of registers 11120-11121 the compact analysers share,
    // written only when the client changed "information/password": an
    // empty one keeps the password the device holds and sets only whether
    // it is asked for ("hasPassword"). True when nothing had to be written
    // or the device took it.
    bool writeCompactSetupPassword(XCDriverConnection* line, const XmlNode* info);
    // Registers 1050-1051 read: the document says only whether a password
    // is set, never the password itself.
    bool readSetupPassword(XCDriverConnection* line, XmlNode* info);
    // Registers 1050-1051 written: the document's password (absent: the one
    // the device holds) and whether it is enabled.
    bool writeSetupPassword(XCDriverConnection* line, const XmlNode* info);
    // Registers 1100-1105 read: the ratio fields and whether the distortion
    // is the THD (register 1105 is 0).
    bool readSetupRatios(XCDriverConnection* line, XmlNode* ratios, XmlNode* info,
                         const AnalyserSetupField* fields, size_t count);
    // Entry n of the group read into a new child `name` of the list, with
    // its number and fields; its registers stay in the block. Null without
    // an answer.
    XmlNode* readSetupEntry(XCDriverConnection* line, XmlNode* list, const wchar_t* name,
                            const AnalyserSetupGroup& group, int n, std::vector<uint16_t>& block);
    // Whether the element below the node is absent, empty or only spaces.
    static bool isSetupTextEmpty(const XmlNode* node, const wchar_t* path);
    // The text of an element below the node as a decimal number that fits
    // the width; false for a text that is not one. An absent or empty
    // element gives the default.
    static bool parseSetupNumber(const XmlNode* node, const wchar_t* path, AnalyserFieldWidth width,
                                 unsigned defaultValue, unsigned& out);
    // The same for a signed 32-bit number (an optional sign); absent or
    // empty gives 0.
    static bool parseSetupSigned(const XmlNode* node, const wchar_t* path, int32_t& out);

    // ---- signed readings, power extremes and demand peaks of the
    // packed-code models (a model may replace single steps) ----

    // The magnitude to the consumed (direction 0: a value of 0 or more) or
    // generated (direction 1) variable of the family, kind and phase; 0 to
    // the other.
    virtual void setSignedValue(int family, int kind, int phase, double value);
    virtual void setSplitValue(int family, int kind, int phase, double value, bool negative);
    // The reading of a maxima (kind 2) or minima (kind 3) block held, split
    // by sign, until both blocks are read.
    virtual void collectSignedExtreme(int family, int kind, int phase, double value);
    virtual void storeSplitExtreme(int family, int kind, int phase, double value, bool negative);
    // The held readings resolved into the maximum and minimum variables:
    // the powers (families 7, 11, 12, 13) of a phase, the phases 1-4 of a
    // family, both signs of a family and phase, one sign.
    virtual void resolveExtremesOfPhase(int phase);
    virtual void resolveExtremesOfFamily(int family);
    virtual void resolveExtremePair(int family, int phase);
    virtual void resolveExtreme(int family, int phase, int generated);
    // A demand reading (kind 1 present, 2 the device's maximum) split by
    // sign into its variables, then kept for the record (trackDemandPeak).
    virtual void setSignedDemand(int family, int kind, int phase, int tariff, double value);
    // Kind 1: the reading becomes the value kept for its sign (the other
    // sign's 0); kind 2: it raises the value kept for its sign. The values
    // are kept by code with the kind cleared.
    virtual void trackDemandPeak(int family, int kind, int phase, int tariff, double value);
    // The unit set-up into factor and decimals maps keyed by family + 512
    // x order, by the compact analysers' unit table.
    virtual void readUnitSetup(std::map<int, int>& factors, std::map<int, int>& decimals,
                               const XmlNode* units);
    virtual void parseUnitTable(std::map<int, int>& factors, std::map<int, int>& decimals,
                                const std::vector<AnalyserUnitFamilies>& table, const XmlNode* units);
    // The value the next record stores for a demand variable (its code with
    // the kind cleared); 0 when none was kept.
    double getDemandPeak(uint32_t code) const;
    // The unit set-up read (readUnitSetup) and applied to every variable.
    void applyUnitSetup(const XmlNode* units);

    // ---- the compact analysers' rows ----

    // Request 31 by the row: the document's "serial" and "newStnum"; 4100
    // without traffic for a station outside the type's range or a serial
    // outside the model's. At each speed the frame is broadcast, 100 ms
    // pass and the identity is checked at the new station. The new station
    // is kept only when the device answered there as this model (0);
    // otherwise the old one is restored. The line is then reopened. The
    // last check's result (0, 4104, 4112 or 4100).
    int setupStationBySerial(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document,
                             const AnalyserSerialStation& row);

protected:
    // ---- the model's tables and rules ----

    virtual const AnalyserReadStep* readSteps(int& count) const = 0;
    virtual bool stepVisited(int step) const { return true; }
    // The step a failed read of the step is tried again from: the step
    // itself here; a model whose steps form one read group restarts the
    // group.
    virtual int retryStep(int step) const { return step; }
    // Where the cycle goes on after an extreme block that holds the "no
    // extreme yet" marker: -1 (here) ends the cycle there; a model whose
    // cycle goes on names the step to read next (its count or more ends
    // the cycle as complete).
    virtual int stepAfterNoExtreme(int step) const { return -1; }
    // Whether a good answer of the step holds the device's "no data yet"
    // marker, which ends the cycle as stepAfterNoExtreme says: here the "no
    // extreme yet" marker of an extreme block.
    virtual bool holdsNoDataMarker(int step, const XCModBusTransaction& answer) const;
    // A read of the step that got no good answer (its transaction status);
    // nothing here.
    virtual void stepFailed(int step, int status) {}
    // The register count of a step whose row gives none; the row's count.
    virtual int stepCount(int step) const;
    // The first of the two registers of an extreme block that hold the "no
    // extreme yet" marker; the block's first register here.
    virtual int extremeRegister(int step) const;
    // Decodes a good answer of the step, under driverMutex.
    virtual void decodeStep(int step, const XCModBusTransaction& answer) = 0;
    // Sends the device commands that wait; false when one was not taken (it
    // stays pending and the cycle waits behind it). Here the resets the
    // family shares: maxima and minima (coil 2102, then 2101 to restart a
    // demand window that cannot slice), and the maximum demand (coil 2104)
    // on a device that measures it; each taken reset starts a new period of
    // data.
    virtual bool sendPendingCommands(XCDriverConnection* line);
    // Whether a maximum/minimum reset waits to be sent.
    virtual bool resetPending() const { return resetMaxMinPending.load(); }
    // Whether a reset that the step's values wait for is pending (checked
    // again under driverMutex before a step marked waitsForReset is
    // decoded); the maximum/minimum reset here.
    virtual bool resetPendingFor(int step) const { return resetPending(); }
    // The status a complete cycle ends with; 1 here.
    virtual int completedCycleStatus() { return STATUS_OK; }
    // The status a good answer keeps within a cycle: the last completed
    // cycle's.
    int answeredStatus() const override { return lastCycleStatus.load(); }

    virtual const AnalyserIdentity& identity() const = 0;
    virtual const AnalyserCapabilityBit* capabilityBits(size_t& count) const {
        count = 0;
        return nullptr;
    }
    virtual const AnalyserVersionRule* versionRules(size_t& count) const {
        count = 0;
        return nullptr;
    }

    virtual const AnalyserOutputCoil* outputCoils(size_t& count) const {
        count = 0;
        return nullptr;
    }
    virtual const char* stdFileName() const = 0;
    virtual void addHeaderItems(std::vector<AnalyserHeaderItem>& items) = 0;
    // The value of a stored variable for the snapshot; false leaves it out.
    virtual bool snapshotValue(XCVSVariable* variable, double& value);
    // Before a due store time is handled (whether or not a record follows).
    virtual void beforeStoreTime() {}
    // After a store period that held a complete cycle ended: the
    // maxima/minima reset asked for and, with a fixed demand window (kind
    // 1), the maximum-demand reset with the period's demand maxima cleared.
    virtual void afterStoredPeriod();

    virtual const AnalyserUnitEntry* unitEntries(size_t& count) const {
        count = 0;
        return nullptr;
    }
    // Plain codes an entry reaches only in the device's present state (the
    // maximum-demand variables under the unit of the quantity the demand
    // is measured on); called under driverMutex when the entry is applied.
    virtual void conditionalUnitCodes(const AnalyserUnitEntry& entry, std::vector<uint32_t>& codes) const {}
    // How the model's records read back; none here.
    virtual const AnalyserHistoryTable* historyTable() const { return nullptr; }
    // The factor of a counter's period increase in the records read back
    // (a count turned into the configured quantity); 1 here.
    virtual double counterIncreaseFactor(uint32_t counter) const { return 1.0; }
    // The factor a stored value of the code is read back with, for a
    // quantity the records keep in another unit than the variable shows;
    // 1 here.
    virtual double storedValueFactor(uint32_t code) const { return 1.0; }
    // Where a stored value of the code is read in this file: on entry the
    // code's own record variable and storedValueFactor; a model may name
    // another record variable and factor (a value the file also keeps in
    // another form), and a record variable whose positive value makes the
    // cell 0 (zeroWhenPositive, -1 none). Nothing changed here.
    virtual void storedValueInFile(const XCStdFile& file, uint32_t code, int& index, double& factor,
                                   int& zeroWhenPositive) const {}
    // The roll-over limits of one counter in the records read back, in
    // place of those of the table (empty: the table's maximum); nothing
    // changed here.
    virtual void counterRolloverLimits(uint32_t counter, std::vector<AnalyserCounterLimit>& limits) {}
    // The stored harmonic orders that make up the payload of a spectrum
    // code, as (order's code, order) in increasing order; nothing for a code
    // that is no payload. Here from the table's harmonics rows.
    virtual void payloadOrderCodes(uint32_t code, std::vector<std::pair<uint32_t, int>>& orders) const;

    // The size of a measurement block (maxima at + size, minima at + 2 x).
    virtual uint32_t blockSize() const { return 0; }
    // Display format of one code of a unit entry.
    void setUnitDisplayFormat(uint32_t code, int factor, int decimals);
    // The maximum-demand variables in use (enabled) among the codes first to
    // last take the format of the variable their demand is measured on:
    // its display format as shown (units factor and decimals of its use
    // information, which the unit set-up may have set) and its value's
    // unit, units factor and decimals. Nothing when the source code is 0
    // or has no value information. Called under driverMutex.
    void takeMaxDemandFormat(uint32_t sourceCode, uint32_t first, uint32_t last);

    // A sample of the variable of the code (nothing when absent).
    void sampleCode(uint32_t code, double value);
    // The signed rows of a block at `base` (the answer's first register of
    // the block), into the kind `kindOffset` (0, blockSize or 2 x
    // blockSize). With extremeSlot 0 (a maxima block) or 1 (a minima
    // block) the readings of AnalyserSignActive and AnalyserSignOwn rows
    // are held (holdExtreme) instead of fed. Returns whether the last
    // active power read was below 0.
    bool splitSignedRows(const XCModBusTransaction& answer, int base, const AnalyserSignedRow* rows,
                         size_t count, uint32_t kindOffset, int extremeSlot);
    // The value read from a maxima block (slot 0) or a minima block (slot
    // 1) for the instantaneous code.
    void holdExtreme(uint32_t code, int slot, double value);
    // Each held pair: the larger value to the maximum (code + blockSize),
    // the smaller to the minimum (code + 2 x blockSize).
    void resolveExtremes();
    void clearExtremes() { extremeCells.clear(); }
    // The demand rows of a block at `base`: the instantaneous readings
    // (fed, and held when the window is fixed), or the device's maxima
    // (fed to the maximum variables and raising the held values).
    void feedDemandRows(const XCModBusTransaction& answer, int base, const AnalyserDemandRow* rows,
                        size_t count, bool maxima, bool fixedWindow);
    // The held values fed to the rows' instantaneous and maximum variables.
    void publishHeldDemand(const AnalyserDemandRow* rows, size_t count);
    // The held value of one of the rows' variables; false for another code.
    bool heldDemandValue(const AnalyserDemandRow* rows, size_t count, uint32_t code, double& value) const;
    void clearHeldDemand();
    // One demand reading of a row: fed to the row's instantaneous variables
    // (maxima false) or maximum variables (true), then held as
    // holdDemandRow does.
    void feedDemandRow(const AnalyserDemandRow& row, double value, bool maxima, bool fixedWindow);
    // The held value of a row: an instantaneous reading is held when the
    // window is fixed, a maximum raises the held value of its sign.
    void holdDemandRow(const AnalyserDemandRow& row, double value, bool maxima, bool fixedWindow);

    // ---- packed codes (kind in bits 29-30, sign in bit 18, counter
    // reading in bits 16-17) ----

    // The magnitude of a reading to the consumed code when it is 0 or more
    // (generated 0), else to the generated code (consumed 0).
    void feedSplitPair(uint32_t consumed, uint32_t generated, double value, bool negative);
    // The held maxima and minima readings of one instantaneous code: the
    // larger to the maximum (code + blockSize), the smaller to the minimum
    // (code + 2 x blockSize); a reading not held yet counts as 0.
    void resolveExtremeCell(uint32_t code);
    // The value fed to every counter reading of the code (the counter, its
    // begin, end and increment readings) the table holds.
    void feedCounterVariants(uint32_t code, double value);
    // The unit set-up entries found under the node, by key family + 512 x
    // order: factor (default -500) and decimals (default 500).
    static void parseUnitFamilies(std::map<int, int>& factors, std::map<int, int>& decimals,
                                  const std::vector<AnalyserUnitFamilies>& entries, const XmlNode* units);
    // The display formats of the keys applied: every variable takes the
    // entry of its family and order (code & 0xFFFF) or, failing that, of
    // its family alone. Nothing when no entry was found.
    void applyUnitFamilies(const std::map<int, int>& factors, const std::map<int, int>& decimals);
    // Writes the forced outputs (on when above 0, else off), registers and
    // commands of the rows under the rules of forced values: a disabled
    // variable only loses its forced value. 1 when every write was taken
    // (the pending-writes flag is then cleared), else 0.
    int writeForcedRows(XCDriverConnection* line, const AnalyserOutputCoil* outputs, size_t outputCount,
                        const AnalyserForcedRegister* registers, size_t registerCount,
                        const AnalyserCommandCoil* commands, size_t commandCount);
    // Writes the forced values of the rows, each as its own frame, in row
    // order: a value the row has no frame for is dropped alone (logged),
    // a frame the device takes clears its value, one it does not keep it
    // for the next pass. The pending-writes flag is cleared only when no
    // value of the rows waits any more. 1 when every frame was taken, else
    // 0.
    int writeForcedFrames(XCDriverConnection* line, const AnalyserForcedFrame* rows, size_t count);
    // One frame of the device's own form (station, function, the data
    // bytes, CRC) sent once; true when the answer of `answerLength` bytes
    // came back good.
    bool sendDeviceFrame(XCDriverConnection* line, int function, const uint8_t* data, int length,
                         int answerLength);
    // The same, giving the transaction's status (-1 when no frame could be
    // built).
    int sendDeviceFrameStatus(XCDriverConnection* line, int function, const uint8_t* data, int length,
                              int answerLength);
    // After a stored record: the maxima/minima reset and, for a sliding
    // window, the demand reset asked for, with the held demand cleared.
    void askRecordResets(bool slidingWindow);
    // Sends the resets asked for with the row's coils; false when one was
    // not taken (it stays asked for).
    bool sendRecordResets(XCDriverConnection* line, const AnalyserRecordResets& coils);

    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    // Ends a complete cycle: the first step next, new data for the store
    // tick, the reading time and the cycle's status.
    PollTransactionResult finishCycle();

    // Reads the serial number (two input registers, high word first) once.
    bool readSerialNumber(XCDriverConnection* line, int address, uint32_t& serial, int tries);
    // The first steps of an identification by the model's serial range: the
    // serial read once (false without an answer); with presenceOnly true
    // and nothing more to do; a serial outside the range status 66 and
    // false; otherwise true with `more` set: the model's own steps follow.
    bool identifyBySerial(XCDriverConnection* line, bool presenceOnly, bool& more);

    // The first steps of an identification by serial number: the serial
    // read once (Failed without an answer), with presenceOnly any answer
    // will do (Present); another model's serial sets status 66 (Failed);
    // then registers 1400-1402 read once into `firmware` (GoOn, or Failed
    // without an answer).
    enum SerialIdentification {
        SerialIdentificationFailed,
        SerialIdentificationPresent,
        SerialIdentificationGoOn
    };
    SerialIdentification identifyBySerial(XCDriverConnection* line, bool presenceOnly,
                                          XCModBusTransaction& firmware);

    // The device base's configuration, then "distortion" (default "THD":
    // the distortion is the THD exactly for that text) and "mdWindow"
    // (default "Fixed": window 2, any other text 1). 0 when the base fails.
    int loadDistortionAndWindow(const XmlNode* element, bool& distortionIsThd);
    // The device base's configuration, then "distortion" ("THD" or "D") and
    // "mdWindow" ("Fixed" for window 2, else "Slicing"). 0 when the base
    // fails.
    int saveDistortionAndWindow(XmlNode* element, bool distortionIsThd) const;

    // Enables or disables a variable by code (nothing when absent).
    void enableCode(uint32_t code, bool enabled);

    // The communication set-up of registers 1000-1002 the family shares: a
    // new station (1 to 255; 0 keeps it) and a supported speed code (0
    // keeps it) written, then coil 2000 sent; 1 when nothing had to change
    // or the registers were written, 0 otherwise. The speed index of code
    // 13 (9600 baud) is `indexOf9600`, the others follow it (code 9, 1200
    // baud, is index 0); an index above `highestIndex` is written as it.
    int setAnalyserBaudRate(XCDriverConnection* line, int newStation, int speedCode, int indexOf9600 = 3,
                            int highestIndex = 4);
    // The communication set-up of registers 10050-10055 the compact
    // analysers share: the speed codes 13 to lastSpeedCode are the device's
    // speeds 0, 1 ... (0 keeps the present one); a new station (0 keeps
    // it). 1 when nothing had to change or the registers were written
    // (then coil 2000 is sent, up to 3 times, whatever its answer), 0 for
    // another speed code or a read or write that failed.
    int setCompactBaudRate(XCDriverConnection* line, int newStation, int speedCode, int lastSpeedCode);

    // The speed codes 13, 14, 15 and 4097 (9600 to 57600 baud).
    static bool isSpeedBlockCode(int speedCode);
    // The communication block of the row: a new station (1 to 255; 0 or
    // less keeps the driver's) and speed code (0 keeps the device's) written
    // when either changes; 1 when written or nothing had to change, 0 for
    // another speed code, a station above 255 or a failed exchange.
    int setSpeedBlock(XCDriverConnection* line, int newStation, int speedCode, const AnalyserSpeedBlock& row);

    std::atomic<int> lastCycleStatus;
    // Resets that wait for the next poll cycle.
    std::atomic<bool> resetMaxMinPending;
    std::atomic<bool> resetMaxDemandPending;
    // The device has the maximum-demand function.
    bool hasMaxDemand;
    // The device cannot slice its demand window: a reset restarts it.
    bool slicingNotAllowed;
    // The demand window: 1 fixed (reset after each stored period), 2
    // sliding.
    int mdWindowKind;
    // The demand maxima of the store period: L1, L2, L3 and three-phase.
    double mdPeriodMax[4];
    // Compact analysers: the readings of the maxima and minima blocks by
    // instantaneous code, and the held demand values by slot.
    std::map<uint32_t, std::pair<double, double>> extremeCells;
    std::vector<double> heldDemand;
    // Packed-code models: the demand values kept for the next record, by
    // code with the kind cleared (trackDemandPeak); emptied with the held
    // demand.
    std::map<uint32_t, double> demandPeaks;
};

// The broadcast frame that gives a compact analyser a new station from its
// serial number: 0x45 and the serial's lower three bytes, the station, and
// 1 when the speed tried is 19200 bauds (code 14), else 0.
void analyserSerialStationFrame(uint32_t serial, int station, int speedCode, std::vector<uint8_t>& bytes);
// The same frame led by the model's own mark in place of 0x45.
void analyserSerialStationFrameMarked(uint8_t mark, uint32_t serial, int station, int speedCode,
                                      std::vector<uint8_t>& bytes);

// The quadrant (1 to 4) of a quadrant register whose low four bits read
// 5, 9, 6 or 10; 0 for any other value.
int analyserQuadrantOf(unsigned word);

// Value of a 32-bit register pair of an answer (high word first).
uint32_t analyserU32(const XCModBusTransaction& answer, int reg);
int32_t analyserS32(const XCModBusTransaction& answer, int reg);

// The firmware of registers 1400-1402 as the set-up documents show it: the
// F-series mark (high byte of 1400 "F"), the version text ("F", the low byte
// of 1400, ".", the low byte of 1401, the high byte of 1402) and its three
// digits read as a number.
void analyserFirmwareText(const XCModBusTransaction& answer, int& version, bool& fSeries, XCWString& text);

// The apparent power of one phase in the file's current record, from the
// record variables of its voltage, current and active power (indexes; a
// missing one reads as the file reads it): 0 when the active power is not
// above 0, otherwise V x 0.001 x I, or the active power when that is larger
// (the stored values are rounded separately, so their product can fall
// below the power they belong to).
double phaseApparentPower(const XCStdFile& file, int voltage, int current, int activePower);

// ---- set-up documents of the compact analysers ----

// A device code and the text a set-up document shows for it.
struct AnalyserCodeText {
    unsigned code;
    const wchar_t* text;
};

// The text of the list for a code, "UNKNOWN" for another.
const wchar_t* analyserTextOf(const AnalyserCodeText* list, size_t count, unsigned code);
// The code of a text of the list, 0 for another.
uint16_t analyserCodeOf(const AnalyserCodeText* list, size_t count, const XCWString& text);
// Whether the client marked the element changed ("changed" = "T").
bool analyserSetupChanged(const XmlNode* node);
// The text of the element below the node; empty without one.
XCWString analyserSetupText(const XmlNode* node, const wchar_t* path);
// The channel word (register 3010) into "channels": per channel 0-2 a
// "voltage" (bits 2j) and a "current" (bits 6 + 2j) with "num" and "phase"
// ("L1", "L2", "L3", "NONE"), then "invertPhase1" to "invertPhase3" (bits
// 12-14).
void analyserPutChannels(XmlNode* channels, unsigned word);
// The channel word of a "channels" element; a missing channel or another
// phase text gives "NONE" (3).
unsigned analyserChannelWord(const XmlNode* channels);
