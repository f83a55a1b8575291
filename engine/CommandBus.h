#pragma once

#include "engine/Command.h"
#include "foundation/sys/CoreException.h"

namespace Application {
namespace CommandAndQuerySupport {
namespace CommandNS {

// Thrown by a bus that cannot take a command in time because the one before
// has not ended: code 3 "Command bus busy!". Nothing of the command ran.
class CommandBusBusy : public Domain::CoreExceptionNS::CoreException {
public:
    CommandBusBusy() : Domain::CoreExceptionNS::CoreException(3, "Command bus busy!") {}
};

// Runs commands; how and in which thread is the implementation's choice.
class CommandBus {
public:
    virtual ~CommandBus() = default;
    // Runs the command; failures throw Domain::CoreExceptionNS::CoreException.
    virtual void dispatch(const Command& command) = 0;
};

} // namespace CommandNS
} // namespace CommandAndQuerySupport
} // namespace Application
