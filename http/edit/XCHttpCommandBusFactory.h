#pragma once

#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

// One command for the engine's command bus, as the PUT services make it:
// its name, its type and the four texts its handler takes.
struct XCHttpEngineCommand {
    XCWString name;
    XCWString type;
    XCWString engineUUID;
    XCWString deviceUUID;
    XCWString variableExpressionUUID;
    XCWString newVariableValue;
};

// What dispatch throws when the bus is held by another command for longer
// than it waits: nothing of the command ran, and it may be asked again.
class XCHttpCommandBusBusy : public Domain::CoreExceptionNS::CoreException {
public:
    XCHttpCommandBusBusy() : Domain::CoreExceptionNS::CoreException(3, "Command bus busy!") {}
};

// A command bus as a PUT service holds it: dispatch runs the command in the
// caller's thread and throws Domain::CoreExceptionNS::CoreException when it
// fails (XCHttpCommandBusBusy when the bus cannot be had).
class XCHttpCommandBus {
public:
    virtual ~XCHttpCommandBus() = default;
    virtual void dispatch(const XCHttpEngineCommand& command) = 0;
};

// Makes the command buses of the PUT services. The engine installs it for as
// long as it exists; getInstance is null without an engine.
class XCHttpCommandBusFactory : public XCInstancePointer<XCHttpCommandBusFactory> {
public:
    // A new bus that the caller owns.
    virtual XCHttpCommandBus* createBus() const = 0;

protected:
    XCHttpCommandBusFactory() : XCInstancePointer<XCHttpCommandBusFactory>(this) {}
    virtual ~XCHttpCommandBusFactory() = default;
};
