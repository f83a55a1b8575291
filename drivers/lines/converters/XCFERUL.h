#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class XmlDocument;

// The set-up of a FERUL converter. Addresses are IPv4 addresses in network
// byte order.
struct FerulSetupRecord {
    uint8_t mac[6] = {0, 0, 0, 0, 0, 0};
    uint32_t ip = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    int product = 0;
    int version = 0;  // bits 0-14 the version number, bit 15 a beta version
    int protocol = 0; // 0 UDP, 1 TCP, 2 Modbus/TCP
    int port = 0;
    int speed = 0; // speed code
    int dataBits = 0;
    int parity = 0; // 0 none, 1 odd, 2 even
    int stopBits = 0;
    int rxTime = 0;
    int txDelay = 0;
};

// An ordered list of key=value texts: lookups find the first equal key.
class FerulPairs {
public:
    // The value of the first pair with the key; the empty text when none.
    std::string get(const std::string& key) const;
    bool has(const std::string& key) const;
    // Replaces the first pair's value, or appends the pair.
    void set(const std::string& key, const std::string& value);
    const std::vector<std::pair<std::string, std::string>>& pairs() const { return m_pairs; }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

// The set-up client of the FERUL converter: single UDP datagrams beginning
// "5s". A get request is answered by the converter's MAC, product number,
// version and its set-up as NUL-terminated key=value texts; a set request
// carries the MAC of the converter addressed and the texts to change and is
// acknowledged by a 10-byte answer with that MAC. A set request goes out
// while a temporary static ARP entry maps the target address to the MAC, so
// that a converter can be reached, and given a new address, by its MAC.
//
// The client's socket is connected to the converter's address and port: a
// datagram from anywhere else is never taken as the answer. Answers are read
// only within the bytes received.
class XCFERUL {
public:
    static const int kMaxDatagram = 2000;
    static const int kAnswerWaitMs = 500;

    XCFERUL();
    virtual ~XCFERUL();

    void setTarget(const wchar_t* host, int port);
    const std::string& getHost() const { return m_host; }
    int getPort() const { return m_port; }

    bool readSetup(FerulSetupRecord& record);
    // The record's set-up sent to the record's MAC; then a 2 s pause while
    // the converter applies it.
    bool writeSetup(const FerulSetupRecord& record);
    // Gives the converter with the MAC the client's host as its address,
    // then waits until it answers from there with that address.
    bool assignAddressByMac(const char* mac, const char* netmask, const char* gateway);

    // The set-up element of a write request.
    static void readDeviceCfg(const XmlDocument& document, FerulSetupRecord& record);
    // Clears the document and writes the record as "deviceCfg".
    static void writeDeviceCfg(const FerulSetupRecord& record, XmlDocument& document);

    // "1.2c", "1.2 " (no letter), " Beta" added for bit 15.
    static std::string versionString(int version);
    // A MAC text ("-" or ":" between six hexadecimal values, at most 17
    // characters); false for any other text.
    static bool parseMac(const char* text, uint8_t mac[6]);

    // The datagrams.
    static int buildGetRequest(uint8_t* out);
    // -1 when the texts do not fit into kMaxDatagram bytes.
    static int buildSetRequest(const uint8_t mac[6], const FerulPairs& pairs, uint8_t* out);
    // The get answer of length bytes: the header values and the pairs;
    // false when it is not one.
    static bool parseGetAnswer(const uint8_t* answer, int length, FerulSetupRecord& record,
                               FerulPairs& pairs);
    // The pairs of a record in the order a write sends them.
    static FerulPairs pairsOfRecord(const FerulSetupRecord& record);
    // The record fields the pairs name (see readSetup).
    static void applyPairs(const FerulPairs& pairs, FerulSetupRecord& record);

    // One request and its answer from the converter: the answer's length, 0
    // when none came within kAnswerWaitMs, -1 on a failure (a port outside
    // 1 to 65535, a failed name resolution, socket or send).
    int exchange(const uint8_t* request, int length, uint8_t* answer, int capacity);
    // The same while a static ARP entry maps the host (a dotted IPv4 address)
    // to the MAC; -1 and nothing sent when the host is no such address or the
    // entry cannot be made.
    int exchangeByMac(const uint8_t mac[6], const uint8_t* request, int length, uint8_t* answer,
                      int capacity);

private:
    bool sendPairs(const uint8_t mac[6], const FerulPairs& pairs);

    std::string m_host;
    int m_port;
};
