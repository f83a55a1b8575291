#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include "datafiles/StdFileLayout.h"
#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCVSValueInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int kAnalyserPathSize = 1024;

// The largest value a set-up field's width can hold.
unsigned analyserFieldMaximum(AnalyserFieldWidth width) {
    switch (width) {
    case AnalyserU32:
        return 0xFFFFFFFFu;
    case AnalyserU16:
        return 0xFFFFu;
    default:
        return 0xFFu;
    }
}

// Whether the open file's header is exactly the layout: the same header
// items with the same values and the same record variables in order.
bool analyserHeaderMatches(const XCStdFile& file, const StdFileLayout& layout) {
    if (file.recordVariableCount() != static_cast<int>(layout.recordCodes.size()))
        return false;
    for (size_t i = 0; i < layout.recordCodes.size(); ++i)
        if (file.recordVariableCode(static_cast<int>(i)) != layout.recordCodes[i])
            return false;
    if (file.headerVariableCount() != static_cast<int>(layout.headerVariables.size()))
        return false;
    for (size_t i = 0; i < layout.headerVariables.size(); ++i) {
        if (file.headerVariableCode(static_cast<int>(i)) != layout.headerVariables[i].first)
            return false;
        XCValue value;
        file.getHeaderValue(static_cast<int>(i), value);
        if (value.getDouble() != layout.headerVariables[i].second.getDouble())
            return false;
    }
    return true;
}

} // namespace

uint32_t analyserU32(const XCModBusTransaction& answer, int reg) {
    return (static_cast<uint32_t>(answer.getRegister(reg)) << 16) |
           static_cast<uint32_t>(answer.getRegister(reg + 1));
}

int32_t analyserS32(const XCModBusTransaction& answer, int reg) {
    return static_cast<int32_t>(analyserU32(answer, reg));
}

XCDriverDeviceAnalyser::XCDriverDeviceAnalyser(XCDriverVars* variables, int32_t moduleCode)
    : XCDriverRSLineModule(variables, moduleCode), lastCycleStatus(STATUS_OK), resetMaxMinPending(false),
      resetMaxDemandPending(false), hasMaxDemand(false), slicingNotAllowed(false), mdWindowKind(2) {
    for (double& m : mdPeriodMax)
        m = 0.0;
}

XCDriverDeviceAnalyser::~XCDriverDeviceAnalyser() {}

int XCDriverDeviceAnalyser::start() {
    lastCycleStatus = STATUS_OK;
    return XCDriverDevice::start();
}

int XCDriverDeviceAnalyser::stepCount(int step) const {
    int count = 0;
    const AnalyserReadStep* steps = readSteps(count);
    return step >= 0 && step < count ? steps[step].count : 0;
}

int XCDriverDeviceAnalyser::extremeRegister(int step) const {
    int count = 0;
    const AnalyserReadStep* steps = readSteps(count);
    return step >= 0 && step < count ? steps[step].address : 0;
}

// ------------------------------------------------------------- poll cycle

bool XCDriverDeviceAnalyser::holdsNoDataMarker(int step, const XCModBusTransaction& answer) const {
    int total = 0;
    const AnalyserReadStep* steps = readSteps(total);
    if (step < 0 || step >= total || !steps[step].extreme)
        return false;
    const uint32_t marker = steps[step].extreme == 1 ? 0x80000001u : 0x7FFFFFFFu;
    return analyserU32(answer, extremeRegister(step)) == marker;
}

