#pragma once

#include <chrono>

#include "engine/CommandBus.h"

namespace Infrastructure {
namespace SynchronousCommandBusNS {

// Runs each command in the caller's thread, one command of the whole
// process at a time.
class SynchronousCommandBus : public Application::CommandAndQuerySupport::CommandNS::CommandBus {
public:
    // How long a command waits for the one before to end.
    explicit SynchronousCommandBus(std::chrono::milliseconds wait = std::chrono::seconds(60))
        : m_wait(wait) {}

    // Logs the dispatch and runs the handler of the command's type. A
    // forcing is logged as "Dispatching command '<name>'...", a check of one
    // (which writes nothing) as "Checking command '<name>'...", both at the
    // trace level (0). Throws Domain::CoreExceptionNS::CoreException code 3
    // "Command type '<type>' is not managed!" for a type without one, passes
    // on the handler's exceptions, and throws CommandBusBusy (code 3 "Command
    // bus busy!") when the command before does not end within the wait. The
    // bus is free again in every case.
    void dispatch(const Application::CommandAndQuerySupport::CommandNS::Command& command) override;

private:
    std::chrono::milliseconds m_wait;
};

} // namespace SynchronousCommandBusNS
} // namespace Infrastructure
