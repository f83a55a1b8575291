#include "formulas/virtual/XCDriverVirtualDiscriminator.h"

#include <cwchar>
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <optional>

#include "formulas/XCEvaluator.h"
#include "formulas/XCPolaca.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/XCDriverVarsVirtualDiscriminator.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"

namespace {

const uint32_t kDiscStartLimitMs = 10000;
const uint32_t kDiscStopLimitMs = 10000;
const uint64_t kDiscPeriodMs = 1000;

enum DiscOffset : uint32_t { kDiscName = 0, kDiscState = 1, kDiscTact = 2, kDiscTdeact = 3, kDiscTreact = 4 };

XCWString discText(const XmlNode& node, const wchar_t* name) {
    XCWString text;
    node.getChildText(text, name, L"");
    return text;
}

bool hasDiscChild(const XmlNode& node, const wchar_t* name) {
    for (auto it = node.childrenBegin(); it != node.childrenEnd(); ++it)
        if ((*it)->getName().equals(name))
            return true;
    return false;
}

bool sameDate(const XCDateTime& a, const XCDateTime& b) {
    return a.getYear() == b.getYear() && a.getMonth() == b.getMonth() && a.getDay() == b.getDay();
}

// The whole seconds from earlier to later, rounded down.
double wholeSeconds(const XCDateTime& later, const XCDateTime& earlier) {
    return std::floor(later.toUnixTime() - earlier.toUnixTime() + 1e-7);
}

// The instant a local day's minute begins: a wall time the clocks repeat
// at the end of daylight saving is its first pass, one they skip the end of
// the gap. Bounds a day type's dates.
XCDateTime atMinute(const XCDateTime& midnight, int minutes) {
    return XCDateTime::firstInstantAtLocal(midnight + XCTimeSpan(0, 0, minutes, 0, 0, 0));
}

int64_t discUnixSeconds(const XCDateTime& t) {
    return static_cast<int64_t>(t.toUnixSeconds());
}

XCDateTime discAtUnixSeconds(int64_t seconds) {
    return XCDateTime(static_cast<double>(seconds));
}

// The zone's offset (local minus UTC, in seconds) at a UTC instant.
int64_t discOffsetAt(int64_t utc) {
    const XCDateTime local = XCDateTime::utcToLocal(discAtUnixSeconds(utc));
    return local.isValid() ? discUnixSeconds(local) - utc : 0;
}

// The instants around a local day, cut where the zone's offset changes:
// every instant whose local time falls on the day lies in [lo, hi), at the
// offset before the change up to it and at the one after from it on. One
// change is looked for, as zones change at most once in a day and a half.
struct DiscDayOffsets {
    int64_t lo = 0;
    int64_t change = 0;
    int64_t hi = 0;
    int64_t before = 0;
    int64_t after = 0;

    explicit DiscDayOffsets(const XCDateTime& midnight) {
        const int64_t wall = discUnixSeconds(midnight);
        // Offsets lie between -12 h and +14 h.
        lo = std::max<int64_t>(wall - 15 * 3600, XCDateTime::kUnixEpochOffset);
        hi = wall + 39 * 3600;
        before = discOffsetAt(lo);
        after = discOffsetAt(hi);
        change = hi;
        if (before == after)
            return;
        int64_t a = lo;
        while (change - a > 1) {
            const int64_t middle = a + (change - a) / 2;
            if (discOffsetAt(middle) == before)
                a = middle;
            else
                change = middle;
        }
        after = discOffsetAt(change);
    }