XCDriverDevice::PollTransactionResult XCDriverDeviceAnalyser::pollTransaction(XCDriverConnection* line) {
    if (!sendPendingCommands(line))
        return PollRetry;
    if (isWritePending())
        writePendingValues(line);

    int total = 0;
    const AnalyserReadStep* steps = readSteps(total);
    if (pollStepIndex < 0 || pollStepIndex >= total) {
        pollStepIndex = 0;
        return PollContinue;
    }
    // Steps the device does not visit are passed over; a cycle without any
    // left ends without a read.
    while (pollStepIndex < total && !stepVisited(pollStepIndex))
        ++pollStepIndex;
    if (pollStepIndex >= total)
        return finishCycle();
    const int step = pollStepIndex;
    const AnalyserReadStep& plan = steps[step];
    const int count = plan.count > 0 ? plan.count : stepCount(step);
    XCModBusTransaction answer(40, 0);
    const bool built = plan.rawData ? answer.buildRawPdu(stationNumber, plan.function, plan.rawData,
                                                         plan.rawLength, plan.rawAnswerLength)
                       : plan.function == 1 || plan.function == 2
                           ? answer.buildReadBits(stationNumber, plan.address, count, plan.function)
                           : answer.buildReadRegisters(stationNumber, plan.address, count, plan.function);
    if (built)
        line->execute(&answer, true);
    const bool answered = built && answer.getStatus() == XCDeviceTransaction::OK;
    if (!answered && !plan.optional) {
        stepFailed(step, built ? answer.getStatus() : -1);
        pollStepIndex = retryStep(step);
        return PollRetry;
    }

    if (answered) {
        if (holdsNoDataMarker(step, answer)) {
            // No extreme since the last reset: the cycle ends here, or goes
            // on where the model says.
            const int after = stepAfterNoExtreme(step);
            pollStepIndex = 0;
            if (after < 0)
                return PollCycleDone;
            if (after >= total)
                return finishCycle();
            pollStepIndex = after;
            return PollContinue;
        }
    }
    if (answered) {
        CSyncLock values(&driverMutex);
        if (values.lock(0xFFFFFFFFu)) {
            if (plan.waitsForReset && resetPendingFor(step))
                return PollContinue; // the reset goes first; the step is read again after it
            decodeStep(step, answer);
        }
    }
    int next = step + 1;
    while (next < total && !stepVisited(next))
        ++next;
    if (next < total) {
        pollStepIndex = next;
        return PollContinue;
    }
    return finishCycle();
}

XCDriverDevice::PollTransactionResult XCDriverDeviceAnalyser::finishCycle() {
    pollStepIndex = 0;
    newData = true;
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    lastCycleStatus = completedCycleStatus();
    return PollCycleDone;
}

int XCDriverDeviceAnalyser::writePendingValues(XCDriverConnection* line) {
    size_t count = 0;
    const AnalyserOutputCoil* coils = outputCoils(count);
    bool failed = false;
    for (size_t i = 0; i < count; ++i) {
        XCVSVariable* output = findVariableByCode(coils[i].code);
        if (output && output->hasForcedValue() && !writeModbusCoil(line, output, coils[i].coil))
            failed = true;
    }
    if (!failed)
        setPendingWrites(false);
    return failed ? 0 : 1;
}

// -------------------------------------------------------------- store tick

void XCDriverDeviceAnalyser::onStoreTick(const XCDateTime& time) {
    if (!storeEnabled || !time.isValid())
        return;
    const bool due = !(time < getNextStoreTime());
    const bool hadNewData = newData;
    if (due)
        beforeStoreTime();
    storeIfDue(time);
    // A period with a complete cycle has ended (its record written, or not
    // kept by a driver that is not historic): the device starts the maxima
    // and minima of the next period.
    if (due && hadNewData && !newData)
        afterStoredPeriod();
}

bool XCDriverDeviceAnalyser::snapshotValue(XCVSVariable* variable, double& value) {
    variable->getAggregateDouble(value);
    return true;
}

void XCDriverDeviceAnalyser::prepareStoreRecord() {
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    storeSnapshot.clear();
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* variable = it->second;
        if (!variable || !variable->getEnabled())
            continue;
        XCVSStoreInfo* store = variable->getStoreInfo();
        if (!store || store->getStoreCode() < 0)
            continue;
        StoreSnapshotEntry entry;
        if (!snapshotValue(variable, entry.value))
            continue;
        entry.name = variable->getName();
        entry.stdCode = store->getStoreCode();
        entry.stdType = store->getStoreType();
        storeSnapshot.push_back(entry);
        variable->resetAggregate();
    }
}

void XCDriverDeviceAnalyser::buildStdLayout(StdFileLayout& layout) {
    std::vector<AnalyserHeaderItem> items;
    XCTimeSpan period;
    getStorePeriod(period);
    items.push_back({0, 310, static_cast<double>(period.getTotalSeconds())});
    addHeaderItems(items);
    for (const AnalyserHeaderItem& item : items)
        layout.addHeaderDouble(item.type, item.id, item.value);
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* variable = it->second;
        if (!variable || !variable->getEnabled())
            continue;
        XCVSStoreInfo* store = variable->getStoreInfo();
        if (!store || store->getStoreCode() < 0)
            continue;
        layout.addRecordVariable(stdTypeOfCodeBits(static_cast<uint16_t>(store->getStoreType())),
                                 store->getStoreCode() & 0xFFFF);
    }
}

