#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "events/XCEventInstance.h"
#include "formulas/FormulaProblem.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

class EventRecordHistory;
class XCDriver;
class XCEvaluator;
class XCEventLoggerData;
class XCHttpResponse;
class XmlDocument;
class XCEventAction;
class XCEventList;
class XCEventsGroup;
class XCTimeTable;
class XmlNode;

// One configured event: a boolean condition over the live variables of the
// drivers, checked once a second by its group's worker. While the condition
// holds (and the event's time table allows checking) the event activates
// after its activation delay; when it stops holding it deactivates after its
// deactivation delay. Every activation is kept as an instance that moves
// through ON, OFF and ACK; each state change is written to the event's
// monthly record file, handed to the listeners and, when asked, to the RSS
// feed. Server actions run on four triggers.
//
// Delays are milliseconds in 64 bits, measured on the monotonic clock
// (EventClock), so long delays work and setting the wall clock ends none
// early. Records that cannot be written at once stay queued in order and are
// tried again at every check step, at stop, and when the event is deleted,
// after which what is left passes to the next event of the same name.
//
// Threads: check runs on one worker; acknowledgeInstance and the readers on
// HTTP and notifier threads. The instance list is guarded by the instance
// mutex; the expanded texts and dates by a mutex of their own, so readers
// get copies and never see a text while the worker rewrites it.
class XCEventDriver {
public:
    enum { kActionSets = 2, kTriggers = 4 };

    // The state of an event's occurrence: handed from the event before a
    // reload of the event server to the same event after it, or read back
    // from the event's records at a start. Instances are copies (their
    // event pointer is set anew by the event that adopts them).
    struct State {
        bool active = false;
        std::vector<XCEventInstance> instances;
        XCWString annotationText;
        XCWString deaAnnotationText;
        XCWString ackAnnotationText;
        XCDateTime activationDate;
        XCDateTime lastActivationDate;
        XCDateTime lastDeactivationDate;
        XCDateTime lastAcknowledgeDate;
        bool activationTiming = false;
        bool deactivationTiming = false;
        uint64_t activationStart = 0;
        uint64_t deactivationStart = 0;
        uint64_t activationDelayMs = 0;
        uint64_t deactivationDelayMs = 0;
    };
    // An event's state as it is carried across a reload, with what is
    // needed to end its occurrence once the event is gone: its definition
    // (to know whether the event after the reload is the same), its name
    // and record setting (the record file) and its deactivation annotation
    // expanded when it was taken.
    struct Carried {
        XCGuid id;
        XCString definition;
        XCWString name;
        bool record = false;
        std::shared_ptr<EventRecordHistory> history;
        XCString endAnnotation;
        State state;
    };

    XCEventDriver();
    virtual ~XCEventDriver();
    XCEventDriver(const XCEventDriver&) = delete;
    XCEventDriver& operator=(const XCEventDriver&) = delete;

    // Replaces the % codes of the template (see the source for the list).
    // Always true.
    virtual bool expandText(XCWString& out, const XCWString& text);

    // ---- configuration ----

    // Reads the event from its element; false for a missing or null id, a
    // missing or non-boolean condition, an empty name, or a name that could
    // not be part of a file name inside the data folder. A condition or stop
    // condition that does not compile, or is no condition, is named in one
    // line with the file and why. A second call on the same object throws
    // Domain::CoreExceptionNS::CoreException.
    bool loadConfig(const XmlNode* node);
    // Appends the client actions as "<action><when>..</when>..</action>";
    // true when at least one was written.
    bool writeActionsXml(XCString& out);
    // The monthly file of the date: kind 1 the annotation file (".dat"),
    // every other kind the record file (".suc"). Empty when the path cannot
    // be formed (no data folder, unsafe name, too long for the buffer).
    void eventFileName(wchar_t* buffer, int size, const XCDateTime& month, int kind) const;
    bool isInGroup(const XCWString& groupName) const;
    // What makes the event the same one across a reload: its id, name,
    // conditions, actions and acknowledgement setting, in one text.
    const XCString& definition() const { return m_definition; }
    void setEventList(XCEventList* list) { m_eventList.store(list); }

    const XCGuid& id() const { return m_id; }
    const XCWString& idText() const { return m_idText; }
    const XCWString& idn() const { return m_idn; }
    const XCWString& name() const { return m_name; }
    const XCWString& description() const { return m_description; }
    bool notify() const { return m_notify; }
    bool record() const { return m_record; }
    bool rssActivate() const { return m_rssActivate; }
    bool rssDeactivate() const { return m_rssDeactivate; }
    bool rssAcknowledge() const { return m_rssAcknowledge; }
    const XCWString& conditionText() const { return m_conditionText; }
    const XCWString& conditionStopText() const { return m_conditionStopText; }
    bool hasConditionStop() const { return m_conditionStop != nullptr; }
    const XmlNode* configNode() const { return m_configNode; }
    XCTimeTable* timeTable() const { return m_timeTable; }
    bool isActive() const { return m_active.load(); }
    bool hasClientActions() const { return m_hasClientActions; }
    std::vector<XCEventsGroup*>::const_iterator groupsBegin() const { return m_groups.begin(); }
    std::vector<XCEventsGroup*>::const_iterator groupsEnd() const { return m_groups.end(); }
    int groupCount() const { return static_cast<int>(m_groups.size()); }
    const std::vector<XCEventAction*>& actions(int set, int trigger) const {
        return m_actions[set * kTriggers + trigger];
    }

