#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

class XmlNode;

// The ZADIX power analyser: a three-phase analyser read by Modbus alone
// (function 4 blocks, function 16 settings, function 5 command coils), with
// up to three expansion cards. Identification checks its model text,
// records its cards, sets its clock to UTC and takes its tariff count and
// demand window; the poll cycle reads 43 register blocks into the variable
// table on the analyser frame, and each store period ends with the
// analyser's maxima, minima and (sliding window) maximum demand reset.
class XCDriverDeviceZADIX : public XCDriverDeviceAnalyser {
public:
    // The periodic copies of the analyser's own files: 0 the memory card's
    // daily record files, 1 the quality-event file, 2 never used.
    struct DownloadSlot {
        bool enabled;
        XCDateTime nextDue;
        XCDateTime secondDate;
        XCTimeSpan period;
        int32_t position;
    };
    // An expansion-card position as identification found it.
    struct CardSlot {
        int32_t setupWord; // high byte channel count, low byte second count
        int32_t kind;      // 0 none, 1 inputs/counters/outputs, 2 analog, 3 memory, 4 outputs
        bool setupPending;
    };
    // The transfer state word: a download runs (busy) inside the poll step;
    // a stop asks it to end (stop requested) and waits for idle.
    enum TransferState : int32_t { TransferBusy = 2, TransferStopRequested = 3, TransferIdle = 4 };

    XCDriverDeviceZADIX();
    // Ends any transfer handshake (idle) before the variables go.
    ~XCDriverDeviceZADIX() override;

    const wchar_t* getType() const override { return L"ZADIX"; }
    // The device keys, then "disableDownload" (exactly "T" disables) and
    // "distortion" (exactly "THD", the default, is the THD).
    int loadConfig(const XmlNode* element) override;
    // The device keys and "distortion" ("THD" or "D").
    int saveConfig(XmlNode* element) const override;
    int start() override;
    // When a transfer is busy: asks it to stop and waits, a bounded time,
    // until the poll thread sets the word back to idle. Returns at once
    // otherwise.
    void stop() override;
    bool isStopped() override { return transferState.load() == TransferIdle; }
    void requestStop() override { stop(); }

