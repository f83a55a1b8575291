#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "formulas/virtual/XCDriverVirtual.h"
#include "model/values/XCVSFlagSet.h"

class CalculatedGroupCycle;
class CalculatedGroupRecords;
class CalculatedGroupStateFile;
class XCVirtualVariableCalculated;
class XCWorkerControl;

// A calculated-variables group "R$CAL_<name>", one "variablesGroup" element
// of "default.xcal". It publishes one variable per configured formula; a
// thread of its own evaluates them all in a loop and applies the values
// users force (remembered across restarts in its state file "<id>.xcal.xaux"
// of the configuration folder when asked to). A saving group writes one record a
// period into its monthly virtual data files and answers history requests
// from them; its counters resume after a stop, a reload or a crash from a
// value they held and their formula's reading then, kept in the same
// state file, so that what their formula grew by meanwhile is counted; a group that does not save
// computes its history on demand from the history of the variables its formulas read. Either way a counter or
// an incremental variable (and one condensed as DIFFERENTIAL) is answered as the increments of its readings:
// the stored ones, or its formula over its sources' readings at each of their rows, a running total's
// readings being its increments summed.
class XCDriverVirtualCalculatedVariables : public XCDriverVirtual {
public:
    XCDriverVirtualCalculatedVariables();
    // The zone's form: its own table, and the zone flag for the log line.
    XCDriverVirtualCalculatedVariables(XCDriverVars* variables, bool zone);
    ~XCDriverVirtualCalculatedVariables() override;

    // Reads the group element: false without "variables", or when the id or
    // the name could lead out of the configuration or the data folder.
    bool LoadCfg(const XmlNode* element);
    int loadConfig(const XmlNode* element) override { return LoadCfg(element) ? 1 : 0; }
    int saveConfig(XmlNode* element) const override { return 0; }
    int start() override;
    int runStart() override;
    bool isStarted() const override;
    void stop() override;
    bool isStopped() override;
    void onSecondTick(const XCDateTime& now) override;
    const wchar_t* getType() const override { return L"R$CAL"; }
    bool matchesDeviceName(const wchar_t* name) const override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    bool getVariableDescription(VariableHandle handle, VariableInfo& out) override;
    int getVariableHistoryFlags(VariableHandle handle) override { return 1; }
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;
    // The history of a group that does not save, from its sources' records
    // of [from, to): a variable answered as its increments grows, at each row
    // that records any of its sources, by its formula's growth over their
    // readings (the first such row from the readings before it when all were
    // known; a falling reading is a wrap or a reset, as in stored records); any
    // other variable is its formula over each row.
    bool computeOnTheFly(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to);

    // The calculated variable of the handle; null when there is none.
    XCVirtualVariableCalculated* findCalculatedVariable(uint64_t handle) const;
    int getCalculatedVariableCount() const { return static_cast<int>(m_calculated.size()); }
    // The pause after each cycle: 50 + 950 x min(n / 200, 1) ms.
    void computeThreadSleep(int variables);
    unsigned getThreadSleep() const;
    bool isSaving() const { return m_save; }
    bool isZone() const { return m_zone; }
    // The file the group was read from, named in the lines about its
    // formulas: the path of the element's document (LoadCfg), or the one a
    // zone sets.
    const XCWString& getSourceFile() const { return m_sourceFile; }
    // "calculated variables group '<name>', variable '<variable>'" (a
    // zone's: "zone '<name>', ..."), the owner in the lines about its
    // formulas.
    XCWString formulaOwner(const XCVSVariable& variable) const;
    void setSourceFile(const XCWString& path) { m_sourceFile = path; }
    XCTimeSpan getPeriod() const;
    XCDateTime getNextStoreTime() const;
    // The path of the state file, which keeps the remembered forced values
    // and the counters' readings: configuration folder, id, ".xcal.xaux".
    XCWString stateFilePath() const;
    // The bits 2, 4, 5 and 6 from which every result's flags start.
    static const XCVSFlagSet& mask();

    // One cycle of the thread (forced values, flags when due, evaluation,
    // publication); tests run it directly.
    void runCycle();
    // Tests only: a hook the group's thread calls with its control before
    // its first cycle (CalculatedGroupCycle::setFirstCycleHook).
    void setFirstCycleHook(std::function<void(XCWorkerControl&)> hook);
    // Writes the periodic record for the time from the current snapshot;
    // false when the data file could not be opened, created or written.
    // Before the record, each counter's value and reading are kept in the
    // state file, dated with the record.
    bool writeRecord(const XCDateTime& time);

    // How long stop waits for the group's thread.
    static constexpr uint32_t kStopLimitMs = 10000;

private:
    // The parts that read the group element, run its thread, keep its state
    // file, write and read its records and work its history out on the fly.
    friend class CalculatedGroupConfig;
    friend class CalculatedGroupCycle;
    friend class CalculatedGroupStateFile;
    friend class CalculatedGroupRecords;
    friend class CalculatedGroupOnTheFly;

    bool m_zone;
    XCWString m_sourceFile;
    bool m_hasVariables;
    bool m_save;
    // The configuration was accepted: only then is the state file written
    // (its name comes from the id).
    bool m_configLoaded;
    std::map<uint64_t, std::unique_ptr<XCVirtualVariableCalculated>> m_calculated;
    std::unique_ptr<CalculatedGroupCycle> m_cycle;
    std::unique_ptr<CalculatedGroupStateFile> m_stateFile;
    std::unique_ptr<CalculatedGroupRecords> m_records;
};