    // The UTC spans whose local time shows the wall-clock span [from, to)
    // of the day (naive local seconds): one at each offset that reaches
    // it, so a span inside the repeated hour gives two, one inside the
    // skipped hour none; pieces that touch are one span.
    template <typename Add> void spans(int64_t from, int64_t to, Add add) const {
        const int64_t firstStart = std::max(from - before, lo);
        const int64_t firstEnd = std::min(to - before, change);
        const int64_t secondStart = std::max(from - after, change);
        const int64_t secondEnd = std::min(to - after, hi);
        const bool first = firstStart < firstEnd;
        const bool second = secondStart < secondEnd;
        if (first && second && firstEnd == secondStart)
            add(firstStart, secondEnd);
        else {
            if (first)
                add(firstStart, firstEnd);
            if (second)
                add(secondStart, secondEnd);
        }
    }
};

} // namespace

XCDriverVirtualDiscriminator::XCDriverVirtualDiscriminator()
    : XCDriverVirtual(new XCDriverVarsVirtualDiscriminator()), m_mode(MODE_NONE) {
    setId(L"R$DISC");
    setName(L"R$DISC");
}

XCDriverVirtualDiscriminator::~XCDriverVirtualDiscriminator() {
    stop();
}

bool XCDriverVirtualDiscriminator::matchesDeviceName(const wchar_t* name) const {
    return nameIsOwn(L"R$DISC", name);
}

// ------------------------------------------------------------ configuration

int XCDriverVirtualDiscriminator::LoadCfg(const XmlNode* root) {
    if (root == nullptr)
        return 0;
    const XCWString name = concat(XCWString(L"R$DISC_"), discText(*root, L"name"));
    setId(discText(*root, L"id").data());
    setName(name.data());
    setDescription(L"");
    const XmlDocument* source = root->getDocument();
    m_sourceFile =
        source != nullptr && source->getPath() != nullptr ? XCWString(source->getPath()) : XCWString();
    m_definition.read(*root);
    m_definition.name = discText(*root, L"name");
    if (discText(*root, L"type").equals(L"CONDITIONS")) {
        m_mode = MODE_CONDITIONS;
        return loadConditions(*root);
    }
    m_mode = MODE_CALENDAR;
    return loadCalendar(*root);
}

void XCDriverVirtualDiscriminator::addTypeVariables(const wchar_t* prefix, STypeRecord& record,
                                                    uint32_t& code, int count) {
    static const struct {
        const wchar_t* suffix;
        int32_t type;
        int32_t unit;
        int32_t textId;
    } rows[] = {{L".NAME", XCVSValue::TypeWCHAR, 0, 355},
                {L".STATE", XCVSValue::TypeBYTE, 0, 24557},
                {L".TACT", XCVSValue::TypeINT, 16, 37009},
                {L".TDEACT", XCVSValue::TypeINT, 16, 37010},
                {L".TREACT", XCVSValue::TypeINT, 16, 37011}};
    record.firstCode = code;
    for (int i = 0; i < count; ++i) {
        const XCWString varName = concat(concat(XCWString(prefix), record.name), rows[i].suffix);
        XCVSVariable* variable = variables->addVariable(
            code + static_cast<uint32_t>(i), varName.data(), TextDescription().id(rows[i].textId).c_str(),
            rows[i].type, 7, rows[i].unit, 0, 0, XCDriverVars::kNotStored, -1);
        if (variable == nullptr)
            continue;
        variable->setFlagBits(2, 4, -1);
        if (i == kDiscName)
            variable->setValueWText(record.name);
        else if (i == kDiscState)
            variable->setValueDouble(0.0);
    }
    code += static_cast<uint32_t>(count);
}

