#include "drivers/framework/XCDriverConnectionGSM.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include <unistd.h>

#include "drivers/lines/XCDeviceTransaction.h"
#include "events/system/SystemEventDriverMessage.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const int kGsmDefaultInactiveMs = 30000;
const int kGsmDefaultReservedMs = 10800000;

// The modem keys, in the order they are written back.
const wchar_t* const kGsmKeys[] = {L"port",
                                   L"baudRate",
                                   L"initString",
                                   L"stopBit",
                                   L"parity",
                                   L"dataBits",
                                   L"timeoutCall",
                                   L"timeoutWait",
                                   L"pin",
                                   L"maxInactiveTime",
                                   L"maxReservedConnectionTime"};
const int kGsmKeyCount = static_cast<int>(sizeof(kGsmKeys) / sizeof(kGsmKeys[0]));

int gsmDecimal(const XmlNode* element, const wchar_t* key, const char* fallback) {
    XCString text;
    element->getChildTextUtf8(text, key, fallback);
    return static_cast<int>(std::strtol(text.data() != nullptr ? text.data() : "", nullptr, 10));
}

int gsmSpeedCode(const XmlNode* element) {
    XCString text;
    element->getChildTextUtf8(text, L"baudRate", "");
    const std::string rate = text.data() != nullptr ? text.data() : "";
    if (rate == "4800")
        return 12;
    if (rate == "9600")
        return 13;
    if (rate == "38400")
        return 15;
    return 14;
}

speed_t gsmTermiosSpeed(int code) {
    switch (code) {
    case 12:
        return B4800;
    case 13:
        return B9600;
    case 15:
        return B38400;
    default:
        return B19200;
    }
}

bool gsmElapsed(uint32_t since, int limitMs) {
    return tickDiffMs(getTickCountMs(), since) > limitMs;
}

} // namespace

// The texts of the modem keys present in the loaded element.
struct XCDriverConnectionGSM::ReadKeys {
    bool present[kGsmKeyCount] = {};
    XCWString text[kGsmKeyCount];
};

XCDriverConnectionGSM::XCDriverConnectionGSM()
    : m_port(0), m_speedCode(14), m_stopBitsCode(0), m_parityCode(0), m_dataBits(8), m_timeoutCall(0),
      m_timeoutWait(0), m_pinLength(0), m_maxInactiveMs(kGsmDefaultInactiveMs),
      m_maxReservedMs(kGsmDefaultReservedMs), m_readKeys(new ReadKeys()), m_fd(-1), m_connected(false),
      m_connectionState(0), m_modemActivity(getTickCountMs()), m_reserved(false), m_reservationStart(0),
      m_holder(nullptr) {
    std::memset(m_pin, 0, sizeof(m_pin));
    std::memset(&m_termios, 0, sizeof(m_termios));
}

XCDriverConnectionGSM::~XCDriverConnectionGSM() {
    close();
    std::memset(m_pin, 0, sizeof(m_pin));
    delete m_readKeys;
}

void XCDriverConnectionGSM::markActivity() {
    m_modemActivity.store(getTickCountMs());
}

// ------------------------------------------------------------ configuration