bool XCDriverDeviceAnalyser::createStdFile(const XCWString& path) {
    StdFileLayout layout(stdFileName(), "Alpha", true);
    buildStdLayout(layout);
    return writeStdFile(path, layout);
}

void XCDriverDeviceAnalyser::writeStdRecord(const XCDateTime& time) {
    wchar_t path[kAnalyserPathSize];
    path[0] = 0;
    getDataFilePath(path, kAnalyserPathSize, time, kStdKind);
    if (path[0]) {
        StdFileLayout layout(stdFileName(), "Alpha", true);
        buildStdLayout(layout);
        XCStdFile existing;
        bool stale = false;
        if (existing.open(XCWString(path), true)) {
            stale = !analyserHeaderMatches(existing, layout);
            existing.close();
        }
        if (stale) {
            XCWString name = getName();
            logMessage(LogInfo, L"Driver '%ls': stored variables changed, a new data file starts",
                       name.data());
            XCStdFile::backupFile(XCWString(path));
        }
    }
    XCDriverDevice::writeStdRecord(time);
}

// -------------------------------------------------------------- unit set-up

void XCDriverDeviceAnalyser::setUnitDisplayFormat(uint32_t code, int factor, int decimals) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->setDisplayFormat(factor, decimals);
}

void XCDriverDeviceAnalyser::setBlockDisplayFormat(uint32_t code, int unitsFactor, int decimals) {
    setUnitDisplayFormat(code, unitsFactor, decimals);
    setUnitDisplayFormat(code + blockSize(), unitsFactor, decimals);
    setUnitDisplayFormat(code + 2 * blockSize(), unitsFactor, decimals);
}

void XCDriverDeviceAnalyser::takeMaxDemandFormat(uint32_t sourceCode, uint32_t first, uint32_t last) {
    XCVSVariable* from = sourceCode != 0 ? findVariableByCode(sourceCode) : nullptr;
    const XCVSValueInfo* info = from != nullptr ? from->getValueInfo() : nullptr;
    if (info == nullptr)
        return;
    for (uint32_t code = first; code <= last; ++code) {
        XCVSVariable* v = findVariableByCode(code);
        if (v == nullptr || !v->getEnabled() || v->getValueInfo() == nullptr)
            continue;
        v->getValueInfo()->setUnits(info->getUnits());
        v->getValueInfo()->setUnitsFactor(info->getUnitsFactor());
        v->getValueInfo()->setDecimals(info->getDecimals());
        // As the source is shown, not as it is held: a demand of 1.750 kW
        // shows as 1.8 kW beside an active power shown with one decimal.
        v->setDisplayFormat(from->getDisplayUnitsFactor(), from->getDisplayDecimals());
    }
}

void XCDriverDeviceAnalyser::applyUnits(const XmlNode* units) {
    if (!units)
        return;
    size_t count = 0;
    const AnalyserUnitEntry* entries = unitEntries(count);
    for (size_t i = 0; i < count; ++i) {
        const AnalyserUnitEntry& entry = entries[i];
        XCWString path(L"unit?name=");
        path.append(entry.name);
        path.append(L"?");
        const XmlNode* node = units->findNode(path.data());
        if (!node)
            continue;
        const int factor = entry.decimalsOnly ? 0 : node->getChildInt(L"factor", 500);
        const int decimals = node->getChildInt(L"decimals", 500);
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return;
        for (uint32_t code : entry.familyCodes)
            setBlockDisplayFormat(code, factor, decimals);
        std::vector<uint32_t> plain = entry.plainCodes;
        conditionalUnitCodes(entry, plain);
        for (uint32_t code : plain)
            setUnitDisplayFormat(code, factor, decimals);
    }
}

// ------------------------------------------------------------ identification

