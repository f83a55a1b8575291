#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOS.h"

#include <cwchar>
#include <string>

#include <termios.h>

#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOS.h"
#include "drivers/framework/XCDriverConnectionRS.h"
#include "drivers/framework/XCDriverVariable.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/text/Rounding.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableFlow.h"
#include "platform/XCNoFollowFile.h"

namespace {

typedef XCDriverVarsEmbeddedDeviceGOJOS GojosVars;

std::atomic<uint32_t> g_gojosLineWaitMs{30000};

const XCDriverCounterBank::Layout kGojosCounterLayout = {GojosVars::kInputs,
                                                         GojosVars::kCounters,
                                                         GojosVars::kFirstInput,
                                                         GojosVars::kFirstCounter,
                                                         GojosVars::kFirstCounterBegin,
                                                         GojosVars::kFirstCounterEnd,
                                                         GojosVars::kFirstFlow,
                                                         GojosVars::kFirstCounterStoreCode,
                                                         L"digitalInputs",
                                                         L"digitalInput"};

// A wait of the driver mutex without limit, as the poll and write paths of
// the box take it: readers hold it only for a copy.
struct GojosValueLock {
    explicit GojosValueLock(CMutex& mutex) : lock(&mutex) { lock.lock(static_cast<uint32_t>(-1)); }
    CSyncLock lock;
};

// A progress report when there is a progress object.
void gojosProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// 32-bit value as two registers, high word first.
void gojosPutCounter(uint8_t* data, uint32_t value) {
    data[0] = static_cast<uint8_t>(value >> 24);
    data[1] = static_cast<uint8_t>(value >> 16);
    data[2] = static_cast<uint8_t>(value >> 8);
    data[3] = static_cast<uint8_t>(value);
}

bool gojosWrite(XCDriverConnection* line, int first, int count, const uint8_t* data, int tries) {
    XCModBusTransaction t;
    return XCDriver::writeRegistersWithRetry(t, line, XCDriverEmbeddedDeviceGOJOS::kStation, first, count,
                                             data, 16, tries);
}

} // namespace

const char* const XCDriverEmbeddedDeviceGOJOS::kDisplayFile = "/tmp/display.xml";
const char* const XCDriverEmbeddedDeviceGOJOS::kDisplayPidFile = "/var/run/uid.pid";

XCDriverEmbeddedDeviceGOJOS::SDisplayItem::SDisplayItem() = default;
XCDriverEmbeddedDeviceGOJOS::SDisplayItem::~SDisplayItem() = default;

XCDriverEmbeddedDeviceGOJOS::XCDriverEmbeddedDeviceGOJOS(int variantNumber)
    : XCDriverEmbeddedDevice(new GojosVars()), variant(variantNumber), outLine(new XCDriverConnectionRS()),
      inLine(new XCDriverConnectionRS()), radioLine(new XCDriverConnectionRS()), runState(2),
      counterBank(kGojosCounterLayout), inOutChanged(false), slavesChanged(false),
      lastDisplayWrite(getTickCountMs()) {}

XCDriverEmbeddedDeviceGOJOS::~XCDriverEmbeddedDeviceGOJOS() {
    displayItems.clear();
    // The box is a child of its own "_INCOM" line; the line forgets it
    // before the lines go.
    inLine->removeChild(this);
    radioLine.reset();
    inLine.reset();
    outLine.reset();
}

void XCDriverEmbeddedDeviceGOJOS::setLineWaitMs(uint32_t ms) {
    g_gojosLineWaitMs.store(ms);
}

// ------------------------------------------------------------ identity, lines

const wchar_t* XCDriverEmbeddedDeviceGOJOS::getType() const {
    return variant == 1 ? L"GOJOSEMBEDDED_3G" : L"GOJOSEMBEDDED";
}

XCDriverConnection* XCDriverEmbeddedDeviceGOJOS::getOutComLine() {
    return outLine.get();
}

