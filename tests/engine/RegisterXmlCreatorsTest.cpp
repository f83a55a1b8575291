#include <gtest/gtest.h>

#include "engine/registerXmlCreators.h"
#include "views/framework/DriverTable.h"

namespace {

int registerXmlCreatorsProbeView(XCDriver*, XmlDocument&, const XCWString&, const XCDriverLayoutMetrics*,
                                 const XCWString&, const XmlDocument&) {
    return 1;
}

} // namespace

// The start-up registers once; a later call (as a reload would make) neither
// runs the registrations again nor clears what the table holds.
TEST(RegisterXmlCreators, RegistersOnceAndKeepsTheTable) {
    registerXmlCreators();
    EXPECT_EQ(1, viewRegistrationRuns());
    EXPECT_EQ(1, registerViewCallback(200, registerXmlCreatorsProbeView));
    registerXmlCreators();
    EXPECT_EQ(1, viewRegistrationRuns());
    EXPECT_EQ(registerXmlCreatorsProbeView, driverTable[200].view);
    clearDriverTable();
}
