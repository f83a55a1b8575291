#pragma once

#include <initializer_list>
#include <list>
#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "foundation/sys/CoreException.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"

// A module of a line of modules at a station, answering for the module code
// given, over a table to which the test adds its variables by family and
// channel. It is never polled.
class SelectionFixtureModule : public XCDriverRSLineModule {
public:
    SelectionFixtureModule(int station, int32_t code, const wchar_t* name)
        : XCDriverRSLineModule(new XCDriverVars(), code) {
        stationNumber = station;
        setName(name);
        setStatus(STATUS_OK);
    }
    const wchar_t* getType() const override { return L"RSLINEFIXTURE"; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    XCWString getModuleModelName() const override { return XCWString(L"FIXTURE"); }

    // The variable of the family and channel, named as given, with the
    // property flags and caption.
    XCVSVariable* addChannel(int32_t family, int32_t channel, const wchar_t* name,
                             std::initializer_list<int> flags,
                             const char* description = "<text><textStr>in</textStr></text>", int unit = 0) {
        XCVSVariable* v =
            getVariables()->addVariable(moduleVariableCode(family, channel), name, description,
                                        XCVSValue::TypeDOUBLE, 0, unit, 0, 2, XCDriverVars::kNotStored, 0);
        if (v != nullptr) {
            XCVSFlagSet set;
            for (int bit : flags)
                set.set(static_cast<size_t>(bit));
            v->setFlags(set);
        }
        return v;
    }
};

// The gateway of a line: lists its modules in line order and answers
// "<module>.<variable>" through the module whose station the handle
// carries, as the line gateway does. listFails: the line cannot be listed.
class SelectionFixtureGateway : public XCDriver {
public:
    explicit SelectionFixtureGateway(const wchar_t* name) : XCDriver(new XCDriverVars(), KIND_ORDINARY) {
        setName(name);
        registerName();
        setStatus(STATUS_OK);
    }
    const wchar_t* getType() const override { return L"LINENOTU"; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }

    void collectChildren(std::list<XCDriver*>& out) override {
        if (listFails)
            throw Domain::CoreExceptionNS::CoreException(0, "no line of modules");
        out.assign(modules.begin(), modules.end());
    }
    bool getVariableHandle(const wchar_t* name, VariableHandle& handle) override {
        const std::wstring text(name);
        for (XCDriverRSLineModule* m : modules)
            if (text.rfind(std::wstring(m->getName().data()) + L".", 0) == 0)
                return m->getVariableHandle(name, handle);
        return XCDriver::getVariableHandle(name, handle);
    }
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override {
        XCDriverRSLineModule* m = moduleOf(handle);
        return m ? m->getVariableInfoByHandle(handle, out) : XCDriver::getVariableInfoByHandle(handle, out);
    }
    bool getVariableDescription(VariableHandle handle, VariableInfo& out) override {
        XCDriverRSLineModule* m = moduleOf(handle);
        return m ? m->getVariableDescription(handle, out) : XCDriver::getVariableDescription(handle, out);
    }
    int getVariableStatusByHandle(VariableHandle handle) override {
        XCDriverRSLineModule* m = moduleOf(handle);
        return m ? m->getVariableStatusByHandle(handle) : XCDriver::getVariableStatusByHandle(handle);
    }

    std::vector<XCDriverRSLineModule*> modules;
    bool listFails = false;

private:
    XCDriverRSLineModule* moduleOf(VariableHandle handle) const {
        const int station = XCDriverRSLineModule::stationOfHandle(handle);
        for (XCDriverRSLineModule* m : modules)
            if (station != 0 && m->getStationNumber() == station)
                return m;
        return nullptr;
    }
};
