/*
 * Talks to the meters over Modbus for polling, forced relay outputs, identification, line
 * settings, set-up documents and stored history, while the abstract hooks supply what differs per
 * model. A poll walks the step table, and decodeStep routes each answer to the measurements, the
 * relay words or the digital variables. identify() checks the model code and then reads the relay
 * modes, on which writePendingValues later decides whether a forced output may go out. Set-up
 * requests pass the same model check before they read or write blocks and relays. Values shared
 * with other threads are guarded by driverMutex, which the code here takes after a line read or
 * releases before a line write.
 */
#include "drivers/panel_meters/XCDriverDeviceNIFIRMeter.h"

#include <cwchar>

#include "datafiles/XCStdFile.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSFlagSet.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int kNifirModelRegister = 260;
// Relay i, counted from 0, starts at 2080 + 6 * i: the first relay holds 2080 to 2085, the second
// 2086 to 2091. Reading, writing and identification all use this formula.
const int kNifirRelayBlock = 2080;
const int kNifirRelayWords = 6;

// The steps of a cycle: the measurements (count from the model), the relay
// words, the outputs and the inputs.
const AnalyserReadStep kNifirSteps[] = {
    {4, 6, 0, 0, false}, // count: measurementCount
    {4, kNifirRelayBlock, kNifirRelayWords* XCDriverDeviceNIFIRMeter::relayCount, 0, false},
    {1, 0, 2, 0, false},
    {2, 0, 2, 0, false},
};

// The model code is one register; the analyser frame's serial range is not
// used (verifyIdentity asks the model's table).
const AnalyserIdentity kNifirIdentity = {kNifirModelRegister, 0u, 0u, 0, 0};

// The relay items in register order.
const wchar_t* const kNifirRelayItems[kNifirRelayWords] = {L"mode",  L"pulse", L"item",
                                                           L"delay", L"value", L"hysteresis"};

// The output or input index (1 or 2) of a variable of the family; 0 for
// another variable.
int nifirIndexOf(uint32_t code, int family) {
    // The result 0 doubles as "no match", so callers have to look for indexes from 1 on.
    if (variableCodeFamily(code) != family)
        return 0;
    return unpackVariableCode(code).cardinal;
}

} // namespace

XCDriverDeviceNIFIRMeter::XCDriverDeviceNIFIRMeter(XCDriverVars* variables)
    : XCDriverDeviceAnalyser(variables) {
    // These are plain integers without initialisers, so the getters would return indeterminate
    // values before the first poll if they were not cleared here.
    for (int i = 0; i < relayCount; ++i) {
        relayItem[i] = 0;
        relayPulse[i] = 0;
    }
}

XCDriverDeviceNIFIRMeter::~XCDriverDeviceNIFIRMeter() {}

int XCDriverDeviceNIFIRMeter::start() {
    XCDriverDeviceAnalyser::start();
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return 1;
}

void XCDriverDeviceNIFIRMeter::onStoreTick(const XCDateTime& time) {
    storeIfDue(time);
}

// ------------------------------------------------------------------ poll

const AnalyserIdentity& XCDriverDeviceNIFIRMeter::identity() const {
    return kNifirIdentity;
}

const AnalyserReadStep* XCDriverDeviceNIFIRMeter::readSteps(int& count) const {
    // The count follows the table. A step added there also needs its case in decodeStep, and since
    // steps are known by position, inserting one shifts the numbers used in decodeStep, retryStep
    // and stepCount.
    count = sizeof(kNifirSteps) / sizeof(kNifirSteps[0]);
    return kNifirSteps;
}

int XCDriverDeviceNIFIRMeter::stepCount(int step) const {
    // The table holds 0 as the count of step 0 because the number of measurement registers is
    // known only to the model class.
    return step == 0 ? measurementCount() : XCDriverDeviceAnalyser::stepCount(step);
}

XCVSVariable* XCDriverDeviceNIFIRMeter::variableOf(int family, int index) {
    // A linear search over the variables, where the first match wins. The index must be 1 or more:
    // with 0 the comparison would hold for a variable of some other family.
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it)
        if (nifirIndexOf(it->first, family) == index)
            return it->second;
    return nullptr;
}