bool XCDriverDeviceAnalyser::readSerialNumber(XCDriverConnection* line, int address, uint32_t& serial,
                                              int tries) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, address, 2, 4, tries))
        return false;
    serial = analyserU32(t, address);
    return true;
}

bool XCDriverDeviceAnalyser::identifyBySerial(XCDriverConnection* line, bool presenceOnly, bool& more) {
    more = false;
    uint32_t serial = 0;
    if (!readSerialNumber(line, identity().serialAddress, serial, 1))
        return false;
    if (presenceOnly)
        return true;
    if (!isModelSerial(serial)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    more = true;
    return true;
}

bool XCDriverDeviceAnalyser::isModelSerial(uint32_t serial) const {
    const AnalyserIdentity& id = identity();
    return serial >= id.firstSerial && serial <= id.lastSerial;
}

int XCDriverDeviceAnalyser::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    if (identity().text) {
        bool matches = false;
        if (!readIdentityText(line, 3, matches))
            return REQUEST_NO_ANSWER;
        return matches ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
    }
    uint32_t serial = 0;
    if (!readSerialNumber(line, identity().serialAddress, serial, 3))
        return REQUEST_NO_ANSWER;
    return isModelSerial(serial) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

bool XCDriverDeviceAnalyser::readIdentityText(XCDriverConnection* line, int tries, bool& matches) {
    const AnalyserIdentity& id = identity();
    matches = false;
    XCModBusTransaction t(40, 0);
    if (!id.text || !readRegistersWithRetry(t, line, stationNumber, id.textAddress, id.textCount, 4, tries))
        return false;
    matches = true;
    for (int i = 0; id.text[i]; ++i) {
        const int byte = id.textByte + i;
        if (byte / 2 >= id.textCount) {
            matches = false;
            break;
        }
        const int reg = t.getRegister(id.textAddress + byte / 2);
        const int value = byte % 2 == 0 ? reg >> 8 : reg & 0xFF;
        if (value != static_cast<unsigned char>(id.text[i])) {
            matches = false;
            break;
        }
    }
    return true;
}

void XCDriverDeviceAnalyser::findCapabilities(const XCModBusTransaction* bits, int version, bool fSeries,
                                              AnalyserCapabilities& out) const {
    out = AnalyserCapabilities();
    size_t count = 0;
    const AnalyserCapabilityBit* bitRows = capabilityBits(count);
    for (size_t i = 0; bits && i < count; ++i)
        out.has[bitRows[i].capability] = bits->isBitSetMsbFirst(bitRows[i].bit);
    const AnalyserVersionRule* rules = versionRules(count);
    for (size_t i = 0; i < count; ++i) {
        const AnalyserVersionRule& r = rules[i];
        const bool recent = version >= r.fromVersion;
        out.has[r.capability] = r.fSeriesOnly ? fSeries && recent : fSeries || recent;
    }
}

XCDriverDeviceAnalyser::SerialIdentification
XCDriverDeviceAnalyser::identifyBySerial(XCDriverConnection* line, bool presenceOnly,
                                         XCModBusTransaction& firmware) {
    bool more = false;
    if (!identifyBySerial(line, presenceOnly, more))
        return SerialIdentificationFailed;
    if (!more)
        return SerialIdentificationPresent;
    return readRegistersWithRetry(firmware, line, stationNumber, 1400, 3, 4, 1) ? SerialIdentificationGoOn
                                                                                : SerialIdentificationFailed;
}

int XCDriverDeviceAnalyser::loadDistortionAndWindow(const XmlNode* element, bool& distortionIsThd) {
    if (!XCDriverDevice::loadConfig(element))
        return 0;
    XCWString text;
    element->getChildText(text, L"distortion", L"THD");
    distortionIsThd = text.equals(L"THD");
    element->getChildText(text, L"mdWindow", L"Fixed");
    mdWindowKind = text.equals(L"Fixed") ? 2 : 1;
    return 1;
}

int XCDriverDeviceAnalyser::saveDistortionAndWindow(XmlNode* element, bool distortionIsThd) const {
    if (!XCDriverDevice::saveConfig(element))
        return 0;
    element->setChildText(L"distortion", distortionIsThd ? L"THD" : L"D");
    element->setChildText(L"mdWindow", mdWindowKind == 2 ? L"Fixed" : L"Slicing");
    return 1;
}

void XCDriverDeviceAnalyser::enableCode(uint32_t code, bool enabled) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->setEnabled(enabled);
}

