#pragma once

#include <atomic>
#include <cstdint>

// The progress and result of one ZModem file transfer, shared between the
// transfer code, which writes it, and the code that waits for a download,
// which polls it from another thread. Every field is atomic for that reason.
class XCZModemStatus {
public:
    XCZModemStatus();
    virtual ~XCZModemStatus();
    XCZModemStatus(const XCZModemStatus&) = delete;
    XCZModemStatus& operator=(const XCZModemStatus&) = delete;

    // With 255 the current status, unchanged; any other value is stored and
    // answered. A new record answers 3.
    uint8_t status(uint8_t value);

    // The size of the file in bytes, 0 until it is known.
    uint32_t getTotal() const { return m_total.load(); }
    void setTotal(uint32_t bytes) { m_total.store(bytes); }
    // The bytes received so far.
    uint32_t getTransferred() const { return m_transferred.load(); }
    void setTransferred(uint32_t bytes) { m_transferred.store(bytes); }
    // transferred / total x 100; 0 while the total is not known.
    double progressPercent() const;

private:
    std::atomic<uint8_t> m_status;
    std::atomic<uint32_t> m_total;
    std::atomic<uint32_t> m_transferred;
};