XCDriverConnection* XCDriverEmbeddedDeviceGOJOS::getZigbeeComLine() {
    return radioLine.get();
}

XCDriverConnection* XCDriverEmbeddedDeviceGOJOS::getInComLine() {
    return inLine.get();
}

XCDriverConnection* XCDriverEmbeddedDeviceGOJOS::getSetupLine() {
    return outLine.get();
}

bool XCDriverEmbeddedDeviceGOJOS::isSetupBaudRateSupported(int speedCode) const {
    switch (speedCode) {
    case B4800:
    case B9600:
    case B19200:
    case B38400:
    case B57600:
    case B115200:
        return true;
    default:
        return false;
    }
}

void XCDriverEmbeddedDeviceGOJOS::addChild(XCDriver* driver) {
    outLine->addChild(driver);
}

void XCDriverEmbeddedDeviceGOJOS::removeChild(XCDriver* driver) {
    outLine->removeChild(driver);
}

bool XCDriverEmbeddedDeviceGOJOS::containsDriver(const XCDriver* driver) const {
    return outLine->containsDriver(driver) || radioLine->containsDriver(driver);
}

XCDriver* XCDriverEmbeddedDeviceGOJOS::findChildByConfig(const XmlNode* element) const {
    if (XCDriver* found = outLine->findChildByConfig(element))
        return found;
    return radioLine->findChildByConfig(element);
}

int XCDriverEmbeddedDeviceGOJOS::writeDeviceInfoXml(XCString& out) {
    out.append("<serialNumber>913xxxxxxx</serialNumber>");
    return 1;
}

// ------------------------------------------------------------- configuration

int XCDriverEmbeddedDeviceGOJOS::loadConfig(const XmlNode* element) {
    if (!element || !XCDriverEmbeddedDevice::loadConfig(element))
        return 0;
    const XCWString name = getName();
    struct LineDescription {
        XCDriverConnectionRS* line;
        const wchar_t* suffix;
        const wchar_t* port;
    };
    const LineDescription lines[] = {{inLine.get(), L"_INCOM", L"3"},
                                     {radioLine.get(), L"_ZIGBEECOM", L"4"},
                                     {outLine.get(), L"_OUTCOM", L"2"}};
    for (const LineDescription& d : lines) {
        XmlDocument description;
        XmlNode* root = description.createRoot(L"device");
        root->setChildGuid(L"id", XCGuid::makeRandom());
        XCWString lineName = name;
        lineName.append(d.suffix);
        root->setChildText(L"name", lineName);
        root->setChildText(L"driver", L"COM_RS");
        root->setChildText(L"port", d.port);
        if (d.line == inLine.get()) {
            root->setChildText(L"baudRate", L"19200");
        } else if (d.line == radioLine.get()) {
            root->setChildText(L"baudRate", L"9600");
            root->setChildText(L"comBaudRate", L"9600");
            wchar_t timeOut[64];
            std::swprintf(timeOut, 64, L"%f", element->getChildDouble(L"timeOut", 0.0) + 10000.0);
            root->setChildText(L"timeOut", timeOut);
        } else {
            root->setChildText(L"baudRate", childTextOr(element, L"baudRate"));
            root->setChildText(L"comBaudRate", childTextOr(element, L"comBaudRate"));
            root->setChildText(L"timeOut", childTextOr(element, L"timeOut", L"0"));
        }
        if (!d.line->loadConfig(root))
            return 0;
    }
    if (!inLine->containsDriver(this))
        inLine->addChild(this);

    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return 0;
    counterBank.load(*this, element);
    for (int n = 1; n <= 6; ++n) {
        const XmlNode* output = findNumberedNode(element, L"digitalOutputs/digitalOutput?num=%d?", n);
        outputTexts[n - 1] = childTextOr(output, L"description");
        XCDriverCounterBank::describe(findVariableByCode(GojosVars::kFirstOutput + n - 1), outputTexts[n - 1],
                                      TextDescription().param(573, n).c_str());
        if (XCVSVariable* pulse = findVariableByCode(GojosVars::kFirstPulseOutput + n - 1)) {
            XCString description(TextDescription().id(34205).text(" - ").c_str());
            if (outputTexts[n - 1].isEmpty())
                description.append(TextDescription().param(573, n).c_str());
            else
                description.append(XCDriverCounterBank::literalText(outputTexts[n - 1]));
            pulse->setDescriptionText(description.data());
        }
    }
    stationNumber = kStation;
    return 1;
}

