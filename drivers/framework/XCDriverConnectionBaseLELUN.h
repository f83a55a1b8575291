#pragma once

#include "drivers/framework/XCDriverConnectionBase.h"
#include "foundation/text/XCStringT.h"

// The base of the Ethernet lines whose devices sit behind a TCP/UDP-to-RS-485
// converter: the converter's address ("address", UTF-8), data port
// ("socket") and set-up port ("socketCfg").
//
// The converter set-up requests need the converter's set-up client, which is
// not part of this build; they answer "not supported" as every line does.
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

    const XCString& getAddress() const { return m_address; }
    int getSocket() const { return m_socket; }
    int getSocketCfg() const { return m_socketCfg; }

private:
    XCString m_address;
    int m_socket;
    int m_socketCfg;
};