void XCDriverDeviceNIFIRMeter::decodeStep(int step, const XCModBusTransaction& answer) {
    // The step is the position in kNifirSteps. Outputs and inputs share one branch, as their
    // answers differ only in the variable family they feed.
    switch (step) {
    case 0:
        decodeMeasurements(answer);
        break;
    case 1:
        decodeRelayWords(answer);
        break;
    case 2:
    case 3: {
        const int family = step == 2 ? FamilyDigitalOutput : FamilyDigitalInput;
        for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
            // Variable indexes count from 1 and answer bits from 0, so output 2 takes bit 1. The
            // lower bound also drops the variables of other families, for which the index is 0.
            const int index = nifirIndexOf(it->first, family);
            if (index >= 1 && index <= 8 && it->second)
                it->second->setValueDouble(answer.getBit(index - 1) ? 1.0 : 0.0);
        }
        break;
    }
    default:
        break;
    }
}

void XCDriverDeviceNIFIRMeter::decodeRelayWords(const XCModBusTransaction& answer) {
    for (int i = 0; i < relayCount; ++i) {
        // Registers are addressed by their absolute number, not by their place in the answer. For
        // the second relay, first is 2086, the pulse word comes from 2087 and the item word from
        // 2088. The mode word is not kept here; identify() reads it.
        const int first = kNifirRelayBlock + kNifirRelayWords * i;
        relayPulse[i] = answer.getRegister(first + 1);
        relayItem[i] = answer.getRegister(first + 2);
    }
}

int XCDriverDeviceNIFIRMeter::getRelayItem(int index) {
    // Relays are numbered from 1 for the caller, so 0 and 3 both throw before the array is
    // touched.
    if (index < 1 || index > relayCount)
        throw Domain::CoreExceptionNS::CoreException(0);
    CSyncLock values(&driverMutex);
    lockOrReport(values, L"relay");
    return relayItem[index - 1];
}

int XCDriverDeviceNIFIRMeter::getRelayPulse(int index) {
    if (index < 1 || index > relayCount)
        throw Domain::CoreExceptionNS::CoreException(0);
    CSyncLock values(&driverMutex);
    lockOrReport(values, L"relay");
    return relayPulse[index - 1];
}

// ----------------------------------------------------------- forced writes

int XCDriverDeviceNIFIRMeter::writePendingValues(XCDriverConnection* line) {
    // A failed write does not stop the loop: the other relay still gets its turn, and the failure
    // is only remembered for the result.
    bool failed = false;
    for (int index = 1; index <= relayCount; ++index) {
        XCVSVariable* output = variableOf(FamilyDigitalOutput, index);
        XCVSVariable* mode = variableOf(FamilyDigitalOutputMode, index);
        if (!output)
            continue;
        {
            // The decision under the lock; the write (which takes it itself)
            // after it, so readers are not held up by the line.
            CSyncLock values(&driverMutex);
            if (!values.lock(0xFFFFFFFFu) || !output->getEnabled() || !output->hasForcedValue())
                continue;
            // The start value -1 keeps the relay from counting as free should the call leave the
            // variable untouched. The order inside the condition matters: the mode is read only
            // after the variable is known to exist, to be enabled and to have a valid status, and
            // the comma makes the read happen before the comparison.
            double relayMode = -1.0;
            const bool free = mode && mode->getEnabled() && mode->getValueStatus() != 0 &&
                              (mode->getValueDouble(relayMode), relayMode == 0.0);
            if (!free) {
                // Dropping the value is not counted as a failure. If it were kept, an old request
                // could still switch the relay in a later pass, once its mode had become 0.
                output->clearForcedValue();
                continue;
            }
        }
        if (!writeModbusCoil(line, output, index - 1))
            failed = true;
    }
    // One failed write is enough to leave the pending flag set. Outputs that were skipped or
    // dropped do not hold it back.
    if (!failed)
        setPendingWrites(false);
    return failed ? 0 : 1;
}

// -------------------------------------------------------- identification

bool XCDriverDeviceNIFIRMeter::readModelCode(XCDriverConnection* line, int& code) {
    std::vector<uint16_t> block;
    // On failure the caller's code stays unchanged. On success the block is expected to hold the
    // one word asked for.
    if (!readSetupRegisters(line, kNifirModelRegister, 1, block))
        return false;
    code = block[0];
    return true;
}

int XCDriverDeviceNIFIRMeter::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    int code = 0;
    if (!readModelCode(line, code))
        return REQUEST_NO_ANSWER;
    // The model hook runs only for an accepted code, so an unknown device on the line cannot
    // change the flags a model derives from it.
    if (!isModelCode(code))
        return REQUEST_OTHER_DEVICE;
    modelIdentified(code);
    return REQUEST_DONE;
}

