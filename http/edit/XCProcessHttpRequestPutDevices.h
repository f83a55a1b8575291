#pragma once

#include <memory>

#include "foundation/text/XCStringT.h"
#include "http/edit/XCProcessHttpRequestPut.h"

class XCHttpCommandBus;

// PUT and POST services/devices/: forcing device variables through the
// command bus, writing a device's set-up through its type's set-up writer,
// and a device's firmware upgrade.
class XCProcessHttpRequestPutDevices : public XCProcessHttpRequestPut {
public:
    // The handler with a new bus of the installed bus factory (none without
    // an engine).
    static XCProcessHttpRequest* create();
    // The handler owns the bus (may be null: forcing then answers 503).
    explicit XCProcessHttpRequestPutDevices(XCHttpCommandBus* bus);
    ~XCProcessHttpRequestPutDevices() override;

    int process() override;

    int answerForceVariables();
    int answerWriteSetup();
    int answerFirmwareUpgrade();

    // The variable reference of a forceName for the device: the text without
    // one pair of surrounding square brackets when the part before its first
    // "." is exactly the device name; otherwise empty.
    static XCWString buildForceVariableExpression(const XCWString& forceName, const XCWString& deviceName);

private:
    XCWString queryText(const wchar_t* name) const;
    std::unique_ptr<XCHttpCommandBus> m_bus;
};
