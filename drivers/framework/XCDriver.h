#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "drivers/framework/StoreSnapshotEntry.h"
#include "drivers/framework/XCDriverUses.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CMutex.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSFlagSet.h"

class CSyncLock;
class XCDriverConnection;
class EventHistoryRecordSet;
class HistoryRecordSet;
class RemoteEventRecordSet;
class XCHttpRequestHeader;
class XCHttpResponse;
class XCHttpTaskProgress;
class XCModBusTransaction;
class XCValue;
class XCVSVariable;
class XmlDocument;
class XmlNode;
class RemoteEventsSource;
struct VariableInfo;

// The base of every driver: lines, device drivers, containers, virtual
// drivers and shells. A driver is a named unit that owns a table of
// variables and answers for them. Its own state lives in variables of that
// table: NAME, DESCRIPTION, VDTTM (time of the last complete reading) and
// STATUS.
//
// Locks: `driverMutex` guards the variables' values (every base operation
// that reads, sets, forces, resets or tests a variable takes it);
// `statusMutex` the value of STATUS (also when it is read or set by its
// handle like any other value); `lookupMutex` the turning of a name into
// a handle; `fileMutex` is for the models' data-file work. Readers of the
// whole state first take one of 50 use permits; exclusive rebuilds take all
// of them, then `driverMutex`. Every wait is bounded (kLockWaitMs); a wait
// that runs out is logged and the operation answers as for a missing
// variable.
//
// Every driver is in one of the registry's lists (ordinary, virtual, other)
// from the end of its constructor to its destructor; once registered
// (registerName) it is found by name and by id (see XCDriverRegistry.h).
class XCDriver {
public:
    // Status codes: the values of the STATUS variable.
    enum Status : int {
        STATUS_OK = 1,
        STATUS_NO_STATUS_VARIABLE = 2,
        STATUS_NOINIT = 4,
        STATUS_ZMODEM = 17,
        STATUS_BADCONNECTION = 18,
        STATUS_PLAY = 33,
        STATUS_TIMEOUT = 34,
        STATUS_STOP = 65,
        // A device answered but is not the configured model.
        STATUS_OTHER_MODEL = 66,
        STATUS_DOWNLOAD_FILE = 129,
        STATUS_BADPHASE = 130,
        STATUS_COMM_DISABLED = 257,
        STATUS_BADVERSION = 258,
        STATUS_BATTERY_WARNING = 513,
        STATUS_SDERROR = 514,
        STATUS_WARNING = 1026,
        // The device's server answered with a refusal of the login.
        STATUS_REFUSED = 2050,
    };

    // Results of device and line requests.
    enum RequestResult : int {
        REQUEST_DONE = 0,
        REQUEST_UNSUPPORTED = 4097,
        REQUEST_LOCK_TIMEOUT = 4098,
        REQUEST_NO_ANSWER = 4100,
        REQUEST_OTHER_DEVICE = 4104,
        REQUEST_LINE_UNUSABLE = 4112,
    };

    // Kinds given to the constructor; they choose the registry list.
    enum Kind : int { KIND_ORDINARY = 0, KIND_VIRTUAL = 1, KIND_OTHER = 2 };

    // Low 32 bits: the variable code; high 32 bits: 0.
    typedef uint64_t VariableHandle;

    // Use permits of a driver.
    static constexpr int kUsePermits = 50;
    // The longest wait for one of the driver's locks.
    static constexpr uint32_t kLockWaitMs = 10000;

    // Takes over the table (never null: a null table throws
    // Domain::CoreExceptionNS::CoreException code 0) and lets it create its
    // variables; joins the registry list of the kind.
    XCDriver(XCDriverVars* variables, int kind);
    // Leaves its list and every registry entry that points at it, whatever
    // its name and id are now.
    virtual ~XCDriver();
    XCDriver(const XCDriver&) = delete;
    XCDriver& operator=(const XCDriver&) = delete;

    // ---- status and request codes ----

    // "STATUS_OK" ... for the status codes; "STATUS_TIMEOUT" for 34, 66 and
    // every code without a name of its own.
    static const char* statusName(int status);
    // The language text id that the HTTP services show for a request result
    // (35096 for 4097 ...); 35101 for codes without one, 0 for 0.
    static int requestResultTextId(int result);

    // ---- Modbus exchanges with retries ----
    // Each builds the request into the caller's transaction and runs it on
    // the line, up to `tries` times, until one answer is OK; no pause of its
    // own between tries. False when no try succeeded (the transaction keeps
    // the last try's status) or tries <= 0 (nothing sent).
    static bool readRegistersWithRetry(XCModBusTransaction& transaction, XCDriverConnection* line, int slave,
                                       int first, int count, int function, int tries);
    static bool readBitsWithRetry(XCModBusTransaction& transaction, XCDriverConnection* line, int slave,
                                  int first, int count, int function, int tries);
    // data: 2 bytes per register, high byte first. Function 16, or 6.
    static bool writeRegistersWithRetry(XCModBusTransaction& transaction, XCDriverConnection* line, int slave,
                                        int first, int count, const uint8_t* data, int function, int tries);