bool XCDriverDeviceNIFIRMeter::identify(XCDriverConnection* line, bool presenceOnly) {
    const int verified = verifyIdentity(line);
    // Only a foreign model code sets the status here. A closed line or a missing answer just
    // returns false.
    if (verified == REQUEST_OTHER_DEVICE)
        setStatus(STATUS_OTHER_MODEL);
    if (verified != REQUEST_DONE)
        return false;
    if (presenceOnly)
        return true;
    // Relays without an output variable cost no request. For the others only the first word of the
    // block is read, the mode: 2080 for relay 1 and 2086 for relay 2. If the second read fails,
    // the result is false although relay 1 has already been updated.
    for (int index = 1; index <= relayCount; ++index) {
        XCVSVariable* output = variableOf(FamilyDigitalOutput, index);
        if (!output)
            continue;
        XCModBusTransaction t(40, 0);
        if (!readRegistersWithRetry(t, line, stationNumber, kNifirRelayBlock + kNifirRelayWords * (index - 1),
                                    1, 4, 1))
            return false;
        const int relayMode = t.getRegister(kNifirRelayBlock + kNifirRelayWords * (index - 1));
        // Taken after the answer is in, so other threads do not wait for the line, and released at
        // the end of each round.
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        if (XCVSVariable* mode = variableOf(FamilyDigitalOutputMode, index))
            mode->setValueInt(relayMode);
        // In mode 0 the relay follows the user, in the others its alarm.
        uint64_t flags = 0;
        // Only bit 3 changes, and the other flags are carried over. Flags of 0x15 become 0x1D in
        // mode 0 and stay 0x15 in mode 2.
        output->getFlags(flags);
        if (relayMode == 0)
            flags |= 1u << 3;
        else
            flags &= ~static_cast<uint64_t>(1u << 3);
        output->setFlags(XCVSFlagSet(flags));
    }
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return true;
}

// ------------------------------------------------------- station and speed

int XCDriverDeviceNIFIRMeter::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    int index = -1;
    if (speedCode != 0) {
        if (!isBaudRateSupported(speedCode))
            return 0;
        // Codes 11 to 14 map to the register values 0 to 3, so code 13 gives 2. The -1 set above
        // means that no speed was asked for.
        index = speedCode - 11;
    }
    std::vector<uint16_t> speed;
    // The present speed is read even when a new one is given, because it is needed to tell whether
    // anything changes at all.
    if (!readSetupRegisters(line, 2051, 1, speed))
        return 0;
    if (index < 0)
        index = speed[0];
    // Nothing is written when no station is given and the speed is already right. A given station
    // is written even if it equals the present one.
    if (newStation < 1 && index == speed[0])
        return 1;
    const int station = newStation >= 1 ? newStation : stationNumber;
    // Station, speed and a zero go to 2050, 2051 and 2052 in one write. The limit of 3 matters
    // only for a speed read back from the meter, as requested codes never exceed it: a stored 5
    // with new station 7 is written as 7, 3, 0.
    const std::vector<uint16_t> block = {static_cast<uint16_t>(station & 0xFF),
                                         static_cast<uint16_t>(index > 3 ? 3 : index), 0};
    if (!writeSetupRegisters(line, 2050, block))
        return 0;
    // The meter changes over only on this write: without it nothing
    // changed, and the caller must not go on at the new station or speed.
    return writeSetupRegisters(line, 4034, {1}) ? 1 : 0;
}

// -------------------------------------------------------------- requests

int XCDriverDeviceNIFIRMeter::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                            XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    // Whatever the base class handled is final. Only types it does not support, and of these only
    // 1, 2 and 53, go on to the meter.
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2 && type != 53))
        return base;
    // Checked on every set-up request, so that registers are not written to a device of another
    // model.
    const int verified = verifyIdentity(line);
    if (verified != REQUEST_DONE)
        return verified;
    if (type == 1)
        return readSetup(line, progress, document);
    if (type == 2)
        return writeSetup(line, progress, document);
    // Reached by type 53 alone, which can therefore also return the error of a failed identity
    // check.
    return REQUEST_UNSUPPORTED;
}

// ------------------------------------------------------------ unit set-up

void XCDriverDeviceNIFIRMeter::collectUnitSettings(std::map<int, int>& factors, std::map<int, int>& decimals,
                                                   const XmlNode* units) {
    collectUnitSettingsFromTable(factors, decimals, unitGroups(), units);
}

void XCDriverDeviceNIFIRMeter::collectUnitSettingsFromTable(std::map<int, int>& factors,
                                                            std::map<int, int>& decimals,
                                                            const std::vector<AnalyserUnitFamilies>& table,
                                                            const XmlNode* units) {
    parseUnitFamilies(factors, decimals, table, units);
}

void XCDriverDeviceNIFIRMeter::applyUnits(const XmlNode* units) {
    std::map<int, int> factors, decimals;
    // This call is virtual, so a model can alter or extend both maps before they are applied.
    collectUnitSettings(factors, decimals, units);
    applyUnitFamilies(factors, decimals);
}