int XCDriverConnectionGSM::loadConfig(const XmlNode* element) {
    if (!XCDriverConnection::loadConfig(element))
        return 0;
    for (int i = 0; i < kGsmKeyCount; ++i) {
        m_readKeys->present[i] = element->findNode(kGsmKeys[i]) != nullptr;
        m_readKeys->text[i] = XCWString();
        if (m_readKeys->present[i])
            element->getChildText(m_readKeys->text[i], kGsmKeys[i], L"");
    }
    m_port = static_cast<uint16_t>(gsmDecimal(element, L"port", ""));
    m_speedCode = gsmSpeedCode(element);
    element->getChildTextUtf8(m_initString, L"initString", "");
    m_stopBitsCode = gsmDecimal(element, L"stopBit", "1") == 1 ? 0 : 2;
    const int parity = gsmDecimal(element, L"parity", "0");
    m_parityCode = parity == 0 ? 0 : parity == 1 ? 2 : 1;
    m_dataBits = gsmDecimal(element, L"dataBits", "8");
    m_timeoutCall = gsmDecimal(element, L"timeoutCall", "0");
    m_timeoutWait = gsmDecimal(element, L"timeoutWait", "0");

    // The PIN: unscrambled into a local buffer, its first four bytes kept.
    std::memset(m_pin, 0, sizeof(m_pin));
    m_pinLength = 0;
    {
        XCWString scrambled;
        element->getChildText(scrambled, L"pin", L"");
        wchar_t buffer[128];
        std::memset(buffer, 0, sizeof(buffer));
        if (scrambled.data() != nullptr)
            std::wcsncpy(buffer, scrambled.data(), 127);
        if (buffer[0] != 0 && unscrambleHexText(buffer, 128)) {
            XCString pin;
            wideToUtf8(pin, XCWString(buffer));
            const char* bytes = pin.data() != nullptr ? pin.data() : "";
            m_pinLength = static_cast<int>(std::strlen(bytes));
            if (m_pinLength > 4)
                m_pinLength = 4;
            std::memcpy(m_pin, bytes, static_cast<size_t>(m_pinLength));
        }
        std::memset(buffer, 0, sizeof(buffer));
    }

    m_maxInactiveMs = gsmDecimal(element, L"maxInactiveTime", "0");
    if (m_maxInactiveMs == 0)
        m_maxInactiveMs = kGsmDefaultInactiveMs;
    m_maxReservedMs = gsmDecimal(element, L"maxReservedConnectionTime", "0");
    if (m_maxReservedMs == 0)
        m_maxReservedMs = kGsmDefaultReservedMs;
    return 1;
}

int XCDriverConnectionGSM::saveConfig(XmlNode* element) const {
    if (!XCDriverConnection::saveConfig(element))
        return 0;
    for (int i = 0; i < kGsmKeyCount; ++i)
        if (m_readKeys->present[i])
            element->setChildText(kGsmKeys[i], m_readKeys->text[i]);
    return 1;
}

bool XCDriverConnectionGSM::matchesConfig(const XmlNode* element, bool compareType) const {
    return XCDriver::matchesConfig(element, compareType) &&
           static_cast<uint16_t>(gsmDecimal(element, L"port", "")) == m_port;
}

// --------------------------------------------------------------- requests

int XCDriverConnectionGSM::lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target,
                                       XmlDocument* document) {
    CSyncLock request(&m_requestMutex);
    if (!request.lock(1000))
        return REQUEST_LOCK_TIMEOUT;
    int title = 0;
    switch (type) {
    case 1:
        title = 35029;
        break;
    case 2:
        title = 35030;
        break;
    case 3:
        title = 35038;
        break;
    case 9:
        title = 35047;
        break;
    case 29:
        title = 35036;
        break;
    case 30:
        title = 35041;
        break;
    case 42:
        title = 35037;
        break;
    case 43:
    case 44:
    case 45:
        break;
    default:
        return REQUEST_UNSUPPORTED;
    }
    if (progress != nullptr) {
        if (title > 0)
            progress->setTitle(title);
        progress->setDescriptions(24561, 35028, 2000);
    }
    CSyncLock turn(&m_turnMutex);
    if (!turn.lock(30000))
        return REQUEST_LOCK_TIMEOUT;
    if (progress != nullptr) {
        progress->setTitle(35032);
        if (type == 1)
            progress->setDescription(35033);
        else if (type == 2)
            progress->setDescription(35034);
        else
            progress->setDescription(L"...");
        progress->setPercentDone(0);
    }
    if (target == nullptr)
        return REQUEST_NO_ANSWER;
    return target->deviceRequest(this, type, progress, document);
}

int XCDriverConnectionGSM::deviceRequest(XCDriverConnection*, int type, XCHttpTaskProgress*, XmlDocument*) {
    return type == 29 ? REQUEST_DONE : REQUEST_UNSUPPORTED;
}

