#include "drivers/lines/XCZModemStatus.h"

XCZModemStatus::XCZModemStatus() : m_status(3), m_total(0), m_transferred(0) {}

XCZModemStatus::~XCZModemStatus() {}

uint8_t XCZModemStatus::status(uint8_t value) {
    if (value == 255)
        return m_status.load();
    m_status.store(value);
    return value;
}

double XCZModemStatus::progressPercent() const {
    const uint32_t total = m_total.load();
    if (total == 0)
        return 0.0;
    return static_cast<double>(m_transferred.load()) / static_cast<double>(total) * 100.0;
}
