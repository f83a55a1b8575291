#pragma once

#include <termios.h>

#include "drivers/lines/XCConnection.h"
#include "foundation/text/XCStringT.h"

// A serial port "/dev/ttyS%d" (the 1-based port number minus one), opened
// through the host layer in raw 8N1 without flow control.
class XCConnectionRS : public XCConnection {
public:
    XCConnectionRS();
    ~XCConnectionRS() override;

    // "port"; "baudRate", or "comBaudRate" when "baudRate" names no speed;
    // 19200 baud when neither does.
    int loadConfig(const XmlNode* element) override;
    // "port", "baudRate" as loaded and "comBaudRate" as the current speed.
    int saveConfig(XmlNode* element) const override;
    // Applies the speed to an open port until the next open; the other
    // values are not used.
    void setLineParameters(int speedCode, int dataBits, int parity, int stopBits) override;
    int matchesConfig(const XmlNode* element) const override;

    int isOpen() const override;
    // A port whose settings cannot be read or applied is closed again and
    // reported as not opened.
    int open() override;
    void close() override;
    int write(const uint8_t* bytes, int length) override;
    // One read of at most min(bufferSize, wanted) bytes; nothing there
    // sleeps 5 ms and gives 0.
    int read(uint8_t* buffer, int bufferSize, int wanted) override;
    int waitReadable(int timeoutMs) override;
    void flush() override;
    int isPeerConnected() const override { return 1; }
    void reconnect() override {}

    int getPort() const { return m_port; }
    int getSpeed() const { return m_speed; }
    void setPort(int port) { m_port = port; }
    void setSpeed(int code) { m_speed = code; }

    // The speed table: text to termios code (-1 for other texts) and code to
    // text ("19200" for other codes).
    static int speedTextToCode(const wchar_t* text);
    static const wchar_t* speedCodeToText(int code);

private:
    bool applySettings(int speedCode, int when);

    int m_port;
    int m_speed;
    XCWString m_baudRate;
    int m_fd;
    struct termios m_settings;
};
