// The engine's request callback against a real client while the engine is
// busy and while it is not.

#include <gtest/gtest.h>

#include <string>

#include "engine/EngineRootFixture.h"
#include "engine/XCEngineLock.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "http/server/dispatchHttpRequest.h"
#include "support/RunProgram.h"

namespace {
class DispatchTest : public EngineRootFixture {};
} // namespace

TEST_F(DispatchTest, BusyEngineAnswers503OtherwiseNotFound) {
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.setHttpCallback(dispatchHttpRequest);
    ASSERT_TRUE(engine.startHttpServer(2));
    const std::string url = "http://127.0.0.1:" + std::to_string(engine.getHttpServer().getPort()) + "/any/path.xml";
    const auto status = [&url]() {
        return runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "5", url})
            .output;
    };
    EXPECT_EQ(status(), "404");
    ASSERT_TRUE(XCEngineLock::getInstance()->setBusy(true, 1000));
    EXPECT_EQ(status(), "503");
    ASSERT_TRUE(XCEngineLock::getInstance()->setBusy(false, 1000));
    EXPECT_EQ(status(), "404");
    engine.stopHttpServer();
}
