#pragma once

#include <cstdint>
#include <map>

// The maximum-demand state that a driver keeps for its demand values and
// hands to the block decoding of its JSON description.
//
// The mode says which readings feed the window: 1, the device's
// instantaneous demand values (the driver closes the window itself, a fixed
// window); 0, the device's own maximum-demand values (a sliding window).
// The maxima map a demand code (valueType NONE, sample and cardinal 0, the
// balance telling consumed from generated) to the window's value; a code
// without an entry counts as 0. When the driver reads or clears the maxima
// is its own business.
class MaximumDemandWindow {
public:
    explicit MaximumDemandWindow(int32_t mode) : m_mode(mode) {}
    virtual ~MaximumDemandWindow();

    int32_t getMode() const { return m_mode; }
    void setMode(int32_t mode) { m_mode = mode; }

    std::map<uint32_t, double>& getMaxima() { return m_maxima; }
    const std::map<uint32_t, double>& getMaxima() const { return m_maxima; }
    // The entry of a code; 0 when there is none.
    double getMaximum(uint32_t code) const;

private:
    int32_t m_mode;
    std::map<uint32_t, double> m_maxima;
};
