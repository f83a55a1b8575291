#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/sys/TimedMutex.h"

class JsonDocument;
class XmlDocument;

// The set-up of a NOTU converter. Addresses are IPv4 addresses in network
// byte order; the client's reads never fill them (hasNetwork stays false).
struct NotuSetupRecord {
    uint32_t ip = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    bool hasNetwork = false;
    int interface = 485; // 485 or 232
    int speed = 14;      // speed code; -1 for a rate that is no known rate
    int dataBits = 8;
    int parity = 0; // 0 none, 1 odd, 2 even
    int stopBits = 1;
    int protocol = 0; // 0 UDP, 1 TCP, 2 Modbus/TCP
    int port = 10001; // the converter's data port
    int timeout = 0;
    int txDelay = 0;
};

// The client of the NOTU converter's JSON interface over HTTP. It logs in
// with a user name and a password ("/api/v1/login"), keeps the token the
// converter answers, and with it reads and writes the transport protocol
// ("/api/v1/protocol") and the serial port ("/api/v1/serial-port") and reads
// the device information ("/api/v1/device-info").
//
// The client keeps its target, credentials and token between calls, so a
// client shared by several callers (a line's polling thread and its set-up
// requests) is used by one of them at a time: each holds a Session for its
// whole sequence of calls. The token and the password are never logged.
class XCLINENOTU {
public:
    XCLINENOTU();
    virtual ~XCLINENOTU();
    XCLINENOTU(const XCLINENOTU&) = delete;
    XCLINENOTU& operator=(const XCLINENOTU&) = delete;

    // One caller's use of the client; owns() tells whether the client was
    // free within the wait.
    class Session {
    public:
        Session(XCLINENOTU& client, int waitMs);
        bool owns() const { return m_lock.owns_lock(); }

    private:
        std::unique_lock<TimedMutex> m_lock;
    };

    // Keeps the UTF-8 forms and the port, then logs in; the token of the
    // answer is kept. A failed login logs "Could not get token from '<host>'!".
    bool connect(const wchar_t* host, int port, const wchar_t* user, const wchar_t* password);
    // "/api/v1/device-info" parsed into the document.
    bool readDeviceInfo(JsonDocument& document);
    // "Protocol", "Port", "Timeout" and "TXDelay" of "/api/v1/protocol".
    bool readProtocol(NotuSetupRecord& record);
    // "Interface", "BaudRate", "DataBits", "Parity", "StopBits" of
    // "/api/v1/serial-port".
    bool readSerialPort(NotuSetupRecord& record);
    // Reads the converter's protocol set-up first and sends the record's
    // protocol and port with the converter's own timeout and delay (which
    // the record then holds); when that read fails nothing is sent.
    bool writeProtocol(NotuSetupRecord& record);
    bool writeSerialPort(const NotuSetupRecord& record);
    // "/api/v1/device-info" with the user and password as HTTP credentials
    // (no token) answers 200.
    bool probe();

    // Clears the document and writes the record as "deviceCfg"; "network"
    // only when the record holds a network set-up.
    static void writeDeviceCfg(const NotuSetupRecord& record, XmlDocument& document);
    // "protocol/protocol" and "protocol/tcpudp_port" of the request root.
    static void readDeviceCfg(const XmlDocument& document, NotuSetupRecord& record);

    // The request bodies.
    static std::string loginBody(const std::string& user, const std::string& password);
    static std::string protocolBody(const NotuSetupRecord& record);
    static std::string serialPortBody(const NotuSetupRecord& record);

    const std::string& getHost() const { return m_host; }
    int getPort() const { return m_port; }

private:
    bool login();
    int get(const char* path, std::string* body);
    int put(const char* path, const std::string& body);

    TimedMutex m_sessionMutex;
    std::string m_host;
    int m_port;
    std::string m_user;
    std::string m_password;
    std::string m_token;
};