    // Copies taken under the texts' mutex.
    XCWString annotationText() const;
    XCWString deaAnnotationText() const;
    XCWString ackAnnotationText() const;
    XCDateTime activationDate() const;
    XCDateTime lastActivationDate() const;
    XCDateTime lastDeactivationDate() const;
    XCDateTime lastAcknowledgeDate() const;

    void resetActivationTimer() { m_activationTiming = false; }
    void resetDeactivationTimer() { m_deactivationTiming = false; }
    // The delays as computed so far, in milliseconds (0: none or not yet).
    uint64_t activationDelayMs() const { return m_activationDelayMs.load(); }
    uint64_t deactivationDelayMs() const { return m_deactivationDelayMs.load(); }

    // ---- checking ----

    // One check step at the local time given; always true.
    bool check(const XCDateTime& now);
    bool isScheduled(const XCDateTime& now);
    // The condition (or, while active, the stop rule); throws
    // Domain::CoreExceptionNS::CoreException when it cannot be evaluated
    // (checkCondition tells a missing value apart). A
    // condition that cannot work (a variable no device has, a name that is
    // no function) is named in one line, once until it works again, which
    // one line says too.
    bool CheckEvent();
    bool tryActivate();
    void activate();
    bool tryDeactivate(bool delayed);
    // Runs the server actions of the trigger; a trigger outside 0 to 3
    // throws Domain::CoreExceptionNS::CoreException ("Not supported
    // action!").
    bool runActions(int trigger);

    // ---- lifetime across reloads and restarts ----

    // The event's state, taken once its worker has stopped.
    Carried carryState();
    // Takes over the state of the same event before a reload (or read from
    // the records), before its worker starts: no action runs and nothing
    // is recorded, the occurrence simply goes on.
    void adoptState(const State& state);
    // Ends the occurrence of an event that a reload changed or removed:
    // an OFF record dated now (when the event recorded), no action.
    static void endCarried(const Carried& carried);
    // At a start: the event's last recorded occurrence, when it is not
    // complete, is taken up again (its id, begin, annotation and
    // acknowledgement). The first check then keeps it while the condition
    // holds (or cannot be evaluated) and ends it otherwise. False when
    // nothing was taken up.
    bool resumeFromRecords();

    // ---- instances ----

    // Called with the instance mutex held.
    XCEventInstance* newInstance();
    bool setInstanceState(XCEventInstance* instance, int state);
    bool acknowledgeInstance(const XCGuid& guid);
    bool hasInstance(const XCGuid& guid);
    bool hasInstances();
    bool isNotified();
    // Copies of the instances, in list order.
    std::vector<XCEventInstance> instancesSnapshot();

    // ---- records ----

    // Queues the record (its file named from its date) and writes the queue.
    void writeRecord(const XCEventInstance& record);
    // Writes what is queued, waiting at most waitMs for the file mutex; true
    // when nothing is left.
    bool flushRecords(uint32_t waitMs);
    size_t pendingRecordCount();

    // ---- state XML ----
    //
    // Texts are escaped exactly once: the event's texts and the OFF and ACK
    // annotations of the instances (kept plain) are escaped here, the ON
    // annotation (kept escaped) is written in its stored form. Dates are
    // UTC.

    // One "<event>" of the active event; nothing while inactive. True.
    bool writeActiveXml(XCHttpResponse& response);
    // One "<event>" of an instance waiting for acknowledgement (notify on,
    // a state set). True.
    bool writeInstanceXml(const XCEventInstance& instance, XCHttpResponse& response, bool canAcknowledge);
    bool writeNotifiedXml(XCHttpResponse& response, bool canAcknowledge);
    // One "<eventAction>" of an instance with client actions. True.
    bool writeEventAction(const XCEventInstance& instance, XCHttpResponse& response);
    bool writeInstanceActions(XCHttpResponse& response);
    // The same elements added to a producer document ("actived" and
    // "notified" under its root), with ids prefixed for the listener. False
    // when the document has no root.
    bool writeActiveForListener(XmlDocument& document, const XCWString& idPrefix,
                                const XCWString& namePrefix);
    bool writeInstanceForListener(const XCEventInstance& instance, XmlDocument& document, bool canAcknowledge,
                                  const XCWString& idPrefix, const XCWString& namePrefix);
    bool writeNotifiedForListener(XmlDocument& document, bool canAcknowledge, const XCWString& idPrefix,
                                  const XCWString& namePrefix);

