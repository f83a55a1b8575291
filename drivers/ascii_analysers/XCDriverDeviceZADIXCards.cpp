// The ZADIX expansion cards as the poll reads them after identification:
// which channels exist and how they are set (digital input or counter,
// analog input, digital output), their names, units and decimals, and for
// a memory card its recording period and the list of variables it records.

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"
#include "drivers/ascii_analysers/XCDriverVarsDeviceZADIX.h"
#include "drivers/ascii_analysers/ZadixCardTexts.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/TextXml.h"
#include "model/values/XCVSFlagSet.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceZADIX ZC;

// A channel's block as the card holds it: mode (kind 1), decimals, name
// and unit.
struct ZadixChannelSetup {
    unsigned mode;
    int decimals;
    XCWString name;
    XCWString unit;
};

// The description of a channel: its name from the card as a literal text,
// or the text id with the channel number (from 1) when it has none.
XCString zadixChannelDescription(const XCWString& name, int32_t textId, int channel) {
    if (name.length() == 0) {
        XCString out;
        char id[32];
        makeTextParamsXml(out, formatStringIdA(textId, id), channel);
        return out;
    }
    return zadixLiteralTextXml(name);
}

int32_t zadixUnitCode(const XCWString& unit) {
    return unit.length() == 0 ? 0 : getUserUnitCode(unit);
}

// 10 to the power -decimals; a device that sends more decimals than a
// double can scale by still gets a finite factor.
double zadixDecimalFactor(int decimals) {
    return std::pow(10.0, -static_cast<double>(decimals));
}

} // namespace

XCDriverDevice::PollTransactionResult XCDriverDeviceZADIX::pollTransaction(XCDriverConnection* line) {
    for (int p = 0; p < 3; ++p) {
        if (!cards[p].setupPending)
            continue;
        if (!readCardSetup(p, line))
            return PollRetry; // the same card again on the next call
        cards[p].setupPending = false;
        setStatus(STATUS_OK);
        markChanged();
    }
    cycleCompleted = false;
    const PollTransactionResult result = XCDriverDeviceAnalyser::pollTransaction(line);
    if (result != PollCycleDone || !cycleCompleted)
        return result;
    return endOfCycle(line);
}

int XCDriverDeviceZADIX::readCardSetup(int position, XCDriverConnection* line) {
    if (position < 0 || position > 2)
        return 1;
    const int kind = cards[position].kind;
    switch (kind) {
    case 1:
        return readInputCard(position, line);
    case 2:
        return readAnalogCard(position, line);
    case 3:
        disableChannelGroups(position, true, true);
        return readMemoryCard(position, line);
    case 4:
        return readOutputCard(position, line);
    default:
        return 1;
    }
}

void XCDriverDeviceZADIX::disableChannelGroups(int position, bool inputs, bool analog) {
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (uint32_t c = 8 * static_cast<uint32_t>(position), last = c + 8; c < last; ++c) {
        if (inputs) {
            for (uint32_t base : {ZC::kCodeDI1, ZC::kCodeDO1, ZC::kCodeC1, ZC::kCodeC1B, ZC::kCodeC1E})
                enableCode(base + c, false);
            cardFactorA[c] = 1.0;
        }
        if (analog) {
            enableCode(ZC::kCodeAII1 + c, false);
            cardFactorB[c] = 1.0;
        }
    }
}

int XCDriverDeviceZADIX::readInputCard(int position, XCDriverConnection* line) {
    inputCardPresent = true;
    const int word = cards[position].setupWord;
    const int count = zadixLimitCount(word >> 8, 8);
    const int outputs = zadixLimitCount(word & 0xFF, 8);
    // Every channel's block first; the table changes only once all are in.
    std::vector<ZadixChannelSetup> channels;
    for (int i = 0; i < count; ++i) {
        std::vector<uint16_t> block;
        if (!readSetupRegisters(line, 20400 + 5000 * position + 9 * i, 9, block, 1))
            return 0;
        channels.push_back(
            {block[0], block[1], zadixRegisterText(block, 2, 8, true), zadixRegisterText(block, 6, 5, true)});
    }
    disableChannelGroups(position, false, true);
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return 0;
    for (int i = 0; i < 8; ++i) {
        const uint32_t c = 8 * static_cast<uint32_t>(position) + static_cast<uint32_t>(i);
        cardFactorA[c] = 1.0;
        if (i >= count) {
            for (uint32_t base : {ZC::kCodeDI1, ZC::kCodeC1, ZC::kCodeC1B, ZC::kCodeC1E})
                enableCode(base + c, false);
            continue;
        }
        const ZadixChannelSetup& ch = channels[static_cast<size_t>(i)];
        // The channel's variable in its present mode is the one shown: a
        // channel switched back from counter to input shows again.
        const bool digital = ch.mode == 0;
        enableCode(ZC::kCodeDI1 + c, digital);
        for (uint32_t base : {ZC::kCodeC1, ZC::kCodeC1B, ZC::kCodeC1E})
            enableCode(base + c, !digital);
        if (digital) {
            if (XCVSVariable* v = findVariableByCode(ZC::kCodeDI1 + c))
                v->setDescriptionText(zadixChannelDescription(ch.name, 572, static_cast<int>(c) + 1).data());
            continue;
        }
        if (XCVSVariable* v = findVariableByCode(ZC::kCodeC1 + c))
            v->setDescriptionText(zadixChannelDescription(ch.name, 32065, static_cast<int>(c) + 1).data());
        const int32_t unit = zadixUnitCode(ch.unit);
        for (uint32_t base : {ZC::kCodeC1, ZC::kCodeC1B, ZC::kCodeC1E})
            if (XCVSVariable* v = findVariableByCode(base + c)) {
                v->setUnits(unit);
                v->setValueFormat(0, ch.decimals);
            }
        cardFactorA[c] = zadixDecimalFactor(ch.decimals);
    }
    for (int j = 0; j < 8; ++j)
        enableCode(ZC::kCodeDO1 + 8 * static_cast<uint32_t>(position) + static_cast<uint32_t>(j),
                   j < outputs);
    return 1;
}

