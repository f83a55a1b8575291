#pragma once

#include "engine/CommandBus.h"

namespace Infrastructure {
namespace SynchronousCommandBusNS {

// Runs each command in the caller's thread, one command of the whole
// process at a time.
class SynchronousCommandBus : public Application::CommandAndQuerySupport::CommandNS::CommandBus {
public:
    // Logs the dispatch and runs the handler of the command's type. Throws
    // Domain::CoreExceptionNS::CoreException code 3 "Command type '<type>'
    // is not managed!" for a type without one, passes on the handler's
    // exceptions, and code 3 "Command bus busy!" when the command before
    // does not end within a minute. The bus is free again in every case.
    void dispatch(const Application::CommandAndQuerySupport::CommandNS::Command& command) override;
};

} // namespace SynchronousCommandBusNS
} // namespace Infrastructure
