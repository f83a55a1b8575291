/*
 * Supplies what active filter drivers have in common on top of the analyser base: register reads,
 * the identity check by serial number and the set-up writer. The model classes fill in the serial
 * register, the test of the serial, the code limits and the count element through virtual methods,
 * and the code here calls those. Every read goes through readHolding, and single values reach the
 * variables through sampleLocked. A completed set-up write makes the device be identified again.
 */
#include "drivers/filters/XCDriverDeviceActiveFilter.h"

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Identity comes from the serial registers, read by the model.
const AnalyserIdentity kActiveFilterIdentity = {0, 0, 0, 0, 0};

} // namespace

XCDriverDeviceActiveFilter::XCDriverDeviceActiveFilter(XCDriverVars* variables)
    : XCDriverDeviceAnalyser(variables) {}

XCDriverDeviceActiveFilter::~XCDriverDeviceActiveFilter() = default;

int XCDriverDeviceActiveFilter::start() {
    XCDriverDeviceAnalyser::start();
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return 1;
}

bool XCDriverDeviceActiveFilter::isBaudRateSupported(int speedCode) const {
    return speedCode == 12 || speedCode == 13 || speedCode == 14;
}

bool XCDriverDeviceActiveFilter::getVariableCodes(std::vector<uint32_t>& codes) {
    codes.clear();
    // The last measured code is included, so a last code of n gives n + 1 entries; information
    // variables must therefore have codes above it.
    for (uint32_t code = 0; code <= lastMeasuredCode(); ++code)
        codes.push_back(code);
    return true;
}

const AnalyserIdentity& XCDriverDeviceActiveFilter::identity() const {
    return kActiveFilterIdentity;
}

bool XCDriverDeviceActiveFilter::readHolding(XCModBusTransaction& t, XCDriverConnection* line, int first,
                                             int count, int tries) {
    return readRegistersWithRetry(t, line, stationNumber, first, count, 3, tries);
}

bool XCDriverDeviceActiveFilter::readSerial(XCDriverConnection* line, int tries, uint32_t& serial) {
    XCModBusTransaction t(40, 0);
    if (!readHolding(t, line, serialRegister(), 2, tries))
        return false;
    // The high word is widened to unsigned 32 bits before the shift, so a word of 0x8000 or more
    // cannot run into the sign bit of an int. On a failed read the caller's serial is left as it
    // was.
    serial =
        static_cast<uint32_t>(t.getRegister(serialRegister())) << 16 | t.getRegister(serialRegister() + 1);
    return true;
}

void XCDriverDeviceActiveFilter::sampleLocked(uint32_t code, double value) {
    CSyncLock values(&driverMutex);
    // If the lock is not obtained the value is dropped. The lock covers one value only; code that
    // stores several values which belong together takes driverMutex once around them all.
    if (lockOrReport(values, L"variable"))
        sampleCode(code, value);
}

int XCDriverDeviceActiveFilter::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    uint32_t serial = 0;
    if (!readSerial(line, 3, serial))
        return REQUEST_NO_ANSWER;
    return acceptsSerial(serial) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

int XCDriverDeviceActiveFilter::deviceRequest(XCDriverConnection* line, int type,
                                              XCHttpTaskProgress* progress, XmlDocument* document) {
    // Other types bypass the analyser's handling and go straight to the base of all devices.
    if (type != 1 && type != 2)
        return XCDriverDevice::deviceRequest(line, type, progress, document);
    return XCDriverDeviceAnalyser::deviceRequest(line, type, progress, document);
}

int XCDriverDeviceActiveFilter::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                           XmlDocument* document) {
    struct Entry {
        const wchar_t* path;
        int reg;
        unsigned maximum;
        bool present;
        unsigned value;
    };
    // Registers are written in the order of this table. The mode may be 15 at most because it has
    // to fit into four bits.
    Entry entries[4] = {{L"mode", 1, 0x0F, false, 0},
                        {L"filters", 2, 0xFFFF, false, 0},
                        {L"minCurrent", 21, 0xFFFF, false, 0},
                        {countElement(), 26, 0xFFFF, false, 0}};
    // With no document, root or "information" element, nothing is marked present: no register is
    // written and the request still ends as done.
    const XmlNode* root = document ? document->getRoot() : nullptr;
    const XmlNode* info = root ? root->findNode(L"information") : nullptr;
    // Every value checked before anything is written: only elements that
    // are present and hold a whole number their register can take.
    for (Entry& e : entries) {
        if (!info || isSetupTextEmpty(info, e.path) || (e.reg == 2 && !writesFilters()))
            continue;
        // A mode of 16 is refused here together with the whole document, even if the other
        // elements are good.
        if (!parseSetupNumber(info, e.path, AnalyserU16, 0, e.value) || e.value > e.maximum)
            return REQUEST_BAD_DOCUMENT;
        e.present = true;
    }
    if (progress)
        progress->setPercentDone(0.0);
    // A failed exchange ends the loop, and registers written before it keep their new values.
    // Progress counts in sevenths: the four entries reach about 57 percent and the step after them
    // about 71.
    for (int k = 0; k < 4; ++k) {
        Entry& e = entries[k];
        if (e.present) {
            unsigned word = e.value;
            if (e.reg == 1) {
                // The mode in the high byte; the low byte as the device has it.
                XCModBusTransaction t(40, 0);
                // Register 1 is written as a whole, so its low byte is read first and put back.
                // Mode 3 over a register holding 0x0105 gives 0x0305.
                if (!readHolding(t, line, 1, 1, 3))
                    return REQUEST_NO_ANSWER;
                word = (e.value & 0x0F) << 8 | (t.getRegister(1) & 0xFF);
            }
            if (!writeSetupRegisters(line, e.reg, std::vector<uint16_t>{static_cast<uint16_t>(word)}))
                return REQUEST_NO_ANSWER;
        }
        if (progress)
            progress->setPercentDone((k + 1) * 100.0 / 7.0);
    }
    if (progress)
        progress->setPercentDone(500.0 / 7.0);
    // A model may sample its set-up values only while identifying, as the MAMON driver does with
    // mode, filters and minimum current; without this those variables would go on showing the
    // values from before the write.
    identifyFirst = true;
    markChanged();
    return REQUEST_DONE;
}

void XCDriverDeviceActiveFilter::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    // The temperature's item is added only if the variable exists and is enabled, so the header
    // does not announce a value that is switched off.
    XCVSVariable* temperature = findVariableByCode(firstTemperatureCode());
    if (temperature && temperature->getEnabled())
        items.push_back({1, 418, -1.0});
    items.push_back({1, 495, -2.0});
}

const AnalyserHistoryTable* XCDriverDeviceActiveFilter::historyTable() const {
    // Static, so the returned pointer stays valid after the call; all devices share the one table.
    static const AnalyserHistoryTable table = {0, {}, {}, {}, 0.0};
    return &table;
}