// ----------------------------------------------------------------- cycle

void XCDriverConnectionGSM::pollCycle() {
    uint32_t startTick;
    size_t current = 0;
    {
        CSyncLock cycle(&m_cycleMutex);
        cycle.lock(static_cast<uint32_t>(-1));
        startTick = getTickCountMs();
        if (m_children.empty()) {
            cycle.unlock();
            sleepMs(10);
            writeBackCycle(startTick);
            return;
        }
    }
    while (m_lineState.load() != STOP_REQUESTED) {
        if (isReservationExpired())
            close();
        CSyncLock cycle(&m_cycleMutex);
        if (!cycle.lock(40))
            break;
        if (current >= m_children.size())
            break;
        // The line is usable only with an established modem connection.
        setStatus(isConnected() ? STATUS_OK : STATUS_BADCONNECTION);
        {
            CSyncLock turn(&m_turnMutex);
            turn.lock(static_cast<uint32_t>(-1));
            XCDriver* child = m_children[current];
            if (child->isCommEnabled()) {
                while (child->pollStep(this) == 1 && m_lineState.load() != STOP_REQUESTED)
                    sleepMs(0);
            } else {
                child->setStatus(STATUS_COMM_DISABLED);
                sleepMs(10);
            }
        }
        if (m_lineState.load() != STOP_REQUESTED) {
            ++current;
            if (isStoreFlagUp()) {
                runStoreTick();
                lowerStoreFlag();
            }
        }
    }
    writeBackCycle(startTick);
}

// -------------------------------------------------------------- transport

int XCDriverConnectionGSM::open() {
    if (!isReserved())
        return 0;
    markActivity();
    if (m_fd.load() < 0 || !m_connected.load()) {
        m_connectionState.store(1);
        return 0;
    }
    m_connectionState.store(2);
    return 1;
}

void XCDriverConnectionGSM::close() {
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    m_connected.store(false);
    m_connectionState.store(3);
    clearReservation();
}

void XCDriverConnectionGSM::execute(XCDeviceTransaction* transaction, bool waitAnswer) {
    if (transaction == nullptr || transaction->getStatus() == XCDeviceTransaction::NONE)
        return;
    // Without a modem connection the request cannot go out: the exchange
    // fails at once rather than staying pending.
    if (!open()) {
        transaction->setStatus(XCDeviceTransaction::ERROR);
        return;
    }
    const int fd = m_fd.load();
    const int delay = transaction->getPreSendDelay();
    for (int waited = 0; waited < delay; ++waited) {
        markActivity();
        sleepMs(1);
    }
    ::tcflush(fd, TCIOFLUSH);
    const int length = transaction->getRequestLength();
    if (::write(fd, transaction->getFrame(), static_cast<size_t>(length)) != length) {
        transaction->setStatus(XCDeviceTransaction::ERROR);
        return;
    }
    if (!waitAnswer)
        return;
    const uint32_t begin = getTickCountMs();
    const int limit = transaction->getAnswerTimeout() + getTimeOut();
    uint8_t buffer[512];
    while (tickDiffMs(getTickCountMs(), begin) < limit) {
        int wanted = transaction->getBytesExpected();
        if (wanted > static_cast<int>(sizeof(buffer)) || wanted <= 0)
            wanted = static_cast<int>(sizeof(buffer));
        markActivity();
        const ssize_t got = ::read(fd, buffer, static_cast<size_t>(wanted));
        markActivity();
        if (got > 0) {
            transaction->feedSerialAnswer(buffer, static_cast<int>(got));
            if (transaction->getStatus() != XCDeviceTransaction::PENDING)
                return;
        } else {
            sleepMs(1);
        }
    }
    transaction->setStatus(XCDeviceTransaction::TIMEOUT);
}