int XCDriverEmbeddedDeviceGOJOS::saveConfig(XmlNode* element) const {
    if (!element || !XCDriverEmbeddedDevice::saveConfig(element))
        return 0;
    counterBank.save(element);
    element->removeChildren(L"digitalOutputs");
    XmlNode* outputList = element->addChild(L"digitalOutputs");
    for (int n = 1; n <= 6; ++n) {
        XmlNode* output = outputList->addChild(L"digitalOutput");
        output->setChildInt(L"num", n);
        output->setChildText(L"description", outputTexts[n - 1]);
    }
    return 1;
}

void XCDriverEmbeddedDeviceGOJOS::applyUnits(const XmlNode* units) {
    if (!units)
        return;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    counterBank.applyUnits(*this, units);
}

// ---------------------------------------------------------------- life cycle

bool XCDriverEmbeddedDeviceGOJOS::waitForLine(XCDriverConnection* line, bool started) {
    const uint32_t begin = getTickCountMs();
    while (started ? !line->isStarted() : !line->isStopped()) {
        if (static_cast<uint32_t>(tickDiffMs(getTickCountMs(), begin)) >= g_gojosLineWaitMs.load()) {
            const XCWString name = line->getName();
            logMessage(LogErr, L"Line '%ls' did not %ls in time", name.data(), started ? L"start" : L"stop");
            return false;
        }
        sleepMs(1);
    }
    return true;
}

int XCDriverEmbeddedDeviceGOJOS::start() {
    int started = outLine->start();
    waitForLine(outLine.get(), true);
    int expected = 2;
    // The "_INCOM" line starts its devices, this box among them: that call
    // ends here.
    if (!runState.compare_exchange_strong(expected, 1))
        return 1;
    // The device part is ready before "_INCOM" polls it.
    XCDriverEmbeddedDevice::start();
    markChanged();
    counterBank.resetFlowCountdowns();
    setSelectionFlagBits(2, 4, 5, 6, 3, -1);
    if (radioLine->getChildCount() > 0) {
        started |= radioLine->start();
        waitForLine(radioLine.get(), true);
    }
    started |= inLine->start();
    waitForLine(inLine.get(), true);
    return started ? 1 : 0;
}

void XCDriverEmbeddedDeviceGOJOS::stop() {
    int expected = 1;
    if (!runState.compare_exchange_strong(expected, 2))
        return;
    outLine->stop();
    radioLine->stop();
    inLine->stop();
    for (XCDriverConnection* line :
         {static_cast<XCDriverConnection*>(outLine.get()), static_cast<XCDriverConnection*>(radioLine.get()),
          static_cast<XCDriverConnection*>(inLine.get())})
        waitForLine(line, false);
}

bool XCDriverEmbeddedDeviceGOJOS::isStopped() {
    // Called by "_INCOM" itself while it stops (the box is its device), so
    // its own state is not asked here.
    if (outLine->isStopped() && radioLine->isStopped())
        return !outLine->isOpen() && !radioLine->isOpen();
    return true;
}

// ------------------------------------------------------------------ variables

bool XCDriverEmbeddedDeviceGOJOS::getVariableHandle(const wchar_t* name, VariableHandle& handle) {
    if (XCDriverEmbeddedDevice::getVariableHandle(name, handle))
        return true;
    VariableHandle lineHandle = 0;
    if (!outLine->getVariableHandle(name, lineHandle))
        return false;
    handle = lineHandle + kOutLineHandleOffset;
    return true;
}

