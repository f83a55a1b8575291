#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <termios.h>

#include "GojosTestSupport.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCSetupCommParticipant.h"
#include "foundation/sys/XCLogSystem.h"

// What the line set-up finds on the host box: it takes part as a box with an
// own line, and that line is "_OUTCOM", the port of the devices under it.

TEST(GojosSetupLine, TheBoxOffersItsExternalPortToTheSetUp) {
    initLogSystem(L"NONE", L"", nullptr);
    GojosSettings settings("<devices>" + gojosBoxElement("") + "</devices>");
    std::unique_ptr<XCDriverEmbeddedDeviceGOJOS> box = loadGojosBox(settings.document());
    XCDriver* asDriver = box.get();
    auto* participant = dynamic_cast<XCSetupCommParticipant*>(asDriver);
    ASSERT_NE(nullptr, participant);
    EXPECT_EQ(XCSetupCommParticipant::SetupEmbedded, participant->getSetupKind());
    XCDriverConnection* line = participant->getSetupLine();
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(box->getOutComLine(), line);
    EXPECT_NE(box->getInComLine(), line);
    EXPECT_EQ(std::wstring(L"BOX_OUTCOM"), std::wstring(line->getName().data()));
    // The box has no inner device of its own for the set-up.
    EXPECT_EQ(nullptr, participant->getSetupDevice());

    const struct {
        int code;
        bool supported;
    } speeds[] = {{B4800, true},   {B9600, true},  {B19200, true}, {B38400, true},   {B57600, true},
                  {B115200, true}, {B1200, false}, {B2400, false}, {B230400, false}, {0, false}};
    for (const auto& s : speeds)
        EXPECT_EQ(s.supported, participant->isSetupBaudRateSupported(s.code)) << s.code;
}
