#include "drivers/lines/XCConnectionRS.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "drivers/lines/pollReadable.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCHostPath.h"

namespace {
struct SpeedEntry {
    const wchar_t* text;
    int code;
};
const SpeedEntry kSpeeds[] = {
    {L"1200", B1200},   {L"2400", B2400},   {L"4800", B4800},   {L"9600", B9600},
    {L"19200", B19200}, {L"38400", B38400}, {L"57600", B57600}, {L"115200", B115200},
};
} // namespace

int XCConnectionRS::speedTextToCode(const wchar_t* text) {
    if (!text)
        return -1;
    for (const SpeedEntry& e : kSpeeds)
        if (std::wcscmp(e.text, text) == 0)
            return e.code;
    return -1;
}

const wchar_t* XCConnectionRS::speedCodeToText(int code) {
    for (const SpeedEntry& e : kSpeeds)
        if (e.code == code)
            return e.text;
    return L"19200";
}

XCConnectionRS::XCConnectionRS() : m_port(0), m_speed(B19200), m_fd(-1) {
    std::memset(&m_settings, 0, sizeof(m_settings));
}

XCConnectionRS::~XCConnectionRS() {
    close();
}

int XCConnectionRS::loadConfig(const XmlNode* element) {
    if (!element)
        return 1;
    m_port = element->getChildInt(L"port", 0);
    element->getChildText(m_baudRate, L"baudRate", L"");
    m_speed = speedTextToCode(m_baudRate.data());
    if (m_speed == -1) {
        XCWString com;
        element->getChildText(com, L"comBaudRate", L"");
        m_speed = speedTextToCode(com.data());
        if (m_speed == -1)
            m_speed = B19200;
    }
    return 1;
}

int XCConnectionRS::saveConfig(XmlNode* element) const {
    if (!element)
        return 1;
    element->setChildInt(L"port", m_port);
    element->setChildText(L"baudRate", m_baudRate);
    element->setChildText(L"comBaudRate", speedCodeToText(m_speed));
    return 1;
}

int XCConnectionRS::matchesConfig(const XmlNode* element) const {
    if (!element)
        return 0;
    return element->getChildInt(L"port", 0) == m_port ? 1 : 0;
}

int XCConnectionRS::isOpen() const {
    return m_fd >= 0 ? 1 : 0;
}

bool XCConnectionRS::applySettings(int speedCode, int when) {
    struct termios t = m_settings;
    cfmakeraw(&t);
    t.c_cflag &= ~(CRTSCTS | PARENB | PARODD | CSTOPB | CSIZE);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_iflag |= IGNBRK | IGNPAR | INPCK;
    if (cfsetspeed(&t, static_cast<speed_t>(speedCode)) != 0)
        return false;
    if (tcsetattr(m_fd, when, &t) != 0)
        return false;
    m_settings = t;
    return true;
}

int XCConnectionRS::open() {
    if (m_fd >= 0)
        return 1;
    char device[32];
    std::snprintf(device, sizeof(device), "/dev/ttyS%d", m_port - 1);
    std::string path = XCHostPath::map(device);
    int fd = ::open(path.c_str(), O_RDWR | O_EXCL | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    m_fd = fd;
    if (tcgetattr(m_fd, &m_settings) != 0 || !applySettings(m_speed, TCSAFLUSH)) {
        // A port that cannot be set up is not used half-configured.
        close();
        return 0;
    }
    return 1;
}

void XCConnectionRS::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void XCConnectionRS::setLineParameters(int speedCode, int, int, int) {
    if (m_fd >= 0)
        applySettings(speedCode, TCSANOW);
}

int XCConnectionRS::write(const uint8_t* bytes, int length) {
    if (m_fd < 0 || length < 0)
        return 0;
    ssize_t done = ::write(m_fd, bytes, static_cast<size_t>(length));
    return done == length ? 1 : 0;
}

int XCConnectionRS::read(uint8_t* buffer, int bufferSize, int wanted) {
    if (m_fd < 0)
        return -1;
    int limit = bufferSize < wanted ? bufferSize : wanted;
    ssize_t got = limit > 0 ? ::read(m_fd, buffer, static_cast<size_t>(limit)) : 0;
    if (got > 0)
        return static_cast<int>(got);
    sleepMs(5);
    return 0;
}

int XCConnectionRS::waitReadable(int timeoutMs) {
    if (m_fd < 0)
        return -1;
    const uint32_t begin = getTickCountMs();
    const int events = pollReadable(m_fd, timeoutMs);
    if (events == 0)
        return 0;
    int pending = 0;
    if (events > 0 && ioctl(m_fd, FIONREAD, &pending) == 0 && pending > 0)
        return 1;
    // A hung-up port (the far end of a pseudo-terminal gone) stays readable
    // with nothing to read: wait out the time as if nothing had come.
    sleepRestOf(begin, timeoutMs);
    return 0;
}

void XCConnectionRS::flush() {
    if (m_fd >= 0)
        tcflush(m_fd, TCIOFLUSH);
}