    // ---- record history ----

    // The event's records of [from, to) into the set; see
    // EventRecordHistory::readRecords.
    bool readRecords(XCEventLoggerData& data, const XCDateTime& from, const XCDateTime& to,
                     bool withOpenActivation);
    // The period's records as "<record>" elements.
    void writeRecordXml(const XCDateTime& from, const XCDateTime& to, XCHttpResponse& response);
    // The reader of the event's record files; it outlives the event while a
    // record set holds it.
    std::shared_ptr<EventRecordHistory> history() const { return m_history; }

    // ---- events variables ----

    void attachEventsVariables(XCDriver* driver, uint64_t activeHandle, uint64_t secondsHandle);
    void publishActive();
    void publishState();
    int activeSeconds() const;

private:
    // The delay of a formula in milliseconds: its value in whole seconds,
    // 0 for none, a negative value or a value that cannot be evaluated.
    static uint64_t computeDelayMs(XCEvaluator* formula);
    // CheckEvent without the exception: 1 it holds, 0 it does not or
    // cannot work, -1 it reads a variable without a value (the event then
    // stays as it is).
    int checkCondition();
    static std::unique_ptr<XCEvaluator> makeFormula(const XCWString& text, int& compiled);
    // "event '<name>', <part>", the owner in the lines about a condition.
    XCWString conditionOwner(const wchar_t* part) const;
    // Names, or ends, the problem of a condition after its evaluation
    // answered the code.
    void watchCondition(FormulaProblemWatch& watch, const XCWString& text, const wchar_t* part, int code);
    void setTexts(const XCWString* annotation, const XCWString* deaAnnotation,
                  const XCWString* ackAnnotation);
    // Writes the queue under the file mutex (held by the caller).
    void writeQueued();
    void addRssItem(const XCEventInstance& instance, int state);
    void removeFinishedInstances();

    XCTimeTable* m_timeTable = nullptr;
    bool m_notify = false;
    bool m_record = false;
    bool m_rssActivate = false;
    bool m_rssDeactivate = false;
    bool m_rssAcknowledge = false;
    XCGuid m_id;
    XCWString m_idText;
    XCWString m_idn;
    XCWString m_name;
    XCWString m_description;
    XCWString m_annotation;
    XCWString m_deaAnnotation;
    XCWString m_ackAnnotation;
    XCWString m_conditionText;
    XCWString m_conditionStopText;
    XCString m_definition;
    std::vector<XCEventsGroup*> m_groups;
    std::vector<const XmlNode*> m_arguments;
    const XmlNode* m_configNode = nullptr;

    std::atomic<uint64_t> m_activationDelayMs{0};
    std::atomic<uint64_t> m_deactivationDelayMs{0};
    uint64_t m_activationStart = 0;
    uint64_t m_deactivationStart = 0;
    bool m_activationTiming = false;
    bool m_deactivationTiming = false;

    std::unique_ptr<XCEvaluator> m_condition;
    std::unique_ptr<XCEvaluator> m_conditionStop;
    // The events file, named in the lines about a condition that cannot
    // work, and what was last said about each condition (checked by the
    // event's one worker).
    XCWString m_sourceFile;
    FormulaProblemWatch m_conditionProblem;
    FormulaProblemWatch m_conditionStopProblem;
    std::unique_ptr<XCEvaluator> m_delayToActivate;
    std::unique_ptr<XCEvaluator> m_delayToDeactivate;

    std::atomic<bool> m_active{false};
    bool m_hasClientActions = false;

    // Guards the expanded texts and the dates.
    mutable std::mutex m_textMutex;
    XCWString m_annotationText;
    XCWString m_deaAnnotationText;
    XCWString m_ackAnnotationText;
    XCDateTime m_activationDate;
    XCDateTime m_lastActivationDate;
    XCDateTime m_lastDeactivationDate;
    XCDateTime m_lastAcknowledgeDate;

    std::vector<XCEventAction*> m_actions[kActionSets * kTriggers];

    std::mutex m_instanceMutex;
    std::list<XCEventInstance*> m_instances;

    // The records not yet written, oldest first; guarded by its own mutex.
    std::mutex m_pendingMutex;
    std::deque<XCEventInstance> m_pending;
    // The record reader; its file mutex is held while the record files are
    // written or read.
    std::shared_ptr<EventRecordHistory> m_history;

    XCDriver* m_variablesDriver = nullptr;
    uint64_t m_activeHandle = ~0ull;
    uint64_t m_secondsHandle = ~0ull;
    std::atomic<XCEventList*> m_eventList{nullptr};
};
