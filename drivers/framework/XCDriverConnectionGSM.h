#pragma once

#include <atomic>
#include <cstdint>

#include <termios.h>

#include "drivers/framework/XCDriverConnectionBase.h"
#include "foundation/sys/CMutex.h"
#include "foundation/text/XCStringT.h"

// What the line asks of the client holding its reservation: the client's
// own text for a driver message.
class XCGsmLineHolder {
public:
    virtual ~XCGsmLineHolder() {}
    virtual XCWString describeMessage(const wchar_t* text, int number) = 0;
};

// The line "COM_GSM": devices reached through a GSM modem on a serial port.
// The configuration describes the modem (port, speed, initialisation text,
// PIN, call and wait time-outs) and a reservation that gives the line to one
// client at a time and takes it back after inactivity.
//
// No modem dialogue is part of the system: nothing opens the port, dials
// or reserves the line, so the line stays closed. Its devices are polled,
// every exchange ends as failed (ERROR), the devices run into their
// communication error count (status 34), and the line's own status is 18
// (no connection), never 1.
//
// The modem keys are written back as they were read; the PIN stays in its
// scrambled form in the configuration and is never logged.
class XCDriverConnectionGSM : public XCDriverConnectionBase {
public:
    XCDriverConnectionGSM();
    ~XCDriverConnectionGSM() override;

    const wchar_t* getType() const override { return L"COM_GSM"; }
    // The line keys, then the modem and reservation keys.
    int loadConfig(const XmlNode* element) override;
    // The line keys, then the modem keys as they were read.
    int saveConfig(XmlNode* element) const override;
    // The driver comparison and the same "port".
    bool matchesConfig(const XmlNode* element, bool compareType) const override;

    int lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target, XmlDocument* document) override;
    // Type 29 answers 0 at once; every other type is not supported.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    void pollCycle() override;

    // Devices may try their exchanges; each one fails while the modem is
    // not connected.
    int isOpen() override { return 1; }
    void execute(XCDeviceTransaction* transaction, bool waitAnswer) override;
    int open() override;
    void close() override;
    // Ready only with an established modem connection.
    int isLineReady() override { return isConnected() ? 1 : 0; }
    void setLineParameters(int speedCode, int dataBits, int parity, int stopBits) override;
    int matchesLineConfig() override { return 4; }

    // ---- reservation ----
    int reserve(XCGsmLineHolder* holder, const char* holderId);
    void release(const char* holderId);
    void clearReservation();
    bool isReserved();
    bool isReservationExpired();
    bool isConnected() const;
    int getConnectionState() const { return m_connectionState.load(); }
    // Posts a driver message, prefixed with the holder's own text.
    void postDriverMessage(const wchar_t* text, int number);

    // ---- configuration read ----
    int getPort() const { return m_port; }
    int getSpeedCode() const { return m_speedCode; }
    int getStopBitsCode() const { return m_stopBitsCode; }
    int getParityCode() const { return m_parityCode; }
    int getDataBits() const { return m_dataBits; }
    int getMaxInactiveTime() const { return m_maxInactiveMs; }
    int getMaxReservedTime() const { return m_maxReservedMs; }
    bool hasPin() const { return m_pinLength > 0; }

private:
    void markActivity();
    void clearReservationLocked();

    uint16_t m_port;
    int m_speedCode;
    XCString m_initString;
    int m_stopBitsCode;
    int m_parityCode;
    int m_dataBits;
    int m_timeoutCall;
    int m_timeoutWait;
    char m_pin[4];
    int m_pinLength;
    int m_maxInactiveMs;
    int m_maxReservedMs;

    // The modem keys as read, written back by saveConfig (the PIN scrambled).
    struct ReadKeys;
    ReadKeys* m_readKeys;

    std::atomic<int> m_fd;
    struct termios m_termios;
    std::atomic<bool> m_connected;
    std::atomic<int> m_connectionState;
    std::atomic<uint32_t> m_modemActivity;

    CMutex m_reservationMutex;
    bool m_reserved;
    uint32_t m_reservationStart;
    XCString m_holderId;
    XCGsmLineHolder* m_holder;
};
