#pragma once

#include <cstdint>
#include <string>

class XmlNode;

// The network and serial set-up of a TCP/UDP-to-RS-485 converter behind an
// Ethernet line, as the converter's 124-byte set-up record carries it.
// Addresses are IPv4 addresses in network byte order.
struct LelunSetupRecord {
    uint32_t ip = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    int port = 0;        // the converter's data port
    int connection = 0;  // 1 UDP datagrams, 2 TCP, 0 UDP with another datagram type
    int packingTime = 0; // 0 off
    int speed = 0;       // serial speed code (termios code; 230400 as the number)
    int byteSize = 0;    // 7 or 8
    int parity = 0;      // 0 none, 1 odd, 2 even
    int stopBits = 0;    // 1 or 2
    int flowControl = 0; // the converter's flow-control byte
    int line = 0;        // serial interface kind, 0 to 3
};

// The set-up client of the converters behind the Ethernet lines: binary
// records over UDP (by default port 30718). A 4-byte command asks for the
// 124-byte set-up record, a 124-byte record replaces it, and another 4-byte
// command asks for the converter's identity with its MAC. A converter whose
// address is not known is found by its MAC through a temporary static ARP
// entry and a TCP connection attempt to port 1 of the wanted address.
//
// Only datagrams from the converter's own address and port are taken as
// answers; anything else arriving on the client's socket is dropped.
class XCLELUN {
public:
    static const int kRecordSize = 124;
    static const int kIdentitySize = 30;

    XCLELUN();
    virtual ~XCLELUN();

    // The set-up port a client uses by default and after findByMac
    // (30718; tests point it at their own peer).
    static void setDefaultPort(int port);
    static int defaultPort();

    void setTarget(const char* host, int port);
    const std::string& getHost() const { return m_host; }
    int getPort() const { return m_port; }

    // Asks for the set-up record (exactly 124 bytes starting 00 00 00 F9).
    bool readSetup(LelunSetupRecord& record, int timeoutMs);
    // The full write: a record built from zeros (answer 00 00 00 FB).
    bool writeSetup(const LelunSetupRecord& record, int timeoutMs);
    // Reads the converter's record and replaces only the network fields,
    // the serial format and the speed, keeping data port, connect mode,
    // packing and flow control; then writes it back.
    bool updateSetup(const LelunSetupRecord& record, int timeoutMs);
    // The converter's MAC (30-byte answer starting 00 00 00 F7).
    bool queryIdentity(uint8_t mac[6], int timeoutMs);
    // Makes the converter with this MAC take the address (network byte
    // order) and checks its identity there; the client then talks to that
    // address on the default port.
    bool findByMac(const uint8_t mac[6], uint32_t address);
    // The converter offers no reset.
    bool reset() { return false; }

    // One request and its answer (up to two sends, each followed by up to
    // timeoutMs of waiting): the answer's length; 0 when the host cannot be
    // resolved (nothing sent); -1 without an answer, on a failed send or for
    // the broadcast address.
    int exchange(const uint8_t* request, int length, uint8_t* answer, int capacity, int timeoutMs);

    // ---- the record on the wire ----

    // Host bits of a netmask: the zero bits at its low end, 8 written as 0.
    static int hostBitsOfMask(uint32_t netmask);
    // The netmask of the host bits read back: 0 gives 255.255.255.0.
    static uint32_t maskOfHostBits(int hostBits);
    // Speed index of byte 21 for a speed code; -1 when not in the table.
    static int speedIndexOfCode(int speedCode);
    static int speedCodeOfIndex(int index);
    // Bytes 38 and 39 for a packing time; false when they stay as they are.
    static bool packingBytes(int packingTime, uint8_t& control, uint8_t& interval);
    static int packingTimeOfBytes(uint8_t control, uint8_t interval);
    // Byte 20 from line, byte size, parity and stop bits.
    static uint8_t serialFormatByte(const LelunSetupRecord& record);

    // A full record to send (command 00 00 00 FD).
    static void encodeFull(const LelunSetupRecord& record, uint8_t out[kRecordSize]);
    // Changes a converter's record as the update does.
    static void applyUpdate(const LelunSetupRecord& record, uint8_t inout[kRecordSize]);
    static void decode(const uint8_t in[kRecordSize], LelunSetupRecord& record);

    // ---- the "deviceCfg" element ----

    // The twelve children of the element: dotted addresses and decimal
    // integers ("baudRate" carries the speed code).
    static void writeElement(const LelunSetupRecord& record, XmlNode* root);
    // Missing children give 0; an address that is not a dotted IPv4
    // address leaves its field 0.
    static void readElement(const XmlNode* root, LelunSetupRecord& record);

private:
    std::string m_host;
    int m_port;
};
