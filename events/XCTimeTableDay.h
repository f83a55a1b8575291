#pragma once

#include <cstdint>
#include <vector>

#include "events/XCTimeTable.h"

// A day table: periods of the day in which its events are not checked. The
// table is disabled from a slot's start minute up to, not including, its end
// minute, and enabled outside every slot. Slots are read from "slot"
// elements with "from" and "to" as HH:MM and kept sorted by their start.
class XCTimeTableDay : public XCTimeTable {
public:
    struct Slot {
        uint16_t from;
        uint16_t to;
    };

    bool loadConfig(const XmlNode* node) override;
    bool isEnabledAt(const XCDateTime& date) override;

    const std::vector<Slot>& getSlots() const { return m_slots; }

    // The minute of the day of a time text: the first two characters are the
    // hours, the last two the minutes, each read as a decimal number up to
    // its first non-digit ("8:30" is 8 h 30 min, "12" is 12:12). -1 when the
    // text is shorter than 2 characters, the hours exceed 24, the minutes 59,
    // or 24 comes with minutes.
    static int parseMinuteOfDay(const XCWString& text);

private:
    std::vector<Slot> m_slots;
};
