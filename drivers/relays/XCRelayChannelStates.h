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
        }
        m_reconnectionEnabled.store(false);
    }

    // The relay reports its reconnection settings.
    bool isReconnectionEnabled() const { return m_reconnectionEnabled.load(); }
    void setReconnectionEnabled(bool on) { m_reconnectionEnabled.store(on); }

    int getChannelType(int channel) const { return valid(channel) ? m_type[channel - 1].load() : 0; }
    bool hasChannelReconnection(int channel) const {
        return valid(channel) && m_reconnection[channel - 1].load();
    }
    bool isChannelRelayMode(int channel) const { return valid(channel) && m_relayMode[channel - 1].load(); }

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
    std::atomic<bool> m_reconnectionEnabled;
};
