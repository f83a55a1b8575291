#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "drivers/charge_points/XCDriverDeviceBaseHttp.h"
#include "drivers/framework/RemoteEventsSource.h"
#include "foundation/sys/CMutex.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/XmlDocument.h"
#include "model/values/XCValue.h"

class EventHistoryRecordSet;
class HistoryRecordSet;
class RemoteEventRecordSet;
class XCValue;
class XCVSVariableRemote;
class XCVirtualFile;

// The selection-type masks of the categories a client names by one word
// (the selection layer's fixed masks, handed down by the caller).
struct SelectionCategoryMasks {
    uint64_t graph = 0;
    uint64_t table = 0;
    uint64_t logger = 0;
};

// One group of remote variables whose records are downloaded together: the
// variables of one remote device that go into one kind of data file.
struct DownloadItem {
    XCDateTime nextDownload;
    XCDateTime resumeDate;
    XCTimeSpan span;
    // The window of one download: as many records as a download may hold
    // (maxDownloadRegisters) at the remote server's record period, so that
    // a copy far behind comes a bound of records at a time however sparse
    // they are; zero until that period is known.
    XCTimeSpan recordsWindow;
    int spanFactor = 1;
    XCDateTime lastBegin;
    // While no record was found: the end of the last window the remote
    // server answered without records, where the search goes on (the
    // windows growing by the span factor while they stay empty).
    XCDateTime emptyUntil;
    // Its last download copied records and did not reach the present: a
    // copy is under way. A look that finds nothing copies nothing, and an
    // item not yet looked at is not said behind, so a copy complete before
    // a reload or a restart, or a device without records, is never told
    // as being copied.
    bool copying = false;
    // Its last download failed (refused, or no usable answer): nothing is
    // being copied until one works again.
    bool failing = false;
    // Up to when the downloads of this run have copied every record of it
    // (invalid until one was answered), and whether the last one answered
    // reached the present.
    XCDateTime copiedUntil;
    bool caughtUp = false;
    XCWString device;
    std::map<XCWString, std::vector<XCVSVariableRemote*>> variables;
    int kind = 0;
    bool local = false;
};

// Another server of this kind, seen as one device driver. It talks to that
// server only through the server's HTTP services, in a worker thread of its
// own: it identifies the server, follows its status, asks for the values of
// the variables local clients read, and carries forced values, resets,
// acknowledgements and set-up writes to it. Every local variable is an
// XCVSVariableRemote named after the remote variable ("<device>.<code>").
//
// The server's user and password are used only to answer its Digest
// challenge; they are never logged or written into an answer.
//
// Locks: the driver mutex guards the variable table, remoteVariables,
// pollCursor and remoteRecordPeriods; it is never held while a request to
// the remote server is in flight, so a local read never waits for the
// remote server. The base's call mutex runs the requests one at a time.
class XCDriverVirtualEngine : public XCDriverDeviceBaseHttp, public RemoteEventsSource {
public:
    typedef std::map<XCWString, std::vector<XCVSVariableRemote*>> RemoteVariableMap;

    // Worker states.
    enum ThreadState { ThreadStarting = 1, ThreadRunning = 2, ThreadStopAsked = 3, ThreadStopped = 4 };
    // Results of the identification.
    enum Identification {
        IdentifyOk = 0,
        IdentifyNoAnswer = 4100,
        IdentifyUnreadable = 4352,
        IdentifyOtherDevice = 4368
    };
    // How long runStart waits for the worker to run before it gives up.
    static const int kWorkerStartWaitMs = 10000;
    // A remote variable is asked for while it was read locally this recently,
    // and its value is one to a reader while the remote server answered it
    // this recently: an older one is no value.
    static const uint32_t kWantedWindowMs = 10000;
    // How long the first read of a variable nobody read lately waits for
    // the worker to fetch the values of its device.
    static const uint32_t kFirstReadWaitMs = 2000;
    // How long a connection to the remote server may take.
    static const int kRemoteConnectTimeoutMs = 5000;
    // A request of a client that needs the remote server waits at most
    // this long for the exchange before it; one behind this many others
    // (the worker's exchange among them) gives up once the exchange that
    // runs has waited kSlowCallMs for its answer, and every one is refused
    // at once while the last exchange went unanswered: a server that does
    // not answer holds a few of the server's threads, never all, while
    // the requests of one that answers each have their turn.
    static const uint32_t kRequestCallWaitMs = 2000;
    static const int kRequestCallQueue = 3;
    static const uint32_t kSlowCallMs = 1000;
    // The worker's own wait for the exchange of a client's request before
    // it (one connection and two reads of kRemoteConnectTimeoutMs each).
    static const uint32_t kWorkerCallWaitMs = 15000;
    // How long the events page waits for the remote server's answer of
    // the history past the copy before it answers from the copy alone.
    static const int kLiveHistoryReadMs = 2500;
    // The remote devices' information (what the server's login may do on
    // them) is read again at least this often, besides whenever the remote
    // server's users or rights change.
    static const int kDevicesInfoRefreshSeconds = 300;

    explicit XCDriverVirtualEngine(XCDriverVars* variables);
    ~XCDriverVirtualEngine() override;

    // ---- requests to the remote server ----

    // GET of the path; the HTTP status (0 without an answer). A 200 whose
    // body breaks off or does not parse gives 0. Nothing is sent for a null
    // document. With readMs the answer is waited for at most that long
    // (each read of it), not the connection's own bound. With keep only the
    // elements it takes are kept as the body is parsed.
    int getXml(const XCString& path, XmlDocument* answer, int readMs = 0,
               const XmlDocument::KeepElement* keep = nullptr);
    // getXml with the body parsed as it is read, never held whole: once
    // enough says the document holds all this server keeps of it, the rest
    // is left unread and the document is what came (cut set).
    int getXmlUntil(const XCString& path, XmlDocument* answer, const XmlDocument::KeepElement* keep,
                    const std::function<bool()>& enough, bool& cut);
    // The exchange of getXmlUntil as login, told as it came: the status of
    // httpGetInPieces, parsed whether a 200's body made the document (all
    // of it, or what came up to the cut). Nothing of the driver's reach is
    // noted.
    int getInPiecesAs(const XCString& login, const XCString& secret, const XCString& path,
                      XmlDocument& answer, const XmlDocument::KeepElement* keep,
                      const std::function<bool()>& enough, bool& cut, bool& parsed);
    // PUT of the document with its declaration; the HTTP status, 0 without
    // an answer. Nothing is sent for a null document.
    int putXml(const XCString& path, XmlDocument* body);
    // The kForward code (or the HTTP status) of a command's PUT that gave
    // callStatus; an exchange without an answer is noted as such.
    int forwardOutcome(int callStatus);
    // The path with every character of the text that is not unreserved
    // (letters, digits, "-", ".", "_", "~") written as %XX of its UTF-8 bytes.
    static void appendEncoded(XCString& path, const XCWString& text);

