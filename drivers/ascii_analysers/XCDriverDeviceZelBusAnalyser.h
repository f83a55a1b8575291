#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "foundation/text/XCStringT.h"

class XmlNode;
class XCZelBusTransaction;

// A variant of a twin analyser, as its version answer names it.
struct ZelBusVariant {
    const wchar_t* modelText; // shown under information/model
    bool fourQuadrant;
    bool distortion;
    bool neutralCurrent;
};

// A two-letter code of the version answer and the variant row it gives.
struct ZelBusVariantCode {
    const char* code;
    int row;
};

// A two-letter prefix whose row changes with the fourth character of the
// text: a character of `specials` gives specialRow, any other plainRow.
struct ZelBusVariantPrefix {
    const char* prefix;
    int plainRow;
    int specialRow;
    const char* specials;
};

// An expansion card: its number in the "TAR" answer (MOROD: the card-kind
// character), its text, its energy metering (0 none, 1 one tariff, 3 three
// tariffs) and the outputs it carries (bit n: output n).
struct ZelBusCard {
    int number;
    const wchar_t* text;
    int tariffs;
    unsigned alarmOutputs;
    unsigned analogOutputs;
};

// What tells the twins apart.
struct ZelBusAnalyserModel {
    const wchar_t* type;
    const char* stdFileName;
    const ZelBusVariant* variants;
    int variantCount;
    const ZelBusVariantCode* codes;
    int codeCount;
    const ZelBusVariantPrefix* prefixes;
    int prefixCount;
    const ZelBusCard* cards;
    int cardCount;
    // DILIS: the configuration key "card", the card number at positions 3-6
    // of "TAR" (MOROD: the card kind at position 6), energy variables
    // enabled by card, the one-tariff energy commands.
    bool cardNumbered;
    // The card a DILIS on a Modbus/TCP line counts as without a known
    // "card" key.
    int defaultCardNumber;
    // VAI scaled by the energy factor (DILIS) or by 0.001 (MOROD).
    bool apparentByEnergyFactor;
    // The analog outputs the set-up write sends (MOROD 2, DILIS 1).
    int analogOutputsWritten;
    // information/model of the set-up read: the variant's code text
    // (MOROD) or its model text (DILIS).
    bool modelAsCode;
};

// The MOROD and DILIS analysers: polled by Modbus RTU (function 4 blocks),
// identified and set up over the maker's ASCII bus ZelBus. The device
// answers one protocol at a time; a function-6 write of 0 to register 0
// switches it to ZelBus and the command "MBS" back to Modbus. The poll
// cycle reads the instantaneous block (0, 62 registers), the energy and
// demand block (202, 54) and, for variants with distortion or neutral
// current, the distortion block (82, 14).
//
// Every device request that talked ZelBus ends with "MBS", so the next poll
// reads at once instead of timing out against a device left in ZelBus.
class XCDriverDeviceZelBusAnalyser : public XCDriverDeviceAnalyser {
public:
    // A set-up document value that does not fit its command field.
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;

    XCDriverDeviceZelBusAnalyser(XCDriverVars* variables, const ZelBusAnalyserModel& model);
    ~XCDriverDeviceZelBusAnalyser() override;

    const wchar_t* getType() const override { return model.type; }
    // The device keys, then "mdWindow" ("Fixed", the default, or any other
    // text for slicing), "model", ("card",) "scale" and "mdVar".
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    int start() override;
    // The base reset; a demand code (MDIT1 to MDMXT3) asks for the device's
    // demand reset at the next poll step.
    bool resetVariable(VariableHandle handle) override;
    // Errors at the limit switch the device back to Modbus first.
    int pollStep(XCDriverConnection* line) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // 4112 line not usable; 4100 no answer; 4104 (status 66 is not set) an
    // unknown variant; 0 the model. Over ZelBus the device is switched back
    // to Modbus afterwards.
    int verifyIdentity(XCDriverConnection* line) override;
    // The same check; without backToModbus the device stays in ZelBus for
    // the commands of a request.
    int checkIdentity(XCDriverConnection* line, bool backToModbus);
    // Speed codes 11 to 14 (2400 to 19200 baud).
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    // Over ZelBus: "RRS", "WRS" with the new station and speed, "INI"
    // twice and "MBS"; 1 done or nothing to change, 0 failed or refused.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;