void XCDriverEmbeddedDeviceGOJOS::releaseVariableHandle(VariableHandle handle) {
    if (isOutLineHandle(handle))
        outLine->releaseVariableHandle(handle - kOutLineHandleOffset);
}

int XCDriverEmbeddedDeviceGOJOS::getVariableStatusByHandle(VariableHandle handle) {
    if (isOutLineHandle(handle))
        return outLine->getVariableStatusByHandle(handle - kOutLineHandleOffset);
    return XCDriverEmbeddedDevice::getVariableStatusByHandle(handle);
}

bool XCDriverEmbeddedDeviceGOJOS::getVariableValueByHandle(VariableHandle handle, XCValue& out) {
    if (isOutLineHandle(handle))
        return outLine->getVariableValueByHandle(handle - kOutLineHandleOffset, out);
    return getVariableValue(findVariableByHandle(handle), out);
}

bool XCDriverEmbeddedDeviceGOJOS::getVariableValue(XCVSVariable* variable, XCValue& out) {
    if (!variable)
        return false;
    const uint32_t code = variable->getCode();
    double factor = 1.0;
    if (!counterBank.liveFactor(code, factor))
        return XCDriverEmbeddedDevice::getVariableValue(variable, out);
    GojosValueLock values(driverMutex);
    double raw = 0.0;
    variable->getValueDouble(raw);
    out.setDouble(raw * factor);
    return true;
}

bool XCDriverEmbeddedDeviceGOJOS::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (isOutLineHandle(handle))
        return outLine->getVariableInfoByHandle(handle - kOutLineHandleOffset, out);
    if (!XCDriverEmbeddedDevice::getVariableInfoByHandle(handle, out))
        return false;
    const uint32_t code = handleCode(handle);
    int32_t decimals = 0;
    if (counterBank.factorDecimals(code, decimals))
        out.decimals = decimals;
    return true;
}

bool XCDriverEmbeddedDeviceGOJOS::getVariableDescription(VariableHandle handle, VariableInfo& out) {
    if (isOutLineHandle(handle))
        return outLine->getVariableDescription(handle - kOutLineHandleOffset, out);
    return XCDriverEmbeddedDevice::getVariableDescription(handle, out);
}

// -------------------------------------------------------------------- polling

void XCDriverEmbeddedDeviceGOJOS::feedInputOutput(uint32_t code, double value) {
    XCVSVariable* v = findVariableByCode(code);
    if (!v)
        return;
    double old = 0.0;
    if (v->getValueStatus() == 0 || v->getValueDouble(old) != value)
        inOutChanged = true;
    v->setValueDouble(value);
}

int XCDriverEmbeddedDeviceGOJOS::pollStep(XCDriverConnection* line) {
    // A closed line is no answer of another model: the line is not usable.
    if (!line || !line->isOpen()) {
        setStatus(STATUS_BADCONNECTION);
        return 2;
    }
    if (checkMaxErrors())
        return 2;
    if (identifyFirst) {
        buildDisplayItems();
        identifyFirst = false;
        lastDisplayWrite = getTickCountMs();
        setStatus(STATUS_OK);
        markChanged();
    }
    if (isWritePending())
        writePendingValues(line);
    XCModBusTransaction t;
    bool read = false;
    switch (pollStepIndex) {
    case 0:
        read = readRegistersWithRetry(t, line, kStation, 0, 16, 4, 1);
        break;
    case 1:
        read = readRegistersWithRetry(t, line, kStation, 0x2000, 1, 4, 1);
        break;
    case 2:
        read = readRegistersWithRetry(t, line, kStation, 0x1000, 1, 4, 1);
        break;
    default:
        pollStepIndex = 0;
        return 1;
    }
    if (!read) {
        ++errorCount;
        return 1;
    }
    errorCount = 0;
    {
        GojosValueLock values(driverMutex);
        if (pollStepIndex == 0) {
            for (int k = 0; k < 8; ++k) {
                const uint32_t raw = (static_cast<uint32_t>(t.getRegister(2 * k)) << 16) |
                                     static_cast<uint32_t>(t.getRegister(2 * k + 1) & 0xFFFF);
                if (XCVSVariable* v = findVariableByCode(GojosVars::kFirstCounter + k))
                    v->setValueDouble(static_cast<double>(raw));
            }
        } else if (pollStepIndex == 1) {
            const int bits = t.getRegister(0x2000);
            for (int k = 0; k < 8; ++k)
                feedInputOutput(GojosVars::kFirstInput + k, (bits >> k) & 1 ? 1.0 : 0.0);
        } else {
            const int bits = t.getRegister(0x1000);
            for (int k = 0; k < 6; ++k)
                feedInputOutput(GojosVars::kFirstOutput + k, (bits >> k) & 1 ? 1.0 : 0.0);
        }
    }
    if (++pollStepIndex < 3)
        return 1;
    pollStepIndex = 0;
    newData = true;
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    setStatus(STATUS_OK);
    refreshDisplay();
    return 2;
}

