#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "../drivers/framework/FrameworkTestDrivers.h"
#include "engine/ForceEngineDeviceVariableValueHandler.h"
#include "engine/SynchronousCommandBus.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCLogSystem.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"

// The command bus and the force command against drivers of the registry.

using Application::CommandAndQuerySupport::CommandNS::Command;
using Infrastructure::SynchronousCommandBusNS::checkForceReference;
using Infrastructure::SynchronousCommandBusNS::evaluateValueFormula;
using Infrastructure::SynchronousCommandBusNS::SynchronousCommandBus;

namespace {

const uint32_t kCodeForceableText = 120;
const uint32_t kCodeLevel = 121;

// A gate the range look-up of LEVEL waits at while it is shut, so that a
// command can be held inside the bus.
struct RangeGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool shut = false;
    bool waiting = false;

    void passThrough() {
        std::unique_lock<std::mutex> lock(mutex);
        if (!shut)
            return;
        waiting = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(60), [this] { return !shut; });
        waiting = false;
    }
    bool waitForWaiter() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [this] { return waiting; });
    }
    void setShut(bool value) {
        std::lock_guard<std::mutex> lock(mutex);
        shut = value;
        changed.notify_all();
    }
};
RangeGate g_rangeGate;

// The test table plus a forceable text variable and a forceable number
// whose information gives it the range 0 to 100.
class ForceVars : public TestVars {
public:
    bool createVariables() override {
        TestVars::createVariables();
        addVariable(kCodeForceableText, L"LABEL", "label", XCVSValue::TypeWCHAR, 0, 0, 0, 0, kNotStored, -1)
            ->setFlagBits(3, 4, -1);
        addVariable(kCodeLevel, L"LEVEL", "level", XCVSValue::TypeDOUBLE, 0, 0, 0, 0, kNotStored, -1)
            ->setFlagBits(3, 4, -1);
        return true;
    }
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override {
        if (!TestVars::getVariableInfoWithRange(code, info))
            return false;
        if (code == kCodeLevel) {
            g_rangeGate.passThrough();
            info.minimum = 0.0;
            info.maximum = 100.0;
        }
        return true;
    }
};

Command forceCommand(const wchar_t* device, const wchar_t* reference, const wchar_t* value) {
    Command c;
    c.name = XCWString(L"HttpRequestPutDevices_ForceEngineDeviceVariable_Command");
    c.type = XCWString(L"ForceEngineDeviceVariableValue");
    c.engineUUID = XCWString(L"00000000-0000-0000-0000-000000000000");
    c.deviceUUID = XCWString(device);
    c.variableExpressionUUID = XCWString(reference);
    c.newVariableValue = XCWString(value);
    return c;
}

struct Outcome {
    bool thrown = false;
    int code = -1;
    std::string message;
};

Outcome run(SynchronousCommandBus& bus, const Command& command) {
    Outcome o;
    try {
        bus.dispatch(command);
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        o.thrown = true;
        o.code = e.getCode();
        o.message = e.getMessage() ? e.getMessage() : "";
    }
    return o;
}

class CommandBus : public DriverEventsFixture {
protected:
    void SetUp() override {
        DriverEventsFixture::SetUp();
        boiler.setName(L"BOILER");
        boiler.setId(L"B-1");
        boiler.registerName();
        pump.registerName();
    }
    // The value forced into the variable and waiting to be written; the
    // empty value when none waits.
    XCValue forced(uint32_t code) {
        XCVSVariable* variable = boiler.findVariableByCode(code);
        XCValue value;
        if (variable->hasForcedValue() && variable->applyForcedValue(true))
            variable->getValueVariant(value);
        return value;
    }

    TestDriver boiler{GivenTable{new ForceVars()}};
    TestDriver pump{L"PUMP", L"P-1"};
    SynchronousCommandBus bus;
};

} // namespace