int XCDriverDeviceZADIX::readAnalogCard(int position, XCDriverConnection* line) {
    analogCardPresent = true;
    const int count = zadixLimitCount(cards[position].setupWord >> 8, 8);
    std::vector<ZadixChannelSetup> channels;
    for (int i = 0; i < count; ++i) {
        std::vector<uint16_t> block;
        if (!readSetupRegisters(line, 20600 + 5000 * position + 13 * i, 13, block, 1))
            return 0;
        channels.push_back(
            {0, block[5], zadixRegisterText(block, 6, 8, true), zadixRegisterText(block, 10, 5, true)});
    }
    disableChannelGroups(position, true, false);
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t c = 8 * static_cast<uint32_t>(position) + static_cast<uint32_t>(i);
        const ZadixChannelSetup& ch = channels[static_cast<size_t>(i)];
        XCVSVariable* v = findVariableByCode(ZC::kCodeAII1 + c);
        if (!v)
            continue;
        v->setEnabled(true);
        v->setDescriptionText(zadixChannelDescription(ch.name, 565, static_cast<int>(c) + 1).data());
        v->setUnits(zadixUnitCode(ch.unit));
        v->setValueFormat(0, ch.decimals);
        cardFactorB[c] = zadixDecimalFactor(ch.decimals);
    }
    return 1;
}

int XCDriverDeviceZADIX::readOutputCard(int position, XCDriverConnection*) {
    disableChannelGroups(position, true, true);
    const int outputs = zadixLimitCount(cards[position].setupWord >> 8, 4);
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return 0;
    for (int j = 0; j < 8; ++j)
        enableCode(ZC::kCodeDO1 + 8 * static_cast<uint32_t>(position) + static_cast<uint32_t>(j),
                   j < outputs);
    return 1;
}

int XCDriverDeviceZADIX::readMemoryCard(int, XCDriverConnection* line) {
    if (!downloads[0].enabled)
        return 1; // a second memory card is not read
    std::vector<uint16_t> block;
    if (!readMemoryBlock(line, 11120, 2, block, 1))
        return 0;
    const int minutes = block[0];
    if (!readMemoryBlock(line, 18000, 1, block, 1))
        return 0;
    const int count = block[0] > 400 ? 400 : block[0];
    std::vector<int> list;
    for (int at = 0; at < count; at += 10) {
        if (!readMemoryBlock(line, 18001 + at, 10, block, 1))
            return 0;
        for (int i = 0; i < 10 && at + i < count; ++i)
            list.push_back(block[static_cast<size_t>(i)] & 0x0FFF);
    }
    applyRecordedVariables(&list);
    // A period of 0 would make every tick a store time: the driver keeps
    // its own period then.
    if (minutes > 0) {
        XCTimeSpan period;
        period.set(0, 0, minutes, 0, 0, 0);
        setSavePeriod(period);
    }
    return 1;
}

bool XCDriverDeviceZADIX::readMemoryBlock(XCDriverConnection* line, int first, int count,
                                          std::vector<uint16_t>& out, int tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(memoryCardPauseMs));
    return readSetupRegisters(line, first, count, out, tries);
}

void XCDriverDeviceZADIX::setStoredBits(uint32_t code, bool stored) {
    XCVSVariable* v = findVariableByCode(code);
    uint64_t bits = 0;
    if (!v || !v->getFlags(bits))
        return;
    XCVSFlagSet flags(bits);
    flags.set(5, stored);
    flags.set(6, stored);
    v->setFlags(flags);
}

void XCDriverDeviceZADIX::applyRecordedVariables(const std::vector<int>* list) {
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    markStoredVariables(false);
    if (!list)
        return;
    for (int number : *list) {
        if (number == 313)
            continue; // the record date
        const int found = findVariableByStoreId(number);
        if (found < 0)
            continue;
        const uint32_t code = static_cast<uint32_t>(found);
        setStoredBits(code, true);
        if (code >= ZC::kCodePST1 && code <= ZC::kCodePST1 + 2)
            setStoredBits(code + 3, true);
        if (code >= ZC::kCodeAE && code <= 749) {
            setStoredBits(code + ZC::kEnergyBeginOffset, true);
            setStoredBits(code + ZC::kEnergyEndOffset, true);
        }
        if (code >= ZC::kCodeC1 && code < ZC::kCodeC1B) {
            setStoredBits(code + 24, true);
            setStoredBits(code + 48, true);
        }
    }
}

int XCDriverDeviceZADIX::findVariableByStoreId(int number) {
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* v = it->second;
        const XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
        if (store && store->getStoreCode() == number)
            return static_cast<int>(it->first);
    }
    return -1;
}