int XCDriverEmbeddedDeviceGOJOS::writePendingValues(XCDriverConnection* line) {
    GojosValueLock values(driverMutex);
    bool failed = false;
    // Counter presets, high word first; a preset restarts the counter's
    // flow from the new count.
    for (int n = 1; n <= 8; ++n) {
        XCVSVariable* counter = findVariableByCode(GojosVars::kFirstCounter + n - 1);
        if (!counter || !counter->hasForcedValue())
            continue;
        double forced = 0.0;
        counter->getForcedDouble(forced);
        if (!(forced >= 0.0 && forced <= 4294967295.0)) {
            // No count the controller can hold: refused, not sent.
            const XCWString name = getName();
            logMessage(LogErr, L"Driver '%ls': counter C%d preset refused: out of range", name.data(), n);
            counter->clearForcedValue();
            continue;
        }
        uint8_t data[4];
        gojosPutCounter(data, static_cast<uint32_t>(static_cast<int64_t>(forced)));
        if (!gojosWrite(line, 2 * (n - 1), 2, data, 1)) {
            failed = true;
            break;
        }
        counter->clearForcedValue();
        if (XCVSVariable* flow = findVariableByCode(GojosVars::kFirstFlow + n - 1))
            flow->invalidateValue();
    }
    // Outputs: the register's current bits with the forced ones changed.
    bool anyOutput = false;
    for (int k = 0; k < 6; ++k)
        if (XCVSVariable* v = findVariableByCode(GojosVars::kFirstOutput + k))
            anyOutput = anyOutput || v->hasForcedValue();
    if (anyOutput) {
        XCModBusTransaction t;
        if (!readRegistersWithRetry(t, line, kStation, 0x1000, 1, 4, 1)) {
            failed = true;
        } else {
            int bits = t.getRegister(0x1000) & 0xFFFF;
            for (int k = 0; k < 6; ++k) {
                XCVSVariable* v = findVariableByCode(GojosVars::kFirstOutput + k);
                if (!v || !v->hasForcedValue())
                    continue;
                double forced = 0.0;
                v->getForcedDouble(forced);
                bits = forced > 0 ? (bits | (1 << k)) : (bits & ~(1 << k));
            }
            const uint8_t data[2] = {static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
            if (!gojosWrite(line, 0x1000, 1, data, 1)) {
                failed = true;
            } else {
                for (int k = 0; k < 6; ++k)
                    if (XCVSVariable* v = findVariableByCode(GojosVars::kFirstOutput + k))
                        v->clearForcedValue();
            }
        }
    }
    // Pulse outputs: a forced 1 pulses its output; a forced 0 is dropped.
    int mask = 0;
    for (int k = 0; k < 6; ++k) {
        XCVSVariable* v = findVariableByCode(GojosVars::kFirstPulseOutput + k);
        if (!v || !v->hasForcedValue())
            continue;
        double forced = 0.0;
        v->getForcedDouble(forced);
        if (forced > 0)
            mask |= 1 << k;
        else
            v->clearForcedValue();
    }
    if (mask != 0) {
        const uint8_t data[2] = {static_cast<uint8_t>(mask >> 8), static_cast<uint8_t>(mask)};
        if (!gojosWrite(line, 0x1500, 1, data, 1)) {
            failed = true;
        } else {
            for (int k = 0; k < 6; ++k)
                if (XCVSVariable* v = findVariableByCode(GojosVars::kFirstPulseOutput + k))
                    v->clearForcedValue();
        }
    }
    if (!failed)
        setPendingWrites(false);
    return failed ? 0 : 1;
}

void XCDriverEmbeddedDeviceGOJOS::onSecondTick(const XCDateTime& now) {
    outLine->onSecondTick(now);
    radioLine->onSecondTick(now);
    inLine->onSecondTick(now);
}

bool XCDriverEmbeddedDeviceGOJOS::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction t;
    if (!readRegistersWithRetry(t, line, kStation, 0x3503, 2, 4, 1))
        return false;
    if (!presenceOnly)
        setSelectionFlagBits(2, 4, 5, 6, 3, -1);
    return true;
}

