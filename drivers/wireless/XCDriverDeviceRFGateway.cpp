/*
 * Turns the gateway's record area into readings for the sensor managers and answers identity and
 * set-up requests. pollTransaction runs one whole cycle: the command, a pause, a first window of
 * registers, then a walk from record to record that fetches a further window where the present one
 * ends. takeReading drops what the sequences map shows as handed on already and gives the rest to
 * XCDriverDeviceRFManager::dispatchReading. Polls and requests both address stationNumber, which
 * assignStation changes for good once a device answers at the new station.
 */
#include "drivers/wireless/XCDriverDeviceRFGateway.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <string>

#include "drivers/framework/DeviceTypeProperties.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/wireless/XCDriverDeviceRFManager.h"
#include "drivers/wireless/XCDriverVarsDeviceRFGateway.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

// Atomic, as the static setter may run while a poll on another thread loads the value.
std::atomic<uint32_t> g_prepareWaitMs{250};

const int kCommandRegister = 30;
const int kAssignmentRegister = 0;
// The serial number lies in registers 0-1 and the version in 4-5.
const int kIdentityRegisters = 6;
// Records lie in the input registers from 4098 up to the end of the
// register space.
const long kRegisterSpace = 65536;

// The station-assignment speed code of a line speed code; -1 refused.
int assignmentSpeedCode(int speedCode) {
    switch (speedCode) {
    case 13:
        return 0;
    case 14:
        return 1;
    case 15:
        return 2;
    case 4097:
        return 3;
    case 4098:
        return 4;
    default:
        // The valid codes run from 0 to 4, so isBaudRateSupported can tell a refusal by the sign
        // alone.
        return -1;
    }
}

} // namespace

XCDriverDeviceRFGateway::XCDriverDeviceRFGateway() : XCDriverDevice(new XCDriverVarsDeviceRFGateway()) {}

XCDriverDeviceRFGateway::~XCDriverDeviceRFGateway() = default;

void XCDriverDeviceRFGateway::setPrepareWaitMs(uint32_t ms) {
    g_prepareWaitMs.store(ms);
}

int XCDriverDeviceRFGateway::saveConfig(XmlNode* element) const {
    return XCDriverDevice::saveConfig(element);
}

int XCDriverDeviceRFGateway::start() {
    XCDriverDevice::start();
    setSelectionFlagBits(2, 4, -1);
    // With the old sequence numbers gone, the next poll can hand on readings that the gateway
    // still holds, even if they were dispatched before the restart.
    sequences.clear();
    return 1;
}

void XCDriverDeviceRFGateway::onStoreTick(const XCDateTime& time) {
    XCDriverDeviceRFManager::storeTickAll(time);
}

bool XCDriverDeviceRFGateway::isBaudRateSupported(int speedCode) const {
    return assignmentSpeedCode(speedCode) >= 0;
}

// ------------------------------------------------------------ identity

bool XCDriverDeviceRFGateway::identify(XCDriverConnection* line, bool) {
    XCModBusTransaction answer(40, 0);
    // Byte 2 of a Modbus RTU answer counts its data bytes; six registers make 12, and any other
    // count refuses the device.
    return readRegistersWithRetry(answer, line, stationNumber, 0, kIdentityRegisters, 3, 1) &&
           answer.getFrame()[2] == 2 * kIdentityRegisters;
}

int XCDriverDeviceRFGateway::verifyIdentity(XCDriverConnection* line) {
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction answer(40, 0);
    // Up to three rounds, each with its own retries. The value of the two registers is not
    // compared, so success tells that a device answers at stationNumber, not which one.
    for (int i = 0; i < 3; ++i)
        if (readRegistersWithRetry(answer, line, stationNumber, 0, 2, 3, 1) && answer.getFrame()[2] == 4)
            return REQUEST_DONE;
    return REQUEST_NO_ANSWER;
}

// ------------------------------------------------------------------ polling