// ------------------------------------------------------------ set-up fields

bool XCDriverDeviceAnalyser::readSetupRegisters(XCDriverConnection* line, int first, int count,
                                                std::vector<uint16_t>& out, int tries) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, first, count, 4, tries))
        return false;
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint16_t>(t.getRegister(first + i));
    return true;
}

bool XCDriverDeviceAnalyser::writeSetupRegisters(XCDriverConnection* line, int first,
                                                 const std::vector<uint16_t>& block, int tries) {
    std::vector<uint8_t> data;
    for (uint16_t value : block) {
        data.push_back(static_cast<uint8_t>(value >> 8));
        data.push_back(static_cast<uint8_t>(value & 0xFF));
    }
    XCModBusTransaction t(40, 0);
    return writeRegistersWithRetry(t, line, stationNumber, first, static_cast<int>(block.size()), data.data(),
                                   16, tries);
}

void XCDriverDeviceAnalyser::afterStoredPeriod() {
    if (hasMaxDemand && mdWindowKind == 1) {
        resetMaxDemandPending = true;
        for (double& m : mdPeriodMax)
            m = 0.0;
    }
    resetMaxMinPending = true;
}

bool XCDriverDeviceAnalyser::sendPendingCommands(XCDriverConnection* line) {
    if (resetMaxMinPending) {
        if (!sendCommandCoilOnce(line, 2102))
            return false;
        if (slicingNotAllowed && !sendCommandCoilOnce(line, 2101))
            return false;
        newData = false;
        errorCount = 0;
        resetMaxMinPending = false;
    }
    if (hasMaxDemand && resetMaxDemandPending) {
        if (!sendCommandCoilOnce(line, 2104))
            return false;
        newData = false;
        errorCount = 0;
        resetMaxDemandPending = false;
    }
    return true;
}

int XCDriverDeviceAnalyser::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                          XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED)
        return base;
    if (type == 31)
        return setupStationFromSerial(line, progress, document);
    if (type != 1 && type != 2 && !isRequestCommand(type))
        return REQUEST_UNSUPPORTED;
    const int identity = verifyIdentity(line);
    if (identity != 0)
        return identity;
    switch (type) {
    case 1:
        return readSetup(line, progress, document);
    case 2:
        return writeSetup(line, progress, document);
    default:
        return sendRequestCommand(line, type);
    }
}

int XCDriverDeviceAnalyser::verifyAndIdentify(XCDriverConnection* line) {
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    if (!identifyFirst)
        return REQUEST_DONE;
    for (int i = 0; i < 3; ++i)
        if (identify(line, false)) {
            identifyFirst = false;
            return REQUEST_DONE;
        }
    return REQUEST_NO_ANSWER;
}

int XCDriverDeviceAnalyser::sendRequestCommand(XCDriverConnection* line, int type) {
    return sendCommandCoil(line, type == 4 ? 2101 : 2100);
}

int XCDriverDeviceAnalyser::sendCommandCoil(XCDriverConnection* line, int coil) {
    return sendCommandCoilOnce(line, coil) ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

bool XCDriverDeviceAnalyser::sendCommandCoilTries(XCDriverConnection* line, int coil, int tries) {
    if (!line)
        return false;
    XCModBusTransaction t(40, 0);
    if (!t.buildWriteCoil(stationNumber, coil, true, 5))
        return false;
    for (int i = 0; i < tries; ++i) {
        line->execute(&t, true);
        if (t.getStatus() == XCDeviceTransaction::OK)
            return true;
    }
    return false;
}

bool XCDriverDeviceAnalyser::sendCommandCoilOnce(XCDriverConnection* line, int coil) {
    return sendCommandCoilTries(line, coil, 1);
}

void XCDriverDeviceAnalyser::putSetupFields(XmlNode* element, const std::vector<uint16_t>& block,
                                            const AnalyserSetupField* fields, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const AnalyserSetupField& f = fields[i];
        const size_t at = static_cast<size_t>(f.offset);
        unsigned value = 0;
        switch (f.width) {
        case AnalyserU32:
            value = (static_cast<unsigned>(block.at(at)) << 16) | block.at(at + 1);
            break;
        case AnalyserU16:
            value = block.at(at);
            break;
        case AnalyserHigh8:
            value = block.at(at) >> 8;
            break;
        case AnalyserLow8:
            value = block.at(at) & 0xFF;
            break;
        }
        element->setChildUnsigned(f.path, value);
    }
}

