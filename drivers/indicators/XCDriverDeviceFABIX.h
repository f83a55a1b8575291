#pragma once

#include <cstdint>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// What a read of a FABIX poll cycle feeds.
enum FabixStepKind {
    FabixFloatStep,  // a float (two registers, high word first) to one variable
    FabixStatusStep, // the status word 4048, bit by bit
    FabixAlarmStep,  // the alarm word 4049: states, LEDs, the model's bits, "LED can go off"
    FabixModelStep   // a block of `count` registers the model decodes (decodeModelStep)
};

struct FabixPollStep {
    int address;
    FabixStepKind kind;
    uint32_t code;
    // Read only while the variable is enabled; otherwise passed over without
    // a transaction.
    bool whenEnabled;
    // The registers read; 0: two for a float, one for a word.
    int count = 0;
};

// A bit of a status or alarm word and the variable it feeds.
struct FabixBit {
    int bit;
    uint32_t code;
};

// One code table of the model's set-up: device code to text and back.
struct FabixCodes {
    XCWString (*nameOf)(uint16_t code);
    uint16_t (*codeOf)(const wchar_t* text);
};

enum FabixItemKind {
    FabixTextItem,     // one register, shown through the item's code table
    FabixUnsignedItem, // one register, "%u"
    FabixRealItem,     // a float in two registers, "%f"
    FabixTenthsItem    // one register holding tenths, shown as a real "%f"
};

// One element of a set-up section and its register; an alarm's items add
// 4 (k - 1) to the register.
struct FabixSetupItem {
    const wchar_t* element;
    int address;
    FabixItemKind kind;
    FabixCodes codes;
};

// A section of the set-up document with its items in the order read and in
// the order written.
struct FabixSetupSection {
    const wchar_t* name;
    std::vector<FabixSetupItem> read;
    std::vector<FabixSetupItem> written;
};

// Everything a FABIX model adds to the family frame.
struct FabixModel {
    const wchar_t* type;
    float identity; // the float of registers 7000-7001
    int alarms;
    std::vector<FabixPollStep> steps;
    std::vector<FabixBit> statusBits;
    // Bits of the alarm word from 8 up.
    std::vector<FabixBit> alarmBits;
    // ALARMSTATE1; the LEDs follow from firstAlarm + alarms, the types from
    // firstAlarm + 2 x alarms.
    uint32_t firstAlarm;
    uint32_t firstLedOff;
    // "highlighting" and the alarms' "led", colours, the input an alarm or
    // the analogue signal follows, the signal type, the alarm type.
    FabixCodes onOff;
    FabixCodes color;
    FabixCodes input;
    FabixCodes analogType;
    FabixCodes alarmType;
    // The model's input sections, after "general" and before "display".
    std::vector<FabixSetupSection> inputSections;
    std::vector<AnalyserUnitEntry> units;
    // Records go to TVV files (else TVF).
    bool tvv;
    // The highest variable code a history query answers.
    uint32_t historyCodeLimit;
    // The set-up has the "function" curve section.
    bool functionCurve = true;
    // The texts of "highlighting" when they are not on/off.
    FabixCodes highlighting = {nullptr, nullptr};
};

// The family frame of the FABIX digital panel indicators (Modbus RTU,
// holding registers, floats high word first): identification by the
// model's identity float at 7000-7001, a poll cycle of one read per step
// (floats, the status word, the alarm word), acknowledgement of alarm LEDs
// and writing of alarm types by forced values, the station and speed
// change of registers 4031-4034, the factory-values command, the set-up
// document "deviceCfg", and one record per store period in the month's
// TVF or TVV file with its history query. A model gives its FabixModel and
// the units its measure code gives at identification.
class XCDriverDeviceFABIX : public XCDriverDeviceAnalyser {
public:
    // Registers of the whole family.
    enum : int {
        kMeasureRegister = 4000,
        kPointsRegister = 4008,
        kSpeedRegister = 4031,
        kFactoryRegister = 4035,
        kPasswordRegister = 4036,
        kStatusRegister = 4048,
        kAlarmRegister = 4049,
        kIdentityRegister = 7000,
        kFirstPointRegister = 7244
    };
    // The points of the "function" curve a device holds.
    static const int kMaxPoints = 21;

