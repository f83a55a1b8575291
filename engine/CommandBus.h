#pragma once

#include "engine/Command.h"

namespace Application {
namespace CommandAndQuerySupport {
namespace CommandNS {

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
