#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "drivers/containers/XCDriverContainer.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCValue.h"

// The variable table of the test model: the standard variables but
// DESCRIPTION (so that the line's DESCRIPTION is the line's alone), a
// structured variable whose code has bit 31 and bit 0 ("STRUCT") and the
// register the model polls ("REG").
class ProbeMeterTable : public XCDriverVars {
public:
    static constexpr uint32_t kStructCode = 0x80000001u;
    static constexpr uint32_t kRegisterCode = 1;
    bool createVariables() override {
        if (!XCDriverVars::createVariables())
            return false;
        removeVariableByName(L"DESCRIPTION");
        addVariable(kStructCode, L"STRUCT", nullptr, XCVSValue::TypeUINT, AggregationLast, 0, 0, 0,
                    kNotStored, -1);
        addVariable(kRegisterCode, L"REG", nullptr, XCVSValue::TypeUINT, AggregationLast, 0, 0, 0, kNotStored,
                    -1);
        return true;
    }
};

// The test model: reads register 0 of its station on every poll step and
// keeps it in "REG"; its type name is given (a real model's name where a
// test needs the type tables). A station change is counted and accepted.
class ProbeMeter : public XCDriverDevice {
public:
    explicit ProbeMeter(const wchar_t* type = L"PROBE")
        : XCDriverDevice(new ProbeMeterTable()), m_type(type) {}
    const wchar_t* getType() const override { return m_type; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 14; }
    int pollStep(XCDriverConnection* line) override {
        XCModBusTransaction t;
        t.buildReadRegisters(stationNumber > 0 ? stationNumber : 1, 0, 1, 3);
        line->execute(&t, true);
        if (t.getStatus() == XCDeviceTransaction::OK) {
            XCValue value;
            value.setDouble(t.getRegister(0));
            setVariableValue(findVariableByCode(ProbeMeterTable::kRegisterCode), value);
            setStatus(STATUS_OK);
            ++answers;
        }
        return 2;
    }
    int setDeviceBaudRate(XCDriverConnection*, int newStation, int) override {
        lastStation = newStation;
        ++stationChanges;
        return 1;
    }
    std::atomic<int> answers{0};
    std::atomic<int> stationChanges{0};
    std::atomic<int> lastStation{0};

private:
    const wchar_t* m_type;
};

// A base container of the test model (its own "type" read from the
// element).
class ProbeContainer : public XCDriverContainer {
public:
    explicit ProbeContainer(ProbeMeter* meter = new ProbeMeter()) : XCDriverContainer(meter) {}
    const wchar_t* getType() const override { return L"PROBETCP"; }
    bool isBaudRateSupported(int speedCode) const override { return speedCode == 13; }
    bool canSetBaudRate() const override { return false; }
    ProbeMeter* meter() const { return static_cast<ProbeMeter*>(getDevice()); }
};

// The element of a container: driver keys, station 1 and the line's keys.
inline std::string containerElement(const std::string& type, int port, const std::string& extra = "") {
    return "<device><id>C1</id><name>Panel</name><driver>PROBETCP</driver><stNum>1</stNum><type>" + type +
           "</type><address>127.0.0.1</address><socket>" + std::to_string(port) +
           "</socket><socketCfg>0</socketCfg><timeOut>1000</timeOut>" + extra + "</device>";
}

// Parses the text and loads it into the container; the load's result.
inline int loadContainer(XCDriver& container, const std::string& xml) {
    XmlDocument document;
    EXPECT_TRUE(document.parse(xml.c_str())) << xml;
    return container.loadConfig(document.getRoot());
}
