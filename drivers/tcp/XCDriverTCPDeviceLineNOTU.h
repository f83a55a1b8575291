#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "drivers/tcp/XCDriverTCPDevice.h"

class XCDriverConnectionRSLINE;
class XCDriverRSLineModule;

// The TCP gateway "LINENOTU" (and its kits "RSLINEGIMANKIT" and
// "RSLINEJUVAKIT"): a box that carries an RS-485 line of input/output modules
// over the network and offers a REST interface for its own set-up.
//
// The gateway owns two lines: a socket line of the configured channel type
// ("connectionRS"), which serves the line requests of other targets, and an
// RS line of modules (XCDriverConnectionRSLINE, from "connectionLine") over
// a generic line of the same channel type. The gateway is the RS line's only
// ordinary child: the line polls it (it reads nothing itself and only marks
// itself answered) and, within its turn, the modules it discovered on the
// bus. The modules' variables are the gateway's too: listings, the device
// state and forcing reach them through the gateway.
//
// Identification asks the REST interface for "/api/v1/device-info" with the
// configured credentials; only a gateway whose "SerialId" is the identifier
// of the type "LINENOTU" in the type table is taken. The credentials go to
// the gateway at login only and never into an answer or the log.
//
// Threads: the poll step and pending writes run in the RS line's polling
// thread; set-up requests in HTTP threads, serialised with the poll by the
// RS line's locks. The serial number the gateway reported is kept under a
// mutex of its own.
class XCDriverTCPDeviceLineNOTU : public XCDriverTCPDevice {
public:
    static const int kStation = 255;

    XCDriverTCPDeviceLineNOTU();
    // Stops a started gateway (bounded) and then deletes the RS line; a line
    // that still runs is left in place, never freed under its threads.
    ~XCDriverTCPDeviceLineNOTU() override;

    const wchar_t* getType() const override { return L"LINENOTU"; }

    // The device keys; "address", "socketCfg" (80), "type" ("ModbusTCP"),
    // "user", "password"; the socket line and the RS line of the channel
    // type; the RS line from a copy of "connectionLine" (with a "cadence",
    // 10 when it has none), the socket line from "connectionRS". The station
    // number becomes 255, in the application document too. 0 on failure
    // (logged); a second load throws CoreException code 0.
    int loadConfig(const XmlNode* element) override;
    // The gateway's keys, then its two lines as "connectionLine" and
    // "connectionRS", so that the element loads again as it was.
    int saveConfig(XmlNode* element) const override;

    // Starts the socket line, then the RS line. A start that fails leaves
    // the gateway stopped, so that the next start tries again.
    int start() override;
    // Stops both lines and waits (bounded) until both report themselves
    // stopped; a line that does not stop in time is logged.
    void stop() override;
    bool isStopped() override;
    bool waitStopped() override { return isStopped(); }

    // ---- variables: own, the socket line's, then the modules' (whose
    // handles carry the module's station in their second word) ----
    bool getVariableHandle(const wchar_t* name, VariableHandle& handle) override;
    void releaseVariableHandle(VariableHandle handle) override;
    int getVariableStatusByHandle(VariableHandle handle) override;
    bool getVariableValueByHandle(VariableHandle handle, XCValue& out) override;
    // A module's variable is read under its module's lock.
    bool getVariableValue(XCVSVariable* variable, XCValue& out) override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    bool getVariableDescription(VariableHandle handle, VariableInfo& out) override;
    bool forceVariableDouble(VariableHandle handle, double value) override;
    bool forceVariableByHandle(VariableHandle handle, const XCValue& value) override;
    // "STATUS" and "VDTTM" are the gateway's own; other names are asked of
    // the RS line first.
    XCVSVariable* findVariable(const wchar_t* name) const override;
    // The own variables and every module's as "<module>.<variable>".
    XCDriverVars::NameMap::iterator variablesByNameBegin() override;
    XCDriverVars::NameMap::iterator variablesByNameEnd() override;
    uint64_t variableNamesStamp() override;

    int pollStep(XCDriverConnection* line) override;
    int writePendingValues(XCDriverConnection* line) override;
    void onSecondTick(const XCDateTime& now) override;
    // The gateway keeps no records; its modules store theirs.
    void onStoreTick(const XCDateTime&) override {}
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;

    // The serial number the gateway reported and its modules (station and
    // module code).
    int writeDeviceInfoXml(XCString& out) override;
    // The gateway's own state, then its modules' under the gateway's name.
    bool writeDeviceStateXml(XmlDocument& document) override;
    void collectChildren(std::list<XCDriver*>& out) override;
    void onRenamed(const XmlNode* element) override;

    // Requests for the gateway itself go to the RS line (which calls
    // deviceRequest under its locks); every other target's to the socket
    // line. Without a socket line: 4112.
    int lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target, XmlDocument* document) override;
    // 1 and 29 read the set-up, 2 writes it; 4112 when the line is not open,
    // 4097 for other codes. Without a line (a request of the HTTP services
    // for the first-level driver) the request takes the way of lineRequest.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;

    bool identify(XCDriverConnection* line, bool presenceOnly) override;
    int verifyIdentity(XCDriverConnection* line) override;
    bool canSetBaudRate() const override { return false; }

    XCDriverConnectionRSLINE* getLine() const { return rsLine.get(); }
    // The "SerialNumber" of the last device information read; empty before.
    XCWString getReportedSerialNumber() const;

protected:
    bool createStdFile(const XCWString& path) override;

private:
    // The RS line; throws CoreException when there is none.
    XCDriverConnectionRSLINE& requireLine() const;
    // The module whose table holds the variable; null for any other.
    XCDriverRSLineModule* moduleOfVariable(const XCVSVariable* variable) const;
    void setReportedSerialNumber(const XCWString& serialNumber);
    int readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);
    int writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument* document);

    std::unique_ptr<XCDriverConnectionRSLINE> rsLine;
    XCWString gatewayAddress;
    int setupPort;
    XCWString channelType;
    XCWString user;
    XCWString password;
    const int expectedId;
    std::atomic<int> stoppedFlag;

    mutable std::mutex serialMutex;
    XCWString reportedSerialNumber;

    // The merged listing and what it was built from: rebuilt when the
    // module list or the names of a table changed (their name stamps), and
    // given a name stamp of its own then.
    std::mutex mergedMutex;
    XCDriverVars::NameMap mergedNames;
    std::vector<std::pair<const void*, uint64_t>> mergedSources;
    uint64_t mergedStamp = 0;
};
