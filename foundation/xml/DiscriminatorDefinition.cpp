/*
 * Turns a discriminator document into lists in memory and tells which slot a local time falls in.
 * load resolves a reference to a path for loadFile, which parses the XML and gives the root to
 * read; read then fills either the slot lists or the condition lists. In slot mode the order
 * counts: slots are resolved against the hour types, and calendar cells are indexes into the day
 * types, so both must be there first. matchSlot goes the other way, from date to calendar cell to
 * day type to slot. The loading methods empty the lists before they start, so a failed load leaves
 * nothing of an earlier document.
 */
#include "foundation/xml/DiscriminatorDefinition.h"

#include <cwchar>

#include "foundation/text/FileLookup.h"
#include "foundation/xml/DiscriminatorIndex.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

// Both the highest time parseTimeOfDay accepts and the value a slot's end of 00:00 is changed to.
const int kDiscriminatorDayMinutes = 1440;

XCWString discriminatorChildText(const XmlNode& node, const wchar_t* path, const wchar_t* defaultValue) {
    XCWString out;
    node.getChildText(out, path, defaultValue);
    return out;
}

// The direct child called exactly name; null when none.
const XmlNode* discriminatorChild(const XmlNode& node, const wchar_t* name) {
    for (auto child = node.childrenBegin(); child != node.childrenEnd(); ++child)
        if ((*child)->getName().equals(name))
            return *child;
    return nullptr;
}

// A discriminator name that, put into the file pattern, can only match a
// file of the folder by its plain text.
bool isSafeDiscriminatorName(const XCWString& name) {
    // find gives an index, so a match at position 0 counts too; "a..b" is refused just like "..".
    if (name.isEmpty() || !isPlainLookupName(name) || name.find(L"..") >= 0)
        return false;
    const wchar_t* p = name.data();
    for (int32_t i = 0; i < name.length(); ++i)
        if (p[i] == L'\\')
            return false;
    return true;
}

// matchSlot gives this date for both ends when no slot applies; equal ends make an interval that
// holds no time.
XCDateTime emptySlotInterval() {
    return XCDateTime(1999, 1, 1, 0, 0, 0, 0, 0);
}

} // namespace

DiscriminatorDefinition::DiscriminatorDefinition() : type(Slots), setZeroOutsideSlot(true), m_loaded(false) {}

// Leaves name alone: load sets it first, and this then runs again in loadFile and in read.
void DiscriminatorDefinition::clear() {
    type = Slots;
    setZeroOutsideSlot = true;
    hourTypes.clear();
    dayTypes.clear();
    calendars.clear();
    conditions.clear();
    conditionsWithoutFormula.clear();
    m_loaded = false;
}

int DiscriminatorDefinition::parseTimeOfDay(const XCWString& text) {
    // "HH:MM" or "HHMM": the first two characters are the hours, the last
    // two the minutes.
    const int length = text.length();
    // The length is tested first, so index 2 is read only from a five-character text. Five
    // characters without the colon fail both halves and are refused.
    if ((length != 5 || text.data()[2] != L':') && length != 4)
        return -1;
    const wchar_t* p = text.data();
    // Index of the first minute digit: 3 in "07:30", 2 in "0730". Both texts give 7 * 60 + 30 =
    // 450.
    const int last = length - 2;
    for (int i : {0, 1, last, last + 1})
        if (p[i] < L'0' || p[i] > L'9')
            return -1;
    const int hours = (p[0] - L'0') * 10 + (p[1] - L'0');
    const int minutes = (p[last] - L'0') * 10 + (p[last + 1] - L'0');
    const int total = hours * 60 + minutes;
    // The total limits the hours as well: "24:00" gives 1440 and passes, "24:01" gives 1441 and
    // fails. Minutes need their own test, or "12:60" would pass as 13:00.
    return minutes < 60 && total <= kDiscriminatorDayMinutes ? total : -1;
}

bool DiscriminatorDefinition::load(const XCWString& folder, const XCWString& reference) {
    // Set before the checks, so name holds the reference asked for even when the load fails.
    name = reference;
    clear();
    // Keeps the length below from going negative. Exactly five characters leave an empty name,
    // which the next check refuses.
    if (reference.length() < 5)
        return false;
    XCWString discriminator;
    discriminator.assignLeft(reference, reference.length() - 5);
    if (!isSafeDiscriminatorName(discriminator))
        return false;
    XCWString title;
    findDiscriminatorFile(folder, discriminator, title);
    if (title.isEmpty())
        return false;
    XCWString path(folder);
    path.append(title);
    // The extension is added only when the title lacks it, so that it is not doubled.
    if (!path.endsWith(L".xdct"))
        path.appendChars(L".xdct");
    return loadFile(path);
}

