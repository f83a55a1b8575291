#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

// The use permits of one driver: readers of the driver's whole state take
// one use each (at most `permits` uses at once); a rebuild that replaces
// that state takes every use (a collection), one collector at a time.
//
// Uses are counted per thread, at most `permits` in all. A thread that
// already holds a use (or every use) takes another, whatever waits
// meanwhile: a reader that calls
// another reading operation inside its use (getStatus within a page) never
// waits for a collection that waits for it. A thread without a use waits
// while a collection runs or is held, so that readers that keep coming give
// way to a rebuild: the collector waits only for the uses already taken,
// each of which is bounded by its reader. A use is given back by the thread
// that took it (one given back by another thread is still counted back).
class XCDriverUses {
public:
    explicit XCDriverUses(int permits);
    XCDriverUses(const XCDriverUses&) = delete;
    XCDriverUses& operator=(const XCDriverUses&) = delete;

    // One use for the calling thread; false when none came within the
    // time (a negative time waits without limit).
    bool acquire(int timeoutMs);
    // Gives one use of the calling thread back (of another holder when it
    // holds none); false when no use is held.
    bool release();
    // Waits for the other collectors, then for every use of the other
    // threads to come back, and holds them all.
    void acquireAll();
    void releaseAll();

    // Threads holding a use (the collector's own uses included).
    int holders() const;

private:
    bool mayEnter(std::thread::id self) const;

    const int m_permits;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Uses held, per thread.
    std::unordered_map<std::thread::id, int> m_uses;
    // A collection waits for the uses to come back, or holds every use.
    bool m_collecting = false;
    bool m_held = false;
    std::thread::id m_collector;
};
