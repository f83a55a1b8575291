#include "datafiles/recordsets/XCLoggerDataDiscriminator.h"

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/RecordCondition.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "drivers/framework/DriverSettings.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/DiscriminatorDefinition.h"

namespace {

// A condition may name discriminated columns itself, whose conditions load
// further sets; past this depth a column is left empty instead of letting
// a definition that names itself recurse without end.
const int kMaxDiscriminatorNesting = 4;
thread_local int t_discriminatorNesting = 0;

struct DiscriminatorNestingGuard {
    DiscriminatorNestingGuard() { ++t_discriminatorNesting; }
    ~DiscriminatorNestingGuard() { --t_discriminatorNesting; }
};

// A go-back count: decimal digits only, not zero.
bool isPositiveCount(const XCWString& text) {
    if (text.isEmpty())
        return false;
    bool nonZero = false;
    for (int32_t i = 0; i < text.length(); ++i) {
        const wchar_t c = text.data()[i];
        if (c < L'0' || c > L'9')
            return false;
        nonZero = nonZero || c != L'0';
    }
    return nonZero;
}

// The variable the column classifies: [GOBACK@n:]device.variable.
XCWString underlyingReference(const DiscriminatorEntry& entry) {
    XCWString out;
    if (!entry.goBack.isEmpty()) {
        out.appendChars(L"GOBACK@");
        out.append(entry.goBack);
        out.appendChar(L':');
    }
    out.append(entry.device);
    out.appendChar(L'.');
    out.append(entry.variable);
    return out;
}

} // namespace

// ------------------------------------------------------------- SlotMatcher

SlotMatcher::SlotMatcher(const DiscriminatorDefinition* definition, const XCWString& hourType)
    : m_definition(definition), m_hourType(hourType), m_lastResult(false),
      m_cachedFrom(1999, 1, 1, 0, 0, 0, 0, 0), m_cachedTo(1999, 1, 1, 0, 0, 0, 0, 0) {}

bool SlotMatcher::isInSlot(const XCDateTime& local) {
    if (m_cachedFrom <= local && local < m_cachedTo)
        return m_lastResult;
    m_lastResult = m_definition->matchSlot(m_hourType, local, m_cachedFrom, m_cachedTo);
    return m_lastResult;
}

// ------------------------------------------------------ DiscriminatorEntry

DiscriminatorEntry::DiscriminatorEntry() = default;
DiscriminatorEntry::~DiscriminatorEntry() = default;

bool DiscriminatorEntry::parse(const XCWString& text) {
    XCWString scope, qualifierPart, marker, count, devicePart, variablePart;
    splitGoBackVariableName(text, scope, qualifierPart, marker, count, devicePart, variablePart);
    if (scope.isEmpty() || qualifierPart.isEmpty() || devicePart.isEmpty() || variablePart.isEmpty())
        return false;
    if (!marker.isEmpty() || !count.isEmpty()) {
        if (!marker.equals(L"GOBACK") || !isPositiveCount(count))
            return false;
    }
    reference = text;
    discriminator = scope;
    qualifier = qualifierPart;
    device = devicePart;
    variable = variablePart;
    goBack = count;
    return true;
}

void DiscriminatorEntry::prepareCondition() {
    condition.reset();
    conditionInfo.reset();
    if (!matcher || matcher->definition()->type != DiscriminatorDefinition::Conditions)
        return;
    const DiscriminatorCondition* found = matcher->definition()->findCondition(qualifier);
    if (!found || found->expression.isEmpty())
        return;
    condition = compileRecordCondition(found->expression);
    if (!condition)
        return;
    conditionInfo.reset(new XCLoggerInfo());
    for (const XCWString& name : condition->variableReferences())
        conditionInfo->addVariable(name);
}

void DiscriminatorEntry::applyToRecord(const LoggerDataRecord& source, XCLoggerData& set,
                                       const XCLoggerInfo* contextInfo, const LoggerDataRecord* contextRow,
                                       const XCDateTime& contextEnd) {
    if (sourceColumn < 0 || targetColumn < 0 || !matcher)
        return;
    LoggerDataRecord* target = set.rawRecords().findOrInsertRecord(source.date);
    const LoggerDataRecord::Cell* cell = source.cell(sourceColumn);
    if (!target || !cell || !cell->isSet)
        return;
    const DiscriminatorDefinition& definition = *matcher->definition();
    bool in;
    if (definition.type == DiscriminatorDefinition::Slots) {
        in = matcher->isInSlot(XCDateTime::utcToLocal(source.date));
    } else {
        if (!condition)
            return;
        double result = 0.0;
        if (condition->evaluate(contextInfo, contextRow, source.date, contextEnd, result) != 0)
            return;
        in = result == 1.0;
    }
    if (in)
        target->setValue(targetColumn, cell->value);
    else if (definition.setZeroOutsideSlot)
        target->setDouble(targetColumn, 0.0);
}