    // ---- use permits ----

    // A negative time-out waits without limit. A thread that holds a use
    // (or every use) takes another at once; others wait while every use is
    // collected or held (XCDriverUses). A use is given back by the thread
    // that took it.
    bool acquireUse(int timeoutMs);
    bool releaseUse();
    // Takes every use: new readers wait from the start, and the collector
    // waits for the uses of other threads taken before to come back; one
    // caller at a time.
    void acquireAllUses();
    void releaseAllUses();

    // ---- the variable table (no lock taken: callers that change the
    // table hold driverMutex themselves) ----

    // Deletes every variable but NAME and DESCRIPTION and forgets the cached
    // STATUS and VDTTM variables.
    bool clearVariables();
    void getStorePeriod(XCTimeSpan& out) const { out = storePeriod(); }
    // The period of the device's records. A device may set it at
    // identification on its poll thread while requests read it, so it is
    // kept as one atomic count of seconds.
    XCTimeSpan storePeriod() const { return XCTimeSpan(0, 0, 0, storePeriodSeconds.load(), 0, 0); }
    void getFirstDataTime(XCDateTime& out) const { out = firstDataTime; }
    void getLastDataTime(XCDateTime& out) const { out = lastDataTime; }
    XCVSVariable* findVariableByCode(uint32_t code) const;
    XCVSVariable* findVariableByHandle(VariableHandle handle) const;
    bool hasVariableHandle(VariableHandle handle) const;
    // The code of the named variable; kNoCode when there is none.
    static constexpr uint32_t kNoCode = 0xFFFFFFFFu;
    uint32_t getVariableCode(const wchar_t* name) const;
    // The variable at the structured code of the fields, found the way the
    // table's family cursor finds it (mode as the cursor takes it).
    XCVSVariable* findVariableByFields(int32_t mode, int32_t family, int32_t valueType, int32_t phase,
                                       int32_t balance) const;
    // The same with family and cardinal only (the cursor's cardinal mode).
    XCVSVariable* findVariableByParts(int32_t family, int32_t cardinal) const;
    // The name of the variable findVariableByParts finds, copied under a
    // use permit (for a thread other than the driver's: a driver that
    // rebuilds its table takes every permit first); empty when none.
    XCWString variableNameByParts(int32_t family, int32_t cardinal);
    bool removeVariable(uint32_t code);
    XCDriverVars* getVariables() const { return variables.get(); }

    static VariableHandle makeHandle(uint32_t code) { return static_cast<VariableHandle>(code); }
    static uint32_t handleCode(VariableHandle handle) { return static_cast<uint32_t>(handle & 0xFFFFFFFFu); }

    // ---- registry ----

    // Enters the driver in the registry under its current name and id,
    // replacing whatever driver held those keys; entries it held under an
    // earlier name or id go away.
    void registerName();

    // ---- identity ----

    virtual void setId(const wchar_t* id);
    virtual XCWString getId() const;
    // The revision a driver takes from the "revision" text of its
    // configuration: the text, or the null GUID's text for an empty one.
    static XCWString revisionFromText(const XCWString& text);
    virtual void setRevision(const wchar_t* revision);
    virtual XCWString getRevision() const;
    // Also the text of the NAME variable.
    virtual void setName(const wchar_t* name);
    virtual XCWString getName() const;
    virtual void setSelectionFlags(const XCVSFlagSet& flags);
    // Clears the set, then sets the bit numbers up to the terminating -1 (the
    // first argument is always a bit). A bit outside 0..33 throws
    // std::out_of_range after the set was cleared.
    virtual void setSelectionFlagBits(int first, ...);
    // A copy of the set: a start or identification on the poll thread may
    // set it while a request reads it.
    virtual XCVSFlagSet getSelectionFlags() const { return XCVSFlagSet(selectionFlags.load()); }
    // Also the text of the DESCRIPTION variable.
    virtual void setDescription(const wchar_t* description);
    virtual XCWString getDescription() const;
    // A new random change GUID.
    virtual void markChanged();
    virtual XCGuid getChangeGuid() const;
    virtual void setChangeGuid(const XCGuid& guid);
    virtual const wchar_t* getEmptyText() const { return L""; }
    // Run by releaseDriver under the registry mutex.
    virtual void onRelease() {}

    // ---- status ----

