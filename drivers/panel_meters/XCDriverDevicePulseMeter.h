#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

class XmlNode;

// A code of a set-up register and the text the set-up document shows for
// it.
struct PulseMeterCodeText {
    unsigned code;
    const wchar_t* text;
};

// One item of a pulse meter's set-up document and the register (or the two
// registers, high word first) it lives in. A coded item reads a listed code
// as its text and any other code as `readOther` (null: the element is left
// out); it writes a listed text as its code and any other text as
// `writeOther`. An item without codes is a number (signed text with
// `signedText`).
struct PulseMeterSetupItem {
    int address;
    int registers;
    const wchar_t* parent; // "information", "inputs/input1"
    const wchar_t* name;
    const PulseMeterCodeText* codes;
    size_t codeCount;
    const wchar_t* readOther;
    unsigned writeOther;
    bool signedText;
};

// A block of six energy counters (32 bits each, x 0.01) and the codes of
// its variables: the first code plus the offset of each counter in the
// order the meter keeps them (A, NA, I, NC, NI, C).
struct PulseMeterEnergyBlock {
    int address;
    uint32_t firstCode;
    const uint32_t* offsets;
};

// One write of a set-up: the value of one register, or of two (high word
// first).
struct PulseMeterWrite {
    int address;
    int registers;
    unsigned value;
};

// The energy meters with two pulse outputs (TOREL and JATE): six energy
// counters and their partial copies, read in blocks, the outputs that are
// switchable when their pulse constant is 0, set-up items in registers
// 1100-1126 with the firmware in 1400-1402, and commands behind the enable
// coil 11000. The models give their tables: read steps and when each is
// taken, set-up items, header items, unit entries and counter rows; the
// analyser frame runs the cycle, the stored records and the history.
class XCDriverDevicePulseMeter : public XCDriverDeviceAnalyser {
public:
    // A set-up document value the meter cannot take.
    static constexpr int REQUEST_BAD_DOCUMENT = 4608;

    // The table, the code of its first partial counter (PAE) and of DO1.
    XCDriverDevicePulseMeter(XCDriverVars* variables, uint32_t firstPartialCode, uint32_t firstOutputCode);
    ~XCDriverDevicePulseMeter() override;

    // The base start, then the selection flags 2 to 6. 1.
    int start() override;
    // Serial number (its model code), firmware, fitted outputs and their
    // pulse constants, partial display and quadrants, then the model's own
    // items (identifyModel); the variables follow the meter's set-up.
    // Every read is one try; a failed one ends with false (the poll counts
    // it), another model with status 66.
    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    // The speeds 1200 to 19200 baud (codes 9, 11, 12, 13, 14).
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return true; }
    // Station (register 1000) and speed index (1001), then 1002-1004 as 0,
    // 1, 0 and the apply coil 12003. 1 done or nothing to change, 0 for
    // another speed code or a failed exchange.
    int setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) override;
    // "deviceCfg": the firmware version, then the model's items in order.
    // 0, or 4100 when a read failed (the document keeps what was read).
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // The model's fixed writes and the items the document holds, one
    // request each, then the apply coil; up to maxErrors attempts. An item
    // missing from the document (or empty) is not written, so the meter
    // keeps its value. 0, 4100 when every attempt failed, 4608 for a
    // number the item's registers cannot hold (nothing written).
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document) override;
    // Coil 11000 on, the command coil on, coil 11000 off (2 tries; it goes
    // off also when the command was not taken). 0, or 4100 when the enable
    // or the command coil was not taken.
    int sendCommandCoil(XCDriverConnection* line, int coil);

    int getOutputCount() const { return outputCount.load(); }

protected:
    // The set-up items in register order (written in that order, read in
    // that order after the firmware).
    virtual const std::vector<PulseMeterSetupItem>& setupItems() const = 0;
    // The items both models share: registers 1106 to 1115 (quadrants,
    // display and the two pulse outputs).
    static const std::vector<PulseMeterSetupItem>& sharedSetupItems();
    // The name of the document's second section ("transformationRelation"
    // or "inputs").
    virtual const wchar_t* setupSection() const = 0;
    // Reads between the firmware and the items (setupExtraReads of them,
    // TOREL's voltage input), each counted in k of total for the progress
    // and its item put once it was read. True here without a read.
    virtual bool readSetupExtras(XCDriverConnection* line, XmlNode* root, XCHttpTaskProgress* progress,
                                 int& k, int total) {
        return true;
    }
    virtual int setupExtraReads() const { return 0; }
    // Registers written with fixed values before the items; none here.
    virtual void fixedSetupWrites(std::vector<PulseMeterWrite>& writes) const {}
    // The model's part of identification after the quadrants; true here.
    virtual bool identifyModel(XCDriverConnection* line) { return true; }

    // No maxima to restart after a stored record.
    void afterStoredPeriod() override {}
    const AnalyserOutputCoil* outputCoils(size_t& count) const override;
    bool isRequestCommand(int type) const override { return type == 14; }
    // 14 sends the counter reset (coil 2101) behind the enable coil.
    int sendRequestCommand(XCDriverConnection* line, int type) override;

    // The header items 320 (-1), 321 (-3), 392 (1) and 393 (-3).
    void addHeaderItems(std::vector<AnalyserHeaderItem>& items) override;

    // The six counters of a block fed, enabled or not.
    void decodeEnergyBlock(const XCModBusTransaction& answer, const PulseMeterEnergyBlock& block);
    // DO1 from coil 1 and DO2 from coil 0, a coil that is off reading 1.
    void decodeOutputs(const XCModBusTransaction& answer);
    bool codeEnabled(uint32_t code) const;

    // The energy order of the totals and partial blocks: AE, CE, IE, NAE,
    // NCE, NIE by code.
    static const uint32_t kTotalsOrder[6];

    uint32_t firstPartialCode;
    uint32_t firstOutputCode;
    AnalyserOutputCoil outputRows[2];
    std::atomic<int> outputCount;

private:
    // One register (or pair) read with 3 tries; false without an answer.
    bool readSetupValue(XCDriverConnection* line, int address, int registers, unsigned& value);
    // The node of a path below the root ("inputs/input1"), made when absent.
    static XmlNode* setupParent(XmlNode* root, const wchar_t* path);
};