// Value formulas of a force: anything the formula language computes
// without reading a variable.
TEST(ForceValueFormulas, FormulasThatReadNoVariable) {
    const struct {
        const wchar_t* text;
        bool ok;
        double value;
        const wchar_t* textValue;
    } cases[] = {{L"2*3", true, 6, nullptr},
                 {L" 12.5 ", true, 12.5, nullptr},
                 {L"-(1+2)*4/8", true, -1.5, nullptr},
                 {L"1e3", true, 1000, nullptr},
                 {L"2-3-4", true, -5, nullptr},
                 {L"8/4/2", true, 1, nullptr},
                 {L"sqrt(16)+round(2.5)", true, 6, nullptr},
                 {L"3>2", true, 1, nullptr},
                 {L"\"on\"", true, 0, L"on"},
                 {L"abc", false, 0, nullptr},
                 {L"abc+1", false, 0, nullptr},
                 {L"[BOILER.V1]", false, 0, nullptr},
                 {L"if(1>0,2,[BOILER.V1])", false, 0, nullptr},
                 {L"1/0", false, 0, nullptr},
                 {L"sqrt(-1)", false, 0, nullptr},
                 {L"exp(1000)", false, 0, nullptr},
                 {L"inf", false, 0, nullptr},
                 {L"0x10", false, 0, nullptr},
                 {L"(1+2", false, 0, nullptr},
                 {L"", false, 0, nullptr},
                 {L"2 3", false, 0, nullptr}};
    for (const auto& c : cases) {
        XCValue out;
        EXPECT_EQ(c.ok, evaluateValueFormula(XCWString(c.text), out)) << c.text;
        if (c.ok && c.textValue)
            EXPECT_EQ(std::wstring(c.textValue), out.getWString()) << c.text;
        else if (c.ok) {
            EXPECT_DOUBLE_EQ(c.value, out.getDouble()) << c.text;
        }
    }
}

TEST(ForceReferences, BracketsAreRemovedAndOtherDevicesRefused) {
    const struct {
        const wchar_t* reference;
        const wchar_t* checked;
    } cases[] = {{L"[BOILER.V1]", L"BOILER.V1"},
                 {L"BOILER.V1", L"BOILER.V1"},
                 {L"[PUMP.V1]", L""},
                 {L"[]", L""},
                 {L"[BOILER.V1", L""},
                 {L"V1", L""},
                 {L"[boiler.V1]", L""}};
    for (const auto& c : cases) {
        const XCWString checked = checkForceReference(XCWString(c.reference), XCWString(L"BOILER"));
        EXPECT_EQ(std::wstring(c.checked), std::wstring(checked.data() ? checked.data() : L""))
            << c.reference;
    }
}

