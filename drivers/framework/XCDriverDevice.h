#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "datafiles/StdValueCodes.h"
#include "model/config/DriverConfigRecord.h"
#include "model/values/RunningTotal.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/time/WallClockStepWatch.h"

class StdFileLayout;
class XCValueComplexEVQ;
class XCDriverCounterBank;

// The base of every field-bus device driver: a device behind a line, with a
// station number, identification on the first poll after a start, an error
// counter that moves it to the time-out status after a number of failed
// polls, a store period and a default discriminator. Models built from a
// JSON description keep it in their configuration record, through which this
// base writes forced and current values of described Modbus variables.
//
// A model implements getType, identify, canSetBaudRate and its poll steps.
// The poll skeleton runs here once (pollStep): checkLine false -> 2;
// checkMaxErrors true -> 2; a non-zero identifyIfNeeded is returned as it
// is; otherwise status 1 and one transaction of the model's cycle
// (pollTransaction), a failed one raising errorCount and a good one clearing
// it. A model writes only its transactions and keeps its place in
// pollStepIndex.
//
// The members are written by the line's polling thread and, before the line
// starts, by the configuration load.
class EventHistoryRecordSet;
class XCFile;
class XCStdFile;
class XCTvfFile;
class XCTvvFile;
class XCVirtualFile;

class XCDriverDevice : public XCDriver {
public:
    // Constructs the driver part with the model's table, kind ordinary.
    explicit XCDriverDevice(XCDriverVars* variables);
    ~XCDriverDevice() override;

    // ---- configuration ----

    // The driver keys, then "stNum" (base 10; absent, empty or not a number:
    // 0), "discriminator" and "savePeriod" (default 900, clamped to 10..3600
    // seconds). 1 when the driver has a name.
    int loadConfig(const XmlNode* element) override;
    // The driver keys, "stNum", "savePeriod" in seconds and "discriminator"
    // (every such element removed when the text is empty). 1.
    int saveConfig(XmlNode* element) const override;
    // The driver match, and "stNum" equal to the station number.
    bool matchesConfig(const XmlNode* element, bool compareType) const override;

    // ---- life cycle: a device has no thread of its own ----

