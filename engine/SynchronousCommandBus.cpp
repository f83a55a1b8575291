#include "engine/SynchronousCommandBus.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "engine/ForceEngineDeviceVariableValueHandler.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/TimedMutex.h"
#include "foundation/sys/logMessage.h"

namespace Application {
namespace CommandAndQuerySupport {
namespace CommandNS {
const wchar_t* const kForceEngineDeviceVariableValue = L"ForceEngineDeviceVariableValue";
const wchar_t* const kCheckEngineDeviceVariableValue = L"CheckEngineDeviceVariableValue";
} // namespace CommandNS
} // namespace CommandAndQuerySupport
} // namespace Application

namespace Infrastructure {
namespace SynchronousCommandBusNS {

namespace {

using Application::CommandAndQuerySupport::CommandNS::Command;

TimedMutex& busMutex() {
    static TimedMutex mutex;
    return mutex;
}

} // namespace

void SynchronousCommandBus::dispatch(const Command& command) {
    std::unique_lock<TimedMutex> bus(busMutex(), std::defer_lock);
    if (!bus.try_lock_for(m_wait))
        throw Application::CommandAndQuerySupport::CommandNS::CommandBusBusy();
    const bool force =
        command.type ==
        XCWString(Application::CommandAndQuerySupport::CommandNS::kForceEngineDeviceVariableValue);
    const bool check =
        command.type ==
        XCWString(Application::CommandAndQuerySupport::CommandNS::kCheckEngineDeviceVariableValue);
    // Only a command that acts says it is dispatched: a request checks
    // each of its forcings before the first is made, and that check writes
    // nothing. Level 0 is this system's trace level (a handler writes it
    // only when set to write everything).
    const wchar_t* const name = command.name.data() ? command.name.data() : L"";
    if (check)
        logMessage(LogEmerg, L"Checking command '%ls'...", name);
    else
        logMessage(LogEmerg, L"Dispatching command '%ls'...", name);
    if (force || check) {
        std::unique_ptr<ForceEngineDeviceVariableValueHandler> handler(
            new ForceEngineDeviceVariableValueHandler());
        handler->handleForceEngineDeviceVariableValue(command.engineUUID, command.deviceUUID,
                                                      command.variableExpressionUUID,
                                                      command.newVariableValue, force);
        return;
    }
    // The type narrowed character by character, as the message has always
    // shown it.
    std::string type;
    for (int32_t i = 0; command.type.data() && i < command.type.length(); ++i)
        type.push_back(static_cast<char>(command.type.data()[i]));
    const std::string message = "Command type '" + type + "' is not managed!";
    throw Domain::CoreExceptionNS::CoreException(3, message.c_str());
}

} // namespace SynchronousCommandBusNS
} // namespace Infrastructure