bool DiscriminatorDefinition::loadFile(const XCWString& path) {
    clear();
    XmlDocument document;
    if (!document.load(path.data()) || !document.hasRoot())
        return false;
    // The XML tree lives only for this call; read copies the texts it keeps, so no member points
    // into it.
    return read(*document.getRoot());
}

bool DiscriminatorDefinition::read(const XmlNode& root) {
    clear();
    const XCWString typeText = discriminatorChildText(root, L"type", L"SLOTS");
    // A text other than "SLOTS" or the empty one selects conditions, even one that
    // buildDiscriminatorIndex would refuse as a type.
    type = typeText.isEmpty() || typeText.equals(L"SLOTS") ? Slots : Conditions;
    // A missing element counts as "T"; a text other than exactly "T" switches the flag off.
    setZeroOutsideSlot = discriminatorChildText(root, L"setZeroOutsideSlot", L"T").equals(L"T");
    if (type == Slots)
        readSlots(root);
    else
        readConditions(root);
    m_loaded = true;
    return true;
}

void DiscriminatorDefinition::readSlots(const XmlNode& root) {
    if (const XmlNode* hours = discriminatorChild(root, L"hourTypes"))
        for (auto it = hours->childrenBegin(); it != hours->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"hour"))
                continue;
            DiscriminatorHourType hour;
            hour.id = discriminatorChildText(**it, L"id", L"");
            hour.name = discriminatorChildText(**it, L"name", L"");
            hour.color = discriminatorChildText(**it, L"color", L"");
            hourTypes.push_back(hour);
        }
    if (const XmlNode* days = discriminatorChild(root, L"dayTypes"))
        for (auto it = days->childrenBegin(); it != days->childrenEnd(); ++it) {
            DiscriminatorDayType day;
            day.name = discriminatorChildText(**it, L"name", L"");
            day.id = discriminatorChildText(**it, L"id", L"");
            day.color = discriminatorChildText(**it, L"color", L"");
            // Day types are told by their content, as the element name is not tested here. One
            // that is skipped takes no index, so calendar cells count only the day types kept.
            if (day.name.isEmpty() || day.id.isEmpty())
                continue;
            for (auto s = (*it)->childrenBegin(); s != (*it)->childrenEnd(); ++s) {
                if (!(*s)->getName().equals(L"slot"))
                    continue;
                const XCWString hourId = discriminatorChildText(**s, L"id", L"");
                const DiscriminatorHourType* hour = nullptr;
                // With two hour types of the same id, the first in the file wins.
                for (const DiscriminatorHourType& h : hourTypes)
                    if (h.id == hourId) {
                        hour = &h;
                        break;
                    }
                DiscriminatorSlot slot;
                slot.from = parseTimeOfDay(discriminatorChildText(**s, L"from", L""));
                slot.to = parseTimeOfDay(discriminatorChildText(**s, L"to", L""));
                // A missing or malformed time comes back as -1. Only this slot is dropped; its day
                // type stays, even if it ends up without slots.
                if (!hour || slot.from < 0 || slot.to < 0)
                    continue;
                // "Until 00:00" is how a day's last slot is written as often
                // as "until 24:00": both run to the midnight that ends the day.
                if (slot.to == 0)
                    slot.to = kDiscriminatorDayMinutes;
                // The name is stored in place of the id because matchSlot compares it with the
                // qualifier.
                slot.hourType = hour->name;
                day.slots.push_back(slot);
            }
            dayTypes.push_back(day);
        }
    if (const XmlNode* calendar = discriminatorChild(root, L"calendar"))
        readCalendar(*calendar);
}