    // ---- configuration, life cycle ----

    int loadConfig(const XmlNode* element) override { return LoadCfg(element) ? 1 : 0; }
    bool LoadCfg(const XmlNode* element);
    bool matchesConfig(const XmlNode* element, bool compareType) const override;
    int start() override;
    int runStart() override;
    bool isStarted() const override { return threadState.load() != ThreadStarting; }
    void stop() override;
    // True once the worker has ended; its threads are joined then.
    bool isStopped() override;
    // Asks for the stop and joins the start and worker threads: the worker
    // ends within its pause slice or the exchange it is in.
    bool joinStop() override;
    int attachEngineLink(int link, int value) override { return setPacing(link, value) ? 1 : 0; }
    bool setPacing(int count, int periodMs);
    bool identify(XCDriverConnection*, bool) override { return true; }
    bool canSetBaudRate() const override { return false; }
    int pollStep(XCDriverConnection*) override { return 0; }
    const wchar_t* getType() const override { return L""; }

    // ---- remote session ----

    bool isListenerRegistered() const { return listenerState.load() == 1; }
    // Whether the remote server answers, or has not been asked yet: false
    // while the driver's status says it is out of reach (timed out, a bad
    // connection, another device, communication disabled).
    static bool isAnsweringStatus(int status);
    bool isRemoteAnswering() { return isAnsweringStatus(getStatus()); }
    // The base's; notes whether it is the status of a start (4), which no
    // exchange with the remote server has told (statusUntold).
    bool setStatus(int status) override;
    bool isRemoteServerSilent() override { return getStatus() == STATUS_TIMEOUT || lastCallWentUnanswered(); }
    // The HTTP status of the remote server's refusal of the login (401,
    // 403) while the driver's status is STATUS_REFUSED; 0 otherwise.
    int getRefusedStatus() const { return refusedStatus.load(); }
    int remoteRefusedStatus() override { return getRefusedStatus(); }
    // Names the remote server on the daemon's error output when it goes out
    // of reach, once, and once more when it answers again.
    void reportReach();
    // reportReach names the remote server for its devices.
    bool tellsItsOwnReach() const override { return true; }
    // Events of the remote server come in while it has us as its listener.
    bool isRemoteSessionActive() const override { return isListenerRegistered(); }
    bool isRemoteServerAddress(const XCString& ip) const override;
    // Deliveries are proven with the key of the last listener registration
    // the remote server took; a key of an earlier registration holds no
    // more, and each count is taken once.
    bool isRemoteEventsProducer() const override { return true; }
    bool keepsRemoteEvents() const override { return listenerEnabled.load() && !listenerRefused.load(); }
    int remoteReachStatus() override {
        const int status = getStatus();
        return isAnsweringStatus(status) ? 0 : status;
    }
    bool admitsEventsDelivery(const XCString& proof, const XCString& target, long long length) const override;
    bool takeEventsDelivery(const XCString& proof, const XCString& target, const char* body,
                            size_t length) override;
    int acknowledgeEvents(const XCHttpRequestHeader& head, const XCWString& eventId,
                          XCString& words) override;
    bool isAutomaticVars() const { return automaticVars; }
    bool isAuthorizationEnabled() const { return authorizationEnabled; }
    // The authorization-server registration is over: the remote server took
    // it, or refused it for good.
    bool isAuthorizationRegistered() const { return authorizationRegistered; }
    int getThreadState() const { return threadState.load(); }
    const XCString& getAddress() const { return address; }
    int getPort() const { return port; }

    // ---- variables ----