int XCDriverEmbeddedDeviceGOJOS::verifyIdentity(XCDriverConnection* line) {
    return line && line->isOpen() ? REQUEST_DONE : REQUEST_LINE_UNUSABLE;
}

// ------------------------------------------------------------------- requests

int XCDriverEmbeddedDeviceGOJOS::lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target,
                                             XmlDocument* document) {
    if (target && std::wcscmp(target->getType(), getType()) == 0) {
        if (!inLine->isOpen())
            inLine->open();
        return inLine->lineRequest(type, progress, target, document);
    }
    return outLine->lineRequest(type, progress, target, document);
}

int XCDriverEmbeddedDeviceGOJOS::deviceRequest(XCDriverConnection* line, int type,
                                               XCHttpTaskProgress* progress, XmlDocument* document) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    switch (type) {
    case 1:
        return readSetup(line, progress, document);
    case 2:
        return writeSetup(line, progress, document);
    case 29:
        return verifyIdentity(line);
    default:
        return REQUEST_UNSUPPORTED;
    }
}

int XCDriverEmbeddedDeviceGOJOS::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                           XmlDocument* document) {
    if (!document)
        return REQUEST_UNSUPPORTED;
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* information = root->addChild(L"information");
    XmlNode* counterList = root->addChild(L"counters");
    XmlNode* timerList = root->addChild(L"timers");
    gojosProgress(progress, 0);
    XCModBusTransaction version;
    if (!readRegistersWithRetry(version, line, kStation, 0x3500, 3, 4, 3))
        return REQUEST_NO_ANSWER;
    gojosProgress(progress, 33.33);
    std::string versionText;
    for (int i = 1; i < 6; ++i) {
        const int reg = version.getRegister(0x3500 + i / 2);
        const int byte = i % 2 == 0 ? (reg >> 8) & 0xFF : reg & 0xFF;
        if (byte <= 0)
            break;
        versionText.push_back(static_cast<char>(byte));
    }
    information->setChildTextUtf8(L"version", versionText.c_str());
    // The firmware version: the first line of the host's version file,
    // read with a bound, each byte one character.
    std::string file;
    if (XCNoFollowFile::readBounded("/etc/version", 4096, file)) {
        std::wstring firstLine;
        for (char c : file) {
            if (c == '\n')
                break;
            firstLine.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        }
        information->setChildText(L"firmwareVersion", firstLine.empty() ? L"?" : firstLine.c_str());
    }
    XCModBusTransaction counts;
    if (!readRegistersWithRetry(counts, line, kStation, 0, 16, 4, 3))
        return REQUEST_NO_ANSWER;
    gojosProgress(progress, 66.67);
    for (int k = 0; k < 8; ++k) {
        const uint32_t raw = (static_cast<uint32_t>(counts.getRegister(2 * k)) << 16) |
                             static_cast<uint32_t>(counts.getRegister(2 * k + 1) & 0xFFFF);
        XmlNode* counter = counterList->addChild(L"counter");
        counter->setChildInt(L"num", k);
        counter->setChildUnsigned(L"value", raw);
        counter->setChildText(L"changed", L"F");
    }
    gojosProgress(progress, 100);
    XCModBusTransaction timers;
    if (!readRegistersWithRetry(timers, line, kStation, 0x2500, 3, 4, 3))
        return REQUEST_NO_ANSWER;
    // Every timer keeps the number of its place (register 0x2500 + j holds
    // timer 2j in its low byte and 2j+1 in its high byte), so that a read
    // written back changes nothing. Zero bytes are left out.
    for (int j = 0; j < 3; ++j) {
        const int value = timers.getRegister(0x2500 + j) & 0xFFFF;
        const int bytes[2] = {value & 0xFF, value >> 8};
        for (int half = 0; half < 2; ++half) {
            if (bytes[half] == 0)
                continue;
            XmlNode* timer = timerList->addChild(L"timer");
            timer->setChildInt(L"num", 2 * j + half);
            timer->setChildInt(L"value", bytes[half]);
        }
    }
    gojosProgress(progress, 100);
    return REQUEST_DONE;
}

