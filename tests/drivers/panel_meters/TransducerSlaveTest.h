#pragma once

#include <cmath>
#include <cwchar>
#include <memory>
#include <string>

#include "../compact/CompactSlaveTest.h"
#include "TransducerSlaveFixture.h"
#include "drivers/panel_meters/XCDriverDeviceDOMOD.h"
#include "drivers/panel_meters/XCDriverDeviceZEFOK.h"

// A ZEFOK or DOMOD driver against the Modbus slave script holding a
// TransducerFixture.

// "M03AI5" for block 3, "AI5" for block 0.
inline std::wstring transducerName(int block, const wchar_t* name) {
    wchar_t text[32];
    if (block == 0)
        std::swprintf(text, 32, L"%ls", name);
    else
        std::swprintf(text, 32, L"M%02d%ls", block, name);
    return text;
}

template <class Driver> class TransducerAgainstSlave : public CompactAgainstSlave<Driver> {
protected:
    explicit TransducerAgainstSlave(const char* type) : CompactAgainstSlave<Driver>(type) {}
    // The driver with the configuration's "inputs" element (XML text),
    // started.
    std::unique_ptr<Driver> withInputs(const std::string& inputs) {
        std::unique_ptr<Driver> d(new Driver());
        XmlDocument config;
        const std::string xml =
            "<driver><id>R1</id><name>CT1</name><stNum>1</stNum><savePeriod>10</savePeriod>" + inputs +
            "</driver>";
        EXPECT_TRUE(config.parse(xml.c_str()));
        EXPECT_EQ(1, d->loadConfig(config.getRoot()));
        d->start();
        return d;
    }
    bool enabled(Driver& d, int block, const wchar_t* name) {
        XCVSVariable* v = d.findVariable(transducerName(block, name).c_str());
        EXPECT_NE(nullptr, v) << block;
        return v && v->getEnabled();
    }
    // The value, or NaN when the variable holds none.
    double valueOrNan(Driver& d, const std::wstring& name) {
        XCVSVariable* v = d.findVariable(name.c_str());
        EXPECT_NE(nullptr, v);
        double value = 0;
        if (!v || v->getValueStatus() == 0)
            return NAN;
        v->getValueDouble(value);
        return value;
    }
};

class ZefokAgainstSlave : public TransducerAgainstSlave<XCDriverDeviceZEFOK> {
protected:
    ZefokAgainstSlave() : TransducerAgainstSlave("ZEFOK") {}
};

class DomodAgainstSlave : public TransducerAgainstSlave<XCDriverDeviceDOMOD> {
protected:
    DomodAgainstSlave() : TransducerAgainstSlave("DOMOD") {}
};
