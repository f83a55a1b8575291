#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

class XmlNode;

// A slot of a day type: [from, to) in minutes of the local day (0 to 1440,
// 1440 being the next midnight, which a "to" of 00:00 names as well)
// belonging to an hour type, kept by name. A slot whose end is not after its
// start holds no minute.
struct DiscriminatorSlot {
    int from = 0;
    int to = 0;
    XCWString hourType;
};

// An entry of "hourTypes": the hour types the slots name.
struct DiscriminatorHourType {
    XCWString id;
    XCWString name;
    XCWString color;
};

// A day type with its slots in file order.
struct DiscriminatorDayType {
    XCWString name;
    XCWString id;
    XCWString color;
    std::vector<DiscriminatorSlot> slots;
};

// The day types of one year: per month and day the index of a day type of
// the definition, -1 where none is given.
struct DiscriminatorCalendar {
    int year = 0;
    int16_t days[12][31];
};

// A named condition: a formula over other variables.
struct DiscriminatorCondition {
    XCWString id;
    XCWString name;
    XCWString expression;
};

// A discriminator document (".xdct" in the configuration folder), read
// into plain lists. Calendar mode: hour types, day types divided into
// slots, and a calendar giving the day type of each date. Conditions mode:
// named formulas.
//
// Entries that break the rules of the document (a day type without name or
// id, a slot naming no hour type, a year outside 1999 to 2135, a condition
// without name or formula) are dropped one by one; the rest is kept. A
// condition with a name and no formula is kept apart, for the driver to
// name. The record sets and the discriminator driver read the same
// documents through this class.
class DiscriminatorDefinition {
public:
    enum Type { Slots = 0, Conditions = 1 };

    // Of type slots, with setZeroOutsideSlot set and empty lists.
    DiscriminatorDefinition();

    // Finds the document of a discriminator reference in the folder and
    // reads it: the reference is the discriminator's name followed by five
    // characters (normally ".xdct"), which are cut before the search
    // (findDiscriminatorFile). The reference is kept as name. False, with
    // empty lists, when the reference is shorter than five characters, the
    // name holds a path separator, "..", a pattern character or a control
    // character, no document matches, or it cannot be read as XML.
    bool load(const XCWString& folder, const XCWString& reference);
    // Reads the document at the path; false, with empty lists, when it
    // cannot be read.
    bool loadFile(const XCWString& path);
    // Reads the definition from a document's root element (any name);
    // always true.
    bool read(const XmlNode& root);
    // Back to the state of a new definition; the name stays.
    void clear();

    // Whether a document was read by load, loadFile or read.
    bool isLoaded() const { return m_loaded; }

    // The slot of a local date-time. Takes the first calendar of the local
    // year, the day type of the date, then the first slot of that day type
    // (file order) with from <= minute of the day < to. Without one, false
    // with the interval [1999-01-01, 1999-01-01). With one, the interval is
    // that day at from to that day at to (the next midnight for 1440), and
    // the answer is whether the slot's hour type is the qualifier.
    bool matchSlot(const XCWString& qualifier, const XCDateTime& local, XCDateTime& intervalFrom,
                   XCDateTime& intervalTo) const;
    // Index in dayTypes of the day type of the local date; -1 when none.
    int dayTypeIndexOn(const XCDateTime& local) const;
    // The first condition with that name; null when none.
    const DiscriminatorCondition* findCondition(const XCWString& name) const;

    // "HH:MM" or "HHMM" as minutes (the first two characters hours, the
    // last two minutes); -1 for a text of another shape or beyond 24:00.
    static int parseTimeOfDay(const XCWString& text);

    XCWString name;
    Type type;
    bool setZeroOutsideSlot;
    std::vector<DiscriminatorHourType> hourTypes;
    std::vector<DiscriminatorDayType> dayTypes;
    std::vector<DiscriminatorCalendar> calendars;
    std::vector<DiscriminatorCondition> conditions;
    // The conditions with a name and an empty formula, in file order: left
    // out of conditions (nothing finds them by their name), kept so that the
    // driver can name them as formulas that cannot work.
    std::vector<DiscriminatorCondition> conditionsWithoutFormula;

private:
    void readSlots(const XmlNode& root);
    void readCalendar(const XmlNode& calendar);
    void readConditions(const XmlNode& root);

    bool m_loaded;
};
