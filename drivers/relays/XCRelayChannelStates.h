#pragma once

#include <atomic>

// What a TITO or BAGIK relay driver knows of its eight channels once the
// relay is identified: each channel's configured type (0 = disabled), its
// reconnection flag (the relay reports reconnection settings and the
// channel's number of reconnections is not 0) and, on BAGIK, whether it
// works in relay mode. Written by the polling thread, read by the HTTP
// workers; channels are numbered 1 to 8, any other number reads as a
// disabled channel without flags.
class XCRelayChannelStates {
public:
    enum : int { kChannels = 8 };

    XCRelayChannelStates() {
        for (int i = 0; i < kChannels; ++i) {
            m_type[i].store(0);
            m_reconnection[i].store(false);
            m_relayMode[i].store(false);
            m_threshold[i].store(0);
            m_latch[i].store(false);
        }
        m_reconnectionEnabled.store(false);
        m_preAlarmIndex.store(0);
    }

    // The relay reports its reconnection settings.
    bool isReconnectionEnabled() const { return m_reconnectionEnabled.load(); }
    void setReconnectionEnabled(bool on) { m_reconnectionEnabled.store(on); }

    int getChannelType(int channel) const { return valid(channel) ? m_type[channel - 1].load() : 0; }
    bool hasChannelReconnection(int channel) const {
        return valid(channel) && m_reconnection[channel - 1].load();
    }
    bool isChannelRelayMode(int channel) const { return valid(channel) && m_relayMode[channel - 1].load(); }

    // The channel's trip current in mA as the relay reported it at
    // identification, and (BAGIK) whether its latch is on.
    int getChannelThreshold(int channel) const {
        return valid(channel) ? m_threshold[channel - 1].load() : 0;
    }
    bool hasChannelLatch(int channel) const { return valid(channel) && m_latch[channel - 1].load(); }
    void setChannelProtection(int channel, int thresholdMilliamperes, bool latch) {
        if (!valid(channel))
            return;
        m_threshold[channel - 1].store(thresholdMilliamperes);
        m_latch[channel - 1].store(latch);
    }
    // The relay's pre-alarm threshold index (0 none, 1..4 the pre-alarm at
    // 50, 60, 70 or 80 % of a channel's trip current) and that percentage
    // (0 for none or an index outside the list).
    int getPreAlarmIndex() const { return m_preAlarmIndex.load(); }
    void setPreAlarmIndex(int index) { m_preAlarmIndex.store(index); }
    double getPreAlarmPercent() const {
        static const double kPercents[] = {0.0, 50.0, 60.0, 70.0, 80.0};
        const int index = m_preAlarmIndex.load();
        return index >= 0 && index < 5 ? kPercents[index] : 0.0;
    }

    // The identification's findings for one channel; false for a channel
    // number outside 1 to 8.
    bool setChannel(int channel, int type, bool reconnection, bool relayMode) {
        if (!valid(channel))
            return false;
        m_type[channel - 1].store(type);
        m_reconnection[channel - 1].store(reconnection);
        m_relayMode[channel - 1].store(relayMode);
        return true;
    }

private:
    static bool valid(int channel) { return channel >= 1 && channel <= kChannels; }

    std::atomic<int> m_type[kChannels];
    std::atomic<bool> m_reconnection[kChannels];
    std::atomic<bool> m_relayMode[kChannels];
    std::atomic<int> m_threshold[kChannels];
    std::atomic<bool> m_latch[kChannels];
    std::atomic<bool> m_reconnectionEnabled;
    std::atomic<int> m_preAlarmIndex;
};