int XCDriverVirtualDiscriminator::loadCalendar(const XmlNode& root) {
    if (!hasDiscChild(root, L"hourTypes") || !hasDiscChild(root, L"dayTypes"))
        return 0;
    uint32_t code = 2;
    for (const DiscriminatorHourType& hour : m_definition.hourTypes) {
        if (hour.name.isEmpty() || hour.color.isEmpty())
            continue;
        STypeRecord record;
        record.name = hour.name;
        record.color = hour.color;
        addTypeVariables(L"HOUR.", record, code, 5);
        m_hourTypes.push_back(record);
    }
    const XCWString discriminator = getName();
    for (const DiscriminatorDayType& day : m_definition.dayTypes) {
        // A slot over midnight is two slots, one on each date; one written
        // as a single slot ends before it begins and holds no time.
        for (const DiscriminatorSlot& slot : day.slots)
            if (slot.to <= slot.from)
                logMessage(
                    LogWarning,
                    L"Discriminator '%ls', day type '%ls': the slot %02d:%02d to %02d:%02d of '%ls' ends "
                    L"before it begins and holds no time; give a slot over midnight as two slots.",
                    discriminator.data(), day.name.data(), slot.from / 60, slot.from % 60, slot.to / 60,
                    slot.to % 60, slot.hourType.data());
        if (day.name.isEmpty() || day.color.isEmpty())
            continue;
        STypeRecord record;
        record.name = day.name;
        record.color = day.color;
        addTypeVariables(L"DAY.", record, code, 5);
        m_dayTypes.push_back(record);
    }
    variables->applyDisplayFormats();
    return 1;
}

int XCDriverVirtualDiscriminator::loadConditions(const XmlNode& root) {
    if (!hasDiscChild(root, L"conditions"))
        return 0;
    uint32_t code = 2;
    const auto add = [&](const DiscriminatorCondition& condition) {
        STypeRecord names;
        names.name = condition.name;
        addTypeVariables(L"COND.", names, code, 3);
        SConditionRecord record;
        record.name = condition.name;
        record.expression = condition.expression;
        record.firstCode = names.firstCode;
        m_conditions.push_back(record);
    };
    for (const DiscriminatorCondition& condition : m_definition.conditions)
        add(condition);
    // A condition written without its formula is no condition a gate can
    // use; it is kept here, without a state, so that its first tick names
    // it ("it is empty") as any other formula that cannot work. A name a
    // condition with a formula already has keeps that condition's variables.
    for (const DiscriminatorCondition& condition : m_definition.conditionsWithoutFormula)
        if (m_definition.findCondition(condition.name) == nullptr)
            add(condition);
    variables->applyDisplayFormats();
    return 1;
}

// ---------------------------------------------------------------- accessors

XCWString XCDriverVirtualDiscriminator::getHourTypeColor(const XCWString& name) const {
    for (const STypeRecord& record : m_hourTypes)
        if (record.name == name)
            return record.color;
    return XCWString();
}

XCWString XCDriverVirtualDiscriminator::getDayTypeColor(const XCWString& name) const {
    for (const STypeRecord& record : m_dayTypes)
        if (record.name == name)
            return record.color;
    return XCWString();
}

XCWString XCDriverVirtualDiscriminator::getDayTypeName(int index) const {
    if (index < 0 || index >= static_cast<int>(m_dayTypes.size()))
        return XCWString();
    return m_dayTypes[static_cast<size_t>(index)].name;
}

XCWString XCDriverVirtualDiscriminator::getItemName(int index) const {
    if (index < 0)
        return XCWString();
    if (m_mode == MODE_CALENDAR && index < static_cast<int>(m_hourTypes.size()))
        return m_hourTypes[static_cast<size_t>(index)].name;
    if (m_mode == MODE_CONDITIONS && index < static_cast<int>(m_conditions.size()))
        return m_conditions[static_cast<size_t>(index)].name;
    return XCWString();
}

// ---------------------------------------------------------- calendar search

template <typename Visit>
bool XCDriverVirtualDiscriminator::walkCalendar(const XCDateTime& p, Visit visit) const {
    const int year = p.getYear();
    for (const DiscriminatorCalendar& calendar : m_definition.calendars) {
        if (calendar.year < year)
            continue;
        const bool thisYear = calendar.year == year;
        for (int month = thisYear ? p.getMonth() : 1; month <= 12; ++month) {
            const bool thisMonth = thisYear && month == p.getMonth();
            for (int day = thisMonth ? p.getDay() : 1; day <= 31; ++day) {
                const int index = calendar.days[month - 1][day - 1];
                if (index < 0)
                    continue;
                // A day beyond the month's end runs into the next month.
                XCDateTime midnight;
                midnight.set(calendar.year, month, day, 0, 0, 0, 0, 0);
                if (!midnight.isValid())
                    continue;
                if (visit(index, midnight, thisMonth && sameDate(midnight, p)))
                    return true;
            }
        }
    }
    return false;
}

