#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "drivers/relays/XCDriverDeviceBAGIK.h"
#include "drivers/relays/XCDriverDeviceRALON.h"
#include "drivers/relays/XCDriverDeviceTITO.h"
#include "drivers/relays/XCDriverVarsDeviceBAGIK.h"
#include "drivers/relays/XCDriverVarsDeviceRALON.h"
#include "drivers/relays/XCDriverVarsDeviceTITO.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCValue.h"
#include "model/values/XCVSValue.h"

// A relay driver of the model Base (RALON, TITO or BAGIK) as the set-up
// pages and the support variables see it: the relay's per-channel
// variables STn, DOn, AELDn and RFCn, which a test sets, and a stand-in
// for the line's polling thread that answers the channel requests with
// canned records, a failure, or never (silence).
template <class Base, class Table> class FixtureRelay : public Base {
public:
    enum Mode { Answer, Fail, Silent };
    typedef typename Base::CChannelCfg Cfg;

    explicit FixtureRelay(const wchar_t* name) : Base(new Table()) {
        this->setName(name);
        uint32_t code = 6000;
        for (int n = 1; n <= 8; ++n)
            for (const wchar_t* variable : {L"ST", L"DO", L"AELD", L"RFC"}) {
                const std::wstring text = variable + std::to_wstring(n);
                this->getVariables()->addVariable(code++, text.c_str(), "<text><textStr>v</textStr></text>",
                                                  XCVSValue::TypeDOUBLE, 0, 0, 0, 2, XCDriverVars::kNotStored,
                                                  0);
            }
        this->setStatus(XCDriver::STATUS_OK);
    }
    ~FixtureRelay() override { stopPolling(); }

    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }

    // The relay's value of "<name><channel>".
    void set(const wchar_t* name, int channel, double value) {
        const std::wstring text = name + std::to_wstring(channel);
        XCValue number;
        number.setDouble(value);
        this->setVariableValue(this->findVariableByCode(this->getVariableCode(text.c_str())), number);
    }

    // The record the relay gives for its channel.
    void setRecord(const Cfg& record) {
        std::lock_guard<std::mutex> lock(m_recordsMutex);
        m_records[record.channel] = record;
    }
    void setMode(Mode mode) { m_mode.store(mode); }
    int requestsTaken() const { return m_taken.load(); }

    // The polling thread's side of the channel requests.
    void startPolling() {
        m_stop.store(false);
        m_thread = std::thread([this] { poll(); });
    }
    void stopPolling() {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void poll() {
        while (!m_stop.load()) {
            int code = 0;
            Cfg work;
            if (this->takeChannelRequest(code, work)) {
                ++m_taken;
                const Mode mode = static_cast<Mode>(m_mode.load());
                if (mode == Silent)
                    continue;
                bool known = false;
                Cfg filled(work.channel);
                {
                    std::lock_guard<std::mutex> lock(m_recordsMutex);
                    auto it = m_records.find(work.channel);
                    known = it != m_records.end();
                    if (known)
                        filled = it->second;
                }
                this->finishChannelRequest(filled, code == 5 && mode == Answer && known);
                continue;
            }
            // The line's turn: a real polling thread talks to its devices
            // between two looks at the request.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::mutex m_recordsMutex;
    std::map<int, Cfg> m_records;
    std::atomic<int> m_mode{Answer};
    std::atomic<int> m_taken{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

typedef FixtureRelay<XCDriverDeviceRALON, XCDriverVarsDeviceRALON> FixtureRALON;
typedef FixtureRelay<XCDriverDeviceTITO, XCDriverVarsDeviceTITO> FixtureTITO;
typedef FixtureRelay<XCDriverDeviceBAGIK, XCDriverVarsDeviceBAGIK> FixtureBAGIK;