    // The STATUS variable's value; 2 without a STATUS variable, 0 when no
    // use permit or lock came in time.
    virtual int getStatus();
    // Sets STATUS. Entering an out-of-reach status (34, or 18) from another
    // status invalidates the values (all but NAME, DESCRIPTION, STATUS and
    // VDTTM, or those getVariableCodes lists): a device out of reach has no
    // values until its next reading. Entering 34 also logs and posts the
    // communication-error system event. False without a STATUS variable, or
    // without VDTTM on entering 34 or 18.
    virtual bool setStatus(int status);
    // Writes VDTTM (nothing without one).
    virtual void setLastReadingTime(const XCDateTime& time);

    // ---- variables by handle ----

    // True and {code, 0} when the name is in the table and enabled.
    virtual bool getVariableHandle(const wchar_t* name, VariableHandle& handle);
    virtual void releaseVariableHandle(VariableHandle handle) {}
    virtual int getVariableStatusByHandle(VariableHandle handle);
    // 0 for null; else the current value's status.
    virtual int getVariableStatus(XCVSVariable* variable);
    virtual bool isVariableEnabledByHandle(VariableHandle handle);
    virtual bool getVariableValueByHandle(VariableHandle handle, XCValue& out);
    virtual bool getVariableValue(XCVSVariable* variable, XCValue& out);
    // forceVariableByHandle with a number.
    virtual bool forceVariableDouble(VariableHandle handle, double value);
    // Under driverMutex, forceVariable; false for an unknown code.
    virtual bool forceVariableByHandle(VariableHandle handle, const XCValue& value);
    // The base setVariableValueByHandle with a number.
    virtual bool setVariableDouble(VariableHandle handle, double value);
    virtual bool setVariableValueByHandle(VariableHandle handle, const XCValue& value);
    // Sets the current value (a computed value, not a device write); false
    // for null or a disabled variable.
    virtual bool setVariableValue(XCVSVariable* variable, const XCValue& value);
    virtual int getVariableCount() const;
    virtual bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out);
    virtual bool getVariableDescription(VariableHandle handle, VariableInfo& out);
    // In which kinds of data file the history lies: 1, the periodic records.
    virtual int getVariableHistoryFlags(VariableHandle handle) { return 1; }
    // The name borne by the data files that hold the variable's records
    // (the "<name>" of getDataFilePath's paths), which the record look-ups
    // search: empty here, a driver keeping no such files of its own.
    virtual XCWString getVariableFileName(VariableHandle handle);
    // Resets every variable but NAME and DESCRIPTION.
    virtual bool resetAllVariables();
    // Invalidates the current value; false for an unknown code.
    virtual bool resetVariable(VariableHandle handle);

    // ---- flags ----

    virtual void setCommEnabled(bool enabled) { commEnabled.store(enabled); }
    virtual bool isCommEnabled() const { return commEnabled.load(); }
    virtual void setHistoric(bool enabled) { historic.store(enabled); }
    virtual bool isHistoric() const { return historic.load(); }
    virtual void setVisible(bool enabled) { visible.store(enabled); }
    virtual bool isVisible() const { return visible.load(); }
    virtual bool isRemoteSessionActive() const { return false; }
    // Remote-engine drivers: the address is that of the server this driver
    // connects to (producer documents naming the driver are taken only from
    // there).
    virtual bool isRemoteServerAddress(const XCString& ip) const {
        (void)ip;
        return false;
    }
    // Remote-engine drivers: the server this driver mirrors does not
    // answer now (out of reach, or its last exchange went unanswered), so
    // that what only it can give (a device's set-up, a selection it did not
    // give before) cannot be had; false here.
    virtual bool isRemoteServerSilent() { return false; }
    // Remote-engine drivers: the HTTP status (401, 403) with which the
    // server this driver mirrors refuses its login now, so that what only
    // that server can give is said refused, not missing; 0 here.
    virtual int remoteRefusedStatus() { return 0; }
    // Whether the records of the variable (its local name) up to the
    // instant may not all be here yet: a remote server's records still
    // being copied. A driver's own records are all here.
    virtual bool recordsNotCopiedBefore(const XCWString& variable, const XCDateTime& until) { return false; }
    // Remote-engine drivers: events deliveries naming this driver come from
    // its server only, proven each by itself (EventsDeliveryProof).
    virtual bool isRemoteEventsProducer() const { return false; }
    // Remote-engine drivers that listen to their server's events: its
    // events stay listed here while it is out of reach or restarting (its
    // next full list replaces them), not only while it has us as listener.
    virtual bool keepsRemoteEvents() const { return false; }
    // Remote-engine drivers: the driver's status while its server does not
    // answer it (out of reach, refusing its login), so that the events it
    // keeps of that server can be told as of a server out of reach; 0 while
    // the server answers, and for every other driver.
    virtual int remoteReachStatus() { return 0; }
    // Remote-engine drivers: whether the head of an events delivery proves
    // it is its server's: the proof holds for the key of the latest listener
    // registration, for that target and body length, with a count this
    // driver has not taken. Nothing is taken.
    virtual bool admitsEventsDelivery(const XCString& proof, const XCString& target, long long length) const {
        (void)proof;
        (void)target;
        (void)length;
        return false;
    }
    // The same over the whole delivery; when it holds its count is taken,
    // so that the same delivery proves nothing a second time.
    virtual bool takeEventsDelivery(const XCString& proof, const XCString& target, const char* body,
                                    size_t length) {
        (void)proof;
        (void)target;
        (void)body;
        (void)length;
        return false;
    }
    // What a command handed on to another server (forwardForcedValues,
    // forwardResets, acknowledgeEvents) gives when that server did not
    // answer it with a status: kForwardHere, it is no such command (it is
    // carried out here); kForwardUnanswered, nothing was sent because the
    // other server does not answer; kForwardBusy, nothing was sent because
    // its requests before this one, answered one after another, held the
    // exchange; kForwardHeld, nothing was sent because the one request
    // before this one held the exchange unanswered for the whole wait (a
    // server that hangs or is slow to answer it); kForwardUnknown, it was
    // sent and no answer came, so it may have been carried out. Every other
    // result is the HTTP status the other server answered.
    static constexpr int kForwardHere = -1;
    static constexpr int kForwardUnanswered = 0;
    static constexpr int kForwardBusy = 1;
    static constexpr int kForwardUnknown = 2;
    static constexpr int kForwardHeld = 3;

    // Remote-engine drivers: acknowledges the event of the remote server on
    // behalf of the request: the status the remote server answered (2xx
    // done) with its words in `words`, or a kForward code; kForwardHere
    // here, where there is no remote server.
    virtual int acknowledgeEvents(const XCHttpRequestHeader& head, const XCWString& eventId,
                                  XCString& words) {
        (void)head;
        (void)eventId;
        (void)words;
        return kForwardHere;
    }

    // ---- children ----

    virtual void addChild(XCDriver* driver) {}
    virtual void removeChild(XCDriver* driver) {}

    // ---- configuration ----

    // Reads "id", "revision" (empty: the null GUID's text), "name",
    // "description", "commEnabled", "historic" and "visible" (true exactly
    // for "T", default "T"). 0 for a null element, else 1.
    virtual int loadConfig(const XmlNode* element);
    // Writes the same keys ("T"/"F"). 0 for a null element, else 1.
    virtual int saveConfig(XmlNode* element) const;
    // Without compareType true; otherwise whether the element's "driver"
    // text is getType.
    virtual bool matchesConfig(const XmlNode* element, bool compareType) const;
    virtual XCDriver* findChildByConfig(const XmlNode* element) const { return nullptr; }

    // ---- life cycle ----

    virtual int start() = 0;
    virtual int runStart() = 0;
    virtual bool isStarted() const = 0;
    virtual void stop() = 0;
    virtual bool isStopped() = 0;
    virtual bool waitStopped() { return isStopped(); }
    // Stops the driver if it runs and waits until every thread it started
    // has ended and been joined, waking whatever they block on; its owner
    // calls it before freeing a driver that did not stop in time. True when
    // the driver is stopped; a driver without threads of its own answers
    // isStopped.
    virtual bool joinStop() { return isStopped(); }
    // Asks the driver to abandon long operations before its line stops.
    virtual void requestStop() {}

    // ---- poll cycle on a line ----

    // 1: call again within this cycle; 2: the cycle is finished.
    virtual int pollStep(XCDriverConnection* line) { return 2; }
    virtual int writePendingValues(XCDriverConnection* line) { return 0; }
    virtual int prepareCycle(XCDriverConnection* line) { return 2; }
    virtual void setPrepareCycleFlag(bool value) { prepareCycleFlag.store(value); }
    virtual bool needsPrepareCycle() const { return prepareCycleFlag.load(); }
    virtual int simulatedPollStep(XCDriverConnection* line) { return 2; }
    virtual int simulatedPrepareCycle(XCDriverConnection* line) { return 2; }
    virtual int simulatedWritePendingValues(XCDriverConnection* line) { return 0; }
    virtual int simulatedRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                 XmlDocument* document) {
        return REQUEST_UNSUPPORTED;
    }
    // Once a second from the communication system's tick thread.
    virtual void onSecondTick(const XCDateTime& now) {}
    // In the line's thread with the last second tick; the base passes it to
    // onSecondTick.
    virtual void onStoreTick(const XCDateTime& time) { onSecondTick(time); }
    // Whether onStoreTick has work to do now: a line whose devices have
    // none is not ticked. Every driver has, unless its model knows better.
    virtual bool needsStoreTick() const { return true; }
    virtual bool isWritePending() const { return pendingWrites.load(); }
    virtual void setPendingWrites(bool value) { pendingWrites.store(value); }

    // The driver type token ("COM_RS", a model token, "R$CAL" ...).
    virtual const wchar_t* getType() const = 0;

    // ---- requests ----

    // A request addressed to a device on a line; REQUEST_UNSUPPORTED here.
    virtual int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                              XmlDocument* document) {
        return REQUEST_UNSUPPORTED;
    }

    // Loads a firmware image into the device or converter the driver runs;
    // runs to its end in the caller's thread. False here.
    virtual bool upgradeFirmware(const uint8_t* bytes, int count, const wchar_t* version) { return false; }

    // ---- descriptions and hooks ----

    virtual void applyUnits(const XmlNode* units) {}
    // Walks over the published variables (a container walks its device's).
    virtual XCDriverVars::NameMap::iterator variablesByNameBegin() { return variables->nameMapBegin(); }
    virtual XCDriverVars::NameMap::iterator variablesByNameEnd() { return variables->nameMapEnd(); }
    // The names of the published variables in the order of the walk above,
    // as one list shared by every caller until the names change: a driver
    // that rebuilds its table from its own thread (a remote engine after its
    // server's configuration changed) takes every use first, so the list is
    // made, when the names have changed since the last one, while a use of
    // the driver is held, and the caller walks it with no hold at all, as
    // long as it likes. Null when no use is had in time (the caller answers
    // that it cannot list the device now, never a device without variables).
    typedef std::vector<XCWString> VariableNameList;
    std::shared_ptr<const VariableNameList> variableNames();
    // The stamp of the names the walk above gives (XCDriverVars::nameStamp):
    // a new one whenever they may have changed. Asked under a use of the
    // driver. A driver that publishes another table's variables, or several
    // tables', answers for what it publishes.
    virtual uint64_t variableNamesStamp() { return variables->nameStamp(); }
    virtual XCDriverVars::CodeMap::iterator variablesByCodeBegin() { return variables->codeMapBegin(); }
    virtual XCDriverVars::CodeMap::iterator variablesByCodeEnd() { return variables->codeMapEnd(); }
    // The code under which the variable is stored in records.
    virtual uint32_t mapVariableCode(uint32_t code) const { return code; }
    // The first variable stored under the record code (313 never matches).
    virtual XCVSVariable* findVariableByStoreCode(int32_t storeCode) const;
    virtual XCWString getNamePrefix() const { return namePrefix; }
    // A parking sensor: its records list the places it watches as busy or
    // free (the busy places table reads them).
    virtual bool isParkingSensor() const { return false; }
    // The events information the driver keeps of another server it mirrors;
    // null for every driver that mirrors none.
    virtual RemoteEventsSource* remoteEvents() { return nullptr; }
    // The device status tree's hooks, filled by remote engines with their
    // own tree. The nodes of the driver's own root (empty here); 0 when one
    // of them is not OK, else 1.
    virtual int writeImagesStatusXml(XCString& out);
    // The device elements of the driver's own tree for the view (empty
    // here); true.
    virtual bool writeDevicesXml(XCString& out, bool byDriver);
    // The pictures of the driver's own tree as "image" elements (children
    // "imageId" and "image64") of a root "images"; untouched here.
    virtual void writeImagesXml(XmlDocument& out) { (void)out; }
    virtual int writeDeviceInfoXml(XCString& out);
    virtual int writeExtraInfoXml(XCString& out);
    // The reports tree of a remote engine: fills document with a root "tree"
    // holding a copy of the engine's cached tree (under the driver's lock).
    // Every other driver leaves document empty.
    virtual void writeTreeXml(XmlDocument& document) { (void)document; }
    // The layout of a report of a remote engine, asked of that engine and
    // answered on the response (200 with the document, or 404); the
    // keep-alive result. Every other driver answers nothing and gives 0.
    virtual int writeReportLayout(const XCWString& reportId, const XCWString& page, const XCWString& groupBy,
                                  const XCWString& info, const XCWString& begin, const XCWString& end,
                                  const XmlNode* virtualDevices, const XmlNode* goBackVariables,
                                  const XCHttpRequestHeader& head, XCHttpResponse& response) {
        (void)reportId, (void)page, (void)groupBy, (void)info, (void)begin, (void)end;
        (void)virtualDevices, (void)goBackVariables, (void)head, (void)response;
        return 0;
    }
    virtual bool isChildDriver(const XCDriver* driver) const { return false; }
    // Lines answer whether the driver is one of their children (same id).
    virtual bool containsDriver(const XCDriver* driver) const { return false; }
    // Lines of modules answer whether one of their modules has that name.
    virtual bool hostsModuleNamed(const XCWString& name) const { return false; }
    virtual bool isListedForEdition() const { return false; }
    // The communication system's link to the engine, given before the start:
    // remote engines keep the two values; every other driver keeps nothing.
    // 1.
    virtual int attachEngineLink(int link, int value) { return 1; }
    virtual bool acceptsChildren() const { return true; }
    virtual void collectChildren(std::list<XCDriver*>& out) {}
    // The editor's import removed the driver's device, or renamed it (the
    // exported device element); its data files have already been moved.
    virtual void onRemoved() {}
    virtual void onRenamed(const XmlNode* element) { (void)element; }
    // The codes going out of reach invalidates; the list is emptied (empty:
    // all). False stops the invalidation.
    virtual bool getVariableCodes(std::vector<uint32_t>& codes);
    // Splits at the first full stop: without one the head is empty and the
    // tail the whole text.
    virtual void splitQualifiedName(const XCWString& name, XCWString& head, XCWString& tail) const;
    // Failed polls before the time-out status; -1 here.
    virtual int getMaxErrors() const { return -1; }
    virtual bool setMaxErrors(int value) { return false; }
    virtual XCVSVariable* findVariable(const wchar_t* name) const;
    // Whether the text before the first full stop of the name (none, or at
    // the start: false) is this driver's name, or the name of the driver the
    // key finds (none found: false).
    virtual bool isOwnerOfQualifiedName(const XCWString& qualifiedName, const XCWString* driverKey);
    // forceVariable without driverMutex; false for an unknown code.
    virtual bool forceVariableByCode(VariableHandle handle, const XCValue& value);
    // Queues the value for writing to the device: false (logged) for a
    // disabled or not forceable variable; sets pendingWrites.
    virtual bool forceVariable(XCVSVariable* variable, const XCValue& value);
    // Gathers the values of the next periodic record into storeSnapshot;
    // nothing here.
    virtual void prepareStoreRecord() {}
    // Writes storeSnapshot as the periodic record of the time; nothing here.
    virtual void writeStdRecord(const XCDateTime& time) {}
    const std::vector<StoreSnapshotEntry>& getStoreSnapshot() const { return storeSnapshot; }

    // ---- data files ----

    // The path of the data file (index file) of the kind for the month that
    // holds the date: "<data folder><yyyy>/<mm>/<name> <mm>-<yyyy>.<ext>"
    // (see DataFileNames.h), at most size wide characters with the
    // terminator. A name that could leave the month folder, or a path that
    // does not fit, leaves the buffer empty (no file). Touches no file.
    virtual void getDataFilePath(wchar_t* buffer, size_t size, const XCDateTime& month, unsigned kind) const;
    virtual void getIndexFilePath(wchar_t* buffer, size_t size, const XCDateTime& month, unsigned kind) const;
    // The stored history of the record set's variables of this driver
    // between the dates; false here.
    virtual bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) {
        return false;
    }
    // Reads one month's STD file for queryHistory; false here.
    virtual bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                                 const wchar_t* path) {
        return false;
    }
    // The driver's own event records (alarms, trips, log codes) of the
    // record set's variables between the dates; false here.
    virtual bool queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                                   const XCDateTime& to) {
        return false;
    }
    // A remote-engine driver downloads from its server the records of the
    // set's events that it serves (RemoteEventRecordSet::eventReferences)
    // and adds them to the set; false here.
    virtual bool downloadEvents(RemoteEventRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                                bool withAnnotations) {
        return false;
    }
    // Streams the raw records of "STD" or "EVQ" files between the dates: the
    // header of the first month's file that opens, then the records of every
    // month in order (deflated when the request accepts it); 404 for another
    // kind or when no file opens. The stream ends before the first record
    // that would take it past maxSize bytes (before deflation), so it always
    // ends on a whole record.
    static constexpr int64_t kRawRecordsMaxSize = 16 * 1024 * 1024;
    virtual void writeRawRecords(const XCDateTime& from, const XCDateTime& to, const XCWString& kind,
                                 const XCHttpRequestHeader& request, XCHttpResponse& response,
                                 int64_t maxSize);
    // The date of the first (last) record of the "STD" or "EVQ" files, from
    // January 2010 up to the current month; false for another kind or when
    // no file holds a record.
    virtual bool findRecordDateBound(XCDateTime& out, const XCWString& kind, bool first);

    // ---- descriptions for clients ----

    // A device made from a model description shows that model's own icons
    // in device lists. The description's name (empty for any other driver,
    // as here), the icons it gave as Base64 texts (16 and 50 pixels; empty
    // when it gave none), the device's type token followed by "_" and the
    // description's name, and the key of the model's image in device
    // selections; each empty here.
    virtual XCWString getCreatedFrom() const { return XCWString(); }
    virtual XCWString getIcon16() const { return XCWString(); }
    virtual XCWString getIcon50() const { return XCWString(); }
    virtual XCWString getTypeWithOrigin() const { return XCWString(); }
    virtual XCWString getModelImageKey() const { return XCWString(); }

    // "<id>..</id><name>..</name><description>..</description><type>..</type>
    // <typeDescription>..</typeDescription>", UTF-8 and escaped; the name
    // without a virtual-device prefix.
    virtual void writeDescriptionXml(XCString& out);
    // The driver's own view description for the device id (a remote
    // engine's copy of its device's "devices" document) and the images it
    // names, entered in images (key: image id, value: Base64 text) unless
    // already there. Empty here.
    virtual void writeViewXml(XCString& out, const XCWString& id, std::map<XCWString, XCString>& images) {
        out = "";
    }
    // 200 once the variables and information of the device the id names
    // are known (a remote engine's mirrored device: its information asked
    // of its remote server on the spot while its devices have not been read
    // yet), or when the driver holds no such information; else the remote
    // server's answer to that request (0: none; 503: its configuration is
    // still being read). Always 200 here.
    virtual int readMirroredDeviceInformation(const XCWString& id) { return 200; }
    // Whether the id names a device of this driver, for the requests that
    // list a device's values, variables or state; out is a new document.
    // 200 when it does: for a remote engine's mirrored device (the engine's
    // id or name, a dot and the building's name or id of it) with out's
    // root "device" holding "name" (its name here, "<engine>.<name>") and,
    // where the building gave them, "type" and "description"; for any other
    // id with out left empty. 404 when the engine knows its building's
    // devices and none is named so. While the engine has not read its
    // building's devices yet, why: 0 the building does not answer, 503 its
    // devices are being read, 401 or 403 it refuses the engine's login.
    // Always 200, out left empty, here.
    virtual int findMirroredDevice(const XCWString& id, XmlDocument& out) {
        (void)id;
        (void)out;
        return 200;
    }
    // Writes the driver's own device groups into node (remote engines);
    // 0, writing nothing, here.
    virtual int writeGroupsXml(XmlNode* node) { return 0; }
    // Forced values (the variables as a request names them, with the
    // driver's name, and their values) that this driver hands on to another
    // server at once, rather than queueing them for its poll thread: the
    // status that server answered (2xx delivered), with its words in
    // `words` for a refusal, or a kForward code (kForwardHere here, where
    // forced values are queued). Where the values go in parts (one per
    // device of the other server), `made` receives the names of those the
    // other server took before a part failed: a failure then left them
    // forced.
    virtual int forwardForcedValues(const std::vector<std::pair<XCWString, XCWString>>& forced,
                                    XCString& words, std::vector<XCWString>& made) {
        (void)forced;
        (void)words;
        made.clear();
        return -1;
    }
    // Resets of the variables the handles name that this driver hands on
    // to another server at once: the status that server answered (2xx
    // done), with its words in `words` for a refusal, or a kForward code
    // (kForwardHere here, where resetVariable resets them).
    virtual int forwardResets(const std::vector<VariableHandle>& handles, XCString& words) {
        (void)handles;
        (void)words;
        return -1;
    }
    // A remote sub-device of the given name as a document with the root
    // "driver" holding "id", "driver" (its type) and "name"; false here.
    virtual bool writeRemoteDeviceXml(const XCWString& name, XmlDocument& out) { return false; }
    // "<id>..</id><name>..</name><state>status</state>".
    virtual void writeStateXml(XCString& out);
    // Status node: "id" and "imageId" (status name); device parent: a new
    // "device" with "id" (name) and "type". Nothing for a null node.
    virtual void writeStatusImageXml(XmlNode* statusNode, XmlNode* deviceParent);
    // "id" (name), "type", a new "image" with "imageId" (type), and with bit
    // 0x2 of the flags "guid" (id). Nothing for a null node.
    virtual void writeClientDescription(XmlNode* node, void* context, const uint32_t* flags);
    // "id" (name) when the mask shares a bit with the selection flags.
    virtual void writeIdIfSelectable(XmlNode* node, const uint64_t* mask);
    // The "deviceState" document of the current values; false without a
    // root or without a use permit.
    virtual bool writeDeviceStateXml(XmlDocument& document);
    // The state of the device the id names (with all, the extra state of
    // its callback too): 1 the driver's own (writeDeviceStateXml), 2 a
    // document the driver forwarded whole (remote engines for their remote
    // devices), 0 none.
    virtual int writeDeviceStateXmlFor(XmlDocument& document, bool all, const XCWString& deviceId) {
        (void)all, (void)deviceId;
        return writeDeviceStateXml(document) ? 1 : 0;
    }
    // Chooses the variables of a device state and the names they are
    // written under (the variable's own name unless it changes it).
    class StateVariableFilter {
    public:
        virtual ~StateVariableFilter() = default;
        virtual bool include(const XCVSVariable& variable, XCWString& name) const = 0;
    };
    // Appends a "variable" element per enabled variable to the root (each
    // the filter takes, when there is one), its id "<owner>.<variable>",
    // with the variable's current value; false without a use permit.
    bool appendVariableStates(XmlNode* root, const XCWString& owner,
                              const StateVariableFilter* filter = nullptr);

    // The driver's locks, for models and their writers.
    CMutex& getDriverMutex() { return driverMutex; }
    CMutex& getFileMutex() { return fileMutex; }
    // Whether the editor's import holds fileMutex while it moves the data
    // files and until it holds or is undone: a record due meanwhile is kept
    // and stored once they are free, instead of waiting for the lock. Set
    // by the holder once it has the lock, cleared before it lets go.
    void setFilesHeld(bool held) { filesHeld.store(held); }
    bool areFilesHeld() const { return filesHeld.load(); }

