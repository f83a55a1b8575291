#pragma once

#include <memory>

#include "foundation/text/XCStringT.h"
#include "http/edit/XCProcessHttpRequestPut.h"

class XCHttpCommandBus;
struct XCHttpEngineCommand;
class XCHttpTaskProgress;
class XmlDocument;

// PUT and POST services/devices/: forcing device variables through the
// command bus, writing a device's set-up through its type's set-up writer,
// a device's firmware upgrade and device commands.
class XCProcessHttpRequestPutDevices : public XCProcessHttpRequestPut {
public:
    // The handler with a new bus of the installed bus factory (none without
    // an engine).
    static XCProcessHttpRequest* create();
    // The handler owns the bus (may be null: forcing then answers 503).
    explicit XCProcessHttpRequestPutDevices(XCHttpCommandBus* bus);
    ~XCProcessHttpRequestPutDevices() override;

    int process() override;
    // Each request checks its access before it reads the body, so a Digest
    // client's first POST, sent without its body, gets its challenge.
    bool acceptsEmptyPost() const override { return true; }
    // A firmware image is bytes; every other body is text.
    bool takesTextBody() const override;

    int answerForceVariables();
    int answerWriteSetup();
    int answerFirmwareUpgrade();
    // putCommand.xml: one command that changes something in a field device
    // or the line in front of it, streamed as progress parts and a result.
    int answerPutCommand();

    // The variable reference of a forceName for the device: the text without
    // one pair of surrounding square brackets when the part before its first
    // "." is exactly the device name; otherwise empty.
    static XCWString buildForceVariableExpression(const XCWString& forceName, const XCWString& deviceName);

private:
    // 400 for a forcing that cannot be made: the reason when given, else
    // the variable named.
    int answerForceRefused(const XCHttpEngineCommand& command, const char* reason);
    int sendHeightCommand(XCHttpTaskProgress& progress, const XmlDocument& body);
    XCWString queryText(const wchar_t* name) const;
    std::unique_ptr<XCHttpCommandBus> m_bus;
};