    // Resets the counters and every variable, asks for identification,
    // schedules the first record and sets status 4. 1.
    int start() override;
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }

    // ---- overrides ----

    // The driver answer with the store period in seconds.
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    int getMaxErrors() const override { return maxErrors; }
    bool setMaxErrors(int value) override {
        maxErrors = value;
        return true;
    }
    // 4112 when the line is not open; 29 the baud search, 30 the
    // station-number change; 4097 for the other request types.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

    // ---- added operations ----

    // The start of a set-up request (types 1 and 2) of a model that reads
    // and writes its set-up: deviceRequest of this base first (its result
    // returned unless it is 4097 for type 1 or 2), then verifyIdentity (a
    // non-zero result returned) and, when identification is due, identify
    // up to three times (4100 when none succeeds). -1 when the model's own
    // read or write is to follow.
    int beginSetupRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                          XmlDocument* document);
    // Request 29: tries the search speeds (XCBaudSearchSpeedsScope) with the
    // line's current speed first until verifyIdentity gives anything but
    // 4100; that result, or 4100. The line is reopened at the end.
    int searchBaudRate(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    // Request 30: writes the root's "newStnum" as the new station number at
    // each speed the model supports until the device takes it (0). 4100 for a
    // type without the change or a number outside the type's range, without
    // touching the line; 4100 when no speed worked (the line is reopened).
    int changeStationNumber(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    // Request 31: gives the device whose serial number the root's "serial"
    // names the root's "newStnum" as its station number, by a broadcast
    // (station 0, function 16) of the registers 3000-3002 = highWord, low
    // word of the serial, newStnum << 8 | 1 at 19200 Bd (else 0), at each
    // of the speeds in turn until verifyIdentity at the new number gives
    // anything but 4100: that result. 4100 without touching the line for a
    // number outside the type's range; 4100 (the old station number back)
    // when no speed answered. The line is closed and opened again at the
    // end. highWord: the serial's bits 16-31, or what the model puts there.
    int assignStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document,
                                const int* speeds, int speedCount, int highWordTag);

    virtual void setDiscriminator(const wchar_t* text);
    virtual const wchar_t* getDiscriminator() const { return defaultDiscriminator.data(); }
    virtual int getStationNumber() const { return stationNumber; }
    // Reads the device's identification into its variables; sets status 66
    // when another model answers.
    virtual bool identify(XCDriverConnection* line, bool presenceOnly) = 0;
    // Writes the device's bus address (newStation >= 1) and speed (code not
    // 0); 0 here (not done).
    virtual int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) { return 0; }
    virtual bool isBaudRateSupported(int speedCode) const { return false; }
    virtual bool canSetBaudRate() const = 0;
    // 0 right device, 4100 no answer, 4104 another device, 4112 line not
    // usable; 4100 here.
    virtual int verifyIdentity(XCDriverConnection* line) { return REQUEST_NO_ANSWER; }
    // The store period becomes the span's whole seconds.
    virtual void setSavePeriod(const XCTimeSpan& period);

    // Writes of described Modbus variables. The forced writers send the
    // variable's forced value once (function 5 for a coil, 16 for
    // registers) and answer true when nothing had to be sent or the device
    // took it; a value the registers cannot hold (scale 0, not a number, out
    // of the registers' range) is refused and dropped; a failed exchange
    // puts the value back unless a newer one was forced meanwhile.
    virtual bool writeModbusCoil(XCDriverConnection* line, XCVSVariable* variable, int address);
    // value / scale, rounded, as 1 (16-bit), 2 (32-bit) or 4 (64-bit)
    // registers by the count (any other count: 1).
    virtual bool writeModbusRegisterValue(XCDriverConnection* line, XCVSVariable* variable, int address,
                                          int registerCount, double scale);
    // value / scale as a big-endian IEEE single in 2 registers.
    virtual bool writeModbusFloat(XCDriverConnection* line, XCVSVariable* variable, int address,
                                  double scale);
    // By the description's write function: 5 or 15 the coil, 6 or 16 the
    // float (FLOAT32) or register value; anything else (no description
    // included) false.
    virtual bool writeForcedModbusVariable(XCDriverConnection* line, const DriverConfigRecord& record,
                                           XCVSVariable* variable);
    // Writes the current value (5/15 a coil, 6/16 registers with 3 tries);
    // true when the description has no write function.
    virtual bool writeModbusVariable(XCDriverConnection* line, const DriverConfigRecord& record,
                                     XCVSVariable* variable);
    // The identified model variant; empty here.
    virtual XCWString getModelName(XCDriverConnection* line) { return XCWString(); }

    // The registers' content for value / scale, high byte first: rounded to
    // the nearest integer and held to what `count` registers (1, 2 or 4)
    // carry, signed or unsigned. False for a scale of 0 and for a result
    // that is not a number or out of range.
    static bool encodeScaledRegisters(double value, double scale, int count, uint8_t* out, int& registers);
    // One register with a transaction of its own (40 ms before sending),
    // high byte first.
    static bool writeRegisterWithRetry(XCDriverConnection* line, int slave, int reg, uint16_t value,
                                       int function, int tries);

    // ---- descriptions ----

    // The driver's elements, then "<defaultDiscriminator>" and, when the
    // limit is not 2, "<maxErrors>".
    void writeDescriptionXml(XCString& out) override;
    // The driver's children, then "discriminable" = "T" and, when there is
    // one, "defaultDiscriminator".
    void writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) override;
    // For a device with a quality-event variable TEVE: when the requested
    // mask and the device's selection kinds share bit 12, the elements
    // "directVars" (child "TEVE": the variable's qualified name) and
    // "directVarsFlags" (child "TEVE": "T").
    void writeDirectEventVariable(XmlNode* node, const uint32_t* flags);

    // ---- periodic records ----
    // Records carry the end of their period: the store time aligned down to
    // the store period. Each month's file is opened, written and closed in
    // one call; a writer that fails throws
    // Domain::CoreExceptionNS::CoreException code 3 ("Can't create STD
    // file!", "Can't open STD file!", "Can't add new record to STD file!",
    // the same for WATT, VIRTUAL, TVF and TVV).

    // The store tick, from the model's onStoreTick in the line's thread. When
    // the next store time is reached: the next one becomes the end of the
    // current period (so a clock set forward gives one record, not one per
    // tick, and a clock set back more than a period starts the schedule
    // again); with new data and the historic flag the snapshot is written as
    // an STD record and onRecordStored runs. A write that fails is logged and
    // keeps the new-data flag, so the next period writes again; polling goes
    // on. A record due while the data files are held (the editor's import,
    // or a file lock not taken in time) is kept with its date and stored at
    // the first tick that finds them free, with the values gathered until
    // then, before anything else.
    // A tick that comes a period or more after the next store time while
    // the wall clock moved as the monotonic one did (the line's turn or the
    // machine was slow, the clock did not step) stores the readings that a
    // tick before the due time had already found under the due period's
    // date, and the schedule goes on with the period after it; only a step
    // of the wall clock (more than a minute against the monotonic clock)
    // gives one record at the new time and leaves the periods between
    // without one.
    void storeIfDue(const XCDateTime& now);
    // The same, with the monotonic clock's reading (XCClock::monotonicUs)
    // taken with the tick.
    void storeIfDue(const XCDateTime& now, uint64_t monotonicUs);
    const XCDateTime& getNextStoreTime() const { return nextStoreTime; }
    // Whether a complete reading arrived since the last record.
    bool hasNewData() const { return newData.load(); }

    // collectStoreValues for the stored variables.
    void prepareStoreRecord() override;
    // Opens (or creates) the month's STD file and appends the snapshot.
    void writeStdRecord(const XCDateTime& time) override;
    // The kind of the monthly files the model's records go to: kStdKind (0,
    // with the VIRTUAL files kept under the same names), kTvfKind or
    // kTvvKind. The history flags of the device's variables name it, so the
    // record look-ups search the files the device really keeps.
    virtual unsigned recordFileKind() const;
    // The history flag of recordFileKind: 0x1 STD, 0x40 TVF, 0x80 TVV.
    int getVariableHistoryFlags(VariableHandle handle) override;
    // The device's own name: its records lie in its own files.
    XCWString getVariableFileName(VariableHandle handle) override;
    // Write a new file's header at the path (for STD files the name "Drv" +
    // the type, the version "Alpha" and header item 310, the store period in
    // seconds); false here, so a model that keeps no such file starts none.
    virtual bool createStdFile(const XCWString& path) { return false; }
    virtual bool createWattFile(const XCWString& path) { return false; }
    // A new VIRTUAL file's header (the version "1.0"); false here.
    virtual bool createVirtualFile(const XCWString& path) { return false; }
    // Under driverMutex: empties the snapshot and adds every enabled
    // variable with store information (with storedOnly, a record code too),
    // in code order, with its period aggregate, which restarts.
    virtual void collectStoreValues(bool storedOnly);
    // Puts the snapshot into a new record of the open file, dated by the
    // time aligned down to the store period, appends it and closes the
    // file. A file without a date variable is closed and left alone.
    virtual void appendStdRecord(XCStdFile& file, const XCDateTime& time,
                                 const std::vector<StoreSnapshotEntry>& snapshot);
    // The given snapshot as a record of the month's WATT file.
    void writeWattRecord(const XCDateTime& time, const std::vector<StoreSnapshotEntry>& snapshot);
    // Open the month's file for writing, creating it through the model when
    // it does not exist; an existing file that does not open is never
    // replaced.
    void openStdFile(XCStdFile& file, const XCDateTime& time);
    void openWattFile(XCStdFile& file, const XCDateTime& time);
    // The month's VIRTUAL file (named like the STD file), created through
    // createVirtualFile.
    void openVirtualFile(XCVirtualFile& file, const XCDateTime& time);
    // The month's TVF file; a new one holds the model number and one field
    // per snapshot entry (record code as id, store type as field type).
    void openTvfFile(XCTvfFile& file, const XCDateTime& time, int32_t modelNumber);

    // The snapshot as a record of the month's VIRTUAL file: the date, then
    // one (record code, value) pair per entry.
    virtual void writeVirtualRecord(const XCDateTime& time);
    virtual void appendVirtualRecord(XCVirtualFile& file, const XCDateTime& time);
    // The snapshot as a record of the month's TVF file, with the store
    // period; each entry a number field of its record code and store type.
    virtual void writeTvfRecord(const XCDateTime& time, int32_t modelNumber);
    virtual void appendTvfRecord(XCTvfFile& file, const XCDateTime& time);
    // The number the type table holds for this driver's type (the writer
    // tag of its new TVF files); -1 without a type table.
    int32_t typeModelNumber() const;
    // The code of the writers' exception that says a record was held, not
    // lost: the file's last record is dated after it (the clock went back).
    static constexpr int32_t kRecordHeldCode = 4;
    // A record of the given snapshot, dated by the time aligned down to the
    // store period, in the TVF file at the path; a new file holds the model
    // number and one field per snapshot entry. Throws as the other writers.
    void writeTvfRecordAt(const XCWString& path, const XCDateTime& time,
                          const std::vector<StoreSnapshotEntry>& snapshot, int32_t modelNumber);
    // The same in the month's TVV file, whose records carry their fields.
    virtual void writeTvvRecord(const XCDateTime& time, int32_t modelNumber);
    // Runs after a record was written; nothing here.
    virtual void onRecordStored(const XCDateTime& time, const XCTimeSpan& period,
                                const std::vector<StoreSnapshotEntry>& snapshot) {}

    // ---- history ----
    // Rows are dated by period start: the record's date (its period's end)
    // minus the record period (header item 310 of the file, else the store
    // period).

    // Gives each month's STD file from the month of `from` up to one store
    // period past `to` to readHistoryFile; true when any of them gave data.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    // The same over the month files of another kind (the TVF files of
    // models that keep their records there).
    bool queryHistoryFiles(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                           unsigned kind);
    // One cell of a TVF history read: the record set's cell and the field
    // (id and type) that fills it.
    struct TvfHistoryCell {
        int cell;
        int fieldId;
        int fieldType;
    };
    // The rows of [from, to) of an open TVF file, whose records are dated at
    // the end of their period (as the TVF record writer stamps them): a
    // record's row is the start of its period (recordRowDate with the
    // record's period seconds and rowStepSeconds as its step); rows before
    // `from` are skipped and the first at or after `to` ends the read. True
    // also when nothing lies in the period.
    bool fillTvfHistoryRows(HistoryRecordSet& records, const std::vector<TvfHistoryCell>& cells,
                            XCTvfFile& file, const XCDateTime& from, const XCDateTime& to,
                            int rowStepSeconds);
    // What a walk over the rows of a TVF file does with each record: the
    // file's current record is the one at `index`, its row is `row`.
    struct TvfRowVisitor {
        virtual ~TvfRowVisitor() = default;
        virtual void visit(HistoryRecordSet::Row& row, XCTvfFile& file, int index) = 0;
    };
    // The records of [from, to) of an open TVF file that fillTvfHistoryRows
    // reads, with the same rows, handed to the visitor in file order. True
    // also when nothing lies in the period; false for a file not open.
    bool walkTvfHistoryRows(HistoryRecordSet& records, XCTvfFile& file, const XCDateTime& from,
                            const XCDateTime& to, int rowStepSeconds, TvfRowVisitor& visitor);
    // The same for an open TVV file.
    bool fillTvvHistoryRows(HistoryRecordSet& records, const std::vector<TvfHistoryCell>& cells,
                            XCTvvFile& file, const XCDateTime& from, const XCDateTime& to,
                            int rowStepSeconds);
    // The requested variables' values of the records in [from, to) of an
    // open STD file. True also when nothing lies in the period; false for a
    // file that is not open or has no date variable.
    bool fillHistoryRows(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& requested,
                         XCStdFile& file, const XCDateTime& from, const XCDateTime& to);
    // The same for counters: a stored variable gets its increase since the
    // record before (a counter that fell from above maximum × fraction rolled
    // over; from below, it was reset and the row gets no value); a variable
    // not stored whose code has bit 16 (17) set gets the stored base
    // variable's value at the start (end) of the period.
    bool fillHistoryRowsWithCodes(HistoryRecordSet& records,
                                  const std::vector<HistoryRecordSet::Requested>& requested, XCStdFile& file,
                                  const XCDateTime& from, const XCDateTime& to, double counterMaximum,
                                  double rolloverFraction, bool maximumInStoredCounts = false);
    // The record code's last value, by the running-total rule
    // (model/values/RunningTotal.h): the last record that holds it, going
    // back from the month before the date's over the STD files of up to
    // kRunningTotalMonthsBack months.
    bool findLastStdValue(const XCDateTime& date, int recordCode, double& out);
    // The readings of running totals before record `first` of an open STD
    // file, by the running-total rule: for each record code, the last record
    // before it that holds the code's value, in this file and then in the
    // STD files (of the kind) of up to kRunningTotalMonthsBack months before
    // `date`'s; NaN where none.
    std::vector<double> stdReadingsBefore(XCStdFile& file, int first, const XCDateTime& date,
                                          const std::vector<int>& recordCodes, unsigned kind = 0);
    // A running total's reading in record variable `index` of the file's
    // current record; NaN where the record holds none: no variable, the
    // no-value mark, or the field's limit, which stands for a number that
    // did not fit.
    static double stdRunningTotalReading(const XCStdFile& file, int index);
    // The row of the file's current record: recordRowDate of its date
    // (record variable `dateIndex`) and the record period, the start of the
    // period it was stored for. Invalid when the record holds no valid date.
    static XCDateTime historyRowTime(const XCStdFile& file, int dateIndex, const XCTimeSpan& period);
    // A field of a TVF or TVV record: its id and the type it is read with;
    // with narrowDoubleAsInteger, a double field (type -8) that a TVF file's
    // layout gives 4 bytes is read as a signed integer (type -1).
    struct TypedField {
        int id;
        int type;
        bool narrowDoubleAsInteger = false;
    };
    // The same as stdReadingsBefore over the TVF and the TVV files; the file
    // may be one not open, for the readings before `date`.
    std::vector<double> tvfReadingsBefore(XCTvfFile& file, int first, const XCDateTime& date,
                                          const std::vector<TypedField>& fields);
    std::vector<double> tvvReadingsBefore(XCTvvFile& file, int first, const XCDateTime& date,
                                          const std::vector<TypedField>& fields);
    // The last value before the date by the same rule, over the CLW files
    // (record code), and the TVF and TVV files (field id read with the field
    // type).
    bool findLastClwValue(const XCDateTime& date, int recordCode, double& out);
    bool findLastTvfValue(const XCDateTime& date, int fieldId, int fieldType, double& out);
    bool findLastTvvValue(const XCDateTime& date, int fieldId, int fieldType, double& out);

    // Events: gives each month's EVE file from the month of `from` up to
    // one store period past `to` to readEventFile; true when any gave data.
    // Kind 0 asks for the event texts, 1 for the event codes.
    bool queryEventFiles(EventHistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         int kind);
    // Adds the events of [from, to] of one ".eve" or ".eva" file to the
    // set's column "<driver name>.TEVE" (kind 0) or ".TEVECODE" (kind 1).
    // False for another kind or extension, a set without the column or a
    // file that does not open; true otherwise, also when nothing lies in
    // the period.
    bool readEventFile(EventHistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                       const wchar_t* path, int kind);
    // Mean and sum of three record variables of the current record (the
    // three phases of a quantity).
    static double averageOfThreeRecordValues(const XCStdFile& file, int first, int second, int third);
    static double sumOfThreeRecordValues(const XCStdFile& file, int first, int second, int third);

    // ---- the poll skeleton ----

    // The skeleton above around the model's pollTransaction: 1 call again
    // in this cycle, 2 the cycle is finished.
    int pollStep(XCDriverConnection* line) override;

    // The result of one transaction of a model's cycle.
    enum PollTransactionResult {
        PollFailed,   // no good answer: errorCount + 1, the cycle ends
        PollRetry,    // no good answer: errorCount + 1, call again in this cycle
        PollContinue, // a good answer, more transactions in this cycle
        PollCycleDone // a good answer, the cycle is finished
    };

    // ---- checks for the models' poll steps ----

    const DriverConfigRecord& getConfigRecord() const { return configRecord; }
    // True when the line is open; otherwise status 18 and false.
    bool checkLine(XCDriverConnection* line);
    // False below maxErrors failures; otherwise status 34, errorCount left at
    // maxErrors - 1 (so the next failure repeats it) and true.
    bool checkMaxErrors();
    // 0 nothing to do or identified now (status 1); 2 another model
    // answered (status 66); 1 identification failed (errorCount + 1).
    int identifyIfNeeded(XCDriverConnection* line);

    int getErrorCount() const { return errorCount; }
    bool needsIdentification() const { return identifyFirst; }