protected:
    // Finds and caches STATUS / VDTTM and a line's polling time (PTIME,
    // code 0); callers hold statusMutex.
    XCVSVariable* statusVariable();
    XCVSVariable* lastReadingVariable();
    XCVSVariable* pollingTimeVariable();
    // Takes the lock within kLockWaitMs; logs and answers false when not.
    bool lockOrReport(CSyncLock& lock, const wchar_t* what) const;

    CMutex driverMutex;
    CMutex lookupMutex;
    CMutex statusMutex;
    XCDriverUses uses{kUsePermits};
    std::unique_ptr<XCDriverVars> variables;
    XCVSVariable* cachedStatusVariable;
    XCVSVariable* cachedLastReadingVariable;
    XCVSVariable* cachedPollingTimeVariable;
    std::atomic<bool> pendingWrites;
    XCDateTime firstDataTime;
    XCDateTime lastDataTime;
    CMutex fileMutex;
    std::atomic<bool> filesHeld{false};
    XCWString namePrefix;
    void setStorePeriod(const XCTimeSpan& period) { storePeriodSeconds.store(period.getTotalSeconds()); }
    // Values of the next periodic record (device drivers fill it).
    std::vector<StoreSnapshotEntry> storeSnapshot;

    // Whether the driver names its own reach on the daemon's error output
    // (a remote server's driver names the server's address and what its
    // devices lose); the device's own notice is then left out.
    virtual bool tellsItsOwnReach() const { return false; }

