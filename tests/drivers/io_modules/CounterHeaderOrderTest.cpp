#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datafiles/XCStdFile.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/io_modules/XCDriverRSLineModulePUNUD.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

// The two header items of the counter devices' STD files come in each
// model's own order: the pulse concentrators write 392 (1.0) before 310
// (the store period), BEVUX and the modules of a line of modules 310 first.

namespace {

// The header items of a new STD file of the device, in file order.
std::vector<int> headerItemsOf(XCDriverDevice& device) {
    ScratchFolder root;
    XCHostPath::setRoot(root.path());
    std::vector<int> items;
    if (device.createStdFile(XCWString(L"/new.std"))) {
        XCStdFile file(true);
        if (file.open(XCWString(L"/new.std"), true))
            for (int i = 0; i < file.headerVariableCount(); ++i)
                if ((file.headerVariableCode(i) & 0x0FFF) == 310 ||
                    (file.headerVariableCode(i) & 0x0FFF) == 392)
                    items.push_back(file.headerVariableCode(i) & 0x0FFF);
    }
    XCHostPath::resetRoot();
    return items;
}

TEST(CounterHeaderOrder, EachModelWritesItsOwnOrder) {
    const std::vector<int> periodFirst = {310, 392};
    const std::vector<int> scaleFirst = {392, 310};
    const struct {
        const char* type;
        std::vector<int> items;
    } registered[] = {
        {"BEVUX", periodFirst}, {"NOBAX", scaleFirst}, {"SAKAS", scaleFirst}, {"VISAL", scaleFirst}};
    for (const auto& c : registered) {
        const DriverTypeRegistration* registration = modelRegistry().byName(c.type);
        ASSERT_TRUE(registration && registration->device.create) << c.type;
        std::unique_ptr<XCDriver> driver(registration->device.create(registration->device.variant));
        XCDriverDevice* device = dynamic_cast<XCDriverDevice*>(driver.get());
        ASSERT_NE(nullptr, device) << c.type;
        EXPECT_EQ(c.items, headerItemsOf(*device)) << c.type;
    }
    // The modules of a line of modules, each variant of PUNUD.
    for (int code : {556, 557, 558, 559}) {
        XCDriverRSLineModulePUNUD module(2, code);
        EXPECT_EQ(periodFirst, headerItemsOf(module)) << code;
    }
}

} // namespace