    XCDriverDeviceFABIX(XCDriverVars* variables, const FabixModel& table);
    ~XCDriverDeviceFABIX() override;

    const wchar_t* getType() const override { return model.type; }
    int start() override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 0 this model; 4100 no answer; 4104 another value (status 66); 4112
    // the line is not usable.
    int verifyIdentity(XCDriverConnection* line) override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // Acknowledged LEDs (the alarm word read, their bits cleared, written
    // back) and forced alarm types; 1 when everything was written.
    int writePendingValues(XCDriverConnection* line) override;
    // The record when due; no device command follows it.
    void onStoreTick(const XCDateTime& time) override;
    void writeStdRecord(const XCDateTime& time) override;
    unsigned recordFileKind() const override;
    // Each unit entry of the model found: its "decimals" set on its
    // variables; the "factor" (default 500) only for an entry that is not
    // decimals-only.
    void applyUnits(const XmlNode* units) override;
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;

    // Request 1: the set-up document; 0 or 4100.
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // Request 2: the changed elements written; 0, or 4100 for a write that
    // got no answer or a changed point count outside 1..21 (refused before
    // anything is written), 4608 for a changed password that is no
    // scrambled 16-bit number. An unchanged count the device holds outside
    // that range writes no point beyond the 21st.
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // Request 53: register 4035 written 1; 0 or 4100.
    int restoreFactoryValues(XCDriverConnection* line);
    // Whether the float of registers 7000-7001 names this model.
    virtual bool isModelIdentity(float value) const { return value == model.identity; }

    const FabixModel& getModel() const { return model; }

protected:
    const AnalyserIdentity& identity() const override;
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    bool sendPendingCommands(XCDriverConnection* line) override { return true; }
    void afterStoredPeriod() override {}
    const char* stdFileName() const override { return ""; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override {}
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    bool isRequestCommand(int type) const override { return type == 53; }
    int sendRequestCommand(XCDriverConnection* line, int type) override;
    // The units (and for U the variables in use) that the measure code of
    // register 4000 gives; called under driverMutex.
    virtual void applyMeasureCode(uint16_t code) = 0;
    // Decodes a good answer of a FabixModelStep, under driverMutex; nothing
    // here.
    virtual void decodeModelStep(int step, const XCModBusTransaction& answer) {}
    // Whether the history query reads the code from the month files with
    // the family reader: a code up to the model's limit here.
    virtual bool familyHistoryCode(uint32_t code) const { return code <= model.historyCodeLimit; }

    // The unit of a unit code with the prefix of a units factor, as a user
    // unit ("kHz", "mA").
    static int32_t prefixedUserUnit(int32_t unitCode, int32_t unitsFactor);
    // Sets the unit of each code.
    void setUnitOfCodes(const std::vector<uint32_t>& codes, int32_t unit);

    // Holding registers read (function 3) and written (function 16), up to
    // 3 tries each; true when the device answered.
    bool readHolding(XCDriverConnection* line, int first, int count, std::vector<uint16_t>& out);
    bool readFloat(XCDriverConnection* line, int first, float& out);
    bool writeHolding(XCDriverConnection* line, int first, const std::vector<uint16_t>& words);
    // The float of two registers, high word first.
    static float floatOfWords(uint16_t high, uint16_t low);

private:
    const FabixCodes& highlightingCodes() const;
    bool writeFloat(XCDriverConnection* line, int first, float value);
    bool readItem(XCDriverConnection* line, XmlNode* section, const FabixSetupItem& item, int offset);
    bool writeItem(XCDriverConnection* line, const XmlNode* element, const FabixSetupItem& item, int offset);
    bool acknowledgeLeds(XCDriverConnection* line, bool& failed);
    bool readSections(XCDriverConnection* line, XmlNode* setup, XCHttpTaskProgress* progress);
    bool writeSections(XCDriverConnection* line, const XmlNode* setup, XCHttpTaskProgress* progress);

    const FabixModel& model;
    std::vector<AnalyserReadStep> readPlan;
};