// The calendar gives local days and their slots in wall-clock minutes; a
// slot holds every instant whose local time shows one of its minutes, so it
// holds in both passes of a repeated hour and nowhere in a skipped one. The
// intervals are worked out and compared as UTC instants.
bool XCDriverVirtualDiscriminator::findNextHourInterval(const XCDateTime& p, STypeRecord& record) const {
    if (!p.isValid())
        return false;
    const int64_t after = discUnixSeconds(p);
    return walkCalendar(XCDateTime::utcToLocal(p), [&](int index, const XCDateTime& midnight, bool) {
        std::optional<DiscDayOffsets> day;
        std::map<int64_t, int64_t> found;
        for (const DiscriminatorSlot& slot : m_definition.dayTypes[static_cast<size_t>(index)].slots) {
            if (!(slot.hourType == record.name) || slot.to <= slot.from)
                continue;
            if (!day)
                day.emplace(midnight);
            const int64_t wall = discUnixSeconds(midnight);
            day->spans(wall + slot.from * 60, wall + slot.to * 60, [&](int64_t start, int64_t end) {
                if (end > after)
                    found[std::max(start, after)] = end;
            });
        }
        if (found.empty())
            return false;
        record.start = discAtUnixSeconds(found.begin()->first);
        record.end = discAtUnixSeconds(found.begin()->second);
        return true;
    });
}

bool XCDriverVirtualDiscriminator::findNextDayInterval(const XCDateTime& p, STypeRecord& record) const {
    if (!p.isValid())
        return false;
    int wanted = -1;
    for (size_t i = 0; i < m_definition.dayTypes.size(); ++i)
        if (m_definition.dayTypes[i].name == record.name) {
            wanted = static_cast<int>(i);
            break;
        }
    if (wanted < 0)
        return false;
    return walkCalendar(XCDateTime::utcToLocal(p), [&](int index, const XCDateTime& midnight, bool) {
        if (index != wanted)
            return false;
        // The interval runs to the next midnight (exclusive), so the last
        // second of the day is inside it.
        const XCDateTime start = atMinute(midnight, 0);
        const XCDateTime end = atMinute(midnight + XCTimeSpan(1, 0, 0, 0, 0, 0), 0);
        if (!start.isValid() || !end.isValid() || end <= p)
            return false;
        record.end = end;
        record.start = start < p ? p : start;
        return true;
    });
}

int XCDriverVirtualDiscriminator::pastState(const XCWString& item, const XCDateTime& utc) const {
    if (m_mode != MODE_CALENDAR || !utc.isValid())
        return -1;
    const bool hour = std::wcsncmp(item.data(), L"HOUR.", 5) == 0;
    if (!hour && std::wcsncmp(item.data(), L"DAY.", 4) != 0)
        return -1;
    STypeRecord record;
    record.name = XCWString(item.data() + (hour ? 5 : 4));
    bool known = false;
    for (const STypeRecord& type : hour ? m_hourTypes : m_dayTypes)
        known = known || type.name == record.name;
    if (!known)
        return -1;
    const bool found = hour ? findNextHourInterval(utc, record) : findNextDayInterval(utc, record);
    return found && !(utc < record.start) && utc < record.end ? 1 : 0;
}

// ---------------------------------------------------------------- the worker