float XCDriverDeviceRFGateway::Window::f32(int address) const {
    // High register first: 0x41A4 and 0x0000 join to 0x41A40000, which is 20.5. The bits are
    // copied because a cast of the pointer would break the aliasing rules.
    const uint32_t bits = u32(address);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool XCDriverDeviceRFGateway::readWindow(XCDriverConnection* line, int first, Window& window) {
    // The count is cut at the end of the register space: from 65500 on 36 registers are left, from
    // 65536 on none, which fails the read.
    const int count = static_cast<int>(std::min<long>(kWindowRegisters, kRegisterSpace - first));
    if (count <= 0)
        return false;
    XCModBusTransaction answer(40, 0);
    if (!readRegistersWithRetry(answer, line, stationNumber, first, count, 4, 1) ||
        answer.getFrame()[2] != 2 * count)
        return false;
    // The window is changed after the answer has passed its checks, so a failed read leaves the
    // caller's previous window whole.
    window.first = first;
    window.registers.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        window.registers[static_cast<size_t>(i)] = answer.getRegister(first + i);
    return true;
}

void XCDriverDeviceRFGateway::takeReading(const Window& window, int record) {
    const uint32_t serial = window.u32(record + 4);
    const uint32_t sequence = window.u32(record + 16);
    auto it = sequences.find(serial);
    // An unseen serial starts at 0, so its first reading is handed on if its sequence number is
    // not 0.
    if (it == sequences.end())
        it = sequences.emplace(serial, 0u).first;
    if (it->second == sequence)
        return;
    // Noted before the dispatch and whatever its result: a reading that no manager takes is not
    // offered again until the sequence number changes or start() clears the map.
    it->second = sequence;
    XCDriverDeviceRFManager::Reading reading;
    reading.temperature = window.f32(record + 6);
    reading.humidity = window.f32(record + 8);
    reading.battery = window.f32(record + 10);
    reading.rssi = window.f32(record + 12);
    XCDriverDeviceRFManager::dispatchReading(serial, reading);
}

XCDriverDevice::PollTransactionResult XCDriverDeviceRFGateway::pollTransaction(XCDriverConnection* line) {
    // Two registers, high byte first: register 30 gets 0 and register 31 gets 3.
    const uint8_t command[4] = {0, 0, 0, 3};
    XCModBusTransaction write(40, 0);
    if (!writeRegistersWithRetry(write, line, stationNumber, kCommandRegister, 2, command, 16, 1))
        return PollRetry;
    errorCount = 0;
    // Without the pause the area could be read before the gateway has prepared it.
    sleepMs(g_prepareWaitMs.load());
    Window window;
    if (!readWindow(line, kAreaLengthRegister, window))
        return PollRetry;
    errorCount = 0;
    const XCWString name = getName();
    long remaining = static_cast<long>(window.u32(kAreaLengthRegister));
    int record = kFirstRecordRegister;
    // From 4098 at most 61438 registers can follow. A larger length ends the cycle before any
    // record is read.
    if (remaining > kRegisterSpace - kFirstRecordRegister) {
        logMessage(LogErr,
                   L"Driver '%ls': record area of %ld registers is larger than the gateway's registers",
                   name.data(), remaining);
        return PollCycleDone;
    }
    // The sum of record and remaining stays at the end of the area. The first window covers
    // 4096-4215 and so holds six records of 18 registers, 4098-4205; the seventh starts at 4206
    // and would end at 4223, so the next window is read from 4206.
    while (remaining >= 1) {
        // A record whose length, or whole body, lies past what was read is
        // read again from its start.
        if (!window.holds(record, 2) || (window.u32(record) <= kWindowRegisters &&
                                         !window.holds(record, static_cast<int>(window.u32(record))))) {
            bool read = false;
            for (int attempt = 0; attempt < 3 && !read; ++attempt) {
                read = readWindow(line, record, window);
                if (!read)
                    ++errorCount;
            }
            if (!read)
                return PollRetry;
        }
        const uint32_t length = window.u32(record);
        // A length below 4 would not cover the length and the kind at record + 2, and a length of
        // 0 would keep the loop on the same record. The last test refuses records longer than a
        // window, for which the re-read above is not tried.
        if (length < 4 || static_cast<long>(length) > remaining ||
            !window.holds(record, static_cast<int>(length))) {
            logMessage(LogErr,
                       L"Driver '%ls': record of length %lu at register %d does not fit its area; the rest "
                       L"is left for the next cycle",
                       name.data(), static_cast<unsigned long>(length), record);
            break;
        }
        // Records of another kind or length are stepped over by their own length.
        if (length == kReadingLength && window.u32(record + 2) == 1)
            takeReading(window, record);
        remaining -= static_cast<long>(length);
        record += static_cast<int>(length);
    }
    return PollCycleDone;
}

// ------------------------------------------------------------- requests

int XCDriverDeviceRFGateway::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                           XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    // Only what the base leaves unsupported is handled here, and a document is needed for it.
    if (base != REQUEST_UNSUPPORTED || document == nullptr)
        return base;
    if (type == 31)
        return assignStation(line, progress, document);
    if (type != 1)
        return base;
    XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
    if (progress != nullptr)
        progress->setPercentDone(0);
    XCModBusTransaction answer(40, 0);
    bool read = false;
    for (int i = 0; i < 3 && !read; ++i)
        read = readRegistersWithRetry(answer, line, stationNumber, 0, kIdentityRegisters, 3, 1) &&
               answer.getFrame()[2] == 2 * kIdentityRegisters;
    if (!read)
        return REQUEST_NO_ANSWER;
    // High register first: 1 and 2 give 65538. Values from 2^31 up come out negative;
    // assignStation's wcstoul takes such text back to the same 32 bits, so "-2" becomes
    // 0xFFFFFFFE.
    auto u32 = [&](int reg) {
        return static_cast<int32_t>((static_cast<uint32_t>(answer.getRegister(reg)) << 16) |
                                    static_cast<uint32_t>(answer.getRegister(reg + 1)));
    };
    information->setChildText(L"serial", XCWString(std::to_wstring(u32(0)).c_str()));
    information->setChildText(L"version", XCWString(std::to_wstring(u32(4)).c_str()));
    if (progress != nullptr)
        progress->setPercentDone(100);
    return REQUEST_DONE;
}

