#pragma once

#include <cstdint>
#include <vector>

#include "drivers/framework/XCDriverDevice.h"
#include "foundation/time/XCTimeZone.h"
#include "model/values/RunningTotal.h"

class XCIEC8705102Transaction;

// One contracted power of a contracted-powers answer: its place among the
// answer's objects (from 1), the tariff 1..9 and the power.
struct BillingContractedPower {
    int position = 0;
    int tariff = 0;
    int32_t power = 0;
};

// One load-profile interval of a download in progress: the eight
// integrated totals in object order (active import, active export,
// reactive quadrants 1..4, reserves 1 and 2), the quality byte of each and
// the end of the interval (UTC).
struct BillingProfileRecord {
    int32_t values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    uint8_t qualities[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    XCDateTime date;
};

// One billing closing of one contract (1..3) and tariff (0 the whole
// contract, 1..9), its dates in UTC. The reserves are not in the meter's
// answer and stay 0.
struct BillingClosingRecord {
    uint8_t contract = 0;
    uint8_t tariff = 0;
    int32_t activeAbs = 0, activeInc = 0;
    int32_t reactiveIndAbs = 0, reactiveIndInc = 0;
    int32_t reactiveCapAbs = 0, reactiveCapInc = 0;
    int32_t reserve7 = 0, reserve8 = 0;
    uint8_t activeQuality = 0, reactiveIndQuality = 0, reactiveCapQuality = 0, reserve7Quality = 0,
            reserve8Quality = 0;
    int32_t maxDemand = 0, excess = 0;
    uint8_t maxDemandQuality = 0, excessQuality = 0;
    XCDateTime maxDemandDate, beginDate, endDate;
};

// The billing (fiscal) meters read over IEC 870-5-102, alone or beside
// Modbus: what the KOVU and HEMUN meters and the generic IEC meter share.
//
// - The IEC dialogue: one application request through the link phases
//   (class-2 request, link reset, user data, answer fetch), each frame sent
//   up to three times while it times out; the dialogue open with the access
//   password, the close, the identification reads (integration period and
//   the two dates of the meter) and the meter clock into YEAR..SECOND.
// - The meter's time tags in its own zone ("olsonZone").
// - The contracts shown, the 27 contracted powers (kept across a start,
//   read from the meter with request 13) and their configuration keys.
//
// The table of a billing meter holds the billing part of BillingMeterTable
// from a first code of its own, given to the constructor.
//
// The access password is only ever sent to the meter: it is never logged
// nor written into an answer; a model that saves it saves it scrambled.
class XCDriverDeviceBillingMeter : public XCDriverDevice {
public:
    XCDriverDeviceBillingMeter(XCDriverVars* variables, uint32_t firstBillingCode);
    ~XCDriverDeviceBillingMeter() override;

    // The base start keeping the contracted powers. 1.
    int start() override;
    // 4800 to 38400 baud (speed codes 12..15).
    bool isBaudRateSupported(int speedCode) const override;
    // The base requests first; types 1 and 13 once verifyIdentity found the
    // meter: readDeviceInformation and readContractedPowers.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // The base description, then the closings table "TCLW" when the mask
    // and the driver's selection kinds share bit 14.
    void writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) override;

    // ---- contracts ----
    virtual void setShowContract(int mask) { showContract = mask; }
    int getShowContract() const { return showContract; }
    // Bit n-1 of the contracts shown for n = 1..3; false otherwise.
    bool isContractShown(int contract) const;
    bool isContractEnabled(int contract) const { return isContractShown(contract); }
    // 0-based contract and tariff.
    void setContractedPower(int contract, int tariff, double value);
    double getContractedPower(int contract, int tariff);

    // ---- what identification read ----
    const XCTimeSpan& getIntegrationPeriod() const { return integrationPeriod; }
    const XCDateTime& getIdentDate1() const { return identDate1; }
    const XCDateTime& getIdentDate2() const { return identDate2; }
    int getLastCot() const { return lastCot; }
    int getAddressLink() const { return addressLink; }
    int getMeasure() const { return measure; }

