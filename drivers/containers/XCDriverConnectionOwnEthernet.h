#pragma once

#include <cstdint>

#include "drivers/framework/XCDriverConnectionBase.h"

class XCDriverContainer;
class XCModBusTransaction;

// What the lines of the devices that carry their own Ethernet interface
// share (the SUKUS meters, the GUTIL analyser): a Modbus/TCP line to the
// device that also answers the set-up requests of that interface. It keeps
// copies of the device's address, port and station for matching and
// saving; the inner Modbus/TCP line reads its own endpoint keys from the
// same element. The address is given to a MAC with the network text of the
// HTTP-configured converters; the station number is changed through the
// device's own set-up.
//
// The lines are made only by their containers. Every request runs inside a
// line request, under the line's request and turn mutexes.
class XCDriverConnectionOwnEthernet : public XCDriverConnectionBase {
public:
    XCDriverConnectionOwnEthernet();
    ~XCDriverConnectionOwnEthernet() override;

    // "address" (default empty), "socket" (default 0) and "stNum" (default
    // 0), then the line and inner line keys.
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    // The same "address" and "socket" (default 0), then the line's test.
    bool matchesConfig(const XmlNode* element, bool compareType) const override;
    int isLineReady() override { return 0; }
    // No serial side to set.
    void setLineParameters(int, int, int, int) override {}

    // A baud-rate search on the container reads the network set-up.
    int requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                         XmlDocument* document) override;
    // Type 32: the address to the "mac" of the root (netmask default
    // "255.255.0.0", gateway "0.0.0.0", no name servers), then the set-up
    // read back into the document. 4100 without a root or when the network
    // text cannot be sent.
    int writeConverterNetwork(XCDriverConnection* line, XCHttpTaskProgress* progress,
                              XmlDocument* document) override;
    // Type 30: "newStnum" of the root written through the device of the
    // line's container, up to 3 tries; the line is then closed and opened.
    // 4100, without any traffic, for another target, a model whose station
    // cannot be changed or a number out of its range.
    int changeDeviceStationNumber(XCDriver* target, XCDriverConnection* line, XCHttpTaskProgress* progress,
                                  XmlDocument* document) override;

    const XCWString& getAddress() const { return address; }
    int getSocket() const { return socket; }
    int getStationNumber() const { return stNum; }

    // The dotted IPv4 text of two registers (high byte first).
    static XCWString dottedAddress(int high, int low);
    // The MAC of six bytes as "00-00-00-00-00-00" (upper-case pairs).
    static XCWString macText(const uint8_t* bytes);

    // The pause after a write before reading back (1000 ms; tests shorten
    // it).
    static void setSettleMs(int ms);
    static int settleMs();

protected:
    // The container of this line's own family, or null for any other target.
    virtual XCDriverContainer* ownContainer(XCDriver* target) const = 0;
    // Reads registers through this line (or another) with 3 tries.
    static bool readRegisters(XCModBusTransaction& transaction, XCDriverConnection* line, int unit, int first,
                              int count, int function);

private:
    XCWString address;
    int socket;
    int stNum;
};