void DiscriminatorDefinition::readCalendar(const XmlNode& calendar) {
    for (auto it = calendar.childrenBegin(); it != calendar.childrenEnd(); ++it) {
        const XCWString yearText = discriminatorChildText(**it, L"year", L"");
        wchar_t* end = nullptr;
        const long year = yearText.isEmpty() ? 0 : std::wcstol(yearText.data(), &end, 10);
        // The empty text must be tested first, since end is still null then. The whole text has to
        // be a number: "2024x" stops at the "x" and drops the calendar.
        if (yearText.isEmpty() || *end != L'\0' || year < 1999 || year > 2135)
            continue;
        DiscriminatorCalendar entry;
        entry.year = static_cast<int>(year);
        for (int m = 0; m < 12; ++m) {
            wchar_t monthName[16];
            // The numbers in the element names start at 1 and have no leading zero: month1 to
            // month12, day1 to day31. The array indexes start at 0.
            std::swprintf(monthName, 16, L"month%d", m + 1);
            const XmlNode* month = discriminatorChild(**it, monthName);
            for (int d = 0; d < 31; ++d) {
                // The array has no initial values, so the cell is set before either continue below
                // can leave it.
                entry.days[m][d] = -1;
                if (!month)
                    continue;
                wchar_t dayName[16];
                std::swprintf(dayName, 16, L"day%d", d + 1);
                const XmlNode* day = discriminatorChild(*month, dayName);
                if (!day)
                    continue;
                const XCWString& id = day->getText();
                // Stores the position, not the id: the third day type kept gives 2. An unknown id
                // leaves -1, and the first of two equal ids wins. Reordering dayTypes afterwards
                // would make these cells point at other day types.
                for (size_t k = 0; k < dayTypes.size(); ++k)
                    if (dayTypes[k].id == id) {
                        entry.days[m][d] = static_cast<int16_t>(k);
                        break;
                    }
            }
        }
        calendars.push_back(entry);
    }
}

void DiscriminatorDefinition::readConditions(const XmlNode& root) {
    const XmlNode* list = discriminatorChild(root, L"conditions");
    if (!list)
        return;
    for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"condition"))
            continue;
        DiscriminatorCondition condition;
        condition.id = discriminatorChildText(**it, L"id", L"");
        condition.name = discriminatorChildText(**it, L"name", L"");
        condition.expression = discriminatorChildText(**it, L"exp", L"");
        // The id is optional: the driver and the record sets find a
        // condition by its name.
        if (condition.name.isEmpty())
            continue;
        // Split here so that findCondition, which searches only conditions, never returns one with
        // an empty expression from a document read here.
        if (condition.expression.isEmpty())
            conditionsWithoutFormula.push_back(condition);
        else
            conditions.push_back(condition);
    }
}

int DiscriminatorDefinition::dayTypeIndexOn(const XCDateTime& local) const {
    // Must come before the lookup, because month and day less one are used directly as array
    // indexes.
    if (!local.isValid())
        return -1;
    const int year = local.getYear();
    // The first calendar of the year decides even when its cell is -1; a later one for the same
    // year is not asked.
    for (const DiscriminatorCalendar& calendar : calendars)
        if (calendar.year == year)
            return calendar.days[local.getMonth() - 1][local.getDay() - 1];
    return -1;
}

bool DiscriminatorDefinition::matchSlot(const XCWString& qualifier, const XCDateTime& local,
                                        XCDateTime& intervalFrom, XCDateTime& intervalTo) const {
    // Set before the first return, so both outputs have a defined value whatever the result.
    intervalFrom = emptySlotInterval();
    intervalTo = emptySlotInterval();
    const int index = dayTypeIndexOn(local);
    if (index < 0)
        return false;
    // Seconds are dropped: 07:59:59 is minute 479 and still belongs to a slot ending at 480.
    const int minute = local.getHour() * 60 + local.getMinute();
    for (const DiscriminatorSlot& slot : dayTypes[index].slots) {
        // The first slot holding the minute settles the answer. If its hour type is not the
        // qualifier, the result is false with that slot's interval, and later overlapping slots
        // are not tried.
        if (slot.from > minute || minute >= slot.to)
            continue;
        const XCDateTime midnight(local.getYear(), local.getMonth(), local.getDay(), 0, 0, 0, 0, 0);
        // The whole offset goes in as minutes. A slot from 1320 to 1440 on 5 March runs from 22:00
        // that day to 00:00 on 6 March.
        intervalFrom = midnight + XCTimeSpan(0, 0, slot.from, 0, 0, 0);
        intervalTo = midnight + XCTimeSpan(0, 0, slot.to, 0, 0, 0);
        return slot.hourType == qualifier;
    }
    return false;
}

// The pointer leads into the conditions vector, so it must not be used after clear, another load
// or a change to that vector.
const DiscriminatorCondition* DiscriminatorDefinition::findCondition(const XCWString& conditionName) const {
    for (const DiscriminatorCondition& condition : conditions)
        if (condition.name == conditionName)
            return &condition;
    return nullptr;
}
