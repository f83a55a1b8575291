#include "events/XCTimeTableDay.h"

#include <cwchar>

#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlNode.h"

namespace {

// A decimal number from the first characters of text, read up to the first
// non-digit; 0 without a digit.
int timeTableLeadingNumber(const wchar_t* text, int count) {
    int value = 0;
    for (int i = 0; i < count && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value * 10 + (text[i] - L'0');
    return value;
}

} // namespace

int XCTimeTableDay::parseMinuteOfDay(const XCWString& text) {
    const int length = text.length();
    if (length < 2)
        return -1;
    const int hours = timeTableLeadingNumber(text.data(), 2);
    const int minutes = timeTableLeadingNumber(text.data() + length - 2, 2);
    if (hours > 24 || minutes > 59 || (hours == 24 && minutes != 0))
        return -1;
    return hours * 60 + minutes;
}

bool XCTimeTableDay::loadConfig(const XmlNode* node) {
    m_slots.clear();
    if (!XCTimeTable::loadConfig(node))
        return false;
    for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it) {
        const XmlNode* slot = *it;
        if (!(slot->getName() == XCWString(L"slot")))
            continue;
        XCWString fromText, toText;
        slot->getChildText(fromText, L"from", L"");
        slot->getChildText(toText, L"to", L"");
        const int from = parseMinuteOfDay(fromText);
        const int to = parseMinuteOfDay(toText);
        if (from < 0 || to < 0 || from > to)
            continue;
        auto at = m_slots.begin();
        while (at != m_slots.end() && at->from <= from)
            ++at;
        m_slots.insert(at, Slot{static_cast<uint16_t>(from), static_cast<uint16_t>(to)});
    }
    return true;
}

bool XCTimeTableDay::isEnabledAt(const XCDateTime& date) {
    const int minute = date.getHour() * 60 + date.getMinute();
    for (const Slot& slot : m_slots) {
        if (slot.from > minute)
            return true;
        if (minute < slot.to)
            return false;
    }
    return true;
}