const wchar_t* XCDriverDeviceAnalyser::setupFlag(bool value) {
    return value ? L"T" : L"F";
}

bool XCDriverDeviceAnalyser::setupIsTrue(const XmlNode* node, const wchar_t* path) {
    if (!node)
        return false;
    XCWString text;
    node->getChildText(text, path, L"");
    return text.equals(L"T");
}

bool XCDriverDeviceAnalyser::restoreSetupPassword(const XmlNode* info, unsigned& out,
                                                  AnalyserFieldWidth width, const wchar_t* path) {
    XCWString text;
    info->getChildText(text, path, L"");
    if (text.isEmpty())
        return true;
    if (text.length() > 127)
        return false;
    wchar_t buffer[128];
    std::wcsncpy(buffer, text.data(), 127);
    buffer[127] = 0;
    if (!unscrambleHexText(buffer, 128))
        return false;
    XmlDocument probe;
    probe.createRoot(L"p")->setChildText(L"v", buffer);
    XCWString restored;
    probe.getRoot()->getChildText(restored, L"v", L"");
    if (restored.isEmpty())
        return false;
    return parseSetupNumber(probe.getRoot(), L"v", width, 0, out);
}

bool XCDriverDeviceAnalyser::readSetupFirmware(XCDriverConnection* line, XmlNode* info, int& version,
                                               bool& fSeries) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 1400, 3, 4, 3))
        return false;
    XCWString versionText;
    analyserFirmwareText(t, version, fSeries, versionText);
    info->setChildText(L"version", versionText);
    return true;
}

bool XCDriverDeviceAnalyser::readSetupCapabilities(XCDriverConnection* line, XCModBusTransaction& bits,
                                                   int version, bool fSeries, AnalyserCapabilities& caps) {
    const AnalyserIdentity& id = identity();
    if (!readBitsWithRetry(bits, line, stationNumber, id.capabilityAddress, id.capabilityCount, 1, 3))
        return false;
    findCapabilities(&bits, version, fSeries, caps);
    return true;
}

unsigned XCDriverDeviceAnalyser::putSetupInputs(XmlNode* info, XmlNode* ratios,
                                                const XCModBusTransaction& bits,
                                                const AnalyserCapabilities& caps) {
    static const wchar_t* const currents[3] = {L"1A", L"5A", L"2A"};
    static const wchar_t* const voltages[4] = {L"300V", L"110V", L"500V", L"275V"};
    const unsigned currentInput = bits.getBitsValue(10013, 3);
    info->setChildText(L"currentInput", currentInput < 3 ? currents[currentInput] : L"UNKNOWN");
    const unsigned voltageInput = bits.getBitsValue(10009, 3);
    info->setChildText(L"voltageInput", voltageInput < 4 ? voltages[voltageInput] : L"UNKNOWN");
    ratios->setChildText(L"setupVoltageAllowed", setupFlag(caps[AnalyserSetupVoltage]));
    const unsigned relays = (caps[AnalyserRelay1] ? 1u : 0u) | (caps[AnalyserRelay2] ? 2u : 0u);
    info->setChildUnsigned(L"hasAlarm", relays);
    return relays;
}

bool XCDriverDeviceAnalyser::readSetupPassword(XCDriverConnection* line, XmlNode* info) {
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 1050, 2, block))
        return false;
    info->setChildText(L"hasPassword", setupFlag((block[1] >> 8) != 0));
    return true;
}

bool XCDriverDeviceAnalyser::writeSetupPassword(XCDriverConnection* line, const XmlNode* info) {
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 1050, 2, block))
        return false;
    // An absent password keeps the one the device holds.
    unsigned password = block[0];
    if (info)
        restoreSetupPassword(info, password);
    block[0] = static_cast<uint16_t>(password);
    const bool enabled = setupIsTrue(info, L"hasPassword");
    block[1] = static_cast<uint16_t>((block[1] & 0x00FF) | (enabled ? 0x0100 : 0));
    return writeSetupRegisters(line, 1050, block);
}

