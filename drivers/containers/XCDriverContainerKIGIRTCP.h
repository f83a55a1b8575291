#pragma once

#include "drivers/containers/XCDriverContainer.h"
#include "foundation/sys/CMutex.h"

// "KIGIRTCP": a FUDEX analyser (variant 1) with its Ethernet interface, on
// a Modbus/TCP line ("type" must be "ModbusTCP"). The interface keeps its
// network set-up in the analyser's registers (read with the SEGOK client)
// and takes a new address by its MAC; "address" and "socketCfg" (default
// 80) name the interface.
//
// Set-up requests take the container's own request and turn mutexes and
// then the line's, so they never overlap the polling of the analyser.
//
// The analyser's driver is handed in by the maker of the container (the
// registration, once the analyser's model is part of the build).
class XCDriverContainerKIGIRTCP : public XCDriverContainer {
public:
    explicit XCDriverContainerKIGIRTCP(XCDriverDevice* analyser);
    ~XCDriverContainerKIGIRTCP() override;

    const wchar_t* getType() const override { return L"KIGIRTCP"; }
    // "type" other than "ModbusTCP": 0, the previous line kept.
    int loadConfig(const XmlNode* element) override;
    // The container's keys with "socketCfg".
    int saveConfig(XmlNode* element) const override;
    bool isBaudRateSupported(int speedCode) const override;
    bool canSetBaudRate() const override { return false; }

    // Types 1, 2, 29, 32 to 34, 46 and 47 run here (4098 when a lock is
    // not taken in time, 4112 when the line does not open); any other type
    // goes to the line.
    int lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target, XmlDocument* document) override;
    // 1 and 2 the analyser's own set-up over the line; 29, 34, 47 the
    // network set-up read; 33, 46 written; 32 written and read back at the
    // new address; any other type 4097.
    virtual int runNetworkRequest(int type, XCHttpTaskProgress* progress, XmlDocument* document);

    XCWString getNetworkAddress() const;
    int getWebPort() const { return webPort; }

    // The pause between the reads after a network write (500 ms; tests
    // shorten it).
    static void setPollPauseMs(int ms);

    // Appends "ModbusTCP"; 1.
    static int getLineTypes(std::vector<XCWString>& out);

private:
    int readNetworkSetup(XCHttpTaskProgress* progress, XmlDocument* document);
    int writeNetworkSetup(XCHttpTaskProgress* progress, XmlDocument* document);
    int writeNetworkSetupAndVerify(XCHttpTaskProgress* progress, XmlDocument* document);

    mutable CMutex addressMutex;
    XCWString networkAddress;
    int webPort;
    CMutex requestMutex;
    CMutex turnMutex;
};
