#pragma once

#include <memory>
#include <vector>

#include "datafiles/recordsets/XCLoggerInfo.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

class DiscriminatorDefinition;
class LoggerDataRecord;
class RecordCondition;
class XCLoggerData;

// Classifies local date-times by the slots of one hour type of a
// discriminator. The result of the last question holds over its slot's
// interval, so consecutive records of one slot cost one comparison.
class SlotMatcher {
public:
    SlotMatcher(const DiscriminatorDefinition* definition, const XCWString& hourType);

    bool isInSlot(const XCDateTime& local);

    const DiscriminatorDefinition* definition() const { return m_definition; }
    const XCWString& hourType() const { return m_hourType; }

private:
    const DiscriminatorDefinition* m_definition;
    XCWString m_hourType;
    bool m_lastResult;
    XCDateTime m_cachedFrom;
    XCDateTime m_cachedTo;
};

// One discriminated column: "discriminator@qualifier:[GOBACK@n:]device.variable".
struct DiscriminatorEntry {
    XCWString reference;
    XCWString discriminator;
    XCWString qualifier;
    XCWString device;
    XCWString variable;
    XCWString goBack; // the go-back count as text; empty without one
    int sourceColumn = -1;
    int targetColumn = -1;
    SlotMatcher* matcher = nullptr; // not owned
    std::unique_ptr<RecordCondition> condition;
    std::unique_ptr<XCLoggerInfo> conditionInfo;

    DiscriminatorEntry();
    ~DiscriminatorEntry();

    // Splits the reference; false for a malformed one.
    bool parse(const XCWString& text);
    // Compiles the condition the qualifier names, for a conditions
    // definition; a missing or failing one leaves no condition.
    void prepareCondition();
    // Writes the source row's value, 0 or nothing into the requesting set's
    // row of the same date (see XCLoggerDataDiscriminator::load).
    // conditionInfo and conditionRow give the condition's record context.
    void applyToRecord(const LoggerDataRecord& source, XCLoggerData& set, const XCLoggerInfo* conditionInfo,
                       const LoggerDataRecord* conditionRow, const XCDateTime& contextEnd);
};

// Loads the discriminated columns of a record set: the columns whose
// reference has a scope naming a discriminator document (".xdct") and a
// qualifier naming one of its hour types or conditions. A private set reads
// the underlying variables; each of their records is classified by the
// slot of its local date or by the condition at its date, and its value,
// 0, or nothing is written into the requesting set. Lives for one load of
// the requesting set.
//
// A discriminator whose document cannot be found or read leaves its columns
// empty and is logged once per load: writing 0 for each value would show
// invented data.
class XCLoggerDataDiscriminator {
public:
    XCLoggerDataDiscriminator();
    XCLoggerDataDiscriminator(const XCLoggerDataDiscriminator&) = delete;
    XCLoggerDataDiscriminator& operator=(const XCLoggerDataDiscriminator&) = delete;
    virtual ~XCLoggerDataDiscriminator();

    // Accepts a well-formed discriminated reference; the documents are
    // looked up in the configuration folder on the first column naming them.
    bool addVariable(const XCWString& reference);
    // Fills the discriminated columns of the set for [from, to); true.
    virtual bool load(XCLoggerData& set, const XCDateTime& from, const XCDateTime& to);

    void setZeroWhenMissing(bool flag) { m_info.setZeroWhenMissing(flag); }
    size_t entryCount() const { return m_entries.size(); }
    size_t matcherCount() const { return m_matchers.size(); }
    size_t definitionCount() const { return m_definitions.size(); }
    const XCLoggerInfo& info() const { return m_info; }

private:
    void loadCondition(DiscriminatorEntry& entry, XCLoggerData& set, XCLoggerData& source,
                       const XCDateTime& from, const XCDateTime& to);

    XCLoggerInfo m_info;
    std::vector<std::unique_ptr<DiscriminatorEntry>> m_entries;
    std::vector<std::unique_ptr<SlotMatcher>> m_matchers;
    std::vector<std::unique_ptr<DiscriminatorDefinition>> m_definitions;
};