void XCDriverVirtualDiscriminator::tick() {
    // Intervals and activations are held as UTC instants: local wall time
    // repeats an hour when daylight saving ends.
    XCDateTime now;
    now.setToNowUtc();
    if (m_mode == MODE_CONDITIONS)
        runConditions(now);
    else if (m_mode == MODE_CALENDAR)
        runCalendar(now);
    setLastReadingTime(now);
    setStatus(STATUS_OK);
}

void XCDriverVirtualDiscriminator::runCalendar(const XCDateTime& now) {
    // The intervals are worked out outside the driver mutex: only this
    // thread touches the records.
    for (STypeRecord& record : m_hourTypes) {
        if (record.end.isValidCalendarTime() && now < record.end)
            continue;
        if (!findNextHourInterval(now, record))
            record.start = record.end = XCDateTime();
    }
    for (STypeRecord& record : m_dayTypes) {
        if (record.end.isValidCalendarTime() && now < record.end)
            continue;
        if (!findNextDayInterval(now, record)) {
            record.start = record.end = XCDateTime();
            continue;
        }
        // Consecutive dates of the type make one interval.
        STypeRecord next = record;
        while (findNextDayInterval(record.end, next) && next.start == record.end && record.end < next.end)
            record.end = next.end;
    }
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    publishTypes(m_hourTypes, XCDriverVarsVirtualDiscriminator::kActiveHourName, now);
    publishTypes(m_dayTypes, XCDriverVarsVirtualDiscriminator::kActiveDayName, now);
}

void XCDriverVirtualDiscriminator::publishTypes(std::vector<STypeRecord>& types, uint32_t nameCode,
                                                const XCDateTime& now) {
    XCVSVariable* activeName = findVariableByCode(nameCode);
    if (activeName != nullptr)
        activeName->setValueWChars(L"");
    for (STypeRecord& record : types) {
        XCVSVariable* name = findVariableByCode(record.firstCode + kDiscName);
        XCVSVariable* state = findVariableByCode(record.firstCode + kDiscState);
        XCVSVariable* tact = findVariableByCode(record.firstCode + kDiscTact);
        XCVSVariable* tdeact = findVariableByCode(record.firstCode + kDiscTdeact);
        XCVSVariable* treact = findVariableByCode(record.firstCode + kDiscTreact);
        if (!state || !tact || !tdeact || !treact)
            continue;
        const bool known = record.start.isValidCalendarTime() && record.end.isValidCalendarTime();
        if (known && record.start <= now && now < record.end) {
            state->setValueDoubleAlias(1.0);
            tact->setValueDoubleAlias(wholeSeconds(now, record.start));
            tdeact->setValueDoubleAlias(wholeSeconds(record.end, now));
            treact->invalidateValue();
            if (activeName != nullptr && name != nullptr) {
                XCWString text;
                activeName->setValueWText(name->getValueWText(text));
            }
        } else {
            // No further interval: inactive, with nothing to count down to.
            state->setValueDoubleAlias(0.0);
            tact->setValueDoubleAlias(0.0);
            tdeact->invalidateValue();
            if (known)
                treact->setValueDoubleAlias(wholeSeconds(record.start, now));
            else
                treact->invalidateValue();
        }
    }
}