private:
    void storeIdentityText(XCWString& field, const wchar_t* text);
    XCWString readIdentityText(const XCWString& field) const;
    // fallback for a null variable or a lock not taken in time; otherwise
    // body() under driverMutex.
    template <typename Result, typename Body>
    Result underVariableLock(XCVSVariable* variable, Result fallback, Body body);
    // The same under the lock of the variable's value: statusMutex for
    // STATUS, driverMutex for every other variable.
    template <typename Result, typename Body>
    Result underValueLock(XCVSVariable* variable, Result fallback, Body body);
    // Sets the text of the NAME or DESCRIPTION variable.
    void writeTextVariable(uint32_t code, const wchar_t* text);
    // Names on the daemon's error output a device that stops answering, and
    // once more when it answers again (setStatus).
    void tellReach(int previous, int status);

    // The notice of a device out of reach, as it was raised (the id may
    // change, and a base destructor sees no override).
    std::mutex reachMutex;
    XCWString reachCause;
    XCWString reachHolder;

    std::atomic<int32_t> storePeriodSeconds{0};
    // Guards id, name, description, revision and changeGuid.
    mutable CMutex identityMutex;
    // The last list of variableNames and the stamp it was made under.
    std::mutex variableNamesMutex;
    uint64_t variableNamesListStamp = 0;
    std::shared_ptr<const VariableNameList> variableNamesList;
    XCWString id;
    XCWString name;
    XCWString description;
    XCWString revision;
    std::atomic<bool> commEnabled;
    std::atomic<bool> historic;
    std::atomic<bool> visible;
    std::atomic<bool> prepareCycleFlag;
    XCGuid changeGuid;
    std::atomic<unsigned long long> selectionFlags{0};
    int kind;
};