void XCDriverConnectionGSM::setLineParameters(int speedCode, int, int, int) {
    const int fd = m_fd.load();
    if (fd < 0)
        return;
    if (::tcgetattr(fd, &m_termios) != 0)
        return;
    ::cfmakeraw(&m_termios);
    m_termios.c_cflag &= ~(CRTSCTS | CSIZE | CSTOPB | PARENB | PARODD);
    m_termios.c_cflag |= CS8 | CREAD | CLOCAL;
    m_termios.c_iflag |= IGNBRK | IGNPAR | INPCK;
    ::cfsetspeed(&m_termios, gsmTermiosSpeed(speedCode));
    ::tcsetattr(fd, TCSANOW, &m_termios);
}

// ------------------------------------------------------------ reservation

int XCDriverConnectionGSM::reserve(XCGsmLineHolder* holder, const char* holderId) {
    CSyncLock lock(&m_reservationMutex);
    lock.lock(static_cast<uint32_t>(-1));
    const std::string id = holderId != nullptr ? holderId : "";
    if (!m_reserved) {
        m_reserved = true;
        m_reservationStart = getTickCountMs();
        m_holderId = XCString(id.c_str());
        m_holder = holder;
        return 1;
    }
    const char* held = m_holderId.data() != nullptr ? m_holderId.data() : "";
    return id == held ? 1 : 0;
}

void XCDriverConnectionGSM::release(const char* holderId) {
    CSyncLock lock(&m_reservationMutex);
    lock.lock(static_cast<uint32_t>(-1));
    const char* held = m_holderId.data() != nullptr ? m_holderId.data() : "";
    if (m_reserved && std::string(holderId != nullptr ? holderId : "") == held)
        clearReservationLocked();
}

void XCDriverConnectionGSM::clearReservationLocked() {
    m_reserved = false;
    m_holderId = XCString("");
    m_holder = nullptr;
    m_reservationStart = 0;
}

void XCDriverConnectionGSM::clearReservation() {
    CSyncLock lock(&m_reservationMutex);
    lock.lock(static_cast<uint32_t>(-1));
    if (m_reserved)
        clearReservationLocked();
}

bool XCDriverConnectionGSM::isReserved() {
    CSyncLock lock(&m_reservationMutex);
    lock.lock(static_cast<uint32_t>(-1));
    return m_reserved;
}

bool XCDriverConnectionGSM::isConnected() const {
    return m_fd.load() >= 0 && m_connected.load();
}

bool XCDriverConnectionGSM::isReservationExpired() {
    if (m_fd.load() >= 0 && m_connected.load() && m_connectionState.load() != 1 &&
        gsmElapsed(m_modemActivity.load(), m_maxInactiveMs))
        return true;
    CSyncLock lock(&m_reservationMutex);
    lock.lock(static_cast<uint32_t>(-1));
    if (!m_reserved)
        return false;
    if (m_fd.load() >= 0 && m_connected.load())
        return gsmElapsed(m_reservationStart, m_maxReservedMs);
    if (m_connectionState.load() == 1)
        return false;
    return gsmElapsed(m_reservationStart, m_maxInactiveMs);
}

void XCDriverConnectionGSM::postDriverMessage(const wchar_t* text, int number) {
    XCWString message;
    {
        CSyncLock lock(&m_reservationMutex);
        lock.lock(static_cast<uint32_t>(-1));
        if (m_reserved && m_holder != nullptr) {
            std::wstring joined;
            XCWString own = m_holder->describeMessage(text, number);
            if (own.data() != nullptr)
                joined = own.data();
            joined += L" ";
            joined += text != nullptr ? text : L"";
            message = XCWString(joined.c_str());
        } else {
            message = XCWString(text != nullptr ? text : L"");
        }
    }
    if (message.data() == nullptr || message.data()[0] == 0)
        return;
    try {
        XCSystemEventsServer::instance().post(new SystemEventDriverMessage(), message);
    } catch (const Domain::CoreExceptionNS::CoreException&) {
        // Without a recorder (a line used outside the engine) the message
        // has nowhere to go.
    }
}
