/*
 * Checks what the STD and EVA file drivers do when a subclass adds only a type token. Both are
 * handled through XCDriverFile, so one loop covers their loading and saving, while starting and
 * stopping is checked on the STD driver alone.
 */
#include "FrameworkTestDrivers.h"
#include "drivers/framework/XCDriverFileEVA.h"
#include "drivers/framework/XCDriverFileSTD.h"
#include "foundation/xml/XmlDocument.h"

#include <memory>

namespace {

// The least concrete file drivers: the shells with a type token.
class StdFileDriver : public XCDriverFileSTD {
public:
    StdFileDriver() : XCDriverFileSTD(new TestVars()) {}
    const wchar_t* getType() const override { return L"FILESTD"; }
};

class EvaFileDriver : public XCDriverFileEVA {
public:
    EvaFileDriver() : XCDriverFileEVA(new TestVars()) {}
    const wchar_t* getType() const override { return L"FILEEVA"; }
};

class FileDrivers : public DriverEventsFixture {};

TEST_F(FileDrivers, ConfigurationNeedsAName) {
    const struct {
        const wchar_t* name;
        int loaded;
    } cases[] = {{L"FILES 1", 1}, {L"", 0}};
    for (const auto& c : cases) {
        // Both drivers exist before the first pass, and each gets its owner only in its own pass,
        // so leaving the loop early would leak the second.
        for (XCDriverFile* driver : {static_cast<XCDriverFile*>(new StdFileDriver()),
                                     static_cast<XCDriverFile*>(new EvaFileDriver())}) {
            std::unique_ptr<XCDriverFile> owned(driver);
            XmlDocument doc;
            XmlNode* root = doc.createRoot(L"device");
            root->setChildText(L"id", L"F1");
            root->setChildText(L"name", c.name);
            EXPECT_EQ(c.loaded, driver->loadConfig(root)) << driver->getType();
            // A null element is refused and leaves the loaded name in place: after L"FILES 1", the
            // save below still writes that name.
            EXPECT_EQ(0, driver->loadConfig(nullptr));
            XmlDocument saved;
            XmlNode* out = saved.createRoot(L"device");
            EXPECT_EQ(1, driver->saveConfig(out));
            EXPECT_EQ(std::wstring(c.name), childText(out, L"name"));
        }
    }
}

TEST_F(FileDrivers, StartsAtOnceWithValuesResetAndNoFilePeriod) {
    StdFileDriver driver;
    driver.setName(L"FILES 1");
    setValue(driver, kCodeV1, 12.5);
    // Without a nonzero status here, the zero expected after start() would prove nothing.
    ASSERT_NE(0, driver.findVariableByCode(kCodeV1)->getValueStatus());
    EXPECT_EQ(1, driver.start());
    EXPECT_EQ(0, driver.findVariableByCode(kCodeV1)->getValueStatus());
    EXPECT_EQ(XCDriver::STATUS_NOINIT, driver.getStatus());
    // Running the start step after start() still answers 1.
    EXPECT_EQ(1, driver.runStart());
    EXPECT_TRUE(driver.isStarted());
    driver.stop();
    EXPECT_TRUE(driver.isStopped());
    EXPECT_EQ(XCDriver::STATUS_NOINIT, driver.getStatus());
    EXPECT_EQ(0, driver.getFilePeriod()->getTotalSeconds());
}

} // namespace
