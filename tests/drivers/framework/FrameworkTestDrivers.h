#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverDevice.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/packVariableCode.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

// Codes of the test table's own variables.
enum : uint32_t { kCodeV1 = 100, kCodeV2 = 101, kCodeForceable = 102, kCodeDisabled = 103 };

// The standard variables plus V1 and V2 (stored), FORCEABLE (bit 3) and
// DISABLED (forceable, but disabled).
class TestVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        addVariable(kCodeV1, L"V1", "first", XCVSValue::TypeDOUBLE, 0, 0, 0, 2, 0, 1);
        addVariable(kCodeV2, L"V2", "second", XCVSValue::TypeDOUBLE, 0, 0, 0, 1, 0, 2);
        addVariable(kCodeForceable, L"FORCEABLE", "forceable", XCVSValue::TypeDOUBLE, 0, 0, 0, 0, kNotStored,
                    -1)
            ->setFlagBits(3, 4, -1);
        XCVSVariable* disabled = addVariable(kCodeDisabled, L"DISABLED", "disabled", XCVSValue::TypeDOUBLE, 0,
                                             0, 0, 0, kNotStored, -1);
        disabled->setFlagBits(3, -1);
        disabled->setEnabled(false);
        return true;
    }
};

// A table given as it is to the driver's constructor.
struct GivenTable {
    XCDriverVars* table;
};

// A plain driver over the test table.
class TestDriver : public XCDriver {
public:
    explicit TestDriver(const wchar_t* name = nullptr, const wchar_t* id = nullptr, int kind = KIND_ORDINARY)
        : XCDriver(new TestVars(), kind) {
        if (name)
            setName(name);
        if (id)
            setId(id);
    }
    explicit TestDriver(GivenTable given) : XCDriver(given.table, KIND_ORDINARY) {}
    const wchar_t* getType() const override { return L"TESTDRV"; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }
    void onRelease() override { ++releases; }
    // Event checks release their bindings from their own threads.
    std::atomic<int> releases{0};
};

// The text of a child element, "<none>" when it is missing.
inline std::wstring childText(const XmlNode* element, const wchar_t* name) {
    XCWString out;
    element->getChildText(out, name, L"<none>");
    return out.data();
}

// Sets a variable's current value the way a poll step does.
inline void setValue(XCDriver& driver, uint32_t code, double value) {
    driver.findVariableByCode(code)->setValueDouble(value);
}

// A system-event recorder for the test's length, with the log routed to
// standard error so that a test can count lines.
class DriverEventsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"EMERG", L"CONSOLE", nullptr);
    }
    void TearDown() override {
        initLogSystem(L"NONE", L"", nullptr);
        events.reset();
    }
    void startCapture() { ::testing::internal::CaptureStderr(); }
    // Ends the capture and gives what was written.
    std::string captured() { return ::testing::internal::GetCapturedStderr(); }
    // How often the text occurs in what was captured.
    static int countOf(const std::string& all, const std::string& text) {
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }

    std::unique_ptr<XCSystemEventsServer> events;
};
