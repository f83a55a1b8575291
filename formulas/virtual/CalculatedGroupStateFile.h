#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

class XCDriverVirtualCalculatedVariables;
class XCVirtualVariableCalculated;
class XmlDocument;
class XmlNode;

// The state file of a calculated-variables group, "<id>.xcal.xaux" of the
// configuration folder: the values users forced on variables that remember
// them ("forceVariable": id, lastValue) and, for a saving group, each
// counter's value and its formula's reading ("counterReading": name,
// formula, recordDate, value, reading), from which its counters resume
// after a stop, a reload or a crash. One change of the file at a time: the
// group's thread, the tick and stop load, change and replace it.
class CalculatedGroupStateFile {
public:
    explicit CalculatedGroupStateFile(XCDriverVirtualCalculatedVariables& group);

    // Configuration folder, id, ".xcal.xaux".
    XCWString stateFilePath() const;

    // Each counter of a saving group resumes from its kept value and
    // reading when they are not older than the group's last record and its
    // formula is the same; else it goes on from its last stored value, its
    // next reading being the reference. A group that does not save starts
    // its counters from 0.
    void loadInitialCounterValues();
    // Keeps each counter's value and its formula's reading now in the
    // state file, dated with the newest record the group knows (or is
    // about to write); a group that does not save or has no counter keeps
    // nothing.
    void keepCounterReadings(const XCDateTime& recordDate);
    // At a stop: the forced values as they are and the counters where the
    // thread left them, dated with the last record; a start goes on from
    // there.
    void keepOnStop();
    // After users forced values: the remembered ones, and the counters'
    // readings when a counter was forced (a start after a crash must not go
    // back to a value and reading kept before the force).
    void keepForcedValues(const std::vector<XCVirtualVariableCalculated*>& remembered, bool counterForced);

    // The state document: the file, or an empty "main".
    void loadStateFile(XmlDocument& document) const;
    bool saveStateFile(XmlDocument& document) const;

    // The forced value a variable remembers, kept in the document; null
    // when there is none.
    static const XmlNode* rememberedValue(const XmlDocument& document, const XCWString& id);

private:
    // Moves a state file that is there but cannot be read aside, with one
    // line that says so.
    void keepUnreadableStateFile(const XCWString& path) const;
    void rememberForcedValue(XmlDocument& document, XCVirtualVariableCalculated& calculated, bool remember);
    // Puts each counter's value and reading now into the document, dated;
    // false (the document untouched) when there is nothing to keep.
    bool rememberCounterReadings(XmlDocument& document, const XCDateTime& recordDate);
    // Saves the document, with a line when it cannot be.
    void saveOrReport(XmlDocument& document) const;

    XCDriverVirtualCalculatedVariables& m_group;
    mutable std::mutex m_stateFileMutex;
    // The state file cannot be read nor moved aside: it is not written.
    mutable std::atomic<bool> m_stateFileStuck{false};
    // The newest record date the group knows: its last record at the start,
    // then each record it writes. Guarded by m_stateFileMutex.
    XCDateTime m_lastRecordDate;
    // The counters were set up by a start and have not been kept by a stop
    // since: only then does a stop keep their readings. Guarded by
    // m_stateFileMutex.
    bool m_countersRunning = false;
};
