#include "drivers/relays/XCDriverDeviceRALON.h"

namespace {

// The built-in sequences (count, closing minutes, steps count x seconds),
// rows 1 to 12; entry 0 is added by the driver.
struct RalonSequenceRow {
    int32_t reconnections;
    int32_t finalMinutes;
    int32_t steps[8][2];
};

const RalonSequenceRow kRalonSequenceRows[] = {
    {6, 15, {{1, 8}, {1, 16}, {1, 30}, {1, 59}, {1, 115}, {1, 224}}},
    {30, 15, {{1, 20}, {1, 40}, {28, 300}}},
    {6, 15, {{6, 8}}},
    {6, 5, {{1, 10}, {1, 20}, {1, 30}, {1, 60}, {1, 130}, {1, 600}}},
    {6, 15, {{1, 120}, {1, 240}, {4, 480}}},
    {7, 15, {{1, 30}, {1, 60}, {1, 120}, {1, 180}, {1, 240}, {1, 480}, {1, 960}}},
    {10, 30, {{10, 60}}},
    {10, 30, {{10, 90}}},
    {6, 15, {{1, 120}, {1, 240}, {4, 360}}},
    {10, 30, {{10, 180}}},
    {10, 60, {{10, 60}}},
    {10, 60, {{10, 90}}},
};

} // namespace

XCDriverDeviceRALON::XCDriverDeviceRALON(XCDriverVars* table)
    : XCDriverDevice(table), m_requestLimitMs(kDefaultChannelRequestLimitMs) {
    setStandardProtectionLists();
}

XCDriverDeviceRALON::~XCDriverDeviceRALON() = default;

bool XCDriverDeviceRALON::readChannelConfig(CChannelCfg& cfg) {
    const int status = getStatus();
    if (status == STATUS_BADCONNECTION || status == STATUS_NOINIT)
        return false;
    return m_request.run(XCRelayChannelRequest<CChannelCfg>::kReadChannelConfig, cfg,
                         m_requestLimitMs.load());
}

double XCDriverDeviceRALON::getThresholdCurrent(int index) const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    const int count = static_cast<int>(m_thresholds.size());
    int milliamperes = 0;
    if (index >= 0 && index < count)
        milliamperes = m_thresholds[static_cast<size_t>(index)];
    else if (index >= count && index < count + static_cast<int>(m_extraThresholds.size()))
        milliamperes = m_extraThresholds[static_cast<size_t>(index - count)];
    else if (!m_thresholds.empty())
        milliamperes = m_thresholds[0];
    return milliamperes / 1000.0;
}

int XCDriverDeviceRALON::getThresholdCount() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return static_cast<int>(m_thresholds.size());
}

int XCDriverDeviceRALON::getExtraThresholdCount() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return static_cast<int>(m_extraThresholds.size());
}

int XCDriverDeviceRALON::getDelayCount() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return static_cast<int>(m_delays.size());
}

int XCDriverDeviceRALON::getDelay(int index) const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    if (index < 0 || index >= static_cast<int>(m_delays.size()))
        return m_delays.empty() ? 0 : m_delays[0];
    return m_delays[static_cast<size_t>(index)];
}

XCDriverDeviceRALON::XCReconnectionSequence XCDriverDeviceRALON::getReconnectionSequence(int index) const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    if (index < 0 || index >= static_cast<int>(m_sequences.size()))
        index = 0;
    if (m_sequences.empty())
        return XCReconnectionSequence(0, 0);
    return m_sequences[static_cast<size_t>(index)];
}

int XCDriverDeviceRALON::getReconnectionSequenceCount() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return static_cast<int>(m_sequences.size());
}

void XCDriverDeviceRALON::setProtectionLists(const std::vector<int>& thresholds,
                                             const std::vector<int>& extraThresholds,
                                             const std::vector<int>& delays,
                                             const std::vector<XCReconnectionSequence>& sequences) {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    m_thresholds = thresholds;
    m_extraThresholds = extraThresholds;
    m_delays = delays;
    m_sequences.clear();
    m_sequences.push_back(XCReconnectionSequence(0, 0));
    m_sequences.insert(m_sequences.end(), sequences.begin(), sequences.end());
}

void XCDriverDeviceRALON::setStandardProtectionLists() {
    std::vector<XCReconnectionSequence> sequences;
    for (const RalonSequenceRow& row : kRalonSequenceRows) {
        XCReconnectionSequence sequence(row.reconnections, row.finalMinutes);
        for (const auto& step : row.steps) {
            if (step[0] == 0)
                break;
            sequence.addStep(step[0], step[1]);
        }
        sequences.push_back(sequence);
    }
    setProtectionLists({0, 30, 100, 300, 500, 1000, 3000}, {5000, 10000, 30000},
                       {1, 2, 20, 100, 200, 300, 400, 500, 750, 1000, 3000, 5000, 10000}, sequences);
}
