#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/sys/CoreException.h"
#include "views/AnalyserViewEngine.h"
#include "views/ViewTestSupport.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"

#define TELVARO_VIEW_GROUP(group) void registerViews##group();
#include "views/framework/ViewRegistrations.list"
#undef TELVARO_VIEW_GROUP

namespace {

class RegisteredModelViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(nullptr));
        clearDriverTable();
#define TELVARO_VIEW_GROUP(group) registerViews##group();
#include "views/framework/ViewRegistrations.list"
#undef TELVARO_VIEW_GROUP
        metrics.setupDefault(96, 96, 13);
    }
    void TearDown() override {
        drivers.clear();
        engine.stop();
    }
    AnalyserViewEngine engine;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

} // namespace

// Every registered model, made as the registry makes it and read once,
// asked for its text and analog views: each view its callback writes is a
// well-formed document. With TELVARO_VIEW_DUMP naming a folder, each is
// kept there as <type>-<view>.xml, for the browser client's renderer test
// to draw.
TEST_F(RegisteredModelViews, EveryViewAModelWritesIsWellFormed) {
    const char* dump = std::getenv("TELVARO_VIEW_DUMP");
    int written = 0;
    for (const DriverTypeRegistration& type : modelRegistry().all()) {
        XCDriver* driver = viewTestDriver(drivers, type.name, L"Meter");
        if (!driver)
            continue;
        for (const wchar_t* view : {L"TEXT", L"ANALOG"}) {
            XmlDocument out;
            int result = 0;
            try {
                result = callViewCallback(driver, out, XCWString(view), &metrics, XCWString(), XmlDocument());
            } catch (const Domain::CoreExceptionNS::CoreException&) {
                result = kViewCallbackFailed;
            }
            if (result != 1)
                continue;
            const std::string xml = viewDocumentText(out);
            EXPECT_NE(viewCanonical(xml), "<not well-formed>") << type.name;
            ++written;
            if (dump != nullptr) {
                std::string name = std::string(dump) + "/" + type.name + "-";
                for (const wchar_t* c = view; *c; ++c)
                    name += static_cast<char>(*c);
                std::ofstream(name + ".xml", std::ios::binary) << xml;
            }
        }
    }
    // The walk reached models that draw their views without a configuration.
    EXPECT_GT(written, 0);
}