    bool getVariableHandle(const wchar_t* name, VariableHandle& handle) override;
    int getVariableStatusByHandle(VariableHandle handle) override;
    int getVariableStatus(XCVSVariable* variable) override;
    bool getVariableValueByHandle(VariableHandle handle, XCValue& out) override;
    bool getVariableValue(XCVSVariable* variable, XCValue& out) override;
    bool getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) override;
    bool getVariableDescription(VariableHandle handle, VariableInfo& out) override;
    bool resetVariable(VariableHandle handle) override;
    // What goes without a value when the remote server goes out of reach:
    // every variable but the driver's status and last reading and the
    // remote devices' last reading times, which stay when they were read.
    bool getVariableCodes(std::vector<uint32_t>& codes) override;
    void applyUnits(const XmlNode* units) override;
    // The decimals a mirrored variable is shown with: its remote server's,
    // or the value's own where the server gave none.
    static int32_t shownDecimals(const XCVSVariableRemote& variable);
    // Every variable's display format from its value, a mirrored one's
    // decimals from its remote server; the caller holds the driver mutex.
    void applyMirroredDisplayFormats();

    // Creates the local variable of one "variable" element and registers it
    // for the values requests and the downloads; the caller holds the
    // driver mutex.
    bool importVariable(const XmlNode* element);
    // The range and options of a mirrored "variable" element's
    // "valueInfo" (the remote server's), kept for the variable's
    // description; the caller holds the driver mutex.
    void importRange(const XCWString& id, const XmlNode* element);
    int findDownloadItem(const XCWString& device, int kind) const;
    const std::vector<DownloadItem>& getDownloadItems() const { return downloadItems; }

    // The path of the next values request; true when it asks for a variable.
    bool buildValuesRequest(XCString& path);
    void parseValuesAnswer(const XmlDocument& answer);
    // Whether the remote server answered the variable's value within the
    // wanted window.
    static bool isFreshValue(const XCVSVariableRemote* variable, uint32_t now);
    // Whether a reader asked for values the worker has not fetched yet.
    bool isDemandPending() const { return demandPending.load(); }
    // A forced value taken for sending: the variable, its remote id and the
    // value as text.
    struct SForcedValue {
        XCVSVariableRemote* variable;
        XCWString remoteId;
        XCWString value;
    };
    // Sends the waiting forced values, one PUT per remote device; true when
    // none is left waiting.
    virtual bool sendForcedVariables();
    // A request's forced values of mirrored variables go to the remote
    // server at once, one PUT per remote device in the order the request
    // first names them, so that its refusal is told to the request with the
    // remote server's words and nothing of it stays queued; -1 when a
    // variable is not one of the remote variables. The first PUT that is
    // not delivered ends the forwarding; `made` names the values of the
    // PUTs delivered before it.
    int forwardForcedValues(const std::vector<std::pair<XCWString, XCWString>>& forced, XCString& words,
                            std::vector<XCWString>& made) override;
    int forwardResets(const std::vector<VariableHandle>& handles, XCString& words) override;
    // The "forceVariables" document of one remote device's values.
    static void buildForceDocument(const std::vector<SForcedValue>& group, XmlDocument& document);
    // Clears the forced values of the group that were not forced again
    // since they were taken; false when one was. The caller holds the
    // driver mutex.
    static bool clearForcedValues(const std::vector<SForcedValue>& group);
    // The set-up document to "writeSetup.xml" of the remote device named by
    // the part after the first "." of the qualified id; the HTTP status, 0
    // when nothing was sent.
    int forwardWriteSetup(const std::vector<XCWString>& parameters, XmlDocument* document,
                          const XCWString& qualifiedId);

    // ---- operations of the variants ----

    virtual int queryDeviceId(const XCString& user, const XCString& password);
    virtual bool acceptsRemoteDevice(const XCWString& device) const { return true; }
    virtual int activityWindowMs() const = 0;
    virtual int activeStatusPeriodMs() const = 0;
    virtual int idleStatusPeriodMs() const = 0;
    virtual int downloadKind() const { return 2; }
    virtual void refreshRemoteState();
    virtual bool readRemoteVersion() = 0;
    virtual int recordsDownloadSpan() const = 0;
    int getDaysBackToDownload() const { return daysBackToDownload; }
    int getMaxDownloadRegisters() const { return maxDownloadRegisters; }
    int getInactivityDownloadTime() const { return inactivityDownloadTime; }
    int getDownloadPeriod() const { return downloadPeriod; }
    virtual int defaultMaxDownloadRegisters() const = 0;
    virtual int defaultInactivityDownloadTime() const = 0;
    virtual int defaultDownloadPeriod() const = 0;
    virtual int configCheckPeriodMinutes() const = 0;
    virtual int maxRequestLength() const = 0;
    // Constants of the variants that nothing in the system asks for.
    virtual int reservedLimit() const = 0;
    virtual int reservedSwitch() const = 0;
    virtual bool hasNoExtra() const { return false; }
    // More parameters of the mirror's selection-information request.
    virtual void extendSelectionInfoRequest(XCString& path) const { (void)path; }

    // ---- steps of the refresh ----

    bool checkErrorLimit();
    bool checkRemoteStatus();
    // The next values request of the pass; false when it failed (counted
    // as an error, the same variables asked for again).
    bool requestValues();
    // Every value of the devices a command of unknown outcome went to,
    // asked anew whether or not a reader wants them; false when a request
    // went unanswered (the devices stay due).
    bool readBackUnknownOutcomes();
    // A command to the remote device went unanswered, so it may or may not
    // have been carried out: its values are marked unread and read back at
    // the next step the remote server answers.
    void dueReadBack(const XCWString& device);
    // Registers this server as the listener of the remote server's events
    // when it is due: again after the renewal period once registered, each
    // time asking for the full lists (so that a delivery lost on the way is
    // repaired by the next renewal at the latest); after a failed
    // registration (logged) within seconds, the pause doubling from
    // kListenerFirstRetrySeconds up to the renewal period.
    void registerListener();
    // The remote server refused this server's login (401, 403) in the
    // answer of any request, the worker's or a client's: its status is the
    // refusal from now on, and its listener is registered again at once
    // when the refusal begins, and its mirrored values are no values from
    // then on (forgetMirroredValues).
    void takeRefusal(int status);
    // The mirrored values are no longer known to hold: each is no value
    // until the remote server answers it again. The remote devices' status
    // and the time of their last reading are kept.
    void forgetMirroredValues();
    // Says a refusal of the registration (a 4xx answer) on the error
    // output once, and its end once a registration is taken; other
    // outcomes (no answer, a server error) change nothing.
    void reportListenerRefusal(bool registered, int status);
    // The start of the lines that name the remote server on the error
    // output: "Driver 'name': the remote server host:port".
    XCWString remoteServerLine() const;
    static const int kListenerFirstRetrySeconds = 2;
    // The whole of one registration with the remote server, its answer
    // included, which comes after the remote server's own test request to
    // this server.
    static const int kListenerRegistrationMs = 15000;
    // remoteListenerRenewalSeconds: 300 s, or the period a test set.
    static int listenerRenewalSeconds();
    // The pause before the next try after `failures` failed registrations
    // in a row besides the last one.
    static int listenerRetrySeconds(int failures);
    // Sends the listener document; on a success the key of the deliveries
    // it agrees: from the Digest login the request carried, empty without
    // one. The status, 0 when no answer came.
    int sendListenerRegistration(const XmlDocument& document, XCString& key);
    // Makes the key the one deliveries are proven with, no count taken.
    void takeEventsKey(const XCString& key);
    void registerAuthorizationServer();

    // ---- mirror of the remote configuration (automaticVars) ----

    // The configuration check of the refresh step; false ends the step.
    bool checkRemoteConfiguration();
    // 0 the remote configuration state id changed (the new one waits in
    // pendingStateId until a rebuild has used it), 1 unchanged or refused
    // (401), 4096 the request failed.
    int readConfigurationStateId();
    // Rebuilds the mirror and the local variables: 2 done, 3 failed.
    int resynchronizeConfiguration();
    bool refreshAuxConfiguration();
    // A fresh mirror of the remote devices and variables (root "cfg").
    bool importRemoteConfiguration(XmlDocument& out);
    // Says on the error output, once, that the remote server lists more
    // devices than the bound (and once more when its list fits again).
    // With cut, the list was read only up to the first device past the
    // bound: it lists more than the bound, how many more is not known.
    void reportMirrorBound(size_t listed, size_t bound, bool cut = false);
    // What is kept of a device list (devicesSelectionInfo.xml) as it is
    // parsed: the devices that loop back to this server, and of the others
    // those with an id up to the mirror's bound; listed counts the latter,
    // those past the bound included, which are dropped at once so that a
    // list of any length costs the memory of the bound.
    XmlDocument::KeepElement deviceListWithinBound(size_t& listed);
    // A selection list of the remote server (devicesSelectionInfo.xml at
    // the path) read as its device list is: parsed as it comes, kept within
    // the bound (deviceListWithinBound, listed counting) and read no
    // further than its first device past the bound (cut), so that a list
    // of any length costs the memory of the bound. As the driver (the
    // status of getXmlUntil) or, with a login, as an editor's question (200
    // when the answer parsed into a document with a root, else 0).
    int readSelectionList(const XCString& path, XmlDocument& answer, size_t& listed, bool& cut,
                          const XCString* login = nullptr, const XCString* secret = nullptr);
    // reportMirrorBound of the larger of the last selection list and the
    // last device list, cut when that list was.
    void reportListsAgainstBound();
    // Whether a device of a remote list is one of this server's own,
    // mirrored back (its guid, or id, names a local driver).
    bool namesOwnDevice(const XmlNode& device);
    // Merges the fresh mirror into the stored one, keeping every variable's
    // code; true when the stored one changed. Consumes what it matched.
    bool mergeConfiguration(XmlNode* stored, XmlNode* fresh);
    // Renames the data files of a mirrored device after its new name, or
    // puts them aside as "__delNN__..." when newName is null.
    void moveDeviceDataFiles(const XCWString& oldName, const XCWString* newName);
    static void appendDeviceTypeFilter(XCString& path, bool first);
    // Whether a name taken from the remote server may name local files: no
    // separator, wildcard, control character or leading ".".
    static bool isSafeMirrorName(const XCWString& name);
    const XCWString& getEngineStateId() const { return engineStateId; }

    // ---- loop pruning: what the remote server mirrors of this one ----

    void pruneLoopedDevices(XmlNode* parent, std::vector<XCWString>& prefixes);
    void pruneLoopedReports(XmlNode* parent, std::vector<XCWString>& prefixes);
    void pruneLoopedGroups(XmlNode* parent);

    // ---- selection tree, status tree, device documents, reports tree ----

    bool refreshSelectionTree();
    void writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) override;
    void writeIdIfSelectable(XmlNode* node, const uint64_t* mask) override;
    int pruneUnselectable(XmlNode* element, const std::map<XCWString, uint64_t>& sets, uint64_t mask);
    bool refreshStatusTree();
    bool refreshDevices();
    // refreshDevices after a changed tree was read; after the look at a
    // kept tree a step makes at the driver's start, the step's own reading
    // of the devices (devicesReloadNeeded) does it.
    void refreshDevicesAfterTree(bool firstLook);
    void resetStatusTree();
    void prefixDeviceIds(XmlNode* element) const;
    void prefixIdLeaves(XmlNode* element) const;
    static void collectDeviceIds(const XmlNode* element, std::vector<XCWString>& ids);
    void writeViewXml(XCString& out, const XCWString& id, std::map<XCWString, XCString>& images) override;
    int readMirroredDeviceInformation(const XCWString& id) override;
    int findMirroredDevice(const XCWString& id, XmlDocument& out) override;
    // The device the id names as the building names it (its name or id):
    // what follows this driver's id or name and a dot; empty for any other
    // id.
    XCWString remotePartOf(const XCWString& id) const;
    int writeImagesStatusXml(XCString& out) override;
    bool writeDevicesXml(XCString& out, bool byDriver) override;
    void writeImagesXml(XmlDocument& out) override;
    bool writeRemoteDeviceXml(const XCWString& name, XmlDocument& out) override;
    bool refreshReportsTree();
    void writeTreeXml(XmlDocument& document) override;
    void prefixReportLeaves(XmlNode* element) const;
    // A remote reports tree without what the remote server mirrors of this
    // one, with local ids.
    void localizeReports(XmlNode* root);
    // Every device-information request path for the ids, in order, each
    // ending after the id that took it past maxRequestLength; ends, when
    // given, gets the index after each request's last id.
    std::vector<XCString> deviceInfoRequests(const std::vector<XCWString>& ids,
                                             std::vector<size_t>* ends = nullptr) const;
    // What is kept of the remote device list (devices.xml) as it is parsed:
    // the ids of the first devices up to the mirror's bound, and the groups
    // holding any; listed counts the devices, those past the bound
    // included, which are dropped at once.
    static XmlDocument::KeepElement deviceIdsWithinBound(size_t& listed, size_t bound);
    // Whether a request's status is an answer asking again would not
    // change (a 4xx other than a refused login, a time-out or "too many").
    static bool settledRefusal(int status);

    // ---- documents forwarded to the remote server ----

    // Whether the remote device of that name is one the driver mirrors (a
    // device of its variables, or of its selection tree).
    bool isForwardableDevice(const XCWString& remoteName);
    // Whether the building has given none of its configuration yet (no
    // variables, none kept on the card, and no configuration check of this
    // run has held): mirroring, while that lasts any name under this driver
    // may be one of its devices. Its device list, read before its
    // configuration at a first start, does not tell which devices are
    // mirrored.
    bool buildingDevicesUnread();
    // The view of the remote device the local id ("<driver>.<device>")
    // names, rewritten to local names; false for an id without "." or a
    // device not mirrored, and when the remote server gave no document.
    // Where the building does not answer it (silent, refusing, failing),
    // the view kept for these parameters, else for any; without one,
    // false with awaited set: the view comes when the building answers.
    bool forwardVarsViewer(XmlDocument* answer, const XCWString& type, int cxDpi, int cyDpi, int fontHeight,
                           const XCWString& deviceId, const XmlDocument* parameters, bool* awaited = nullptr);
    // The variable selection of a remote device, rewritten to local names;
    // false while automaticVars is off. Out of reach, the one it answered
    // last (a kept view), with "buildingStatus" (the driver's status, 34
    // while that still says it answers); false without one.
    bool forwardVarsSelection(const XCWString& remoteName, XmlDocument* answer, uint64_t mask,
                              const SelectionCategoryMasks& categories);
    // The state of a remote device (2), or the driver's own for its own id
    // (no "."); 0 without an answer of the remote server.
    int writeDeviceStateXmlFor(XmlDocument& answer, bool all, const XCWString& deviceId) override;
    // The state of a mirrored device the remote server gave none of: the
    // device's name, the driver's status as its status, and its mirrored
    // variables as they stand (no values while out of reach).
    bool writeUnreachedDeviceState(XmlDocument& answer, const XCWString& remote);
    // The set-up page of a remote device as text without declaration.
    bool forwardReadSetup(XCString& answer, const std::vector<XCWString>& parameters, int cxDpi, int cyDpi,
                          int fontHeight, const XCWString& deviceId);
    // Appends the "&type=" parameters of the selection-type mask.
    static void appendSelectionTypes(XCString& path, uint64_t mask, const SelectionCategoryMasks& categories);
    int writeReportLayout(const XCWString& reportId, const XCWString& page, const XCWString& groupBy,
                          const XCWString& info, const XCWString& begin, const XCWString& end,
                          const XmlNode* virtualDevices, const XmlNode* goBackVariables,
                          const XCHttpRequestHeader& head, XCHttpResponse& response) override;
    // Posts the image to the remote server; true once the server reports a
    // version again, which becomes the remote version.
    bool upgradeFirmware(const uint8_t* bytes, int count, const wchar_t* version) override;
    void writeDescriptionXml(XCString& out) override;
    int writeGroupsXml(XmlNode* node) override;
    bool isOwnerOfQualifiedName(const XCWString& qualifiedName, const XCWString* driverKey) override;
    // A GET only while the remote server answers (not in time-out or
    // before the start); true on 200.
    bool getXmlWhenOnline(const XCString& path, XmlDocument* answer);

    // ---- the editor's questions about the remote server ----

    enum EditRequest {
        RequestDevicesConfig = 26,
        RequestVariablesScreen = 27,
        RequestVariablesInfo = 28,
        RequestCheckConnection = 29,
        RequestDevicesSelection = 39,
        RequestResourcesSelection = 50,
        RequestEventGroupsSelection = 54
    };
    // The requests above, with the request document's credentials; 4097
    // for any other type.
    int deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                      XmlDocument* document) override;
    int checkConnectionRequest(XmlDocument* document);
    int readVariablesInfoRequest(XmlDocument* document);
    int readVariablesScreenRequest(XmlDocument* document);
    int readDevicesConfigRequest(XmlDocument* document);
    int devicesSelectionRequest(XmlDocument* document);
    int resourcesSelectionRequest(XmlDocument* document);
    int eventGroupsSelectionRequest(XmlDocument* document);

    // ---- events information of the remote server ----

    // The id of the group of the events that belong to no group.
    static const wchar_t* const kDefaultEventsGroupId;
    // Reads the remote events information when the remote server announced
    // a new one: 1 nothing due or stored, 0 not read (asked again at the
    // next step).
    int refreshEventsInfo();
    // Removes the groups and events of a remote "systemEvents" answer that
    // are this server's own, mirrored back by the remote server.
    void pruneLoopedEvents(XmlNode* root);
    // Makes the ids ("<driver id>.<id>") and names ("<driver name>.<name>")
    // of a remote "systemEvents" answer local.
    void prefixEventIds(XmlNode* root) const;
    // The cached name of the group (event) of that local id; empty when
    // none.
    XCWString getEventGroupName(const XCWString& id) override;
    XCWString getEventName(const XCWString& id) override;
    // Appends an "event" ("id", "name", "eventsGroups") per cached event,
    // restricted to the group and to the event of those local names (empty:
    // all); false when a name is not known or nothing is cached.
    bool writeEventsInfo(XmlNode* out, const XCWString& groupName, const XCWString& eventName) override;
    // Appends the cached groups, then one default group per engine prefix
    // that holds events without a group.
    void writeEventsGroups(XmlNode* out) override;
    RemoteEventsSource* remoteEvents() override { return this; }

    // ---- downloads of the remote records into local month files ----

    // Results of a download.
    enum DownloadResult {
        DownloadBehind = 1,
        DownloadCaughtUp = 2,
        DownloadNoAnswer = 4096,
        DownloadRefused = 8192
    };
    // The request state of one records download.
    struct RecordsRequest {
        XCDateTime nowAligned;
        XCDateTime begin;
        XCDateTime end;
        int minPeriod = -1;
        // Downloaded records in ascending date order: date -> (variable,
        // value) pairs.
        std::map<XCDateTime, std::vector<std::pair<XCVSVariableRemote*, XCValue>>> records;
    };
    // One (identifier, value) pair of a local record.
    typedef std::vector<std::pair<int32_t, double>> RecordFields;

    // The extension of the local files of a download kind.
    static const wchar_t* remoteDataFileExtension(int kind);
    // The path of the local file of the remote device, kind and month:
    // "<data>YYYY/MM/<driver>.<device> MM-YYYY.<ext>"; an empty buffer when
    // the device name may not name a file or the path does not fit.
    virtual void buildRemoteDataFileName(wchar_t* buffer, size_t size, const XCDateTime& month,
                                         const XCWString& device, int kind) const;
    // One download check of the worker: downloads at most one due item.
    // 0 after a download without usable answer, else 1.
    int checkDownloads();
    // The downloads of one refresh step: download checks one after the
    // other while an item is due, so that a history far behind the present
    // (a first synchronisation, a long outage) comes at the pace the remote
    // server answers, not one request per step. It ends when no item is
    // due, after a failed download, when a reader waits for values, at a
    // stop, or after catchUpBudgetMs, so values and status stay fresh.
    void catchUpDownloads();
    virtual uint32_t catchUpBudgetMs() const { return kCatchUpBudgetMs; }
    static const uint32_t kCatchUpBudgetMs = 2000;
    // Whether the records of the remote device are still behind the
    // present: a records item of it has not caught up since the driver
    // started (its first synchronisation) or since it fell behind, and its
    // last download did not fail.
    // Whether the copy of the remote device's records has begun in this
    // run and not reached the present: true through a failure or a hang of
    // the remote server, unlike isHistoryBehind (a copy that runs).
    // Adds <historyCopy>T</historyCopy> to a device state answer of the
    // remote device while isHistoryIncomplete.
    void markHistoryIncomplete(XmlNode* root, const XCWString& device);
    bool isHistoryIncomplete(const XCWString& remoteDevice);
    bool isHistoryBehind(const XCWString& remoteDevice);
    // Whether a table or graph of the mirrored variable (its local name)
    // up to the instant may lack records the remote server holds: its
    // records have a download item, and the copy of this run has not
    // reached that instant, unless it has caught up with the present and
    // the remote server still answers.
    bool recordsNotCopiedBefore(const XCWString& variable, const XCDateTime& until) override;
    // The progress of the history copy: how many remote devices with
    // records to copy are still behind the present (isHistoryBehind), out
    // of how many have records to copy; none behind while the remote server
    // does not answer (the copy waits for it).
    void getHistoryCopyProgress(size_t& behind, size_t& devices);
    // Whether the remote server's part of the status tree is still to be
    // read: automaticVars on, the remote server answering (or not asked
    // yet), and no status tree read from it since the driver started. A
    // client may ask the tree again soon rather than at its usual pace.
    bool isStatusTreePending();
    // The status with which the remote server refuses this server's
    // listener registration; 0 while it takes it (or was not asked).
    int listenerRefusalStatus() const { return listenerRefusal.load(); }
    // How many devices the remote server lists past the mirror's bound
    // (remoteMirrorDeviceBound); listed 0 while they fit. With cut its list
    // was read no further than its first device past the bound: listed is
    // then the bound and one, a lower bound of what it lists.
    struct ListedPastBound {
        size_t listed = 0;
        bool cut = false;
    };
    ListedPastBound devicesListedPastBound() const {
        const size_t told = mirrorListedPastBound.load();
        return {told >> 1, (told & 1) != 0};
    }
    // The kinds whose items download periodic records.
    static bool isRecordsDownloadKind(int kind);
    // Runs the download of the item's kind.
    int downloadItem(DownloadItem& item);
    int computeRecordsWindow(XCDateTime& nowAligned, XCDateTime& begin, XCDateTime& end, DownloadItem& item);
    // The date of the last record of the item's local files in the date's
    // month or the six before it; sets the item's resumeDate too.
    virtual bool findLastLocalRecord(XCDateTime& date, DownloadItem& item);
    int downloadRecords(DownloadItem& item);
    int requestRecords(RecordsRequest& request, DownloadItem& item);
    // The (identifier, value) pairs a downloaded record's values are
    // stored as.
    virtual void buildRecordFields(const std::vector<std::pair<XCVSVariableRemote*, XCValue>>& values,
                                   RecordFields& fields) const;
    // A new local records file with the period (-1: the store period).
    bool createRemoteDataFile(const XCWString& path, int periodSeconds);
    // The window of the events, device-events and records-log downloads.
    void computeEventsWindow(XCDateTime& nowAligned, XCDateTime& begin, XCDateTime& end, DownloadItem& item,
                             bool recordsLog);
    // The date of the last record of the item's file of that month, read
    // in the file's own form; invalid when none.
    XCDateTime lastEventFileRecord(const DownloadItem& item, const XCDateTime& month);
    // GET of the records service "<service>?begin=..?end=..?id=<id>": 0 with
    // a document to read, else the result of the download. httpStatus, when
    // given, takes the answer's HTTP status (0 without a usable answer);
    // readMs bounds the wait for the answer as getXml's does.
    int requestEventRecords(const char* service, const XCDateTime& begin, const XCDateTime& end,
                            const XCWString& id, XmlDocument& answer, int* httpStatus = nullptr,
                            int readMs = 0);
    // A record of the date is stored: the next request begins after it.
    // With pauseHere, the pause after the record (inactivityDownloadTime) is
    // made there; without it, the caller adds it up and puts off the next
    // download by it.
    void recordStored(DownloadItem& item, const XCDateTime& date, bool pauseHere = true);
    // The spanFactor and the result after the records of an answer.
    static int finishEventDownload(DownloadItem& item, bool stored, bool failed, const XCDateTime& end,
                                   const XCDateTime& nowAligned);
    int downloadEvents(DownloadItem& item);
    virtual int downloadRecordsLog(DownloadItem& item);
    // The device events of a remote device ("recordsEve.xml") into its
    // "xeve" files: records of the event text numbers under ids 1, 2, ...
    int downloadDeviceEvents(DownloadItem& item);
    // The remote event id of an item's device ("R$EVE_Alarm1" gives
    // "Alarm1"); empty for an ordinary device.
    static XCWString remoteEventIdOf(const XCWString& device);
    size_t getNextDownloadIndex() const { return nextDownloadIndex; }
    // The record period the remote server reported for the device; false
    // when none was.
    bool getRemoteRecordPeriod(const XCWString& device, int& seconds);

    // ---- history answered from the downloaded files ----

    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override;
    bool readChargingHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                                 const wchar_t* path);
    bool readClosingHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                                const wchar_t* path);
    bool queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                           const XCDateTime& to) override;
    bool readDeviceEventFile(EventHistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                             const wchar_t* path, const XCWString& device);

    // ---- records of remote events ----

    // The instances of the set's events of this driver in [from, to), read
    // from the downloaded event files.
    bool downloadEvents(RemoteEventRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                        bool withAnnotations) override;
    bool loadRemoteEvents(RemoteEventRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                          bool withStateAtBegin, bool withAnnotations = true);
    // "record" elements of the records of [from, to) of the remote event.
    bool writeRemoteEventRecords(const XCDateTime& from, const XCDateTime& to, const XCWString& eventName,
                                 XCString& out) override;

