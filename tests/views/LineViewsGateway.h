/*
 * Routes each variable call either to a listed module or to the XCDriver base. A name picks its
 * module by prefix; from then on the station number carried in the handle picks it again, so
 * station numbers must be distinct and nonzero for a handle to return to the module that issued
 * it.
 */
#pragma once

#include <list>
#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "foundation/sys/CoreException.h"
#include "model/tables/XCDriverVars.h"

// The line device: lists its modules in line order and answers
// "<module>.<variable>" through the module, whose handles carry its
// station, as the gateway does. listFails: the line cannot be listed.
class LineViewsGateway : public XCDriver {
public:
    LineViewsGateway() : XCDriver(new XCDriverVars(), KIND_ORDINARY) {}
    const wchar_t* getType() const override { return L"LINENOTU"; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }

    void collectChildren(std::list<XCDriver*>& out) override {
        // Throws before out is touched, so the caller's list keeps its contents; otherwise assign
        // replaces them.
        if (listFails)
            throw Domain::CoreExceptionNS::CoreException(0, "no line of modules");
        out.assign(modules.begin(), modules.end());
    }
    bool getVariableHandle(const wchar_t* name, VariableHandle& handle) override {
        const std::wstring text(name);
        // The dot belongs to the prefix: "GW_Module10.C1" must not match GW_Module1. The module
        // receives the whole name, prefix included.
        for (XCDriverRSLineModule* m : modules)
            if (text.rfind(std::wstring(m->getName().data()) + L".", 0) == 0)
                return m->getVariableHandle(name, handle);
        return XCDriver::getVariableHandle(name, handle);
    }
    void releaseVariableHandle(VariableHandle handle) override {
        // Unlike the look-ups, a handle without a module is ignored here and not passed to the
        // base.
        if (XCDriverRSLineModule* m = moduleOf(handle))
            m->releaseVariableHandle(handle);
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

    // Not owned: the pointers must stay valid while listed, and their order is the line order.
    std::vector<XCDriverRSLineModule*> modules;
    bool listFails = false;

private:
    XCDriverRSLineModule* moduleOf(VariableHandle handle) const {
        // Station 0 matches no module, which sends the handle to the base.
        const int station = XCDriverRSLineModule::stationOfHandle(handle);
        for (XCDriverRSLineModule* m : modules)
            if (station != 0 && m->getStationNumber() == station)
                return m;
        return nullptr;
    }
};
