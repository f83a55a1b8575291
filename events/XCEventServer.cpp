#include "events/XCEventServer.h"

#include "drivers/framework/XCDriverRegistry.h"
#include "formulas/virtual/XCDriverVirtualSystemVariables.h"
#include "foundation/sys/logMessage.h"

void XCEventServer::start() {
    m_started = true;
    // The number of events goes to the system variables through their own
    // setter: NEVE is not forceable by clients.
    XCDriver* driver = findDriver(L"R$SYS");
    auto* system = dynamic_cast<XCDriverVirtualSystemVariables*>(driver);
    if (system != nullptr && !system->setEventCount(eventCount()))
        logMessage(LogErr, L"The number of events could not be published!");
    releaseDriver(driver);
}
