#pragma once

#include <cstdint>

#include "foundation/sys/XCWorkerControl.h"
#include "foundation/time/XCTimeSpan.h"
#include "formulas/virtual/XCDriverVirtual.h"

class EventHistoryRecordSet;

// The system-variables driver "R$SYS": TEVE, whose history is the system
// events of the monthly system-event files, NEVE, the number of configured
// events that the event server writes, and a worker that refreshes the
// reading time and status every 3 s and watches the data disk every 5
// minutes (while space is short, one month of data goes per check).
class XCDriverVirtualSystemVariables : public XCDriverVirtual {
public:
    // How the disk watch sees the data folder; the engine fills it in.
    struct DiskWatch {
        // True when there is more free space than the configured minimum.
        bool (*hasEnoughSpace)() = nullptr;
        // Deletes the oldest month of data; false when only the current
        // month is left.
        bool (*removeOldestMonth)() = nullptr;
        // True when the configured minimum exceeds the whole file system.
        bool (*minimumBeyondFileSystem)() = nullptr;
    };
    static void installDiskWatch(const DiskWatch& watch);

    XCDriverVirtualSystemVariables();
    ~XCDriverVirtualSystemVariables() override;

    int loadConfig(const XmlNode* element) override { return 1; }
    int saveConfig(XmlNode* element) const override { return 0; }
    int start() override;
    int runStart() override;
    bool isStarted() const override;
    void stop() override;
    bool isStopped() override;
    const wchar_t* getType() const override { return L"R$SYS"; }
    bool matchesDeviceName(const wchar_t* name) const override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    int getVariableHistoryFlags(VariableHandle handle) override { return 1; }
    bool queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                           const XCDateTime& to) override;
    void writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) override;

    // The event server's way to publish the number of events: written at
    // once, whatever the variable's forceable flag says (clients' forces
    // go through the ordinary path and are refused).
    bool setEventCount(int count);

    // One disk check: posts LOW_FREE_DISK_SPACE and deletes the oldest
    // month while space is short, REMOVE_DATA_FILES_ERROR when nothing may
    // go. A minimum beyond the file system is a configuration error: logged,
    // nothing deleted.
    void checkDisk();

    // One month's system-event file read into the set; 0 when it cannot be
    // opened or the set has no TEVE column.
    int readSystemEventFile(EventHistoryRecordSet& records, const XCWString& path, const XCDateTime& from,
                            const XCDateTime& to);

private:
    static void* threadEntry(void* self);
    void threadMain();

    XCTimeSpan m_recordPeriod;
    XCWorkerControl m_control;
};
