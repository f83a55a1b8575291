/*
 * Gives the HTTP side a command bus that copies each command field by field into the engine's own
 * type and dispatches it on a synchronous bus it holds as a member.
 */
#include "engine/XCEngineCommandBusFactory.h"

#include "engine/SynchronousCommandBus.h"

namespace {

class EngineCommandBus : public XCHttpCommandBus {
public:
    void dispatch(const XCHttpEngineCommand& command) override {
        Application::CommandAndQuerySupport::CommandNS::Command c;
        c.name = command.name;
        c.type = command.type;
        c.engineUUID = command.engineUUID;
        c.deviceUUID = command.deviceUUID;
        c.variableExpressionUUID = command.variableExpressionUUID;
        c.newVariableValue = command.newVariableValue;
        try {
            m_bus.dispatch(c);
        } catch (const Application::CommandAndQuerySupport::CommandNS::CommandBusBusy&) {
            // Callers of the HTTP interface know only its own busy exception, so the engine's is
            // translated; other exceptions pass through.
            throw XCHttpCommandBusBusy();
        }
    }

private:
    Infrastructure::SynchronousCommandBusNS::SynchronousCommandBus m_bus;
};

} // namespace

XCHttpCommandBus* XCEngineCommandBusFactory::createBus() const {
    return new EngineCommandBus();
}
