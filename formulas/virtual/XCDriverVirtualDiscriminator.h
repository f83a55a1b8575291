#pragma once

#include <cstdint>
#include <vector>

#include "foundation/sys/XCWorkerControl.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/DiscriminatorDefinition.h"
#include "formulas/FormulaProblem.h"
#include "formulas/virtual/XCDriverVirtual.h"

// A discriminator "R$DISC_<name>", made from a ".xdct" definition. In
// calendar mode it publishes, every second and in local time, which hour
// and day types apply now and for how long ("HOUR.<type>." and "DAY.<type>."
// NAME, STATE, TACT, TDEACT, TREACT); in conditions mode whether each named
// formula is true and since when ("COND.<name>." NAME, STATE, TACT). A
// condition whose formula cannot work (an empty one, a broken syntax, a
// variable no device has) is named in one line with the definition's file,
// and has no state until it works, which one line says as well.
class XCDriverVirtualDiscriminator : public XCDriverVirtual {
public:
    enum Mode { MODE_NONE = -1, MODE_CALENDAR = 0, MODE_CONDITIONS = 1 };

    // An hour or day type: its interval [start, end) as UTC instants,
    // invalid while none is known.
    struct STypeRecord {
        XCDateTime start;
        XCDateTime end;
        XCWString name;
        XCWString color;
        uint32_t firstCode = 0;
    };
    // A condition: the UTC instant its current true period began, invalid
    // while false; what was last said about a formula that cannot work.
    struct SConditionRecord {
        XCDateTime activation;
        XCWString name;
        XCWString expression;
        uint32_t firstCode = 0;
        FormulaProblemWatch problem;
    };

    XCDriverVirtualDiscriminator();
    ~XCDriverVirtualDiscriminator() override;

    // Reads the definition root: 1 accepted, 0 refused (calendar mode
    // without "hourTypes" or "dayTypes", conditions mode without
    // "conditions").
    int LoadCfg(const XmlNode* root);
    int loadConfig(const XmlNode* element) override { return LoadCfg(element); }
    int saveConfig(XmlNode* element) const override { return 0; }
    int start() override;
    int runStart() override;
    bool isStarted() const override;
    void stop() override;
    bool isStopped() override;
    const wchar_t* getType() const override { return L"R$DISC"; }
    bool matchesDeviceName(const wchar_t* name) const override;

    // One pass of the worker at the current instant (the wall clock).
    void tick();

    // The interval searches over the calendar, from the UTC instant p, on the
    // local days and wall-clock slots of the current zone. True with the
    // interval stored in the record; false leaves it unchanged.
    bool findNextHourInterval(const XCDateTime& p, STypeRecord& record) const;
    bool findNextDayInterval(const XCDateTime& p, STypeRecord& record) const;

    // The state an hour or day type ("HOUR.<name>", "DAY.<name>") had at a
    // UTC instant, worked out from the calendar: 1 inside one of its
    // intervals, else 0; -1 for an item the calendar does not keep (a
    // condition, whose past state is not kept, or an unknown name).
    int pastState(const XCWString& item, const XCDateTime& utc) const;

    int getMode() const { return m_mode; }
    int getHourTypeCount() const { return static_cast<int>(m_hourTypes.size()); }
    int getDayTypeCount() const { return static_cast<int>(m_dayTypes.size()); }
    int getConditionCount() const { return static_cast<int>(m_conditions.size()); }
    XCWString getHourTypeColor(const XCWString& name) const;
    XCWString getDayTypeColor(const XCWString& name) const;
    XCWString getDayTypeName(int index) const;
    XCWString getItemName(int index) const;

private:
    int loadCalendar(const XmlNode& root);
    int loadConditions(const XmlNode& root);
    void addTypeVariables(const wchar_t* prefix, STypeRecord& record, uint32_t& code, int count);
    void runCalendar(const XCDateTime& now);
    void runConditions(const XCDateTime& now);
    void publishTypes(std::vector<STypeRecord>& types, uint32_t nameCode, const XCDateTime& now);
    // Offers each dated entry of the calendar from the local time p's date on to visit
    // (day-type index, midnight of the date, whether it is p's date) until
    // it answers true.
    template <typename Visit> bool walkCalendar(const XCDateTime& p, Visit visit) const;
    static void* threadEntry(void* self);
    void threadMain();

    int m_mode;
    // The definition's file, named in the lines about its conditions.
    XCWString m_sourceFile;
    DiscriminatorDefinition m_definition;
    std::vector<STypeRecord> m_hourTypes;
    std::vector<STypeRecord> m_dayTypes;
    std::vector<SConditionRecord> m_conditions;
    XCWorkerControl m_control;
};
