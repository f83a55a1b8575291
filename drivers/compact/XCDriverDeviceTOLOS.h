#pragma once

#include <atomic>

#include "drivers/framework/XCDriverDevice.h"

// The TOLOS compact analyser in its two models, the plain TOLOS (type
// "TOLOS") and the TOLOSEXTENDED, as the other layers know them: one device
// class over the model's variable table, told apart by the type string. It
// does not talk to the analyser yet (identification answers false and the
// factories do not create it); the model's polling comes with its driver,
// which then sets the tariff mode it reads at identification.
class XCDriverDeviceTOLOS : public XCDriverDevice {
public:
    explicit XCDriverDeviceTOLOS(bool extended);
    ~XCDriverDeviceTOLOS() override;

    const wchar_t* getType() const override { return m_extended ? L"TOLOSEXTENDED" : L"TOLOS"; }
    bool identify(XCDriverConnection* line, bool presenceOnly) override { return false; }
    bool canSetBaudRate() const override { return false; }

    // 1 when the device keeps its energies per tariff (T1 and T2), 0
    // otherwise, also before the first identification.
    int getTariffMode() const { return m_tariffMode.load(); }
    // Set by identification (read from any thread, written by the poll).
    void setTariffMode(int mode) { m_tariffMode.store(mode == 1 ? 1 : 0); }

private:
    const bool m_extended;
    std::atomic<int> m_tariffMode{0};
};