TEST_F(CommandBus, ForcedValuesByVariableKind) {
    const struct {
        const wchar_t* device;
        const wchar_t* reference;
        const wchar_t* value;
        uint32_t code;
        bool refused;
        int type;
        double number;
        const wchar_t* text;
    } cases[] = {
        {L"BOILER", L"[BOILER.FORCEABLE]", L"2*3", kCodeForceable, false, XCValue::TypeDouble, 6, nullptr},
        // The variable holds whole numbers (no decimals): 12, not 12.5.
        {L"B-1", L"BOILER.FORCEABLE", L"12", kCodeForceable, false, XCValue::TypeDouble, 12, nullptr},
        {L"BOILER", L"[BOILER.LABEL]", L"open valve", kCodeForceableText, false, XCValue::TypeWString, 0,
         L"open valve"},
        // A text that is no number never becomes a number for the device.
        {L"BOILER", L"[BOILER.FORCEABLE]", L"abc", kCodeForceable, true, 0, 0, nullptr},
        // A value formula never reads a variable.
        {L"BOILER", L"[BOILER.FORCEABLE]", L"[PUMP.V1]*2", kCodeForceable, true, 0, 0, nullptr},
        {L"BOILER", L"[BOILER.FORCEABLE]", L"max(2,7)", kCodeForceable, false, XCValue::TypeDouble, 7,
         nullptr},
        {L"BOILER", L"[BOILER.FORCEABLE]", L"\"on\"", kCodeForceable, true, 0, 0, nullptr},
        {L"BOILER", L"[BOILER.LABEL]", L"\"on\"+\"e\"", kCodeForceableText, false, XCValue::TypeWString, 0,
         L"one"},
        // Into a text variable a formula that reads a variable goes as its
        // text, unread.
        {L"BOILER", L"[BOILER.LABEL]", L"[PUMP.V1]", kCodeForceableText, false, XCValue::TypeWString, 0,
         L"[PUMP.V1]"},
        {L"BOILER", L"[BOILER.DISABLED]", L"1", kCodeDisabled, true, 0, 0, nullptr},
        {L"BOILER", L"[BOILER.V1]", L"1", kCodeV1, true, 0, 0, nullptr}, // not forceable
        {L"BOILER", L"[PUMP.V1]", L"1", kCodeV1, true, 0, 0, nullptr},
        {L"BOILER", L"[BOILER.NOSUCH]", L"1", kCodeV1, true, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        const Outcome o = run(bus, forceCommand(c.device, c.reference, c.value));
        const XCValue value = forced(c.code);
        if (c.refused) {
            EXPECT_TRUE(o.thrown) << c.reference << " " << c.value;
            EXPECT_EQ(0, o.code) << c.reference;
            EXPECT_EQ(XCValue::TypeEmpty, value.getType()) << c.reference;
            continue;
        }
        EXPECT_FALSE(o.thrown) << c.reference << " " << o.message;
        EXPECT_EQ(c.type, value.getType()) << c.reference;
        if (c.text)
            EXPECT_EQ(std::wstring(c.text), value.getWString());
        else
            EXPECT_DOUBLE_EQ(c.number, value.getDouble());
    }
}

TEST_F(CommandBus, UnknownDevicesAndTypesAreRefusedAndTheBusStaysFree) {
    Outcome o = run(bus, forceCommand(L"NOBODY", L"[NOBODY.V1]", L"1"));
    EXPECT_EQ(3, o.code);
    EXPECT_EQ("Can't find devicePtr related to received deviceUUID!", o.message);

    Command other = forceCommand(L"BOILER", L"[BOILER.FORCEABLE]", L"1");
    other.type = XCWString(L"RebootEverything");
    o = run(bus, other);
    EXPECT_EQ(3, o.code);
    EXPECT_EQ("Command type 'RebootEverything' is not managed!", o.message);

    // The next command runs, and every look-up of the driver (the
    // command's and the reference's) is handed back.
    o = run(bus, forceCommand(L"BOILER", L"[BOILER.FORCEABLE]", L"4"));
    EXPECT_FALSE(o.thrown) << o.message;
    EXPECT_EQ(4.0, forced(kCodeForceable).getDouble());
    EXPECT_EQ(2, boiler.releases);
}

// A number outside the variable's range is refused with code 1, naming the
// variable, the value and the range, and nothing waits to be written; the
// check command makes every check of a forcing and writes nothing, even for
// a value that fits.
TEST_F(CommandBus, ANumberOutsideTheRangeIsRefusedAndTheCheckWritesNothing) {
    const struct {
        const wchar_t* value;
        bool fits;
    } cases[] = {{L"0", true},   {L"100", true},    {L"50*2", true},
                 {L"-1", false}, {L"100.5", false}, {L"1e9", false}};
    for (const auto& c : cases) {
        Command check = forceCommand(L"BOILER", L"[BOILER.LEVEL]", c.value);
        check.type = XCWString(L"CheckEngineDeviceVariableValue");
        for (const Command& command : {check, forceCommand(L"BOILER", L"[BOILER.LEVEL]", c.value)}) {
            const bool checking = command.type == check.type;
            const Outcome o = run(bus, command);
            const XCValue value = forced(kCodeLevel);
            if (!c.fits) {
                EXPECT_TRUE(o.thrown) << c.value;
                EXPECT_EQ(1, o.code) << c.value;
                EXPECT_NE(std::string::npos, o.message.find("BOILER.LEVEL: it takes 0 to 100")) << o.message;
                EXPECT_EQ(XCValue::TypeEmpty, value.getType()) << c.value;
            } else {
                EXPECT_FALSE(o.thrown) << c.value << " " << o.message;
                EXPECT_EQ(checking ? XCValue::TypeEmpty : XCValue::TypeDouble, value.getType()) << c.value;
            }
        }
    }
    // The check of a text that is no number fails as the forcing does.
    Command check = forceCommand(L"BOILER", L"[BOILER.LEVEL]", L"abc");
    check.type = XCWString(L"CheckEngineDeviceVariableValue");
    EXPECT_TRUE(run(bus, check).thrown);
}

// Only a forcing says it is dispatched; its check says it checks. Both are
// traces: a log set to write what is not a trace (ALERT) writes neither.
TEST_F(CommandBus, OnlyTheForcingIsLoggedAsDispatchedAndNeitherAboveTheTraceLevel) {
    Command check = forceCommand(L"BOILER", L"[BOILER.LEVEL]", L"5");
    check.type = XCWString(L"CheckEngineDeviceVariableValue");
    Command refusedCheck = forceCommand(L"BOILER", L"[BOILER.LEVEL]", L"500");
    refusedCheck.type = check.type;
    const std::string name = "HttpRequestPutDevices_ForceEngineDeviceVariable_Command";

    startCapture();
    EXPECT_FALSE(run(bus, check).thrown);
    EXPECT_TRUE(run(bus, refusedCheck).thrown);
    std::string log = captured();
    EXPECT_EQ(0, countOf(log, "Dispatching command")) << log;
    EXPECT_EQ(2, countOf(log, "Checking command '" + name + "'...")) << log;

    startCapture();
    EXPECT_FALSE(run(bus, forceCommand(L"BOILER", L"[BOILER.LEVEL]", L"5")).thrown);
    log = captured();
    EXPECT_EQ(1, countOf(log, "Dispatching command '" + name + "'...")) << log;
    EXPECT_EQ(0, countOf(log, "Checking command")) << log;

    initLogSystem(L"ALERT", L"CONSOLE", nullptr);
    startCapture();
    run(bus, check);
    run(bus, forceCommand(L"BOILER", L"[BOILER.LEVEL]", L"6"));
    log = captured();
    EXPECT_EQ(0, countOf(log, "Dispatching command")) << log;
    EXPECT_EQ(0, countOf(log, "Checking command")) << log;
}

// A command that finds the bus held past its wait throws the busy
// exception (code 3, "Command bus busy!") and runs nothing; the bus takes
// commands again once the one holding it ends.
TEST_F(CommandBus, ABusHeldPastTheWaitIsBusyAndRunsNothing) {
    Command check = forceCommand(L"BOILER", L"[BOILER.LEVEL]", L"5");
    check.type = XCWString(L"CheckEngineDeviceVariableValue");
    g_rangeGate.setShut(true);
    Outcome held;
    std::thread holder([&] { held = run(bus, check); });
    ASSERT_TRUE(g_rangeGate.waitForWaiter());

    SynchronousCommandBus impatient(std::chrono::milliseconds(50));
    bool busy = false;
    std::string message;
    int code = -1;
    try {
        impatient.dispatch(forceCommand(L"BOILER", L"[BOILER.FORCEABLE]", L"9"));
    } catch (const Application::CommandAndQuerySupport::CommandNS::CommandBusBusy& e) {
        busy = true;
        code = e.getCode();
        message = e.getMessage() ? e.getMessage() : "";
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        message = e.getMessage() ? e.getMessage() : "";
    }
    g_rangeGate.setShut(false);
    holder.join();
    EXPECT_TRUE(busy) << message;
    EXPECT_EQ(3, code);
    EXPECT_EQ("Command bus busy!", message);
    EXPECT_FALSE(held.thrown) << held.message;
    EXPECT_EQ(XCValue::TypeEmpty, forced(kCodeForceable).getType());

    EXPECT_FALSE(run(impatient, forceCommand(L"BOILER", L"[BOILER.FORCEABLE]", L"9")).thrown);
    EXPECT_EQ(9.0, forced(kCodeForceable).getDouble());
}
