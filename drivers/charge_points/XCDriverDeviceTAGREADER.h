#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "drivers/charge_points/XCDriverSimulated.h"
#include "drivers/framework/XCDriverDevice.h"

class XCYuskTransaction;

// The RFID tag reader of the charge points, on the maker's byte-framed
// bus. It publishes the tag held to the reader as a number (TAG) and as
// hexadecimal text (TAGEX) and keeps it TIME seconds after the tag is taken
// away. In restricted mode a tag counts only when a data block of it can
// be read with one of the configured keys. On the simulator line the tag
// is forced by hand (TAGEX).
//
// Keys are secrets: they never reach the log or an answer.
class XCDriverDeviceTAGREADER : public XCDriverDevice, public XCDriverSimulated {
public:
    struct Key {
        uint8_t bytes[6];
        // 0 key A, 1 key B.
        int type;
    };

    XCDriverDeviceTAGREADER();
    ~XCDriverDeviceTAGREADER() override;

    const wchar_t* getType() const override { return L"TAGREADER"; }

    // "time", "buzzer", "creditsBlock" and the keys ("keys/restricted",
    // "keys/default": the built-in key, "keys/custom": the "key" children).
    int loadConfig(const XmlNode* element) override;
    int start() override;

    int pollStep(XCDriverConnection* line) override;
    int writePendingValues(XCDriverConnection* line) override;
    int prepareCycle(XCDriverConnection* line) override;

    int simulatedPollStep(XCDriverConnection* line) override { return simulatedPollStep(); }
    int simulatedPrepareCycle(XCDriverConnection* line) override { return simulatedPrepareCycle(); }
    int simulatedWritePendingValues(XCDriverConnection* line) override {
        return simulatedWritePendingValues();
    }
    int simulatedRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                         XmlDocument* document) override {
        return simulatedRequest(type, progress, document);
    }
    int simulatedStart() override;
    int simulatedPollStep() override;
    int simulatedPrepareCycle() override;
    int simulatedWritePendingValues() override;
    int simulatedRequest(int type, XCHttpTaskProgress* progress, XmlDocument* document) override;
    int simulatedReadSetup(XCHttpTaskProgress* progress, XmlDocument* document) override;
    int simulatedExtra(int value) override { return 0; }

    bool queryHistory(HistoryRecordSet&, const XCDateTime&, const XCDateTime&) override { return false; }
    // The base's requests; 1 the set-up information, 49 a tag read now
    // ("tagReaded").
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    // Going out of reach (a time-out, a line that cannot be used) keeps the
    // values published.
    bool getVariableCodes(std::vector<uint32_t>& codes) override;
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // 4800, 9600 and 19200 baud.
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }

    // The model name of a model code; "UNKNOWN" for a code without one.
    static const wchar_t* modelName(int modelCode);
    static bool isAcceptedModel(int modelCode);

    int getModelCode() const { return modelCode.load(); }
    int getFirmware() const { return firmware.load(); }
    bool usesLongRead() const { return longUid.load(); }
    size_t getKeyCount() const { return keys.size(); }

private:
    bool runOn(XCDriverConnection* line, XCYuskTransaction& t);
    // One tag read and its publication; false without an OK answer.
    bool readAndPublish(XCDriverConnection* line, bool withBuzzer);
    // The block check of restricted mode for the tag number.
    bool checkBlock(XCDriverConnection* line, double tag);
    void takeIdentity(int model, int version);
    int restrictedMode();

    std::vector<Key> keys;
    int creditsBlock;
    bool restricted;
    bool buzzer;
    int holdTime;
    std::atomic<int> modelCode;
    std::atomic<int> firmware;
    std::atomic<bool> blockReadable;
    std::atomic<bool> longUid;
    // Monotonic milliseconds until which a tag taken away stays published.
    uint64_t tagHoldUntil;
    int noTag;
    uint8_t lastBlock[16];
    int lastBlockLength;
};