int XCDriverDeviceRFGateway::assignStation(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                           XmlDocument* document) {
    const XmlNode* root = document->getRoot();
    if (root == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString serialText;
    root->getChildText(serialText, L"serial", L"");
    // Decimal here, unlike the hexadecimal serials in the manager's configuration; text without
    // digits gives 0.
    const uint32_t serial = static_cast<uint32_t>(std::wcstoul(serialText.data(), nullptr, 10));
    const int station = root->getChildInt(L"newStnum", -1);
    const XCWString type(getType());
    // Checked before stationNumber or the line is touched, so a refused document changes neither.
    if (station < getMinStationNumber(type) || station > getMaxStationNumber(type))
        return REQUEST_NO_ANSWER;
    if (progress != nullptr)
        progress->setPercentDone(0);
    const int previous = stationNumber;
    // verifyIdentity addresses stationNumber, so the new station must stand there before the
    // check.
    stationNumber = station;
    int result = REQUEST_NO_ANSWER;
    const int speeds[2] = {14, 13};
    for (int i = 0; i < 2; ++i) {
        // Each round sends the assignment at one speed and names that same speed in it, so the
        // check can follow without switching the line: 14 goes out as code 1, then 13 as code 0.
        line->setLineParameters(speeds[i], 8, 0, 1);
        const int code = assignmentSpeedCode(speeds[i]);
        // Serial 0x12345678 with station 17 at speed 14 gives the bytes 12 34 56 78 11 01
        // (hexadecimal), which fill three registers.
        const uint8_t data[6] = {static_cast<uint8_t>(serial >> 24),   static_cast<uint8_t>(serial >> 16),
                                 static_cast<uint8_t>(serial >> 8),    static_cast<uint8_t>(serial),
                                 static_cast<uint8_t>(station & 0xFF), static_cast<uint8_t>(code)};
        // A broadcast: nobody answers it.
        XCModBusTransaction write(40, 0);
        if (write.buildWriteRegisters(0, kAssignmentRegister, 3, data, 16))
            line->execute(&write, false);
        sleepMs(100);
        result = verifyIdentity(line);
        if (result != REQUEST_NO_ANSWER)
            break;
        if (progress != nullptr)
            progress->setPercentDone(i == 0 ? 50 : 100);
        // No answer in the last round either: the old station comes back, so that later polls
        // address it again.
        if (i == 1)
            stationNumber = previous;
    }
    line->close();
    sleepMs(100);
    line->open();
    return result;
}