// ----------------------------------------------- XCLoggerDataDiscriminator

XCLoggerDataDiscriminator::XCLoggerDataDiscriminator() = default;
XCLoggerDataDiscriminator::~XCLoggerDataDiscriminator() = default;

bool XCLoggerDataDiscriminator::addVariable(const XCWString& reference) {
    std::unique_ptr<DiscriminatorEntry> entry(new DiscriminatorEntry());
    if (!entry->parse(reference))
        return false;

    for (const auto& matcher : m_matchers)
        if (matcher->definition()->name == entry->discriminator && matcher->hourType() == entry->qualifier) {
            entry->matcher = matcher.get();
            break;
        }
    if (!entry->matcher) {
        const DiscriminatorDefinition* definition = nullptr;
        for (const auto& d : m_definitions)
            if (d->name == entry->discriminator) {
                definition = d.get();
                break;
            }
        if (!definition) {
            std::unique_ptr<DiscriminatorDefinition> loaded(new DiscriminatorDefinition());
            const DriverSettings* setup = DriverSettings::getInstance();
            if (!setup || !loaded->load(setup->getCfgPath(), entry->discriminator)) {
                loaded->name = entry->discriminator;
                logMessage(LogWarning,
                           L"Discriminator '%ls' has no readable definition; its columns stay empty",
                           entry->discriminator.data());
            }
            definition = loaded.get();
            m_definitions.push_back(std::move(loaded));
        }
        m_matchers.emplace_back(new SlotMatcher(definition, entry->qualifier));
        entry->matcher = m_matchers.back().get();
    }

    const XCWString source = underlyingReference(*entry);
    entry->sourceColumn = m_info.indexOfVariable(source);
    if (entry->sourceColumn < 0) {
        m_info.addVariable(source);
        entry->sourceColumn = m_info.variableCount() - 1;
    }
    entry->prepareCondition();
    m_entries.push_back(std::move(entry));
    return true;
}

bool XCLoggerDataDiscriminator::load(XCLoggerData& set, const XCDateTime& from, const XCDateTime& to) {
    if (m_info.variableCount() == 0)
        return true;
    if (t_discriminatorNesting >= kMaxDiscriminatorNesting) {
        logMessage(LogWarning, L"Discriminator conditions nest too deep; columns left empty");
        return true;
    }
    DiscriminatorNestingGuard nesting;

    XCLoggerData source;
    source.setInfo(m_info);
    source.setPeriod(from, to);
    // Binding drops variables that do not exist, so the columns are found
    // again in the private set's own info.
    for (auto& entry : m_entries) {
        entry->sourceColumn = source.info().indexOfVariable(underlyingReference(*entry));
        entry->targetColumn = set.info().indexOfVariable(entry->reference);
    }
    LoggerDataRecordList& rows = *source.recordsForPeriod(source.rawRecords().interval());
    set.lowerFirstPeriod(source.rawRecords().interval());

    for (auto& entry : m_entries) {
        if (!entry->matcher || !entry->matcher->definition()->isLoaded())
            continue;
        if (entry->matcher->definition()->type == DiscriminatorDefinition::Slots) {
            for (auto r = rows.begin(); r != rows.end(); ++r)
                entry->applyToRecord(*r, set, nullptr, nullptr, XCDateTime());
        } else {
            loadCondition(*entry, set, source, from, to);
        }
    }
    return true;
}

void XCLoggerDataDiscriminator::loadCondition(DiscriminatorEntry& entry, XCLoggerData& set,
                                              XCLoggerData& source, const XCDateTime& from,
                                              const XCDateTime& to) {
    if (!entry.condition || !entry.conditionInfo)
        return;
    LoggerDataRecordList& rows = source.rawRecords();
    const XCTimeSpan interval = set.rawRecords().interval();
    if (entry.conditionInfo->variableCount() == 0) {
        for (auto r = rows.begin(); r != rows.end(); ++r)
            entry.applyToRecord(*r, set, nullptr, nullptr, r->date + interval);
        return;
    }
    XCLoggerData conditionSet;
    conditionSet.setInfo(*entry.conditionInfo);
    conditionSet.lowerFirstPeriod(interval);
    conditionSet.setPeriod(from, to);
    LoggerDataRecordList& conditionRows = conditionSet.rawRecords();
    for (auto r = rows.begin(); r != rows.end(); ++r) {
        auto nearest = conditionRows.findNearestRecord(r->date);
        if (nearest == conditionRows.end())
            continue;
        entry.applyToRecord(*r, set, &conditionSet.info(), &*nearest, r->date + interval);
    }
}