// ---------------------------------------------------------------- history

bool XCDriverDeviceNIFIRMeter::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                               const XCDateTime& to, const wchar_t* path) {
    XCStdFile file(true);
    if (!path || !file.open(XCWString(path), true))
        return false;
    std::vector<HistoryRecordSet::Requested> plain, counters;
    // Each requested variable lands in exactly one list, since plain values and counters are
    // filled from the file by different routines.
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this))
        (isHistoryCounter(r.code) ? counters : plain).push_back(r);
    if (plain.empty() && counters.empty())
        return false;
    // In both statements below the fill call stands left of the ||, so it always runs. With the
    // operands swapped, the counters would be skipped as soon as the plain variables had delivered
    // rows.
    bool any = false;
    if (!plain.empty())
        any = fillHistoryRows(records, plain, file, from, to) || any;
    // The energies count up to 4294967 (32 bits of thousandths).
    if (!counters.empty())
        any = fillHistoryRowsWithCodes(records, counters, file, from, to, 4294967.0,
                                       RunningTotalRollover::kFraction) ||
              any;
    return any;
}

void XCDriverDeviceNIFIRMeter::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 392, 1.0});
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -2.0});
    items.push_back({1, 475, -2.0});
}

// ------------------------------------------------------------------ set-up

void XCDriverDeviceNIFIRMeter::setProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

void XCDriverDeviceNIFIRMeter::pauseAfterWrite() {
    sleepMs(500);
}

long XCDriverDeviceNIFIRMeter::setupItem(const XmlNode* element, const wchar_t* name) {
    // A missing item and a text without leading digits both give 0, and "12abc" gives 12. A relay
    // element lacking one of its items therefore has 0 written to that register.
    const XCWString text = childTextOr(element, name, L"0");
    return std::wcstol(text.data(), nullptr, 10);
}

const XmlNode* XCDriverDeviceNIFIRMeter::changedBlock(const XmlNode* setup, const wchar_t* name) {
    const XmlNode* block = setup ? const_cast<XmlNode*>(setup)->findNode(name) : nullptr;
    return analyserSetupChanged(block) ? block : nullptr;
}

int XCDriverDeviceNIFIRMeter::writeSetupWords(XCDriverConnection* line, int first,
                                              const std::vector<long>& values) {
    std::vector<uint8_t> data;
    for (long value : values) {
        // Negative values keep their two's complement bits, so -1 is sent as 0xFFFF. Larger values
        // wrap, 70000 becoming 4464, so ranges have to be checked before this call.
        const uint16_t word = static_cast<uint16_t>(static_cast<unsigned long>(value) & 0xFFFFu);
        // Modbus sends the high byte first: 300 goes out as 0x01, 0x2C.
        data.push_back(static_cast<uint8_t>(word >> 8));
        data.push_back(static_cast<uint8_t>(word & 0xFF));
    }
    XCModBusTransaction t(40, 0);
    writeRegistersWithRetry(t, line, stationNumber, first, static_cast<int>(values.size()), data.data(), 16,
                            1);
    const int status = t.getStatus();
    // Exception 6 is the Modbus answer of a device that is busy. Mapping it to its own status lets
    // callers tell it from a real refusal.
    if (status == XCDeviceTransaction::BAD_REQUEST && t.getExceptionCode() == 6)
        return XCDeviceTransaction::BUSY;
    return status;
}

int XCDriverDeviceNIFIRMeter::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                        XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    // The old content goes before the first read, so after a failure the document holds only the
    // part read so far and the result code has to be checked.
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    setProgress(progress, 0.0);
    int code = 0;
    if (!readModelCode(line, code))
        return REQUEST_NO_ANSWER;
    if (!isModelCode(code))
        return REQUEST_OTHER_DEVICE;
    root->addChild(L"information")->setChildUnsigned(L"model", static_cast<unsigned>(code));
    XmlNode* setup = root->addChild(L"setup");
    int done = 0;
    if (!readSetupBlocks(line, setup, progress, done))
        return REQUEST_NO_ANSWER;
    XmlNode* relays = setup->addChild(L"relays");
    // The blocks already read and the relays share the bar evenly. With done at 3 the step is 20,
    // so relay 1 brings it to 80, and the last relay sets exactly 100 without rounding.
    const double step = 100.0 / (done + relayCount);
    for (int i = 1; i <= relayCount; ++i) {
        XmlNode* relay = relays->addChild(L"relay");
        relay->setChildInt(L"index", i);
        std::vector<uint16_t> block;
        if (!readSetupRegisters(line, kNifirRelayBlock + kNifirRelayWords * (i - 1), kNifirRelayWords, block))
            return REQUEST_NO_ANSWER;
        // Words are stored unsigned, so 0xFFFF appears as 65535. writeSetupWords turns that back
        // into the same bits.
        for (int k = 0; k < kNifirRelayWords; ++k)
            relay->setChildUnsigned(kNifirRelayItems[k], block[static_cast<size_t>(k)]);
        setProgress(progress, i == relayCount ? 100.0 : step * (done + i));
    }
    return REQUEST_DONE;
}