bool XCDriverEmbeddedDeviceGOJOS::writeSetupOnce(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                 const XmlNode* root) {
    gojosProgress(progress, 0);
    for (int k = 0; k < 8; ++k) {
        const XmlNode* counter = findNumberedNode(root, L"counters/counter?num=%d?", k);
        if (counter && childTextOr(counter, L"changed") == XCWString(L"T")) {
            uint8_t data[4];
            gojosPutCounter(data, static_cast<uint32_t>(std::wcstoul(
                                      childTextOr(counter, L"value", L"0").data(), nullptr, 10)));
            if (!gojosWrite(line, 2 * k, 2, data, 1))
                return false;
        }
        gojosProgress(progress, (k + 1) * 12.5);
    }
    // A timer missing from the document keeps the byte the controller
    // holds: the registers are read first when any is missing.
    bool complete = true;
    for (int num = 0; num < 6; ++num)
        complete = complete && findNumberedNode(root, L"timers/timer?num=%d?", num) != nullptr;
    int current[3] = {0, 0, 0};
    if (!complete) {
        XCModBusTransaction t;
        if (!readRegistersWithRetry(t, line, kStation, 0x2500, 3, 4, 1))
            return false;
        for (int j = 0; j < 3; ++j)
            current[j] = t.getRegister(0x2500 + j) & 0xFFFF;
    }
    uint8_t data[6];
    for (int j = 0; j < 3; ++j) {
        int bytes[2] = {current[j] & 0xFF, current[j] >> 8};
        for (int half = 0; half < 2; ++half) {
            const XmlNode* timer = findNumberedNode(root, L"timers/timer?num=%d?", 2 * j + half);
            if (timer)
                bytes[half] = static_cast<int>(
                    std::wcstoul(childTextOr(timer, L"value", L"0").data(), nullptr, 10) & 0xFF);
        }
        data[2 * j] = static_cast<uint8_t>(bytes[1]);
        data[2 * j + 1] = static_cast<uint8_t>(bytes[0]);
    }
    return gojosWrite(line, 0x2500, 3, data, 1);
}

int XCDriverEmbeddedDeviceGOJOS::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                            XmlDocument* document) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_NO_ANSWER;
    const int attempts = maxErrors > 0 ? maxErrors : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
        if (writeSetupOnce(line, progress, root))
            return REQUEST_DONE;
    return REQUEST_NO_ANSWER;
}
