/*
 * Returns the time of an atomically held source function, loaded once per call, or the platform's
 * when null.
 */
#include "events/EventClock.h"

#include <atomic>

#include "platform/XCClock.h"

namespace {
std::atomic<EventClock::Source> eventClockSource{nullptr};
}

uint64_t EventClock::monotonicMs() {
    const Source source = eventClockSource.load();
    return source != nullptr ? source() : XCClock::monotonicMs();
}

void EventClock::setSource(Source source) {
    eventClockSource.store(source);
}