    // The device answer; the quality-event counters have no record period.
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    // 0 for a code the table lacks, 2 for the quality-event counters, else 1.
    int getVariableHistoryFlags(VariableHandle handle) override;
    // The base reset, then the analyser's reset asked for: maximum demand
    // for codes 910-1053, maxima and minima for any other.
    bool resetVariable(VariableHandle handle) override;
    // The device description; with the event-table bit (12) in both the
    // request's mask and the driver's set, the direct variable TEVE.
    void writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) override;
    // A document value that its registers cannot hold (nothing written).
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;

    // The framework's requests (speed search, station change), then, once
    // the analyser at the station is verified: 1 reads the set-up document,
    // 2 writes it, 4, 12 and 14 send the coils 2110 (maximum demand reset),
    // 18002 (memory card format) and 2100 (counter reset), 9 sets the
    // analyser's clock to UTC now. Commands are tried up to maxErrors times.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // The "deviceCfg" document with the cards' contents; 0 or 4100.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // The blocks marked changed written back, then coil 2000 twice; 0,
    // 4100, or 4608 (nothing written) for a value its registers cannot hold.
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;

    // ---- expansion cards ----

    // The set-up of the card at the position read into the variable table
    // (channels enabled, named, scaled; the memory card's recorded list and
    // period); 1 done or nothing to read, 0 a read failed.
    int readCardSetup(int position, XCDriverConnection* line);
    // The codes whose periodic records hold their values: bits 5 and 6 of
    // the storable codes cleared, then, with a list of the analyser's
    // variable numbers (store codes), set on each listed variable and its
    // companions (PLT of a PST, the first and last readings of an energy or
    // counter).
    void applyRecordedVariables(const std::vector<int>* list);
    // The code of the first variable (in code order) whose store code is
    // the number; -1 when none.
    int findVariableByStoreId(int number);
    // The card scale factors of a channel (card x 8 + channel).
    double getCardFactorA(int channel) const {
        return channel >= 0 && channel < 24 ? cardFactorA[channel] : 0.0;
    }
    double getCardFactorB(int channel) const {
        return channel >= 0 && channel < 24 ? cardFactorB[channel] : 0.0;
    }
    bool isCardSetupPending(int position) const {
        return position >= 0 && position < 3 && cards[position].setupPending;
    }
    // How long the card writers pause after a card and the memory card's
    // exchanges wait before each one (1000 and 75 ms).
    void setCardPauses(int afterCardMs, int memoryCardMs) {
        cardPauseMs = afterCardMs;
        memoryCardPauseMs = memoryCardMs;
    }

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 4112 line not usable, 4100 no answer to the model read (3 tries), 4104
    // (status 66) another model, 0 a ZADIX.
    int verifyIdentity(XCDriverConnection* line) override;
    // The firmware version text of registers 11007-11009, read on every
    // call (3 tries); "unknown" without an answer.
    XCWString getModelName(XCDriverConnection* line) override;
    // Speed codes 13, 14, 15 and 4097 (9600 to 57600 baud).
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    // The communication block 10020-10025 written with the new station and
    // speed, then coil 2000; 0 for an unsupported speed code or a failed
    // read or write of the block (nothing written for the former).
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    void applyUnits(const XmlNode* units) override;

    // ---- record-file downloads ----

    // The analyser's quality-event file into the month evq files, the
    // memory card's record file of one day into the month STD files: 2
    // done for now (the slot's due time moves on), 1 to be tried at the
    // slot's next turn.
    int downloadEvqFile(XCDriverConnection* line);
    int downloadDailyStdFile(XCDriverConnection* line);
    // Words 0 to length - 1 of the device's file with number base (word w
    // is record w mod 10000 of file base + w div 10000) appended to `out`.
    bool fetchFileWords(XCDriverConnection* line, int base, int64_t length, FILE* out);
    // The header of the device's file, then its words from the pointer on.
    // False for a header length that is short, odd or past the file.
    bool resumeFileWords(XCDriverConnection* line, int base, int64_t pointer, int64_t length, FILE* out);
    // The downloaded file's records dated from `start` on and later than
    // the month file's last record, appended to the month files of the
    // kind; a month file of another layout is moved aside and created
    // anew. The number of records imported.
    int importRecordFile(unsigned kind, const XCWString& copyPath, const XCDateTime& start);
    // A month file with the downloaded file's layout (an existing file
    // moved aside first).
    bool createImportedStdFile(const XCWString& path, XCStdFile& downloaded);
    // The date of the newest record among the month files of the kind (this
    // month and up to 10 before); the first day of the month 11 months back
    // when there is none.
    XCDateTime findImportStartDate(unsigned kind);
    // The pause before each file request and memory-card exchange (75 ms).
    void setDownloadPause(int ms) { downloadPauseMs = ms; }
    // The download positions, for tests and the set-up writer.
    int32_t getDownloadPosition(int slot) const {
        return slot >= 0 && slot < 3 ? downloads[slot].position : 0;
    }
    XCDateTime getDownloadDate(int slot) const {
        return slot >= 0 && slot < 3 ? downloads[slot].secondDate : XCDateTime();
    }
    void setDownloadPosition(int slot, int32_t position) {
        if (slot >= 0 && slot < 3)
            downloads[slot].position = position;
    }

    // ---- history ----

    // The STD files' values by the history table (stored and derived
    // values, spectra, energies over each record period), the long-term
    // flicker from the short-term values of a two-hour window, and the
    // quality events of the evq files; true when any reader gave data.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    // The texts of the months' eva files in the column "<name>.TEVE".
    bool queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                           const XCDateTime& to) override;

    // Registers 11000-11009 read (3 tries): the model text (14 characters)
    // and the version (6), each cut at its first zero.
    bool readModelAndVersion(XCDriverConnection* line, XCString& model, XCString& version);
    // Enables the per-tariff energies and demand variables of tariffs 2 to
    // min(n, 9) and disables those above; n = 0 disables tariff 1 too. The
    // first and last readings of the energies stay enabled.
    void applyTariffCount(int n);
    // The power holding table into the maxima and minima of the powers:
    // per position the larger of the two blocks' values is the maximum.
    void resolveMaxMinPowers();

    // A transfer inside the poll step starts (idle to busy); false when the
    // word is not idle (a stop is asked or another transfer runs).
    bool beginTransfer();
    // Whether a stop was asked during the transfer.
    bool isTransferStopRequested() const { return transferState.load() == TransferStopRequested; }
    // The transfer ended: the word goes back to idle.
    void endTransfer() { transferState.store(TransferIdle); }
    // How long stop waits for a transfer to end.
    void setStopWaitMs(uint32_t ms) { stopWaitMs = ms; }

    // What identification found, for tests and views.
    bool isCardFitted(int position) const;
    int getCardKind(int position) const;
    int getCardSetupWord(int position) const;
    int getMaxDemandWindow() const { return maxDemandWindow; }
    bool isDistortionThd() const { return distortionThd; }
    bool isDownloadDisabled() const { return downloadDisabled; }
    bool hasMemoryCard() const { return downloads[0].enabled; }

    // Holding-table entries, for tests.
    double getPowerHolding(int quantity, int source, int position) const {
        return powerHolding[quantity][source][position];
    }
    double getDemandHolding(int quantity, int sign, int tariff) const {
        return demandHolding[quantity][sign][tariff];
    }

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    bool resetPendingFor(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    // Coils 2103 and 2104 for a maxima/minima reset, 2111 for a maximum
    // demand reset.
    bool sendPendingCommands(XCDriverConnection* line) override;
    const AnalyserIdentity& identity() const override;
    const char* stdFileName() const override { return "DrvZADIX"; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    // The demand variables are stored from the demand holding table.
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    // With a fixed demand window the demand variables take the holding
    // table's values.
    void beforeStoreTime() override;
    // Maxima and minima reset; with a sliding window the maximum demand too,
    // its holding table cleared.
    void afterStoredPeriod() override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    uint32_t blockSize() const override { return 82; }
    const AnalyserHistoryTable* historyTable() const override;
    // Phase and line voltages read from the file's general-group copies
    // (record 56-58, 1006-1008) times its ratio; VAI1 0 while NAPI1 is
    // positive.
    void storedValueInFile(const XCStdFile& file, uint32_t code, int& index, double& factor,
                           int& zeroWhenPositive) const override;
    // A card counter rolls over at 99,999,999 times its scale factor.
    void counterRolloverLimits(uint32_t counter, std::vector<AnalyserCounterLimit>& limits) override;

private:
    void clearHoldingTables();
    void downloadPause() const;
    // One block of a device file read with function 20 (tries, a stop
    // request ends the tries); `out` gets its bytes.
    bool readFileBlock(XCDriverConnection* line, int base, int64_t offset, int count,
                       std::vector<uint8_t>& out, int tries);
    // A pointer block: file number base, then the length in words (32
    // bits, high word first); one try.
    bool readPointerBlock(XCDriverConnection* line, int first, int& base, int64_t& length);
    // The device's file, when its length is not the slot's position, fetched
    // (all of it, or resumed from the position) into a private copy and
    // imported from `start` on: 0 done, or the download's result when the
    // fetch failed (2 after a stop request, else 1).
    int copyDeviceFile(XCDriverConnection* line, DownloadSlot& slot, int base, int64_t length, unsigned kind,
                       const XCDateTime& start);
    // Plt of the requested phases: (sum of Pst^3 / k)^(1/3) over the k
    // short-term values of the two hours up to each row, with its flag word
    // (1 a short window, 2 a long one, 4 a gap, 64/8/16/32 the samples'
    // flag bits 0-3).
    bool readPltHistory(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& items,
                        const XCDateTime& from, const XCDateTime& to);
    // The quality events of one month's evq file, each in the columns of
    // its phase (HEVQ and DEVQ).
    bool readQualityEventHistory(HistoryRecordSet& records,
                                 const std::vector<HistoryRecordSet::Requested>& items, XCStdFile& file,
                                 const XCDateTime& from, const XCDateTime& to);
    void clearDemandHolding();
    void assign(uint32_t code, double value);
    // value >= 0 to the plain variable, its magnitude when negative to the
    // N-named one; the other gets 0.
    void splitBySign(uint32_t plain, uint32_t negative, double value);
    void decodeInstantaneous(const XCModBusTransaction& answer);
    void decodeTotals(const XCModBusTransaction& answer);
    void decodeFactors(const XCModBusTransaction& answer);
    void decodeExtremePhase(const XCModBusTransaction& answer, int address, uint32_t n, int source, int p);
    void decodeExtremeTotals(const XCModBusTransaction& answer, int address, uint32_t n, int source);
    // The four powers of an extreme block into the holding table: positive
    // parts at position, magnitudes of negative parts at 4 + position.
    void holdPowers(const XCModBusTransaction& answer, int address, int source, int position);
    void decodeDemand(const XCModBusTransaction& answer);
    void decodeDemandMaxima(const XCModBusTransaction& answer, int address, int firstTariff);
    // Variables of identification, under driverMutex.
    void applyCardsAbsent(int position);
    void markStoredVariables(bool stored);
    void copyDisplayFormat(uint32_t from, uint32_t to);
    // Reads one register block (one try), or writes one (function 16).
    bool readBlock(XCModBusTransaction& t, XCDriverConnection* line, int first, int count, int tries);
    bool writeBlock(XCDriverConnection* line, int first, const uint16_t* values, int count);
    bool readIdentity(XCDriverConnection* line, int tries, bool& isZadix);

    // Pending cards read before the cycle's block; a complete cycle ends
    // with endOfCycle.
    PollTransactionResult pollTransaction(XCDriverConnection* line) override;
    int completedCycleStatus() override {
        cycleCompleted = true;
        return STATUS_OK;
    }
    // The memory card's state (register 18524: status 514 when not 0) and,
    // for a historic driver, the download slot whose turn it is when it is
    // due (status 129 meanwhile); the new-data flag only without a memory
    // card, whose own records are downloaded instead.
    PollTransactionResult endOfCycle(XCDriverConnection* line);
    int readInputCard(int position, XCDriverConnection* line);
    int readAnalogCard(int position, XCDriverConnection* line);
    int readMemoryCard(int position, XCDriverConnection* line);
    int readOutputCard(int position, XCDriverConnection* line);
    void disableChannelGroups(int position, bool inputs, bool analog);
    void setStoredBits(uint32_t code, bool stored);

    // The set-up document's card contents (by card kind) and their writers.
    bool readCardXml(int kind, int position, XCDriverConnection* line, XCHttpTaskProgress* progress,
                     XmlNode* slot);
    bool writeCardXml(int kind, int position, XCDriverConnection* line, XCHttpTaskProgress* progress,
                      const XmlNode* slot);
    bool readDigitalCardXml(int position, XCDriverConnection* line, XCHttpTaskProgress* progress,
                            XmlNode* slot);
    bool readOutputCardXml(int position, XCDriverConnection* line, XCHttpTaskProgress* progress,
                           XmlNode* slot);
    // The digital input/output card (kind 1) or the output card (kind 4):
    // alarms, equations, triggers and inputs or analog outputs.
    bool readSwitchCardXml(int position, XCDriverConnection* line, XCHttpTaskProgress* progress,
                           XmlNode* slot, bool outputCard);
    bool readAnalogCardXml(int position, XCDriverConnection* line, XCHttpTaskProgress* progress,
                           XmlNode* slot);
    bool readMemoryCardXml(int position, XCDriverConnection* line, XCHttpTaskProgress* progress,
                           XmlNode* slot);
    bool writeDigitalCardXml(int position, XCDriverConnection* line, XCHttpTaskProgress* progress,
                             const XmlNode* slot);
    bool writeOutputCardXml(int position, XCDriverConnection* line, XCHttpTaskProgress* progress,
                            const XmlNode* slot);
    bool writeAnalogCardXml(int position, XCDriverConnection* line, XCHttpTaskProgress* progress,
                            const XmlNode* slot);
    // The items of a digital (1), analog (2) or output (4) card present in
    // the slot element, each written as one block.
    bool writeCardItems(int kind, int position, XCDriverConnection* line, XCHttpTaskProgress* progress,
                        const XmlNode* slot);
    bool writeStoredVariablesXml(int position, XCDriverConnection* line, XCHttpTaskProgress* progress,
                                 const XmlNode* slot);
    // The card's identification (11010 + 10 x position): its description
    // and version put on the slot element (when given); the version as a
    // number, -1.0 without an answer.
    double readCardVersion(int position, XCDriverConnection* line, XmlNode* slot);
    // The memory card's exchanges, each after its pause.
    bool readMemoryBlock(XCDriverConnection* line, int first, int count, std::vector<uint16_t>& out,
                         int tries);
    bool writeMemoryBlock(XCDriverConnection* line, int first, const std::vector<uint16_t>& block);
    // Step 15 of a write: the daily download stopped and restarted, the
    // month's STD file moved aside.
    void restartStoredFile();

    DownloadSlot downloads[3];
    int32_t maxDemandWindow; // 1 fixed, 0 sliding
    bool distortionThd;
    bool inputCardPresent;
    bool analogCardPresent;
    double powerHolding[4][2][8];
    double demandHolding[6][2][9];
    CardSlot cards[3];
    double cardFactorA[24];
    double cardFactorB[24];
    int32_t rotationIndex;
    std::atomic<int32_t> transferState;
    bool downloadDisabled;
    uint32_t stopWaitMs;
    int cardPauseMs;
    int memoryCardPauseMs;
    int downloadPauseMs;
    bool cycleCompleted;
};