    // Requests 1 (set-up read), 2 (set-up write) and 4 (maximum-demand
    // reset) over ZelBus; 4112 on a Modbus/TCP line.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // 0 written, 4100 no answer or a required tariff element missing, 4608
    // a value wider than its command field (nothing sent).
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int resetMaxDemand(XCDriverConnection* line);

    // The protocol switches: false at once on a Modbus/TCP line.
    bool switchToZelBus(XCDriverConnection* line);
    bool switchToModbus(XCDriverConnection* line);
    // "VER" (switching to ZelBus when it is not answered), then "CMD";
    // with backToModbus "MBS" after it.
    bool sendMaxDemandReset(XCDriverConnection* line, bool backToModbus);
    // The variant row of a version text; 255 when none matches.
    int decodeVariant(const char* text) const;
    // After a set-up write: the demand variables take the format of the
    // document's maxDemand/varCode quantity (nothing while identification
    // is pending).
    void applyMaxDemandCode(const XmlNode* document);

    // What identification found, for tests and views.
    int getModelIndex() const { return modelIndex; }
    int getCardNumber() const { return cardNumber; }
    int getMaxDemandWindow() const { return mdWindow; }
    int getMaxDemandDeviceVar() const { return mdDeviceVar; }
    int getMaxDemandStdCode() const { return mdStdCode; }
    bool isScaleHigh() const { return scaleHigh == 1; }
    bool isDistortionStepEnabled() const { return thdStepEnabled; }
    bool isMaxDemandResetPending() const { return mdResetPending.load(); }

    // One ZelBus command (one try): the answer text from position 3 on,
    // without its check characters and line feed, when the status is OK.
    bool zelCommand(XCDriverConnection* line, const char* text, int expectedLength, bool ack,
                    XCString* answer = nullptr);

protected:
    const AnalyserReadStep* readSteps(int& count) const override;
    bool stepVisited(int step) const override;
    void decodeStep(int step, const XCModBusTransaction& answer) override;
    // The demand reset asked for ("VER", "CMD", "MBS").
    bool sendPendingCommands(XCDriverConnection* line) override;
    bool resetPending() const override { return false; }
    const AnalyserIdentity& identity() const override;
    const char* stdFileName() const override { return model.stdFileName; }
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;
    // MDMXT1 to MDMXT3 are stored as the demand peak held for the period.
    bool snapshotValue(XCVSVariable* variable, double& value) override;
    // Fixed window: the demand variables show the held peaks.
    void beforeStoreTime() override;
    // Slicing window: the device's demand reset asked for, the peaks cleared.
    void afterStoredPeriod() override;
    const AnalyserUnitEntry* unitEntries(size_t& count) const override;
    void conditionalUnitCodes(const AnalyserUnitEntry& entry, std::vector<uint32_t>& codes) const override;
    const AnalyserHistoryTable* historyTable() const override;

    const ZelBusVariant* variant() const;
    const ZelBusCard* findCard(int number) const;
    const ZelBusCard* findCardByText(const XCWString& text) const;

private:
    bool isModbusTcp(XCDriverConnection* line);
    double energyFactor() const { return scaleHigh == 1 ? 1.0 : 0.001; }
    void setCode(uint32_t code, double value);
    double valueOf(uint32_t code);
    // The common end of identification: demand formats, card groups,
    // distortion step; under driverMutex.
    void applyIdentification();
    void applyCardGroup();
    void takeDemandFormat();
    // The read attempt, steps 1 to 11; false when a command failed.
    bool readSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlNode* root);
    // The commands of a write with the progress shown before each, all
    // formatted before anything is sent: 0, REQUEST_BAD_DOCUMENT for a
    // value wider than its field, 4100 for a missing tariff element.
    struct WriteCommand {
        XCString text;
        double progress;
    };
    int buildWriteCommands(const XmlDocument* document, std::vector<WriteCommand>& commands) const;

    const ZelBusAnalyserModel& model;
    std::atomic<bool> mdResetPending;
    int32_t mdWindow;    // 2 "Fixed", 1 "Slicing"
    int32_t mdDeviceVar; // 20 current, 26 apparent power, else active power
    // Set by identification in the poll thread, read by the history reader
    // and the unit set-up in the HTTP threads.
    std::atomic<int32_t> scaleHigh;
    std::atomic<int32_t> mdStdCode;
    double mdPeak[3];
    bool thdStepEnabled;
    int32_t modelIndex;
    int32_t cardNumber; // DILIS: the card found; 255 none
    XCWString configModel;
    XCWString configCard;
    XCWString configScale;
    XCWString configMdVar;
};
