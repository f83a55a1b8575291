#pragma once

#include "drivers/framework/XCDriverConnectionBase.h"
#include "foundation/text/XCStringT.h"

class XCLELUN;
struct LelunSetupRecord;

// The base of the Ethernet lines whose devices sit behind a TCP/UDP-to-RS-485
// converter: the converter's address ("address", UTF-8), data port
// ("socket") and set-up port ("socketCfg").
//
// The converter set-up requests run on the HTTP operation's thread under the
// line's locks (lineRequest) and talk to the converter's set-up port with a
// LELUN client made for the request: read and write the set-up record as the
// "deviceCfg" element, and give the converter at a MAC a new address.
class XCDriverConnectionBaseLELUN : public XCDriverConnectionBase {
public:
    explicit XCDriverConnectionBaseLELUN(XCDriverConnectionGenericBase* inner);

    // The plain line keys (failing when they fail), then "address",
    // "socket" and "socketCfg" (missing keys give empty and 0), then the
    // wrapper's load with the inner line's.
    int loadConfig(const XmlNode* element) override;
    int saveConfig(XmlNode* element) const override;
    // Same "address" and "socket", and the wrapper's comparison.
    bool matchesConfig(const XmlNode* element, bool compareType) const override;

    // Request types 1, 34, 47 and 29: the converter's record as "deviceCfg".
    int requestConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                         XmlDocument* document) override;
    int readConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                            XmlDocument* document) override;
    // Types 2, 33, 46: the record of the "deviceCfg" root; "COM_MBTCP" lines
    // update the converter's record, the others write it whole.
    int writeConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                             XmlDocument* document) override;
    // Type 32: the root's "address" (dotted IPv4) and "mac" (six hexadecimal
    // pairs) give the converter at that MAC that address.
    int writeConverterNetwork(XCDriverConnection* line, XCHttpTaskProgress* progress,
                              XmlDocument* document) override;
    // Types 3, 35: the converter offers no reset; 4100 after three tries.
    int resetConverter(XCDriverConnection* line, XCHttpTaskProgress* progress,
                       XmlDocument* document) override;

    // The time-out of each exchange with the converter (1500 ms; tests
    // shorten it).
    static void setConverterTimeoutMs(int ms);
    static int converterTimeoutMs();

    const XCString& getAddress() const { return m_address; }
    int getSocket() const { return m_socket; }
    int getSocketCfg() const { return m_socketCfg; }

private:
    // The full write, or the update on a "COM_MBTCP" line.
    bool writeLelunRecord(XCLELUN& client, const LelunSetupRecord& record);

    XCString m_address;
    int m_socket;
    int m_socketCfg;
};