bool XCDriverDeviceAnalyser::readSetupRatios(XCDriverConnection* line, XmlNode* ratios, XmlNode* info,
                                             const AnalyserSetupField* fields, size_t count) {
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 1100, 6, block))
        return false;
    putSetupFields(ratios, block, fields, count);
    info->setChildText(L"distortionIsTHD", setupFlag(block[5] == 0));
    return true;
}

XmlNode* XCDriverDeviceAnalyser::readSetupEntry(XCDriverConnection* line, XmlNode* list, const wchar_t* name,
                                                const AnalyserSetupGroup& group, int n,
                                                std::vector<uint16_t>& block) {
    if (!readSetupRegisters(line, group.first + group.stride * n, group.registers, block))
        return nullptr;
    XmlNode* entry = list->addChild(name);
    entry->setChildInt(L"num", n);
    putSetupFields(entry, block, group.fields, group.fieldCount);
    return entry;
}

bool XCDriverDeviceAnalyser::isSetupTextEmpty(const XmlNode* node, const wchar_t* path) {
    XCString text;
    node->getChildTextUtf8(text, path, "");
    for (const char* c = text.data(); *c; ++c)
        if (*c != ' ')
            return false;
    return true;
}

bool XCDriverDeviceAnalyser::parseSetupNumber(const XmlNode* node, const wchar_t* path,
                                              AnalyserFieldWidth width, unsigned defaultValue,
                                              unsigned& out) {
    XCString text;
    node->getChildTextUtf8(text, path, "");
    const char* begin = text.data();
    while (*begin == ' ')
        ++begin;
    if (!*begin) {
        out = defaultValue;
        return true;
    }
    if (*begin < '0' || *begin > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(begin, &end, 10);
    while (end && *end == ' ')
        ++end;
    if (errno != 0 || !end || *end || value > analyserFieldMaximum(width))
        return false;
    out = static_cast<unsigned>(value);
    return true;
}

bool XCDriverDeviceAnalyser::checkSetupFields(const XmlNode* element, const AnalyserSetupField* fields,
                                              size_t count) {
    for (size_t i = 0; i < count; ++i) {
        unsigned value = 0;
        if (!parseSetupNumber(element, fields[i].path, fields[i].width, fields[i].defaultValue, value))
            return false;
    }
    return true;
}

bool XCDriverDeviceAnalyser::checkSetupGroups(const XmlNode* root, const AnalyserSetupGroup* groups,
                                              size_t count, int (*typeCode)(const XCWString& text)) {
    for (size_t g = 0; g < count; ++g) {
        const AnalyserSetupGroup& group = groups[g];
        XmlNode* list = const_cast<XmlNode*>(root)->findNode(group.list);
        if (!list)
            continue;
        for (int n = 0; n < group.count; ++n) {
            const XmlNode* entry = list->findNodeFormat(group.entry, n);
            if (!entry)
                continue;
            if (!checkSetupFields(entry, group.fields, group.fieldCount))
                return false;
            XCWString type;
            entry->getChildText(type, L"type", L"");
            if (group.typeOffset >= 0 && (!typeCode || typeCode(type) < 0))
                return false;
        }
    }
    return true;
}

bool XCDriverDeviceAnalyser::writeSetupEntry(XCDriverConnection* line, const AnalyserSetupGroup& group, int n,
                                             const XmlNode* entry, int typeCode) {
    const int first = group.first + group.stride * n;
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, first, group.registers, block))
        return false;
    takeSetupFields(entry, block, group.fields, group.fieldCount);
    if (group.typeOffset >= 0) {
        uint16_t& word = block.at(static_cast<size_t>(group.typeOffset));
        word = static_cast<uint16_t>((word & 0xFF00) | (static_cast<unsigned>(typeCode) & 0xFF));
    }
    return writeSetupRegisters(line, first, block);
}