protected:
    // The worker waits for a client's exchange before its own within
    // kWorkerCallWaitMs; a client's request within kRequestCallWaitMs,
    // refused behind kRequestCallQueue callers and a slow exchange, and at
    // once after an unanswered one.
    CallBound callBound() const override;
    // Starts the worker thread; false when it could not be started.
    virtual bool startWorkerThread();
    // The worker's body, and its thread routine.
    void workerThread();
    static void* workerEntry(void* self);
    // Marks the variable (or the remote variable it stands for) as read now.
    void touchVariable(XCVSVariable* variable);
    // Whether the remote variable is its remote device's own variable of
    // that name (STATUS, VDTTM).
    static bool isMirroredOwn(const XCVSVariableRemote* remote, const wchar_t* name);
    // The driver's own STATUS where the remote variable is a remote
    // device's status and the remote server is out of reach, or answers
    // but never gave that status; else null.
    XCVSVariable* unreachedStatusOf(const XCVSVariableRemote* remote);
    // Whether the remote variable has no value now: one the remote server
    // did not answer lately, but a remote device's last reading time,
    // which stays what it was last read.
    bool isStaleValue(const XCVSVariableRemote* remote);
    // getVariableInfoByHandle's work; the caller holds a use permit.
    bool readVariableInfo(VariableHandle handle, VariableInfo& out);
    void restoreCachedDocuments();
    void importAutomaticVariables();
    // Waits one pacing period; false when a stop was asked meanwhile. With
    // wakeOnDemand the wait ends early once a reader asked for values.
    bool pause(int periodMs, bool wakeOnDemand = false);
    // A read of a remote variable nobody read lately: every variable of its
    // remote device becomes wanted, the worker is woken, and the reader
    // waits (at most kFirstReadWaitMs, only while the remote server
    // answers or has not been asked yet) for the values to arrive.
    void awaitFirstValue(XCVSVariableRemote* remote);
    // Wakes the readers waiting in awaitFirstValue.
    void notifyValuesRound();
    // How long a first read waits: kFirstReadWaitMs.
    virtual uint32_t firstReadWaitMs() const { return kFirstReadWaitMs; }
    bool hasAnyRemoteVariable() const;
    XCWString getRemoteVersion() const;
    void setRemoteVersion(const XCWString& version);

    std::vector<DownloadItem> downloadItems;
    // The remote devices whose records items are behind the present
    // (isHistoryBehind); written by the worker after each download check,
    // under the driver mutex.
    std::vector<XCWString> historyBehind;
    // The remote devices whose copy has begun and not reached the present
    // (isHistoryIncomplete), whether it runs or waits on a remote server
    // that fails or does not answer; written with historyBehind.
    std::vector<XCWString> historyIncomplete;
    // The remote devices with records items, written with historyBehind.
    std::vector<XCWString> historyDevices;
    // Each of them, how far its copy reached (the earliest of its items'
    // copiedUntil, invalid while one was never answered) and whether all
    // its items caught up; written with historyBehind.
    struct HistoryReach {
        XCDateTime copiedUntil;
        bool caughtUp = true;
    };
    std::map<XCWString, HistoryReach> historyReach;
    // Whether the last download check downloaded an item.
    bool lastCheckDownloaded = false;
    // The pause after the records a download wrote (inactivityDownloadTime
    // each): no download is made before its tick, while the worker goes on
    // with the building's status and values.
    bool downloadsPaused = false;
    uint32_t downloadsResumeTick = 0;
    void updateHistoryBehind();
    // Names a records item's download that begins to fail, once, and once
    // more when it works again.
    void reportDownloadFailure(const DownloadItem& item, bool failed);
    // Ends the named download failures of the items about to go (a
    // rebuild): the new items name theirs again.
    void endDownloadFailures();
    // The start thread (runStart) and the worker thread, joined once the
    // worker has ended (isStopped, joinStop, the destructor).
    JoinedThread startThreadHandle;
    JoinedThread workerThreadHandle;
    std::atomic<int> threadState;
    // The worker thread, once it runs (callBound tells its exchanges).
    std::atomic<std::thread::id> workerThreadId{std::thread::id()};
    // See getRefusedStatus; written by the worker.
    std::atomic<int> refusedStatus{0};
    // The remote server took the login again after a refusal: everything
    // read of it is read anew, as at a first start.
    void readAgainAfterRefusal();
    // The remote server's stamps of its users and rights (its status'
    // "authoritationId" and "usersDataBaseId"), and when the devices'
    // information is read again at the latest (worker only).
    XCWString remoteRightsId;
    XCDateTime nextDevicesInfoRefresh;
    std::atomic<uint32_t> lastStatusPollTick;
    std::atomic<uint32_t> lastActivityTick;
    XCString address;
    XCString user;
    XCString password;
    int port;
    RemoteVariableMap remoteVariables;
    // What the remote server gave a mirrored variable besides its value
    // information: its range and its options (by the variable's name).
    struct MirroredRange {
        bool hasMaximum = false;
        bool hasMinimum = false;
        double maximum = 0;
        double minimum = 0;
        std::vector<XCString> enumTexts;
        std::vector<int32_t> enumValues;
    };
    std::map<XCWString, MirroredRange> mirroredRanges;
    RemoteVariableMap::iterator pollCursor;
    // Remote devices whose values are read back after a command of unknown
    // outcome, each with the count of such commands so far (under
    // driverMutex): a read-back clears a device only when no further command
    // of unknown outcome came while it read.
    std::map<XCWString, uint64_t> readBackDevices;
    std::map<XCWString, int> remoteRecordPeriods;
    bool automaticVars;
    uint32_t nextDownloadIndex;
    bool configCheckDue;
    XCDateTime nextConfigCheck;
    XCTimeSpan configCheckPeriod;
    XCWString engineStateId;
    XmlDocument selectionTreeDoc;
    XmlDocument statusTreeDoc;
    CMutex statusTreeMutex;
    // Whether statusTreeDoc was read from the remote server since the driver
    // started (under statusTreeMutex). A restart keeps the tree held before
    // it, its devices listed, each marked not initialised until it is read.
    bool statusTreeRead = false;
    // Whether the tree was asked since the driver started whether or not a
    // client asked for it (under statusTreeMutex): once, at its first step
    // that may, so that a tree kept from before is marked with the remote
    // server's states at once, not after the rest of that step (an import
    // of a changed configuration, a request per device).
    bool firstTreeLookDone = false;
    XCDateTime nextStatusTreeRefresh;
    CMutex selectionTreeMutex;
    XmlDocument devicesDoc;
    CMutex devicesMutex;
    XmlDocument deviceInfoDoc;
    XmlDocument reportsTreeDoc;
    CMutex reportsMutex;
    XmlDocument eventsDoc;
    CMutex eventsMutex;
    XCWString remoteConfigSignature;
    XCWString remoteReportId;
    XCWString remoteEventId;
    // The remote server's run, as its status tells it ("startId"): another
    // one means it restarted and lost its listeners.
    XCWString remoteStartId;
    std::atomic<int> pacingCount;
    std::atomic<int> pacingPeriodMs;
    // A reader asked for values nobody asked for lately, or a values pass
    // has more to ask: the next refresh step comes without its pause.
    std::atomic<bool> demandPending{false};
    // The driver's status is the status of a start (4), set before any
    // exchange with the remote server told it (setStatus); a new driver's
    // is. Its own status, and a remote device's that stands for it, then
    // read as no value: 4 is no state of the remote server's.
    std::atomic<bool> statusUntold{true};
    // The last view documents the remote server answered, by request path
    // (at most kKeptViews): drawn while it is out of reach (views and
    // variable selections).
    static const size_t kKeptViews = 32;
    std::mutex keptViewsMutex;
    std::map<std::string, std::string> keptViews;
    void keepView(const XCString& path, const XmlDocument& view);
    bool keptView(const XCString& path, XmlDocument& view);
    // The first kept view whose request path starts with prefix.
    bool keptViewLike(const XCString& prefix, XmlDocument& view);
    // Readers waiting for a first value, woken after every values request.
    std::mutex valuesRoundMutex;
    std::condition_variable valuesRound;
    bool statusTreeReloadNeeded;
    bool selectionInfoReloadNeeded;
    bool reportsReloadNeeded;
    bool eventsReloadNeeded;
    bool devicesReloadNeeded;
    XmlDocument auxDoc;
    // The trees read before the mirror file had its first configuration
    // (a first start: the devices, the status tree), written into it with
    // that configuration.
    XmlDocument pendingAuxTrees;
    std::atomic<int> listenerState;
    std::atomic<bool> listenerEnabled;
    // The last listener registration was refused (401, 403).
    std::atomic<bool> listenerRefused{false};
    // deviceInfoDoc holds the building's whole list as it last gave it (read,
    // or restored from the card), not only devices asked for on the spot.
    std::atomic<bool> deviceInfoWhole{false};
    // A configuration check of this run has held (checkRemoteConfiguration):
    // the remote server's configuration is mirrored as it gave it.
    std::atomic<bool> configurationGiven{false};
    // The mirrored devices the building answered without since its whole
    // list was read (readMirroredDeviceInformation asked each once: added
    // there since, or refused); guarded by devicesMutex.
    std::set<XCWString> undescribedDevices;
    // The status with which the remote server refused the last listener
    // registration it answered (a 4xx); 0 once one is taken.
    std::atomic<int> listenerRefusal{0};
    // How many devices the remote server listed at its last import when
    // they were more than the mirror's bound, twice over and one more when
    // its list was read no further (one figure, so that a reader takes the
    // count and the cut together); 0 while they fit.
    std::atomic<size_t> mirrorListedPastBound{0};
    // How many devices the remote server's last selection list and last
    // device list named (worker thread): the larger is told against the
    // bound.
    size_t selectionListListed = 0;
    size_t devicesListListed = 0;
    // Whether the selection list and the device list were cut at their
    // first device past the bound.
    bool selectionListCut = false;
    bool devicesListCut = false;
    // The stamps of the remote server's last status answer (deviceId,
    // eventId, calculatedVariablesId), worker thread.
    XCWString statusConfigSignature;
    bool listenerActived;
    bool listenerNotified;
    bool listenerClientActions;
    // Failed registrations in a row (refresh thread only).
    int listenerFailures;
    int daysBackToDownload;
    int maxDownloadRegisters;
    int inactivityDownloadTime;
    int downloadPeriod;
    XCString listenerAddress;
    int listenerPort;
    // The key of the deliveries and the highest count taken with it (under
    // credentialMutex: the refresh thread renews the key, HTTP workers check
    // deliveries against it). In memory only, never logged or served.
    mutable std::mutex credentialMutex;
    XCString eventsKey;
    uint64_t eventsCountTaken = 0;
    XCDateTime nextListenerRegistration;
    // A request to the remote server went unanswered since the last
    // registration check (set from any thread that asks it).
    std::atomic<bool> remoteUnanswered{false};
    // The status of the remote server's last refusal of a read (401, 403);
    // 0 while it refused none.
    std::atomic<int> lastReadRefusal{0};
    void noteUnanswered() { remoteUnanswered.store(true); }
    // The next listener registration is due at once: the remote server
    // answers after a request it left unanswered, or after a restart its
    // status told (refresh thread only).
    std::atomic<bool> listenerDueNow{false};
    bool authorizationEnabled;
    XCWString authorizationAddress;
    int authorizationPort;
    bool authorizationRegistered;
    XCDateTime nextAuthorizationRegistration;
    XCWString deviceEmbedded;
    XCWString remoteVersion;
    XCWString statusTreeType;
    bool fullStatusTreeNeeded;
    // Guards remoteVersion, which requests read while the worker writes it.
    mutable CMutex versionMutex;
    // The remote configuration state id read last, taken as engineStateId
    // once the rebuild it asked for has succeeded.
    XCWString pendingStateId;
    // The last import left a device without its variable information: the
    // next check rebuilds again.
    bool importIncomplete = false;
    // Guids of remote devices the last import refused for their names:
    // their stored mirror and files stay as they are.
    std::vector<XCWString> refusedGuids;

    // A GET with the request document's credentials: 200 when the answer
    // parsed into a document with a root, else 0.
    int requestGet(const XmlDocument* document, const XCString& path, XmlDocument& answer);
    // The remote device list at the path (a selection list, read within
    // the bound), with what the remote server mirrors of this one taken
    // out, as the request's answer.
    int readRemoteDeviceList(XmlDocument* document, const XCString& path);
    // Compares the remote status value with the editor's version: 1 equal
    // (the document is then the short answer, shortRoot with shortChild
    // holding the version), 2 different, 4100 no answer (or automaticVars
    // not asked for).
    int remoteVersionCheck(XmlDocument* document, const wchar_t* statusValue, const wchar_t* editorVersion,
                           const wchar_t* shortRoot, const wchar_t* shortChild, XCWString& remoteStamp);
    // The remote firmware version from "/device-id" (one request); false
    // without a usable answer, the version then unchanged.
    bool fetchRemoteVersion(const XCString& deviceUser, const XCString& devicePassword);
    // Appends a "group" named after the driver holding the remote devices
    // document's groups; full adds the driver's id and "separator". 1, or
    // 0 when nothing was written.
    int appendDevicesGroup(XmlNode* node, bool full);
    // "<embeddedInfo><version>..</version></embeddedInfo>" of remoteVersion.
    void appendEmbeddedVersion(XCString& out) const;
    XCWString findCachedEventsName(const wchar_t* list, const wchar_t* entry, const XCWString& id);
    // Takes the state id and writes it into the auxiliary file.
    void commitStateId(const XCWString& id);
    bool saveAuxDocument();
    // Keeps a copy of the tree under that name in the mirror file, written
    // when it changed, so that a restart begins with it.
    void keepTreeInAux(const wchar_t* name, const XmlNode& tree);
    // Moves the trees kept before the mirror file had a root into it.
    void takePendingAuxTrees();
    // The kept views, written into the mirror file when the worker ends
    // (a stop, a reload) and read back at the next start, so that a
    // restart while the remote server does not answer still draws them.
    void keepViewsInAux();
    void restoreKeptViews(const XmlNode& root);
    // The time of each mirrored device's last reading (its VDTTM), kept in
    // the mirror file ("lastReadings") when the worker ends, when the
    // remote server stops answering and at most every kLastReadingsKeepMs
    // besides, and put back into the device's VDTTM at the next start, so
    // that a reload or restart while the remote server does not answer
    // still says when each device was last read. A mirror file without
    // them restores none.
    static const uint32_t kLastReadingsKeepMs = 600000;
    void keepLastReadingsInAux();
    // keepLastReadingsInAux when due (worker thread, after each step).
    void keepLastReadingsWhenDue();
    // Caller holds driverMutex.
    void restoreLastReadingsLocked();
    // The remote server answered at the last step, and when the readings
    // were last kept (worker thread only).
    bool lastReadingsAnswering = false;
    uint32_t lastReadingsKeptTick = 0;
    XCWString auxPath() const;
};