int XCDriverDeviceNIFIRMeter::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                         XmlDocument* document) {
    XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_NO_ANSWER;
    XmlNode* setup = root->findNode(L"setup");
    // A document without the node gets an empty one, so the code below can rely on a non-null
    // setup.
    if (!setup)
        setup = root->addChild(L"setup");
    const XCWString name = logName();
    // Negative means "try again", so the loop ends on 0 or on a positive final result. If every
    // attempt stays negative, the caller gets REQUEST_NO_ANSWER; a positive result is passed on as
    // it is.
    int blocks = -1;
    for (int attempt = 0; attempt < maxErrors && blocks < 0; ++attempt) {
        setProgress(progress, 0.0);
        blocks = writeSetupBlocks(line, setup, progress);
    }
    if (blocks != 0) {
        logMessage(LogErr, L"Configuration was not writen to device '%ls'!", name.data());
        return blocks < 0 ? REQUEST_NO_ANSWER : blocks;
    }

    // The relays marked changed, each in its own write.
    std::vector<const XmlNode*> changed;
    // The list holds pointers to nodes owned by the document, which must stay unchanged until the
    // relays are written. A relay whose index is missing or not 1 or 2 is left out without an
    // error.
    if (const XmlNode* relays = setup->findNode(L"relays"))
        for (auto it = relays->childrenBegin(); it != relays->childrenEnd(); ++it) {
            const XmlNode* relay = *it;
            if (relay->getName() != XCWString(L"relay") || !analyserSetupChanged(relay))
                continue;
            const long index = setupItem(relay, L"index");
            if (index >= 1 && index <= relayCount)
                changed.push_back(relay);
        }
    // A relay that was not written makes the write fail, whatever follows.
    int result = REQUEST_DONE;
    // The three blocks take 60 percent and the relays share the other 40. With two changed relays
    // the bar goes to 80 and then to 100.
    const double base = 3 * kBlockShare;
    for (size_t r = 0; r < changed.size(); ++r) {
        const int index = static_cast<int>(setupItem(changed[r], L"index"));
        long values[kNifirRelayWords];
        for (int k = 0; k < kNifirRelayWords; ++k)
            values[k] = setupItem(changed[r], kNifirRelayItems[k]);
        // An unacceptable relay ends the section before its own write, but relays written earlier
        // in the loop keep their new values in the meter.
        if (!acceptsRelayValues(index, values)) {
            result = REQUEST_OUT_OF_RANGE;
            break;
        }
        const int status = writeSetupWords(line, kNifirRelayBlock + kNifirRelayWords * (index - 1),
                                           std::vector<long>(values, values + kNifirRelayWords));
        if (status != XCDeviceTransaction::OK) {
            logMessage(
                LogErr,
                L"Writing configuration 'relays+relay%d' values %d,%d,%d,%d,%d,%d to device '%ls' failed!",
                index, static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                static_cast<int>(values[3]), static_cast<int>(values[4]), static_cast<int>(values[5]),
                name.data());
            // The model decides whether this status is final. If not, the next relay is still
            // tried and the failure is kept, though a later refusal or range error replaces the
            // code.
            if (relayFailureEndsWrite(status)) {
                result = REQUEST_WRITE_REFUSED;
                break;
            }
            result = REQUEST_NO_ANSWER;
            continue;
        }
        pauseAfterWrite();
        setProgress(progress, base + (100.0 - base) * static_cast<double>(r + 1) / changed.size());
    }
    // Leaving here skips the change mark and the new identification, even if some blocks or relays
    // were taken.
    if (result != REQUEST_DONE) {
        logMessage(LogErr, L"Configuration was not writen to device '%ls'!", name.data());
        return result;
    }
    markChanged();
    // The write may have changed a relay's mode. identify() refreshes the mode variables and the
    // forceable flag of the outputs, which the poll code here does not touch.
    identifyFirst = true;
    logMessage(LogAlert, L"Configuration well writen to device '%ls'", name.data());
    setProgress(progress, 100.0);
    return REQUEST_DONE;
}