void XCDriverVirtualDiscriminator::runConditions(const XCDateTime& now) {
    // The formulas are evaluated before the driver mutex is taken, so a
    // condition may read this discriminator's own variables.
    enum Outcome { Untouched, False, True, Failing };
    std::vector<Outcome> outcomes(m_conditions.size(), Untouched);
    XCEvaluator evaluator;
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        SConditionRecord& record = m_conditions[i];
        evaluator.reset();
        evaluator.setExpression(record.expression);
        // A number counts as well as a comparison. A formula that cannot
        // work leaves the condition without a state; a variable without a
        // value leaves it as it was.
        double value = 0.0;
        int kind = 0;
        const int compiled = evaluator.compile();
        const int code = compiled == -1 ? -1 : evaluator.getPolaca().evaluateDouble(value, kind);
        const XCWString why = formulaEvaluationProblem(record.expression, code);
        XCWString owner(L"discriminator '");
        owner.append(getName());
        owner.append(L"', condition '");
        owner.append(record.name);
        owner.append(L"'");
        record.problem.update(m_sourceFile, owner, record.expression, why, L"the condition has no state");
        if (!why.isEmpty())
            outcomes[i] = Failing;
        else if (code == 0)
            outcomes[i] = value > 0.0 ? True : False;
    }
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    XCVSVariable* activeName = findVariableByCode(XCDriverVarsVirtualDiscriminator::kActiveHourName);
    if (activeName != nullptr)
        activeName->setValueWChars(L"");
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        SConditionRecord& record = m_conditions[i];
        XCVSVariable* name = findVariableByCode(record.firstCode + kDiscName);
        XCVSVariable* state = findVariableByCode(record.firstCode + kDiscState);
        XCVSVariable* tact = findVariableByCode(record.firstCode + kDiscTact);
        if (outcomes[i] == Untouched || !state || !tact)
            continue;
        if (outcomes[i] == Failing) {
            record.activation = XCDateTime();
            state->invalidateValue();
            tact->invalidateValue();
        } else if (outcomes[i] == True) {
            state->setValueDoubleAlias(1.0);
            if (record.activation.isValid()) {
                tact->setValueDoubleAlias(wholeSeconds(now, record.activation));
            } else {
                record.activation = now;
                tact->setValueDoubleAlias(0.0);
            }
            if (activeName != nullptr && name != nullptr) {
                XCWString text;
                activeName->setValueWText(name->getValueWText(text));
            }
        } else {
            record.activation = XCDateTime();
            state->setValueDoubleAlias(0.0);
            tact->setValueDoubleAlias(0.0);
        }
    }
}

int XCDriverVirtualDiscriminator::start() {
    return runStart();
}

int XCDriverVirtualDiscriminator::runStart() {
    const int state = m_control.state();
    if (state == XCWorkerControl::RUNNING || state == XCWorkerControl::STARTING)
        return 1;
    setStatus(STATUS_NOINIT);
    setSelectionFlagBits(4, 2, -1);
    const XCWorkerControl::StartResult result = m_control.start(&threadEntry, this, kDiscStartLimitMs);
    if (result != XCWorkerControl::STARTED) {
        const XCWString name = getName();
        logMessage(LogErr, L"Discriminator '%ls': the worker could not be started!", name.data());
        if (result == XCWorkerControl::START_TIMED_OUT)
            stop();
        return 0;
    }
    setStatus(STATUS_OK);
    return 1;
}

bool XCDriverVirtualDiscriminator::isStarted() const {
    return m_control.state() != XCWorkerControl::STARTING;
}

void XCDriverVirtualDiscriminator::stop() {
    m_control.requestStop();
    if (!m_control.waitStopped(kDiscStopLimitMs)) {
        const XCWString name = getName();
        logMessage(LogErr, L"Discriminator '%ls': the worker did not stop in time!", name.data());
        m_control.join(L"Discriminator");
    }
}

bool XCDriverVirtualDiscriminator::isStopped() {
    const int state = m_control.state();
    return state == XCWorkerControl::IDLE || state == XCWorkerControl::STOPPED;
}

void* XCDriverVirtualDiscriminator::threadEntry(void* self) {
    static_cast<XCDriverVirtualDiscriminator*>(self)->threadMain();
    return nullptr;
}

void XCDriverVirtualDiscriminator::threadMain() {
    if (!m_control.markRunning()) {
        m_control.markStopped();
        return;
    }
    while (!m_control.stopRequested()) {
        try {
            tick();
        } catch (const std::exception& e) {
            logMessage(LogErr, L"Discriminator: %s", e.what());
        } catch (...) {
            logMessage(LogErr, L"Discriminator: unexpected error!");
        }
        m_control.waitForStopRequest(kDiscPeriodMs);
    }
    m_control.markStopped();
}