protected:
    // Adds a record variable for each enabled variable with a store code to
    // the layout of a new STD file, in code order.
    void addStoredRecordVariables(StdFileLayout& layout);
    // The order of the two header items of a counter file: the pulse
    // concentrators write 392 before 310, BEVUX and the modules of a line of
    // modules 310 first.
    enum class CounterHeaderOrder { ScaleFirst, PeriodFirst };
    // A new STD file of a device with pulse counters: the name, version
    // "Alpha", the date, header items 392 = 1.0 and 310 = the store period
    // in the given order, and the stored variables.
    bool createCounterStdFile(const char* name, const XCWString& path,
                              CounterHeaderOrder order = CounterHeaderOrder::ScaleFirst);
    // The history reader of a device with pulse counters: the checks of
    // beginHistoryRead, then the bank's rows.
    bool readCounterHistoryFile(const XCDriverCounterBank& bank, HistoryRecordSet& records,
                                const XCDateTime& from, const XCDateTime& to, const wchar_t* path);
    typedef bool (XCDriverDevice::*CreateFile)(const XCWString& path);
    void openMonthFile(XCFile& file, const XCDateTime& time, unsigned kind, CreateFile create,
                       const char* createFailure, const char* openFailure);
    void appendRecord(XCStdFile& file, const XCDateTime& time,
                      const std::vector<StoreSnapshotEntry>& snapshot, const char* failure);
    // Logs, once per record code and outcome, a snapshot value that was not
    // a number (stored as the file's no-value mark) or did not fit its field
    // (stored at the field's limit).
    void noteStoredNumber(const StoreSnapshotEntry& entry, StoredNumber stored);
    // Checks and the first record of the history readers: -1 when the file
    // cannot be read, 0 when there is nothing to read (no variable asked
    // for, nothing in the period), 1 with the first record to read. period
    // is the file's record period.
    int beginHistoryRead(XCStdFile& file, const std::vector<HistoryRecordSet::Requested>& requested,
                         const XCDateTime& from, const XCDateTime& to, XCTimeSpan& period, int& first);
    // The record index of each requested variable in the file (-1 none).
    std::vector<int> recordIndexes(XCStdFile& file,
                                   const std::vector<HistoryRecordSet::Requested>& requested);
    // Power-quality analysers. The long-term flicker of the requested items
    // (each three codes above its phase's short-term flicker) over a window
    // of two hours of the STD files' short-term values, as a plain payload:
    // the value and a flag word (1 fewer samples than a full window, 2 more,
    // 4 a gap, 64/8/16/32 the samples' flag bits 0-3). The samples of the
    // two hours before `from` count. With unstoredOnly, an item a file keeps
    // itself is not computed from that file. True when any file was read.
    bool readLongTermFlickerRows(HistoryRecordSet& records,
                                 const std::vector<HistoryRecordSet::Requested>& items,
                                 const XCDateTime& from, const XCDateTime& to, bool unstoredOnly);
    // A column of quality events: the events of one phase (0 to 2); a
    // waveform column gets only the events that the waveform reader fills.
    struct QualityEventColumn {
        int cell;
        int phase;
        bool waveform;
    };
    // Adds the record's waveform to the event; false leaves the event out.
    typedef std::function<bool(XCValueComplexEVQ& event, XCStdFile& file, const XCDateTime& date)>
        QualityEventWaveform;
    // The quality events of [from, to) of an open evq file (records dated
    // by their time with milliseconds), each in the columns of its phase:
    // kind, end flag, levels in percent of the phase's nominal value and
    // duration. False when the file is not open or has no date or event
    // word; true otherwise.
    bool readQualityEventRows(HistoryRecordSet& records, const std::vector<QualityEventColumn>& columns,
                              XCStdFile& file, const XCDateTime& from, const XCDateTime& to,
                              const QualityEventWaveform& waveform = QualityEventWaveform());
    // The path of the month's file of a typed-field kind, from the data
    // folder, the driver's name and the kind's extension; empty when unsafe.
    XCWString typedFieldFilePath(const XCDateTime& month, unsigned kind) const;

    // One transaction of the model's cycle, run by pollStep once the line,
    // the error count and the identification allow it. The base has
    // nothing to read: the cycle is finished.
    virtual PollTransactionResult pollTransaction(XCDriverConnection* line) { return PollCycleDone; }
    // The status a good answer of pollTransaction sets; a model that reports
    // a warning for its last complete cycle keeps it here.
    virtual int answeredStatus() const { return STATUS_OK; }

    // Sends one forced value through the builder: the value is taken under
    // driverMutex, the exchange runs without it.
    template <typename Build> bool writeForced(XCDriverConnection* line, XCVSVariable* variable, Build build);

    int32_t stationNumber;
    int32_t errorCount;
    int32_t maxErrors;
    bool storeEnabled;
    bool identifyFirst;
    // Index of the next read step within a poll cycle, for the model.
    int32_t pollStepIndex;
    XCDateTime nextStoreTime;
    // The date of the last record the store tick stored (line's thread
    // only); invalid before the first.
    XCDateTime lastStoredRecord;
    // The date of a record that was due while the data files were held, to
    // be stored once they are free (line's thread only); invalid when none.
    XCDateTime heldStoreTime;
    // The tick that first found the readings of the next record (line's
    // thread only); invalid while there are none.
    XCDateTime readingsSeenAt;
    // The wall clock against the monotonic one from tick to tick, so that
    // a late tick is told from a step of the wall clock (line's thread
    // only).
    WallClockStepWatch storeClockWatch;
    // Written by the poll (and the store tick in the line's thread), read by
    // requests and tests through hasNewData.
    std::atomic<bool> newData;
    int32_t modelState;
    DriverConfigRecord configRecord;
    XCWString defaultDiscriminator;
    // Record codes whose value did not fit its stored type and was stored
    // as the type's limit, and those whose value was not a number and was
    // stored as no value, each logged once (under driverMutex in the STD
    // writer; the typed-field writers run in the same poll thread).
    std::vector<int32_t> unfitStoreCodes;
    std::vector<int32_t> notANumberStoreCodes;

private:
    // Writes the record dated now with the values gathered until now, the
    // file lock held; a failure is logged and reported.
    void storeRecord(const XCDateTime& now, const XCTimeSpan& period);
    // Starts a TVF or TVV record of the period ending at the time (aligned
    // down to the period), sets each snapshot entry as a number field,
    // noting how each number went in, appends it and closes the file; a
    // record that cannot be started or written raises the failure.
    template <typename File>
    void appendTypedFieldRecord(File& file, const XCDateTime& time, const XCTimeSpan& period,
                                const std::vector<StoreSnapshotEntry>& snapshot, const char* failure);
};