    // ---- the IEC dialogue ----
    // One application request of the kind with its link handshake; true
    // when the answer fetch was answered. Sets lastCot always.
    bool exchangeRequest(XCDriverConnection* line, XCIEC8705102Transaction& transaction, int request,
                         const uint8_t* objects, int length);
    // A class-2 request, repeated with the same frame count bit while it is
    // not answered (three sends at most); sets lastCot.
    bool readNextAnswer(XCDriverConnection* line, XCIEC8705102Transaction& transaction);
    XCDateTime meterTimeToUtc(const XCDateTime& local, bool summer);
    XCDateTime utcToMeterTime(const XCDateTime& utc, bool& summer);
    // Within an open dialogue (lastCot 7): the clock request into YEAR..SECOND.
    void readMeterClock(XCDriverConnection* line, XCIEC8705102Transaction& transaction);
    // A dialogue of its own: open, the clock, close. False when the open
    // was refused (a close is sent all the same).
    bool readClockInDialogue(XCDriverConnection* line);
    // Request 13: the contracted powers of the three contracts into
    // "deviceContractedPowersCfg" and CPWC{c}T{t}. 0, or 4100 when the
    // dialogue is refused or its close not answered.
    int readContractedPowers(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    // Parsing of answers, exposed for the tests: false for an answer too
    // short for what it must hold or of another type.
    // The clock answer: year, month, day, hour, minute and second (the
    // whole seconds of the millisecond count).
    static bool parseClockAnswer(const uint8_t* frame, int length, double fields[6]);
    // The tariffs 1..9 of one contract, only from an answer that holds
    // every object it counts; objects of other addresses are left out.
    static bool parseContractedPowersAnswer(const uint8_t* frame, int length,
                                            std::vector<BillingContractedPower>& out);
    // Four bytes, low byte first.
    static uint32_t readLe32(const uint8_t* bytes);
    // The increase of an energy counter from one reading to the next: the
    // counters go round after 999999999; one that fell from lower than
    // 979999999.02 was reset and gives none (false).
    static bool counterIncrement(double previous, double current, double& out);
    // Where the energy counters wrap, for the running-total rule.
    static RunningTotalRollover counterRollover();

    // ---- load profile and closings ----
    // The intervals of one load-profile answer, appended when their date is
    // valid and later than the last one in out: one interval per answer
    // (eight objects of address, value and quality, the tag at 61..65) or
    // blocks of 46 bytes from byte 13. False for a one-interval answer too
    // short to hold it.
    bool parseProfileAnswer(const uint8_t* frame, int length, bool oneInterval,
                            std::vector<BillingProfileRecord>& out);
    // One closing answer (up to byte 75): false when it is too short, names
    // a contract outside 1..3 or a tariff object outside 20..29, or a begin
    // or end date that is not a valid date.
    bool parseClosingAnswer(const uint8_t* frame, int length, BillingClosingRecord& out);
    // A new month's closing file: "Drv" + the type, "Alpha", the date,
    // header 392 = 1.0 and the columns 3000..3020.
    bool createClosingFile(const XCWString& path);
    // Appends the records to the month files of their dates (the load
    // profile to the WATT files, created with createWattFile; the closings
    // to the CLW files of their begin dates). A file that does not open or
    // a record the file does not take stops the writing; what was appended
    // stays. lastStored becomes the date of the last profile record
    // appended. False when the writing stopped early.
    // A model that keeps its load profile elsewhere stores it (and finds
    // its last date) its own way.
    virtual bool storeProfileRecords(const std::vector<BillingProfileRecord>& records,
                                     XCDateTime& lastStored);
    bool storeClosingRecords(const std::vector<BillingClosingRecord>& records);
    // The date of the last record of the month's WATT file, and the end
    // of the billing period (3020) of the last record of its CLW file.
    virtual bool lastProfileDate(const XCDateTime& month, XCDateTime& out);
    bool lastClosingEnd(const XCDateTime& month, XCDateTime& out);

    // How a model asks for its load profile: the record address of the
    // integrated totals, the request kind asked when the meter refuses
    // those (one interval per answer), and the result when it refuses both.
    struct ProfileRequest {
        int recordAddress;
        int perIntervalKind;
        int refusedResult;
    };
    // One hour of the load profile, from where the last one ended (resume,
    // invalid: the last record of the files of the last three months; none:
    // two months back): the intervals go to the month files through
    // storeProfileRecords and resume follows the last one stored.
    // `continuing` says that resume is a stored interval, so the next
    // window starts one minute after it. A window asked for in vain (no
    // dialogue, a broken transfer, a file that does not take the records)
    // leaves resume at what was stored. 2 when the window reached the
    // present hour, 1 when more remains or it failed.
    int downloadProfileWindow(XCDriverConnection* line, const ProfileRequest& how, const XCTimeSpan& period,
                              XCDateTime& resume, bool& continuing);
    // The closings of the three contracts from resume (invalid: the end of
    // the last closing of the CLW files of the last twelve months; none:
    // twelve months back), 30 days at a time while far behind, then a day
    // (and five minutes): into the CLW files of their begin months. Any bad
    // answer, or a file that does not take them, keeps resume and the
    // window is asked for again. 2 when the window reached the present day.
    int downloadClosingWindow(XCDriverConnection* line, const XCTimeSpan& period, XCDateTime& resume);
    // The closing history of the month's CLW file in [from, to): the
    // closing families by contract and tariff (TOT is tariff 0), the period
    // dates of each contract and the contracted powers; a begin reading
    // below zero has gone round the counter (+ 10^9).
    bool readClosingFile(HistoryRecordSet& records, const std::vector<HistoryRecordSet::Requested>& requested,
                         const XCDateTime& month, const XCDateTime& from, const XCDateTime& to);
    // How the STD and WATT files of a model answer history: the counters
    // whose readings give the consumption of each record's period (the
    // first `readings` of them also have their reading at the begin and at
    // the end of the period under firstBegin + i and firstEnd + i), the
    // counter the demand (MD) and its excesses follow, and the codes that,
    // not stored, give the mean or the sum of the three codes before them.
    struct CounterHistoryLayout {
        std::vector<uint32_t> counters;
        uint32_t readings;
        uint32_t firstBegin;
        uint32_t firstEnd;
        uint32_t demandCounter;
        std::vector<uint32_t> meansOfThreeBefore;
        std::vector<uint32_t> sumsOfThreeBefore;
    };
    // The requested codes of the records in [from, to) of the month's file
    // of the kind (rows at the start of each record's period): a stored
    // counter its consumption since the record before (for the first, the
    // last reading in the files of up to 11 months before,
    // kRunningTotalMonthsBack; across the wrap at 10^9, none
    // for a counter that went back), the begin and end readings, the
    // demand in units per hour over the file's record period, its squared
    // excess over each contracted power, the contracted powers' current
    // values, the derived codes and every other stored value. False when
    // the file cannot be read or has no date variable.
    bool readCounterRecordFile(HistoryRecordSet& records,
                               const std::vector<HistoryRecordSet::Requested>& requested,
                               const XCDateTime& month, unsigned kind, const XCDateTime& from,
                               const XCDateTime& to, const CounterHistoryLayout& layout);
    // Every closing of the rows in [from, to) as one list per row, in the
    // cell.
    bool readClosingList(HistoryRecordSet& records, int cell, const XCDateTime& month, const XCDateTime& from,
                         const XCDateTime& to);

protected:
    // Request 1 of the model.
    virtual int readDeviceInformation(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                      XmlDocument* document) = 0;
    // The one-byte payload of the contracted-powers request of a contract
    // (the transaction adds 133 to form the record address).
    virtual uint8_t contractedPowersPayload(int contract) const { return static_cast<uint8_t>(contract); }

    // The keys the billing meters share: "showContract" (default 255),
    // "addressLink", "measure", "access" and "contractedPowersC%dT%d"
    // (default 0); files of earlier versions that hold the contract keys
    // capitalised are read as well. "access" is read in its scrambled form
    // when its attribute "scrambled" is "T", as a plain decimal number
    // otherwise; without it accessConfigured is false and the password 0.
    void loadBillingKeys(const XmlNode* element);
    // "showContract" and the 27 contracted powers, lower-case.
    void saveBillingKeys(XmlNode* element) const;
    // "access" scrambled, with its attribute; nothing without a password.
    void saveAccessKey(XmlNode* element) const;

    // The identification dialogue: open, the integration period (kind 5),
    // the meter's two dates (kind 13), close. False, after a close, when a
    // read fails; false without a close when the open is refused.
    bool readIdentificationDialogue(XCDriverConnection* line);
    // Gives a new session's transaction the link address, the measuring
    // point and the access password it runs with: the configured ones here.
    virtual void prepareLink(XCIEC8705102Transaction& transaction);
    bool startSession(XCDriverConnection* line, XCIEC8705102Transaction& transaction);
    void endSession(XCDriverConnection* line, XCIEC8705102Transaction& transaction);
    // The answer of the last exchange: its length, 0 when none.
    int answerOf(const XCIEC8705102Transaction& transaction, uint8_t* buffer) const;
    XCDateTime decodeTimeTag(const uint8_t* tag);
    void encodeTimeTag(const XCDateTime& utc, uint8_t* tag);

    void setVariableLocked(uint32_t code, double value);
    void setDateVariableLocked(uint32_t code, const XCDateTime& utc);
    double variableValue(uint32_t code);
    uint32_t contractedPowerCode(int contract, int tariff) const;
    // The 27 contracted powers (contract by contract, tariff by tariff).
    void contractedPowers(double* out);
    static XCDateTime nowUtc();

    const uint32_t firstBillingCode;
    int addressLink;
    int measure;
    uint32_t access;
    bool accessConfigured;
    XCTimeZone zone;
    int lastCot;
    int showContract;
    XCTimeSpan integrationPeriod;
    XCDateTime identDate1;
    XCDateTime identDate2;
    // The download buffers, between the meter's answers and the files.
    std::vector<BillingProfileRecord> profileRecords;
    std::vector<BillingClosingRecord> closingRecords;
};