void XCDriverDeviceAnalyser::takeSetupFields(const XmlNode* element, std::vector<uint16_t>& block,
                                             const AnalyserSetupField* fields, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const AnalyserSetupField& f = fields[i];
        if (f.defaultValue == kAnalyserKeepDeviceValue && isSetupTextEmpty(element, f.path))
            continue;
        unsigned value = f.defaultValue;
        parseSetupNumber(element, f.path, f.width, f.defaultValue, value);
        const size_t at = static_cast<size_t>(f.offset);
        switch (f.width) {
        case AnalyserU32:
            block.at(at) = static_cast<uint16_t>(value >> 16);
            block.at(at + 1) = static_cast<uint16_t>(value & 0xFFFF);
            break;
        case AnalyserU16:
            block.at(at) = static_cast<uint16_t>(value);
            break;
        case AnalyserHigh8:
            block.at(at) = static_cast<uint16_t>((block.at(at) & 0x00FF) | (value << 8));
            break;
        case AnalyserLow8:
            block.at(at) = static_cast<uint16_t>((block.at(at) & 0xFF00) | value);
            break;
        }
    }
}

int XCDriverDeviceAnalyser::setAnalyserBaudRate(XCDriverConnection* line, int newStation, int speedCode,
                                                int indexOf9600, int highestIndex) {
    int index = -1;
    if (speedCode != 0) {
        if (!isBaudRateSupported(speedCode))
            return 0;
        index = speedCode == 9 ? 0 : speedCode - 13 + indexOf9600;
    }
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 1000, 3, block))
        return 0;
    const int currentIndex = block[1] >> 8;
    if (index < 0)
        index = currentIndex;
    if (newStation <= 0 && index == currentIndex)
        return 1;
    if (newStation > 255)
        return 0;
    const int station = newStation > 0 ? newStation : (block[0] & 0xFF);
    block[0] = static_cast<uint16_t>(station & 0xFF);
    block[1] = static_cast<uint16_t>((index > highestIndex ? highestIndex : index) << 8);
    block[2] = 0x0100;
    if (!writeSetupRegisters(line, 1000, block))
        return 0;
    sendCommandCoilTries(line, 2000, 3);
    return 1;
}

bool XCDriverDeviceAnalyser::isSpeedBlockCode(int speedCode) {
    return speedCode == 13 || speedCode == 14 || speedCode == 15 || speedCode == 4097;
}

int XCDriverDeviceAnalyser::setSpeedBlock(XCDriverConnection* line, int newStation, int speedCode,
                                          const AnalyserSpeedBlock& row) {
    int index = -1;
    if (speedCode != 0) {
        if (!isSpeedBlockCode(speedCode))
            return 0;
        index = speedCode == 4097 ? 3 : speedCode - 13;
    }
    // The device keeps the station number in one byte: a larger one would
    // move it to another station than the one asked for.
    if (newStation > 255)
        return 0;
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, row.address, 6, block))
        return 0;
    if (index < 0)
        index = block[2];
    if (newStation <= 0 && index == block[2])
        return 1;
    if (index > 3)
        index = row.aboveMaximum;
    const int station = newStation > 0 ? newStation : stationNumber;
    block = {0, static_cast<uint16_t>(station & 0xFF), static_cast<uint16_t>(index), 0, 0, row.lastWord};
    return writeSetupRegisters(line, row.address, block) ? 1 : 0;
}

void analyserFirmwareText(const XCModBusTransaction& t, int& version, bool& fSeries, XCWString& text) {
    const int r0 = t.getRegister(1400), r1 = t.getRegister(1401), r2 = t.getRegister(1402);
    fSeries = (r0 >> 8) == 'F';
    version = ((r0 & 0xFF) & 0xCF) * 100 + (r1 & 0xFF) * 10 + (r2 >> 8) - 528;
    wchar_t chars[6] = {0};
    int n = 0;
    if (fSeries)
        chars[n++] = L'F';
    chars[n++] = static_cast<wchar_t>(r0 & 0xFF);
    chars[n++] = L'.';
    chars[n++] = static_cast<wchar_t>(r1 & 0xFF);
    chars[n++] = static_cast<wchar_t>(r2 >> 8);
    text.assign(chars);
}

double phaseApparentPower(const XCStdFile& file, int voltage, int current, int activePower) {
    const double power = file.getRecordDouble(activePower);
    if (!(power > 0.0))
        return 0.0;
    const double product = file.getRecordDouble(voltage) * 0.001 * file.getRecordDouble(current);
    return product < power ? power : product;
}

void analyserEnergyHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
}
