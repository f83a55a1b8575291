/*
 * Runs one configured event from its definition to its records. loadConfig compiles the conditions
 * and delays, links groups and timetable and builds the actions; each call of check then evaluates
 * the formula that applies, drives the two delay timers, runs server actions and moves occurrences
 * through On, Off and Ack. setInstanceState passes such a change on to the event list, the record
 * queue and the feed. m_instanceMutex guards the occurrences, m_textMutex the texts and dates,
 * m_pendingMutex the queued records, and the history's mutex the files. carryState and adoptState
 * move a running event to another driver.
 */
#include "events/XCEventDriver.h"

#include <sched.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "datafiles/XCEventFile.h"
#include "datafiles/recordsets/XCEventLoggerData.h"
#include "events/EventRecordHistory.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/XCDriver.h"
#include "events/EventClock.h"
#include "events/XCEventAction.h"
#include "events/XCEventActionBeep.h"
#include "events/XCEventActionDevice.h"
#include "events/XCEventActionForceVariable.h"
#include "events/XCEventActionLaunchWeb.h"
#include "events/XCEventActionMail.h"
#include "events/XCEventActionSms.h"
#include "events/XCEventActionReport.h"
#include "events/XCEventActionScreen.h"
#include "events/XCEventActionShellExecute.h"
#include "events/XCEventList.h"
#include "events/XCEventSystem.h"
#include "events/XCEventsGroup.h"
#include "events/XCTimeTable.h"
#include "formulas/XCEvaluator.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/XmlDocument.h"
#include "http/wire/XCHttpResponse.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCVSValue.h"

namespace {

const int kEventPathSize = 1024;
// The longest wait for the file mutex inside a check step.
const uint32_t kRecordTryMs = 10;
// The longest delay taken from a formula: about 285,000 years, far from
// overflowing the milliseconds.
const double kMaxDelaySeconds = 9.0e12;

// Both tables are indexed by trigger number, so their order has to match the trigger constants of
// XCEventAction: loadConfig finds the sections by the first, writeActionsXml names the triggers by
// the second.
const wchar_t* const kTriggerElements[XCEventDriver::kTriggers] = {L"activate", L"while", L"deactivate",
                                                                   L"acknowledge"};
const char* const kTriggerNames[XCEventDriver::kTriggers] = {"ON_ACTIVATE", "WHILE_ACTIVE", "ON_DEACTIVATE",
                                                             "ON_ACKNOWLEDGE"};

// Records left by events that were deleted before they could write them;
// the next event of the same name writes them before its own.
struct OrphanEventRecord {
    XCWString eventName;
    XCEventInstance record;
};
// Guards orphanRecords, which all drivers share. The destructor takes it while holding its own
// m_pendingMutex, so code that holds this mutex must not ask for an m_pendingMutex; writeQueued
// ends its orphan block before it touches m_pending.
std::mutex orphanRecordsMutex;
std::deque<OrphanEventRecord> orphanRecords;

// Returns a new action that the caller owns, or null for an unknown element, which loadConfig
// skips without refusing the event. A further action type needs a branch here before a definition
// can use it.
XCEventAction* createEventAction(const XCWString& element, XCEventDriver* owner) {
    if (element == XCWString(L"force"))
        return new XCEventActionForceVariable(owner);
    if (element == XCWString(L"shellExecute"))
        return new XCEventActionShellExecute(owner);
    if (element == XCWString(L"screen"))
        return new XCEventActionScreen(owner);
    if (element == XCWString(L"report"))
        return new XCEventActionReport(owner);
    if (element == XCWString(L"device"))
        return new XCEventActionDevice(owner);
    if (element == XCWString(L"beep"))
        return new XCEventActionBeep(owner);
    if (element == XCWString(L"launchWeb"))
        return new XCEventActionLaunchWeb(owner);
    if (element == XCWString(L"mail"))
        return new XCEventActionMail(owner);
    if (element == XCWString(L"sms"))
        return new XCEventActionSms(owner);
    return nullptr;
}

// Gives text that appendElement can insert as it is. Text that is already escaped must not come
// here, or its ampersands would be escaped a second time.
XCString eventEscapedUtf8(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    escapeXmlUtf8(out, out);
    return out;
}

// A null node gives an empty text, so expandText also works on a driver that has no definition.
XCWString childTextOf(const XmlNode* node, const wchar_t* name) {
    XCWString out;
    if (node != nullptr)
        node->getChildText(out, name, L"");
    return out;
}

// The value of an event argument: its formula evaluated now, a text as it
// is and a number in the argument's format; the formula text itself when it
// does not compile to a number or text, or cannot be evaluated.
void appendEventArgument(XCWString& out, const XmlNode* argument, const XCWString& valueText) {
    // The formula is compiled anew for each expansion and not kept, so an argument costs one
    // compilation each time its text code is met.
    XCEvaluator formula;
    formula.setPropertyMask(2, -1);
    formula.setExpression(valueText);
    if (formula.compile() != 0) {
        out += valueText;
        return;
    }
    XCVSValue* result = nullptr;
    int kind = 0;
    const int code = formula.getPolaca().evaluate(result, kind);
    // Takes over the result before the first return below, so that it is freed on each path.
    std::unique_ptr<XCVSValue> owned(result);
    // Code 62 and a success without a result add nothing, whereas other failures show the formula
    // text. This test has to stay ahead of the next one, which would catch both cases.
    if (code == 62 || (code == 0 && result == nullptr))
        return;
    if (code != 0 || result == nullptr) {
        out += valueText;
        return;
    }
    XCWString text;
    if ((result->getType() & XCVSValue::FamilyMask) == XCVSValue::FamilyText) {
        result->toWText(text);
    } else {
        double value = 0.0;
        result->getDouble(value);
        XCWString format;
        argument->getChildText(format, L"format", L"");
        int32_t integers = -1, decimals = 3;
        bool zeroLeft = false, zeroRight = false;
        parseNumberFormatSpec(format, integers, decimals, zeroLeft, zeroRight);
        formatValueText(text, value, integers, decimals,
                        argument->childTextEquals(L"thousandSeparator", L"T"), zeroLeft, zeroRight);
    }
    out += text;
}

// The element as one text (name, attributes, text and children, in order),
// to compare two definitions of an event.
void appendNodeText(XCString& out, const XmlNode* node) {
    // A missing element is written as a dash, so a definition without the element differs from one
    // where it is present but empty.
    if (node == nullptr) {
        out += "-";
        return;
    }
    XCString part;
    wideToUtf8(part, node->getName());
    out += "<";
    out += part;
    for (auto it = node->attributesBegin(); it != node->attributesEnd(); ++it) {
        wideToUtf8(part, it->first);
        out += " ";
        out += part;
        wideToUtf8(part, it->second);
        out += "=";
        out += part;
    }
    out += ">";
    // Escaping keeps an element's text from imitating the brackets that are written around
    // elements here.
    wideToUtf8(part, node->getText());
    escapeXmlUtf8(part, part);
    out += part;
    // Children follow in document order, so two definitions with the same actions in a different
    // order do not compare equal.
    for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
        appendNodeText(out, *it);
    out += "</>";
}

// Opens the entry's file, creating it when the first open fails, and appends one record. On false
// the entry is not lost here: writeQueued keeps it for another try and endCarried logs it. Both
// callers hold a file mutex, because opening, creating and appending are separate steps.
bool writeOneEventRecord(const XCEventInstance& entry) {
    if (entry.fileName.isEmpty())
        return false;
    XCEventFile file;
    if (file.open(entry.fileName, false) != 1) {
        createEventFile(entry.fileName, EventFileHeader("EVENTv2.70", 2000));
        if (file.open(entry.fileName, false) != 1)
            return false;
    }
    if (file.newRecord() != 1)
        return false;
    file.setEventId(entry.id);
    // The record's date comes from onDate for every state; setInstanceState and endCarried put the
    // moment of the change there, for Off and Ack too.
    file.setDate(entry.onDate);
    file.setValue(entry.flags);
    file.setAnnotation(entry.annotation);
    const bool written = file.appendRecord() == 1;
    file.close();
    return written;
}

} // namespace

// The initial history gives flushRecords a file mutex to lock from the start, so a driver can be
// destroyed even if it never loaded a definition.
XCEventDriver::XCEventDriver()
    : m_history(std::make_shared<EventRecordHistory>(XCGuid::nullGuid(), XCWString(), false)) {
    m_annotationText.setGrowthPolicy(XCWString::GrowthSmall);
    m_deaAnnotationText.setGrowthPolicy(XCWString::GrowthSmall);
    m_ackAnnotationText.setGrowthPolicy(XCWString::GrowthSmall);
}

// Queued records get up to one second to reach their file. What remains moves to orphanRecords
// under the event's name, where writeQueued of a later driver with the same name finds it. Actions
// and occurrences are owned by the driver and deleted; the definition node, the timetable and the
// groups are not.
XCEventDriver::~XCEventDriver() {
    flushRecords(1000);
    {
        std::lock_guard<std::mutex> hold(m_pendingMutex);
        if (!m_pending.empty()) {
            std::lock_guard<std::mutex> orphans(orphanRecordsMutex);
            for (XCEventInstance& record : m_pending) {
                // The record outlives this driver, so its pointer back must go.
                record.event = nullptr;
                orphanRecords.push_back(OrphanEventRecord{m_name, record});
            }
            logMessage(LogWarning, L"Event '%ls': %d records not yet written are kept for its next load",
                       m_name.data(), static_cast<int>(m_pending.size()));
            m_pending.clear();
        }
    }
    for (auto& list : m_actions) {
        for (XCEventAction* action : list)
            delete action;
        list.clear();
    }
    for (XCEventInstance* instance : m_instances)
        delete instance;
    m_instances.clear();
}

// ------------------------------------------------------------ configuration

std::unique_ptr<XCEvaluator> XCEventDriver::makeFormula(const XCWString& text, int& compiled) {
    // compiled receives 1 for a formula that gives true or false, 0 for a number or a text and -1
    // when it does not compile. The evaluator is returned in all these cases, so a caller has to
    // look at compiled before relying on it.
    std::unique_ptr<XCEvaluator> formula(new XCEvaluator());
    formula->setPropertyMask(2, -1);
    formula->setExpression(text);
    compiled = formula->compile();
    return formula;
}

// Fills the driver step by step from its definition. The name is tested last, so false can come
// when groups and actions are already set; a driver that returned false is partly filled and not
// empty.
bool XCEventDriver::loadConfig(const XmlNode* node) {
    m_condition.reset();
    m_conditionStop.reset();
    // The node is kept as a pointer, like the argument nodes further down, and expandText reads
    // them at run time. The document therefore has to live as long as the driver is used.
    m_configNode = node;
    if (node == nullptr)
        return false;
    node->getChildText(m_idText, L"id", L"");
    m_id.parse(m_idText);
    if (m_id.isNull())
        return false;
    node->getChildText(m_idn, L"idn", L"");
    node->getChildText(m_name, L"name", L"");
    node->getChildText(m_description, L"description", L"");
    node->getChildText(m_annotation, L"annotation", L"");
    node->getChildText(m_deaAnnotation, L"deaAnnotation", L"");
    node->getChildText(m_ackAnnotation, L"ackAnnotation", L"");
    m_notify = node->childTextEquals(L"notify", L"T");
    m_record = node->childTextEquals(L"record", L"T");
    m_rssActivate = node->childTextEquals(L"rssActivate", L"T");
    m_rssDeactivate = node->childTextEquals(L"rssDeactivate", L"T");
    m_rssAcknowledge = node->childTextEquals(L"rssAcknowledge", L"T");

    XCEventSystem* system = XCEventSystem::getInstance();
    const XmlNode* timeTable = node->findNode(L"timeTable");
    // A null table, as when the definition names none, is read by isScheduled as enabled at any
    // time.
    m_timeTable =
        system != nullptr && timeTable != nullptr ? system->findTimeTable(timeTable->getText()) : nullptr;

    // A driver takes one definition in its life: a second load that gets this far finds the delays
    // already set and throws.
    if (m_delayToActivate || m_delayToDeactivate)
        throw Domain::CoreExceptionNS::CoreException(0);
    std::unique_ptr<XCEvaluator>* delays[2] = {&m_delayToActivate, &m_delayToDeactivate};
    const wchar_t* delayNames[2] = {L"delayToActivate", L"delayToDeactivate"};
    for (int i = 0; i < 2; ++i) {
        const XmlNode* element = node->findNode(delayNames[i]);
        int compiled = -1;
        if (element != nullptr)
            *delays[i] = makeFormula(element->getText(), compiled);
        // A delay that is absent, does not compile or gives true or false is replaced by the
        // formula 0. Both evaluators therefore exist from here on, and such a delay means no wait.
        if (element == nullptr || compiled != 0)
            *delays[i] = makeFormula(XCWString(L"0"), compiled);
    }

    const XmlNode* condition = node->findNode(L"condition");
    if (condition == nullptr)
        return false;
    const XmlDocument* source = node->getDocument();
    m_sourceFile =
        source != nullptr && source->getPath() != nullptr ? XCWString(source->getPath()) : XCWString();
    // A condition gives true or false: one that does not compile or gives a
    // number or a text cannot work.
    const auto conditionProblem = [](const XCWString& text, int compiled) {
        // With -1 there is a compile error to explain; with any other code the formula compiled,
        // but to the wrong kind of result.
        return compiled == -1 ? formulaTextProblem(text)
                              : XCWString(L"it gives a number or a text, not true or false");
    };
    m_conditionText = condition->getText();
    int compiled = -1;
    m_condition = makeFormula(m_conditionText, compiled);
    if (compiled != 1) {
        reportFormulaProblem(m_sourceFile, conditionOwner(L"condition"), m_conditionText,
                             conditionProblem(m_conditionText, compiled), L"the event is not loaded");
        return false;
    }
    // A bad stop condition is reported and dropped, and the event still loads: with
    // m_conditionStop null, checkCondition keeps using the main condition while the event is
    // active.
    if (const XmlNode* stop = node->findNode(L"conditionStop")) {
        m_conditionStopText = stop->getText();
        m_conditionStop = makeFormula(m_conditionStopText, compiled);
        if (compiled != 1) {
            reportFormulaProblem(m_sourceFile, conditionOwner(L"stop condition"), m_conditionStopText,
                                 conditionProblem(m_conditionStopText, compiled),
                                 L"the event ends when its condition does");
            m_conditionStop.reset();
        }
    }

    m_groups.clear();
    XCGuid defaultGroupId;
    defaultGroupId.parse(XCEventsGroup::kDefaultGroupId);
    const XmlNode* groups = node->findNode(L"eventsGroups");
    if (groups != nullptr && groups->hasChildren()) {
        for (auto it = groups->childrenBegin(); it != groups->childrenEnd(); ++it) {
            XCGuid groupId;
            groupId.parse((*it)->getText());
            XCEventsGroup* group = system != nullptr ? system->findGroupByGuid(groupId) : nullptr;
            // A group id that is not found falls back to the default group, and a definition that
            // lists no group at all goes there too. The order in m_groups is the numbering that
            // text code g uses, starting at 1.
            if (group == nullptr && system != nullptr)
                group = system->findGroupByGuid(defaultGroupId);
            if (group != nullptr) {
                ++group->eventCount;
                m_groups.push_back(group);
            }
        }
    } else if (XCEventsGroup* group = system != nullptr ? system->findGroupByGuid(defaultGroupId) : nullptr) {
        ++group->eventCount;
        m_groups.push_back(group);
    }

    m_arguments.clear();
    if (const XmlNode* arguments = node->findNode(L"arguments")) {
        // Only pointers into the document are stored, in document order; text code a counts them
        // from 1.
        for (auto it = arguments->childrenBegin(); it != arguments->childrenEnd(); ++it)
            m_arguments.push_back(*it);
    }

    m_hasClientActions = false;
    const wchar_t* setNames[kActionSets] = {L"actions", L"clientActions"};
    for (int set = 0; set < kActionSets; ++set) {
        const XmlNode* container = node->findNode(setNames[set]);
        if (container == nullptr)
            continue;
        for (int trigger = 0; trigger < kTriggers; ++trigger) {
            // Without notification an occurrence is created already acknowledged (newInstance), so
            // actions for this trigger would never run and are not built.
            if (trigger == XCEventAction::OnAcknowledge && !m_notify)
                continue;
            const XmlNode* section = const_cast<XmlNode*>(container)->findNode(kTriggerElements[trigger]);
            if (section == nullptr)
                continue;
            for (auto it = section->childrenBegin(); it != section->childrenEnd(); ++it) {
                const XCWString& element = (*it)->getName();
                XCEventAction* action = createEventAction(element, this);
                if (action == nullptr)
                    continue;
                // A refused action is dropped alone; the event and its other actions still load.
                if (!action->loadConfig(*it)) {
                    delete action;
                    continue;
                }
                // One array holds both sets. With the four triggers, server actions take the slots
                // 0 to 3 and client actions 4 to 7: a client action for deactivation (set 1,
                // trigger 2) lands in 1 * 4 + 2 = 6. runActions reads the lower half,
                // writeActionsXml the upper half, and the destructor deletes from both.
                m_actions[set * kTriggers + trigger].push_back(action);
                if (set == 1)
                    m_hasClientActions = true;
            }
        }
    }

    // The text by which two loads of an event can be compared: id, name, both conditions, the
    // notify flag and the two action trees. Delays, annotations, groups and arguments are not in
    // it, so a change in those alone leaves the text equal.
    m_definition = XCString();
    XCString part;
    wideToUtf8(part, m_idText);
    m_definition += part;
    m_definition += "\n";
    wideToUtf8(part, m_name);
    m_definition += part;
    m_definition += "\n";
    wideToUtf8(part, m_conditionText);
    m_definition += part;
    m_definition += "\n";
    wideToUtf8(part, m_conditionStopText);
    m_definition += part;
    m_definition += m_notify ? "\nT\n" : "\nF\n";
    appendNodeText(m_definition, node->findNode(L"actions"));
    appendNodeText(m_definition, node->findNode(L"clientActions"));

    // Replaces the constructor's history and with it the mutex that flushRecords locks, so that
    // both belong to the loaded event before its first record is queued.
    m_history = std::make_shared<EventRecordHistory>(m_id, m_name, m_notify);
    if (m_name.isEmpty())
        return false;
    // The name becomes part of the record paths (eventFileName). One that is unfit for that
    // refuses the event even if it records nothing.
    if (!isSafeDataFileName(m_name)) {
        logMessage(LogErr, L"Event '%ls' refused: its name cannot be part of a file name", m_name.data());
        return false;
    }
    return true;
}

// Covers the client set only. True means that at least one action was written, which
// writeEventAction uses to leave out an element without actions.
bool XCEventDriver::writeActionsXml(XCString& out) {
    bool wrote = false;
    XCString part;
    for (int trigger = 0; trigger < kTriggers; ++trigger) {
        if (trigger == XCEventAction::OnAcknowledge && !m_notify)
            continue;
        for (XCEventAction* action : m_actions[kTriggers + trigger]) {
            // Each action writes into its own cleared text, which joins out only on success. An
            // action that returns false, such as a force action, thus leaves no half-written
            // element behind.
            part = "";
            if (!action->writeXml(part))
                continue;
            out += "<action><when>";
            out += kTriggerNames[trigger];
            out += "</when>";
            out += part;
            out += "</action>";
            wrote = true;
        }
    }
    return wrote;
}

// Kind 1 gives the extension "dat" and any other value "suc", the one writeRecord asks for. The
// buffer is emptied before formatting, so it holds a terminated string from the start; a null
// buffer or a size of 0 is left alone.
void XCEventDriver::eventFileName(wchar_t* buffer, int size, const XCDateTime& month, int kind) const {
    if (buffer == nullptr || size <= 0)
        return;
    buffer[0] = 0;
    formatDataFilePath(buffer, static_cast<size_t>(size), currentDataFolder(), m_name, month,
                       kind == 1 ? L"dat" : L"suc");
}

bool XCEventDriver::isInGroup(const XCWString& groupName) const {
    for (const XCEventsGroup* group : m_groups) {
        if (group->name == groupName)
            return true;
    }
    return false;
}

// Returns a copy made under the lock, as the other text and date getters do, because a check may
// replace the value while another thread reads it.
XCWString XCEventDriver::annotationText() const {
    std::lock_guard<std::mutex> hold(m_textMutex);
    return m_annotationText;
}

XCWString XCEventDriver::deaAnnotationText() const {
    std::lock_guard<std::mutex> hold(m_textMutex);
    return m_deaAnnotationText;
}

XCWString XCEventDriver::ackAnnotationText() const {
    std::lock_guard<std::mutex> hold(m_textMutex);
    return m_ackAnnotationText;
}

XCDateTime XCEventDriver::activationDate() const {
    std::lock_guard<std::mutex> hold(m_textMutex);
    return m_activationDate;
}

XCDateTime XCEventDriver::lastActivationDate() const {
    std::lock_guard<std::mutex> hold(m_textMutex);
    return m_lastActivationDate;
}

XCDateTime XCEventDriver::lastDeactivationDate() const {
    std::lock_guard<std::mutex> hold(m_textMutex);
    return m_lastDeactivationDate;
}

XCDateTime XCEventDriver::lastAcknowledgeDate() const {
    std::lock_guard<std::mutex> hold(m_textMutex);
    return m_lastAcknowledgeDate;
}

// Null leaves a text as it is, whereas a pointer to an empty text clears it. The given texts
// change together under one lock. The caller must not hold m_textMutex, since a std::mutex cannot
// be locked twice by the same thread.
void XCEventDriver::setTexts(const XCWString* annotation, const XCWString* deaAnnotation,
                             const XCWString* ackAnnotation) {
    std::lock_guard<std::mutex> hold(m_textMutex);
    if (annotation != nullptr)
        m_annotationText = *annotation;
    if (deaAnnotation != nullptr)
        m_deaAnnotationText = *deaAnnotation;
    if (ackAnnotation != nullptr)
        m_ackAnnotationText = *ackAnnotation;
}

// ---------------------------------------------------------------- expansion

bool XCEventDriver::expandText(XCWString& out, const XCWString& text) {
    // out is cleared before text is read, so the two must not be the same object.
    out = XCWString(L"");
    if (text.isEmpty())
        return true;
    if (text.find(L"%") < 0) {
        out = text;
        return true;
    }
    const wchar_t* p = text.data();
    const int length = text.length();
    wchar_t number[32];
    for (int i = 0; i < length; ++i) {
        if (p[i] != L'%') {
            out.appendChar(p[i]);
            continue;
        }
        // A single percent sign at the very end is dropped: "50%" gives "50", while "50%%" gives
        // "50%".
        if (i + 1 >= length)
            break;
        const wchar_t code = p[++i];
        switch (code) {
        case L'%':
            out.appendChar(L'%');
            break;
        case L'n':
            out += childTextOf(m_configNode, L"name");
            break;
        case L't':
            out += childTextOf(m_configNode, L"description");
            break;
        case L'c':
            out += childTextOf(m_configNode, L"condition");
            break;
        case L's':
            out += childTextOf(m_configNode, L"conditionStop");
            break;
        case L'b':
        case L'e': {
            // The value is in whole seconds, so 5000 ms gives "5". activate and tryDeactivate set
            // the delays back to 0 only after they have expanded their annotation and run their
            // actions, so those still see the delay that was waited.
            const uint64_t ms = code == L'b' ? m_activationDelayMs.load() : m_deactivationDelayMs.load();
            std::swprintf(number, 32, L"%llu", static_cast<unsigned long long>(ms / 1000));
            out += number;
            break;
        }
        case L'd':
            out += m_timeTable != nullptr ? m_timeTable->getName() : getLanguageString(32830);
            break;
        case L'g':
        case L'a': {
            // The digits after the letter form a number counted from 1: "%a12x" takes argument 12
            // and leaves the x as text.
            int end = i + 1;
            long index = 0;
            while (end < length && p[end] >= L'0' && p[end] <= L'9') {
                // Once index has seven digits it stops growing, so it stays below 10,000,000 and
                // fits a 32-bit long. Further digits are still passed over as part of the number.
                if (index < 1000000)
                    index = index * 10 + (p[end] - L'0');
                ++end;
            }
            bool replaced = false;
            if (end > i + 1 && index > 0) {
                if (code == L'g' && index <= static_cast<long>(m_groups.size()) &&
                    !m_groups[static_cast<size_t>(index - 1)]->name.isEmpty()) {
                    out += m_groups[static_cast<size_t>(index - 1)]->name;
                    replaced = true;
                } else if (code == L'a' && index <= static_cast<long>(m_arguments.size())) {
                    const XmlNode* argument = m_arguments[static_cast<size_t>(index - 1)];
                    const XCWString valueText = childTextOf(argument, L"value");
                    if (!valueText.isEmpty()) {
                        appendEventArgument(out, argument, valueText);
                        replaced = true;
                    }
                }
            }
            if (replaced) {
                // Stops on the last digit, because the loop's own increment then steps to the
                // character behind it.
                i = end - 1;
            } else {
                // Without a usable group or argument the percent sign and the letter are written
                // back, and the digits follow through the normal loop: "%g9" with two groups stays
                // "%g9".
                out.appendChar(L'%');
                out.appendChar(code);
            }
            break;
        }
        default:
            out.appendChar(L'%');
            out.appendChar(code);
            break;
        }
    }
    return true;
}

// ----------------------------------------------------------------- checking

bool XCEventDriver::isScheduled(const XCDateTime& now) {
    // An event whose condition was not loaded counts as outside its schedule, so check never
    // evaluates it.
    if (!m_condition)
        return false;
    return m_timeTable == nullptr || m_timeTable->isEnabledAt(now);
}

XCWString XCEventDriver::conditionOwner(const wchar_t* part) const {
    XCWString owner(L"event '");
    owner.append(m_name);
    owner.append(L"', ");
    owner.append(part);
    return owner;
}

void XCEventDriver::watchCondition(FormulaProblemWatch& watch, const XCWString& text, const wchar_t* part,
                                   int code) {
    // A good evaluation with no earlier problem returns before any owner text is built, which
    // keeps ordinary checks cheap. After a problem, the next good evaluation still calls update,
    // with an empty reason, so that the watch learns that it is over.
    const XCWString why = formulaEvaluationProblem(text, code);
    if (why.isEmpty() && !watch.hasProblem())
        return;
    watch.update(m_sourceFile, conditionOwner(part), text, why, L"the event does not fire");
}

// Gives 1 when the event should be active, 0 when not and -1 when that cannot be told. With a
// condition "above 80" and a stop condition "below 70", a value of 75 gives 0 for an inactive
// event, but 1 for an active one, because its stop condition is still false.
int XCEventDriver::checkCondition() {
    double value = 0.0;
    int kind = 0;
    if (!m_condition)
        return 0;
    const bool stopRule = m_active.load() && m_conditionStop;
    XCEvaluator& formula = stopRule ? *m_conditionStop : *m_condition;
    const int code = formula.getPolaca().evaluateDouble(value, kind);
    if (stopRule)
        watchCondition(m_conditionStopProblem, m_conditionStopText, L"stop condition", code);
    else
        watchCondition(m_conditionProblem, m_conditionText, L"condition", code);
    // A value no device gave now is no answer: neither an end nor a begin.
    if (code == XCPolaca::kCodeMissingValue)
        return -1;
    // Other failures count as not holding, with or without a stop condition. The missing value has
    // to be sorted out before this line, as its code would be caught here too.
    if (code != 0)
        return 0;
    // The result has to be of kind 1; a plain number 1.0 of another kind is not taken as true.
    const bool isTrue = kind == 1 && value == 1.0;
    return stopRule ? (isTrue ? 0 : 1) : (isTrue ? 1 : 0);
}

// Chooses the formula as checkCondition does, but has no third answer: any code other than 0 is
// thrown, a missing value included. It reports to the same problem watches, yet changes neither
// the event's state nor its timers.
bool XCEventDriver::CheckEvent() {
    double value = 0.0;
    int kind = 0;
    if (!m_condition)
        return false;
    if (m_active.load() && m_conditionStop) {
        const int code = m_conditionStop->getPolaca().evaluateDouble(value, kind);
        watchCondition(m_conditionStopProblem, m_conditionStopText, L"stop condition", code);
        if (code != 0)
            throw Domain::CoreExceptionNS::CoreException(0);
        return !(kind == 1 && value == 1.0);
    }
    const int code = m_condition->getPolaca().evaluateDouble(value, kind);
    watchCondition(m_conditionProblem, m_conditionText, L"condition", code);
    if (code != 0)
        throw Domain::CoreExceptionNS::CoreException(0);
    return kind == 1 && value == 1.0;
}

// The delay is cut to whole seconds before it becomes milliseconds: 2.9 gives 2000 and 0.9 gives
// 0.
uint64_t XCEventDriver::computeDelayMs(XCEvaluator* formula) {
    if (formula == nullptr)
        return 0;
    double seconds = 0.0;
    int kind = 0;
    formula->getPolaca().evaluateDouble(seconds, kind);
    // The negated comparison also catches NaN, for which every ordered comparison is false;
    // casting NaN to an integer would be undefined.
    if (!(seconds >= 1.0))
        return 0;
    // Limiting the value before the cast keeps the result within 64 bits: 9.0e12 seconds become
    // 9.0e15 ms. Infinity is cut to the same limit.
    if (seconds > kMaxDelaySeconds)
        seconds = kMaxDelaySeconds;
    return static_cast<uint64_t>(seconds) * 1000u;
}

// One step of the event: retry queued records, settle the schedule, act on the answer of
// checkCondition and clear away occurrences that are done. The delays advance only through these
// calls, so a delay can last longer than configured by up to the time between two calls.
bool XCEventDriver::check(const XCDateTime& now) {
    // A wait of 0 tries the file mutex once, so a busy file does not hold up the check.
    flushRecords(0);
    if (!isScheduled(now)) {
        if (m_active.load()) {
            // Leaving the timetable ends the event at once, without the delay to deactivate.
            tryDeactivate(false);
            std::lock_guard<std::mutex> hold(m_instanceMutex);
            for (XCEventInstance* instance : m_instances)
                setInstanceState(instance, XCEventInstance::Off);
        }
    } else {
        const int outcome = checkCondition();
        const bool holds = outcome == 1;
        if (outcome < 0) {
            // The condition reads a variable without a value: the event
            // keeps its state and its timers until it can be evaluated.
            if (m_active.load())
                publishState();
        } else if (holds) {
            if (m_active.load()) {
                // These actions run on each check that finds the condition holding, not once per
                // occurrence.
                runActions(XCEventAction::WhileActive);
                // A condition that holds again cancels a wait to deactivate, so short drops do not
                // add up to one delay.
                m_deactivationTiming = false;
                publishState();
            } else if (tryActivate()) {
                // The lock is taken after tryActivate, so the activation actions run without it.
                // newInstance and setInstanceState both expect the caller to hold it, and
                // newInstance reads the annotation that activate has just expanded.
                std::lock_guard<std::mutex> hold(m_instanceMutex);
                setInstanceState(newInstance(), XCEventInstance::On);
            }
        } else {
            if (!m_active.load()) {
                // The condition fell back before the delay had passed, so the next wait begins
                // from zero.
                m_activationTiming = false;
            } else if (tryDeactivate(true)) {
                std::lock_guard<std::mutex> hold(m_instanceMutex);
                for (XCEventInstance* instance : m_instances) {
                    // The text has to be in the occurrence before setInstanceState, which copies
                    // it into the Off record. It is stored plain, unlike the On annotation, which
                    // newInstance stores escaped.
                    XCWString expanded;
                    expandText(expanded, m_deaAnnotation);
                    wideToUtf8(instance->deaAnnotation, expanded);
                    setInstanceState(instance, XCEventInstance::Off);
                }
            }
            publishActive();
        }
    }
    removeFinishedInstances();
    return true;
}

// Leaves at most one occurrence. Complete ones go first; of the others the oldest are deleted,
// whatever their state. When an event fires again while its earlier occurrence still waits for
// acknowledgement, the new one therefore takes its place.
void XCEventDriver::removeFinishedInstances() {
    std::lock_guard<std::mutex> hold(m_instanceMutex);
    for (auto it = m_instances.begin(); it != m_instances.end();) {
        if ((*it)->flags == XCEventInstance::Complete) {
            delete *it;
            it = m_instances.erase(it);
        } else {
            ++it;
        }
    }
    while (m_instances.size() > 1) {
        delete m_instances.front();
        m_instances.pop_front();
    }
}

// Called on each check while the condition holds and the event is inactive. With a delay, the
// first call only starts the timer: for 5000 ms and a start at 1000, a check at 5999 returns false
// (4999 passed) and one at 6000 activates.
bool XCEventDriver::tryActivate() {
    m_deactivationTiming = false;
    // Zero stands for "not computed", so the formula is evaluated once and its value kept through
    // the wait until activate clears it. A formula that gives 0 is evaluated again on the next
    // activation.
    if (m_activationDelayMs.load() == 0)
        m_activationDelayMs.store(computeDelayMs(m_delayToActivate.get()));
    const uint64_t delay = m_activationDelayMs.load();
    if (delay != 0) {
        // A monotonic clock keeps the wait unaffected when the system time is changed.
        const uint64_t now = EventClock::monotonicMs();
        if (!m_activationTiming) {
            m_activationTiming = true;
            m_activationStart = now;
            return false;
        }
        if (now - m_activationStart < delay)
            return false;
    }
    activate();
    return true;
}

// The date and the texts are in place before the activation actions run, while m_active becomes
// true only after them. A slow action thus postpones the moment at which other threads and the
// events variables see the event as active.
void XCEventDriver::activate() {
    XCDateTime now;
    now.setToNowLocal();
    XCWString annotation;
    expandText(annotation, m_annotation);
    const XCWString empty(L"");
    {
        std::lock_guard<std::mutex> hold(m_textMutex);
        m_activationDate = now;
        m_annotationText = annotation;
        m_deaAnnotationText = empty;
        m_ackAnnotationText = empty;
    }
    runActions(XCEventAction::OnActivate);
    m_active.store(true);
    // Clearing both delays makes the next wait evaluate its formula again.
    m_activationDelayMs.store(0);
    m_deactivationDelayMs.store(0);
    m_activationTiming = false;
    publishActive();
    m_deactivationTiming = false;
}

// Ends the event at once when delayed is false or the delay is 0. Otherwise the first call starts
// the timer and a later call, once the delay has passed, ends the event; false means that it is
// still waiting. In each ending m_active and the variables change before the deactivation actions
// run.
bool XCEventDriver::tryDeactivate(bool delayed) {
    if (m_deactivationDelayMs.load() == 0)
        m_deactivationDelayMs.store(computeDelayMs(m_delayToDeactivate.get()));
    m_activationTiming = false;
    const XCWString empty(L"");
    XCWString expanded;
    if (!delayed) {
        // This ending keeps the activation annotation and date, while the two endings further down
        // clear them.
        m_active.store(false);
        publishActive();
        publishState();
        expandText(expanded, m_deaAnnotation);
        setTexts(nullptr, &expanded, nullptr);
        runActions(XCEventAction::OnDeactivate);
        m_activationDelayMs.store(0);
        m_deactivationDelayMs.store(0);
        m_deactivationTiming = false;
        return true;
    }
    const uint64_t delay = m_deactivationDelayMs.load();
    if (delay == 0) {
        m_active.store(false);
        publishActive();
        publishState();
        expandText(expanded, m_deaAnnotation);
        setTexts(&empty, &expanded, nullptr);
        runActions(XCEventAction::OnDeactivate);
        {
            std::lock_guard<std::mutex> hold(m_textMutex);
            m_activationDate = XCDateTime();
        }
        m_activationDelayMs.store(0);
        return true;
    }
    const uint64_t now = EventClock::monotonicMs();
    // The timer works as in tryActivate: the first call notes the start and waits at least until
    // the next check.
    if (!m_deactivationTiming) {
        m_deactivationTiming = true;
        m_deactivationStart = now;
        return false;
    }
    if (now - m_deactivationStart < delay)
        return false;
    m_active.store(false);
    publishActive();
    publishState();
    expandText(expanded, m_deaAnnotation);
    setTexts(nullptr, &expanded, nullptr);
    runActions(XCEventAction::OnDeactivate);
    setTexts(&empty, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> hold(m_textMutex);
        m_activationDate = XCDateTime();
    }
    m_deactivationDelayMs.store(0);
    m_deactivationTiming = false;
    m_activationDelayMs.store(0);
    return true;
}

// Runs the server actions one after another on the calling thread, so a slow one, such as a
// program that uses up its time limit, holds up the caller. The results of execute are not looked
// at: an action that fails does not keep the next from running.
bool XCEventDriver::runActions(int trigger) {
    if (trigger < 0 || trigger >= kTriggers)
        throw Domain::CoreExceptionNS::CoreException(0, "Not supported action!");
    for (XCEventAction* action : m_actions[trigger]) {
        action->execute(trigger);
        sched_yield();
    }
    return true;
}

// --------------------------------------------- lifetime across reloads

XCEventDriver::Carried XCEventDriver::carryState() {
    // Gathers what a successor needs into a value without pointers to this driver, so that this
    // driver can be deleted before adoptState or endCarried uses it. Records still queued are not
    // included; the destructor hands those over.
    Carried carried;
    carried.id = m_id;
    carried.definition = m_definition;
    carried.name = m_name;
    carried.record = m_record;
    carried.history = m_history;
    // endCarried works from the carried data alone, so the end text is expanded now, while the
    // definition and its arguments are at hand.
    XCWString ending;
    expandText(ending, m_deaAnnotation);
    wideToUtf8(carried.endAnnotation, ending);
    State& state = carried.state;
    state.active = m_active.load();
    {
        std::lock_guard<std::mutex> hold(m_instanceMutex);
        for (const XCEventInstance* instance : m_instances) {
            state.instances.push_back(*instance);
            state.instances.back().event = nullptr;
        }
    }
    {
        std::lock_guard<std::mutex> hold(m_textMutex);
        state.annotationText = m_annotationText;
        state.deaAnnotationText = m_deaAnnotationText;
        state.ackAnnotationText = m_ackAnnotationText;
        state.activationDate = m_activationDate;
        state.lastActivationDate = m_lastActivationDate;
        state.lastDeactivationDate = m_lastDeactivationDate;
        state.lastAcknowledgeDate = m_lastAcknowledgeDate;
    }
    // No lock covers the timers, here or in check, so this has to run while no check is under way.
    // The start times come from the monotonic clock and keep their meaning within the process, so
    // a half-finished wait goes on after adoptState.
    state.activationTiming = m_activationTiming;
    state.deactivationTiming = m_deactivationTiming;
    state.activationStart = m_activationStart;
    state.deactivationStart = m_deactivationStart;
    state.activationDelayMs = m_activationDelayMs.load();
    state.deactivationDelayMs = m_deactivationDelayMs.load();
    return carried;
}

// Replaces occurrences, texts, dates and timers with those of state. It runs no actions and writes
// no records, so the event continues and does not fire a second time. Publishing comes last, when
// the values it reads are in place.
void XCEventDriver::adoptState(const State& state) {
    {
        std::lock_guard<std::mutex> hold(m_instanceMutex);
        for (XCEventInstance* instance : m_instances)
            delete instance;
        m_instances.clear();
        for (const XCEventInstance& copy : state.instances) {
            XCEventInstance* instance = new XCEventInstance(copy);
            // The copy is tied to this driver and loses its old path; writeRecord works out a path
            // for each record.
            instance->event = this;
            instance->fileName = XCWString();
            m_instances.push_back(instance);
        }
    }
    {
        std::lock_guard<std::mutex> hold(m_textMutex);
        m_annotationText = state.annotationText;
        m_deaAnnotationText = state.deaAnnotationText;
        m_ackAnnotationText = state.ackAnnotationText;
        m_activationDate = state.activationDate;
        m_lastActivationDate = state.lastActivationDate;
        m_lastDeactivationDate = state.lastDeactivationDate;
        m_lastAcknowledgeDate = state.lastAcknowledgeDate;
    }
    m_activationTiming = state.activationTiming;
    m_deactivationTiming = state.deactivationTiming;
    m_activationStart = state.activationStart;
    m_deactivationStart = state.deactivationStart;
    m_activationDelayMs.store(state.activationDelayMs);
    m_deactivationDelayMs.store(state.deactivationDelayMs);
    m_active.store(state.active);
    publishActive();
    publishState();
}

// Writes an Off record for each occurrence that had begun and not ended, so that resumeFromRecords
// does not later take it for an open one. Unlike flushRecords it waits for the file mutex without
// a limit, because nothing is queued here for a later try.
void XCEventDriver::endCarried(const Carried& carried) {
    if (!carried.record || !carried.history)
        return;
    XCDateTime now;
    now.setToNowUtc();
    const XCWString file = carried.history->recordFileName(now);
    std::lock_guard<TimedMutex> hold(carried.history->fileMutex());
    for (const XCEventInstance& instance : carried.state.instances) {
        if ((instance.flags & XCEventInstance::On) == 0 || (instance.flags & XCEventInstance::Off) != 0)
            continue;
        XCEventInstance entry(instance);
        // The entry carries the single state Off, the current UTC time and the end text. The id
        // stays as it was, since resumeFromRecords pairs records by it.
        entry.flags = XCEventInstance::Off;
        entry.onDate = now;
        entry.annotation = carried.endAnnotation;
        entry.fileName = file;
        if (!writeOneEventRecord(entry))
            logMessage(LogErr,
                       L"Event '%ls': the end of its occurrence at the reload could not be recorded in %ls",
                       carried.name.data(), file.data());
    }
}

// Rebuilds the latest occurrence from the record files. If the records read On A, Off A, On B, the
// walk meets On B first and resumes it as open. If they end with Off A, A is closed and comes back
// only when the event is notified and A has no Ack record. On false the driver's state is
// unchanged.
bool XCEventDriver::resumeFromRecords() {
    if (!m_record || m_name.isEmpty())
        return false;
    // The records of an occurrence follow its ON record: walking back from
    // the newest, the OFF and ACK records met belong to occurrences whose ON
    // comes later in the walk. Two years of months are searched.
    const int kMonthsBack = 25;
    XCDateTime now;
    now.setToNowUtc();
    std::list<std::pair<XCGuid, XCDateTime>> ended;
    std::list<std::pair<XCGuid, std::pair<XCDateTime, XCString>>> acknowledged;
    XCEventInstance found;
    bool haveOn = false;
    {
        std::lock_guard<TimedMutex> hold(m_history->fileMutex());
        // The offsets run from 0 to -24: the current month and the 24 before it. A month whose
        // file cannot be opened is passed over.
        for (int offset = 0; offset > -kMonthsBack && !haveOn; --offset) {
            const XCWString path = m_history->recordFileName(dataFileMonth(now, offset));
            if (path.isEmpty())
                continue;
            XCEventFile file;
            if (file.open(path, true) != 1)
                continue;
            // Reading from the last record back relies on records being appended in the order in
            // which they happened.
            for (int index = file.recordCount() - 1; index >= 0 && !haveOn; --index) {
                if (file.readRecord(index) != 1)
                    continue;
                const XCGuid id = file.getEventId();
                const int value = file.getValue();
                if (value == XCEventInstance::Off) {
                    ended.push_back({id, file.getDate()});
                } else if (value == XCEventInstance::Ack) {
                    acknowledged.push_back({id, {file.getDate(), file.getAnnotation()}});
                } else if (value == XCEventInstance::On) {
                    found.id = id;
                    found.onDate = file.getDate();
                    found.annotation = file.getAnnotation();
                    haveOn = true;
                }
            }
            file.close();
        }
    }
    if (!haveOn)
        return false;
    State state;
    found.flags = XCEventInstance::On;
    // Matches newInstance: without notification there is nothing to acknowledge.
    if (!m_notify)
        found.flags |= XCEventInstance::Ack;
    for (const auto& entry : acknowledged) {
        if (entry.first == found.id) {
            found.flags |= XCEventInstance::Ack;
            found.ackDate = entry.second.first;
            found.ackAnnotation = entry.second.second;
            state.lastAcknowledgeDate = found.ackDate;
        }
    }
    bool isOpen = true;
    for (const auto& entry : ended) {
        if (entry.first == found.id) {
            isOpen = false;
            found.offDate = entry.second;
        }
    }
    if (!isOpen) {
        // An occurrence that ended and still waits for its acknowledgement
        // stays in the notified list.
        if (!m_notify || (found.flags & XCEventInstance::Ack) != 0)
            return false;
        found.flags |= XCEventInstance::Off;
    }
    XCString plain;
    // The On record holds the escaped annotation, while the event's own text is plain.
    unescapeXmlUtf8(plain, found.annotation);
    XCWString annotation;
    utf8ToWide(annotation, plain);
    state.active = isOpen;
    if (isOpen) {
        state.annotationText = annotation;
        // Records are dated in UTC, but the activation date is kept in local time, which
        // activeSeconds compares with the local clock.
        state.activationDate = XCDateTime::utcToLocal(found.onDate);
    }
    utf8ToWide(state.ackAnnotationText, found.ackAnnotation);
    state.lastActivationDate = found.onDate;
    state.lastDeactivationDate = found.offDate;
    found.event = this;
    state.instances.push_back(found);
    // The file mutex was released at the end of the reading block. adoptState takes
    // m_instanceMutex, and setInstanceState reaches the file mutex while its caller holds
    // m_instanceMutex, so taking the two in the opposite order here could deadlock.
    adoptState(state);
    return true;
}

// ---------------------------------------------------------------- instances

XCEventInstance* XCEventDriver::newInstance() {
    // The caller holds m_instanceMutex, because the list is extended here without a lock. The list
    // owns the new occurrence.
    XCEventInstance* instance = new XCEventInstance();
    // Without notification the occurrence starts out acknowledged, so setInstanceState refuses a
    // later Ack and its actions do not run.
    instance->flags = m_notify ? 0 : XCEventInstance::Ack;
    // The random id belongs to this occurrence alone and ties its On, Off and Ack records
    // together.
    instance->id = XCGuid::makeRandom();
    XCWString annotation, deaAnnotation, ackAnnotation;
    {
        std::lock_guard<std::mutex> hold(m_textMutex);
        annotation = m_annotationText;
        deaAnnotation = m_deaAnnotationText;
        ackAnnotation = m_ackAnnotationText;
    }
    // Here the texts are stored escaped. activate has emptied the other two, which are filled in
    // plain form when their state is reached.
    instance->annotation = eventEscapedUtf8(annotation);
    instance->deaAnnotation = eventEscapedUtf8(deaAnnotation);
    instance->ackAnnotation = eventEscapedUtf8(ackAnnotation);
    instance->event = this;
    m_instances.push_back(instance);
    return instance;
}

// Sets one state bit and passes the change to listeners, records and feed. A state already set is
// refused, as are Off and Ack before On, so each state is reported once per occurrence. The caller
// holds m_instanceMutex.
bool XCEventDriver::setInstanceState(XCEventInstance* instance, int state) {
    if (instance == nullptr || (instance->flags & state) != 0)
        return false;
    XCDateTime now;
    now.setToNowUtc();
    XCDateTime stateDate;
    switch (state) {
    case XCEventInstance::On:
        if (!instance->onDate.isValid()) {
            instance->onDate = now;
            std::lock_guard<std::mutex> hold(m_textMutex);
            m_lastActivationDate = now;
        }
        stateDate = instance->onDate;
        break;
    case XCEventInstance::Off:
        if ((instance->flags & XCEventInstance::On) == 0)
            return false;
        if (!instance->offDate.isValid()) {
            instance->offDate = now;
            std::lock_guard<std::mutex> hold(m_textMutex);
            m_lastDeactivationDate = now;
        }
        stateDate = instance->offDate;
        break;
    case XCEventInstance::Ack:
        if ((instance->flags & XCEventInstance::On) == 0)
            return false;
        if (!instance->ackDate.isValid()) {
            instance->ackDate = now;
            XCWString expanded;
            expandText(expanded, m_ackAnnotation);
            setTexts(nullptr, nullptr, &expanded);
            wideToUtf8(instance->ackAnnotation, expanded);
            // setTexts and the actions come before the lock below, since setTexts takes
            // m_textMutex itself. The actions run while the caller holds m_instanceMutex, so
            // nothing they call may come back for that mutex.
            runActions(XCEventAction::OnAcknowledge);
            std::lock_guard<std::mutex> hold(m_textMutex);
            m_lastAcknowledgeDate = instance->ackDate;
        }
        stateDate = instance->ackDate;
        break;
    default:
        return false;
    }
    instance->flags |= state;

    XCEventList* list = m_eventList.load();
    if (list != nullptr && list->listenerCount() > 0) {
        // Listeners get a copy with the event's id in place of the occurrence's and only the new
        // state bit. The copy is not touched here once it is queued.
        XCEventInstance* change = new XCEventInstance(*instance);
        change->id = m_id;
        change->flags = state;
        list->queueLocalChange(change);
    }
    if (m_record) {
        XCEventInstance entry(*instance);
        entry.flags = state;
        // For each state onDate becomes the time of this change, because writeOneEventRecord dates
        // the record by it and writeRecord chooses the month's file by it.
        entry.onDate = now;
        entry.annotation = state == XCEventInstance::On    ? instance->annotation
                           : state == XCEventInstance::Off ? instance->deaAnnotation
                                                           : instance->ackAnnotation;
        writeRecord(entry);
    }
    addRssItem(*instance, state);
    (void)stateDate;
    return true;
}

// Adds a feed item only if the feed is active and the definition asks for this state. Each state
// has its own flag, label and date; a date that is no valid calendar time gives no item.
void XCEventDriver::addRssItem(const XCEventInstance& instance, int state) {
    XCEventSystem* system = XCEventSystem::getInstance();
    if (system == nullptr || !system->isRssActive())
        return;
    const bool wanted = state == XCEventInstance::On    ? m_rssActivate
                        : state == XCEventInstance::Off ? m_rssDeactivate
                                                        : m_rssAcknowledge;
    if (!wanted)
        return;
    const int labelId = state == XCEventInstance::On ? 32724 : state == XCEventInstance::Off ? 32149 : 32858;
    const XCDateTime& date = state == XCEventInstance::On    ? instance.onDate
                             : state == XCEventInstance::Off ? instance.offDate
                                                             : instance.ackDate;
    if (!date.isValidCalendarTime())
        return;
    XCWString title = m_name;
    title += L" (";
    title += getLanguageString(labelId);
    title += L")";
    // The body is HTML for the feed reader: the description and the
    // activation annotation (kept XML-escaped in the instance) are given as
    // plain text, each escaped exactly once here.
    XCString plainAnnotation;
    unescapeXmlUtf8(plainAnnotation, instance.annotation);
    XCWString annotation;
    utf8ToWide(annotation, plainAnnotation);
    XCWString escaped;
    XCWString body;
    if (!m_description.isEmpty()) {
        escapeXml(escaped, m_description);
        body += L"<p><b>";
        body += escaped;
        body += L"</b></p>";
    }
    if (!annotation.isEmpty()) {
        escapeXml(escaped, annotation);
        body += L"<p>";
        body += escaped;
        body += L"</p>";
    }
    system->addRssItem(title, body, date, state);
}

// guid may be the id of the occurrence or of the event, because writeInstanceXml gives out the
// first and writeInstanceForListener the second. True means that a match was found, even if it had
// been acknowledged before and nothing changed.
bool XCEventDriver::acknowledgeInstance(const XCGuid& guid) {
    std::lock_guard<std::mutex> hold(m_instanceMutex);
    for (XCEventInstance* instance : m_instances) {
        if (instance->id == guid || m_id == guid) {
            setInstanceState(instance, XCEventInstance::Ack);
            return true;
        }
    }
    return false;
}

// Matches by the same rule as acknowledgeInstance, so a caller can look for the event without
// changing it.
bool XCEventDriver::hasInstance(const XCGuid& guid) {
    std::lock_guard<std::mutex> hold(m_instanceMutex);
    for (XCEventInstance* instance : m_instances) {
        if (instance->id == guid || m_id == guid)
            return true;
    }
    return false;
}

bool XCEventDriver::hasInstances() {
    std::lock_guard<std::mutex> hold(m_instanceMutex);
    return !m_instances.empty();
}

bool XCEventDriver::isNotified() {
    return m_notify && hasInstances();
}

// The copies can be used without the lock, but their event pointers still refer to this driver, so
// they must not be followed after it is gone.
std::vector<XCEventInstance> XCEventDriver::instancesSnapshot() {
    std::lock_guard<std::mutex> hold(m_instanceMutex);
    std::vector<XCEventInstance> out;
    for (const XCEventInstance* instance : m_instances)
        out.push_back(*instance);
    return out;
}

// ------------------------------------------------------------------ records

void XCEventDriver::writeRecord(const XCEventInstance& record) {
    // Queues the record first and then tries to write it, so a busy file delays the record without
    // losing it; check tries again later. The path is fixed now: a record of 31 January that gets
    // written in February still goes to January's file.
    XCEventInstance entry(record);
    wchar_t path[kEventPathSize];
    eventFileName(path, kEventPathSize, entry.onDate, 0);
    entry.fileName = XCWString(path);
    {
        std::lock_guard<std::mutex> hold(m_pendingMutex);
        m_pending.push_back(entry);
    }
    flushRecords(kRecordTryMs);
}

// True means that nothing is left in the queue. If the file mutex cannot be had in time, nothing
// is written and the answer only tells whether the queue was empty anyway.
bool XCEventDriver::flushRecords(uint32_t waitMs) {
    std::unique_lock<TimedMutex> file(m_history->fileMutex(), std::defer_lock);
    if (!file.try_lock_for(std::chrono::milliseconds(waitMs)))
        return pendingRecordCount() == 0;
    writeQueued();
    return pendingRecordCount() == 0;
}

size_t XCEventDriver::pendingRecordCount() {
    std::lock_guard<std::mutex> hold(m_pendingMutex);
    return m_pending.size();
}

// The caller holds the file mutex, so no other thread writes this queue at the same time. Records
// left by an earlier driver of the same name go first, which keeps the file in time order.
void XCEventDriver::writeQueued() {
    {
        std::lock_guard<std::mutex> orphans(orphanRecordsMutex);
        for (auto it = orphanRecords.begin(); it != orphanRecords.end();) {
            if (!(it->eventName == m_name)) {
                ++it;
                continue;
            }
            // A failed write leaves this record in place and also holds back the driver's own
            // records, so that none overtakes it.
            if (!writeOneEventRecord(it->record))
                return;
            it = orphanRecords.erase(it);
        }
    }
    for (;;) {
        XCEventInstance entry;
        {
            std::lock_guard<std::mutex> hold(m_pendingMutex);
            if (m_pending.empty())
                return;
            // The entry is copied and written with m_pendingMutex free, so writeRecord can queue
            // more meanwhile. It is removed only after a successful write; since new entries join
            // at the back, the front is still the one just written.
            entry = m_pending.front();
        }
        if (!writeOneEventRecord(entry))
            return;
        std::lock_guard<std::mutex> hold(m_pendingMutex);
        m_pending.pop_front();
    }
}

// ---------------------------------------------------------- events variables

void XCEventDriver::attachEventsVariables(XCDriver* driver, uint64_t activeHandle, uint64_t secondsHandle) {
    // Publishes at once, so the variables show the present state before the next check. With a
    // null driver the publish methods do nothing.
    m_variablesDriver = driver;
    m_activeHandle = activeHandle;
    m_secondsHandle = secondsHandle;
    publishActive();
    publishState();
}

// An active event sets only its active variable here and leaves the seconds to publishState.
// Ending resets both, so the seconds do not keep their last count.
void XCEventDriver::publishActive() {
    if (m_variablesDriver == nullptr)
        return;
    if (m_active.load()) {
        m_variablesDriver->setVariableDouble(m_activeHandle, 1.0);
    } else {
        m_variablesDriver->setVariableDouble(m_activeHandle, 0.0);
        m_variablesDriver->setVariableDouble(m_secondsHandle, 0.0);
    }
}

void XCEventDriver::publishState() {
    if (m_variablesDriver == nullptr)
        return;
    m_variablesDriver->setVariableDouble(m_secondsHandle, static_cast<double>(activeSeconds()));
}

// Gives 0 while the event is inactive or has no valid activation date. Both times are local,
// because activate stores local time.
int XCEventDriver::activeSeconds() const {
    const XCDateTime activation = activationDate();
    if (!m_active.load() || !activation.isValid())
        return 0;
    XCDateTime now;
    now.setToNowLocal();
    return static_cast<int>((now - activation).getTotalSeconds());
}

// ---------------------------------------------------------------- state XML

namespace {

XCString guidText(const XCGuid& id) {
    // Room for the 36 characters of a GUID, for 38 with braces, and for the terminator.
    char text[40];
    id.toText(text);
    return XCString(text);
}

XCString escapedPlain(const XCString& plain) {
    XCString out;
    escapeXmlUtf8(out, plain);
    return out;
}

// The stored (escaped) ON annotation as it goes into XML: escaped once,
// whatever stray markup characters the stored text holds.
XCString escapedStored(const XCString& stored) {
    // Unescaping first lets one path serve both forms: escaped text is not escaped twice, and a
    // stray ampersand still gets its escape.
    XCString plain;
    unescapeXmlUtf8(plain, stored);
    return escapedPlain(plain);
}

// The text is inserted as given, so callers pass it escaped; digits, flags and GUIDs need no
// escaping.
void appendElement(XCString& out, const char* name, const XCString& escapedText) {
    out += "<";
    out += name;
    out += ">";
    out += escapedText;
    out += "</";
    out += name;
    out += ">";
}

void appendCompactDate(XCString& out, const char* name, const XCDateTime& date) {
    XCString text;
    formatDateTimeCompact(text, date, false, false);
    appendElement(out, name, text);
}

// "%02d%02d%04d%02d%02d%02d": day, month, year, hour, minute, second.
XCString dateDigits(const XCDateTime& date) {
    // 5 March 2024, 07:08:09 gives "05032024070809", 14 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d%02d", date.getDay(), date.getMonth(),
                  date.getYear(), date.getHour(), date.getMinute(), date.getSecond());
    return XCString(text);
}

XCWString wideOf(const XCString& utf8) {
    XCWString out;
    utf8ToWide(out, utf8);
    return out;
}

// Without a prefix the result is the guid and idn is ignored. With prefix "A", an idn "7" gives
// "A.7", and an empty idn puts the guid after the dot.
XCWString listenerIdn(const XCWString& namePrefix, const XCWString& idn, const XCWString& guid) {
    if (namePrefix.isEmpty())
        return guid;
    XCWString out = namePrefix;
    out += L".";
    out += idn.isEmpty() ? guid : idn;
    return out;
}

} // namespace

// Describes the event itself and not an occurrence: the texts are the event's current ones, and
// both id elements hold the event's GUID. An inactive event writes nothing and still returns true.
bool XCEventDriver::writeActiveXml(XCHttpResponse& response) {
    if (!m_active.load())
        return true;
    const XCString id = guidText(m_id);
    XCString out("<event>");
    appendElement(out, "id", id);
    appendElement(out, "idn", id);
    appendElement(out, "name", eventEscapedUtf8(m_name));
    appendElement(out, "description", eventEscapedUtf8(m_description));
    appendElement(out, "annotation", eventEscapedUtf8(annotationText()));
    appendElement(out, "deaAnnotation", eventEscapedUtf8(deaAnnotationText()));
    appendElement(out, "ackAnnotation", eventEscapedUtf8(ackAnnotationText()));
    const XCDateTime activation = activationDate();
    // The activation date is kept in local time and goes out in UTC.
    if (activation.isValid())
        appendElement(out, "dateTime", dateDigits(XCDateTime::localToUtc(activation)));
    appendElement(out, "notified", XCString(m_notify ? "T" : "F"));
    out += "</event>";
    response.writeString(out);
    return true;
}

// Describes one occurrence under its own id. It takes no lock, so the caller holds m_instanceMutex
// or passes a copy. An event without notification, or an occurrence that has no state yet, writes
// nothing.
bool XCEventDriver::writeInstanceXml(const XCEventInstance& instance, XCHttpResponse& response,
                                     bool canAcknowledge) {
    if (!m_notify || instance.flags == 0)
        return true;
    const XCString id = guidText(instance.id);
    XCString out("<event>");
    appendElement(out, "id", id);
    appendElement(out, "idn", id);
    appendElement(out, "name", eventEscapedUtf8(m_name));
    appendElement(out, "description", eventEscapedUtf8(m_description));
    // The On annotation is stored escaped, while the other two are plain once their state is
    // reached, hence the two helpers. Using escapedPlain here would escape the annotation twice.
    appendElement(out, "annotation", escapedStored(instance.annotation));
    appendElement(out, "deaAnnotation", escapedPlain(instance.deaAnnotation));
    appendElement(out, "ackAnnotation", escapedPlain(instance.ackAnnotation));
    // Each date needs its state bit as well as a valid value, so a reader can tell from the
    // elements present which states were reached.
    if ((instance.flags & XCEventInstance::On) != 0 && instance.onDate.isValid())
        appendCompactDate(out, "dateTime", instance.onDate);
    if ((instance.flags & XCEventInstance::Ack) != 0 && instance.ackDate.isValid())
        appendCompactDate(out, "ackDateTime", instance.ackDate);
    if ((instance.flags & XCEventInstance::Off) != 0 && instance.offDate.isValid())
        appendCompactDate(out, "disableDateTime", instance.offDate);
    appendElement(out, "canAcknowledge", XCString(canAcknowledge ? "T" : "F"));
    out += "</event>";
    response.writeString(out);
    return true;
}

bool XCEventDriver::writeNotifiedXml(XCHttpResponse& response, bool canAcknowledge) {
    // The lock is held over the whole loop, so a check cannot delete an occurrence while it is
    // being written.
    std::lock_guard<std::mutex> hold(m_instanceMutex);
    for (const XCEventInstance* instance : m_instances)
        writeInstanceXml(*instance, response, canAcknowledge);
    return true;
}

// Nothing is written, though true is returned, for an occurrence without a state or an event
// without client actions to describe. The two state flags are given only for notified events.
bool XCEventDriver::writeEventAction(const XCEventInstance& instance, XCHttpResponse& response) {
    if (instance.flags == 0)
        return true;
    XCString actions;
    if (!writeActionsXml(actions))
        return true;
    XCString out("<eventAction>");
    appendElement(out, "eventId", guidText(m_id));
    if (m_notify) {
        appendElement(out, "deactivated", XCString((instance.flags & XCEventInstance::Off) != 0 ? "T" : "F"));
        appendElement(out, "acknowledge", XCString((instance.flags & XCEventInstance::Ack) != 0 ? "T" : "F"));
    }
    out += actions;
    out += "</eventAction>";
    response.writeString(out);
    return true;
}

bool XCEventDriver::writeInstanceActions(XCHttpResponse& response) {
    std::lock_guard<std::mutex> hold(m_instanceMutex);
    for (const XCEventInstance* instance : m_instances)
        writeEventAction(*instance, response);
    return true;
}

// Adds the active event to a document shared by several events: the first one creates the section
// and later ones reuse it. Texts are set plain, because the document escapes them when it is
// written.
bool XCEventDriver::writeActiveForListener(XmlDocument& document, const XCWString& idPrefix,
                                           const XCWString& namePrefix) {
    XmlNode* root = document.getRoot();
    if (root == nullptr)
        return false;
    if (!m_active.load())
        return true;
    XmlNode* section = root->findNode(L"actived");
    if (section == nullptr)
        section = root->addChild(L"actived");
    XmlNode* event = section->addChild(L"event");
    XCWString id = idPrefix;
    id += L".";
    id += wideOf(guidText(m_id));
    event->addChild(L"id")->setText(id);
    event->addChild(L"idn")->setText(listenerIdn(namePrefix, m_idn, wideOf(guidText(m_id))));
    event->addChild(L"name")->setText(m_name);
    event->addChild(L"description")->setText(m_description);
    event->addChild(L"annotation")->setText(annotationText());
    event->addChild(L"deaAnnotation")->setText(deaAnnotationText());
    event->addChild(L"ackAnnotation")->setText(ackAnnotationText());
    const XCDateTime activation = activationDate();
    if (activation.isValid()) {
        const XCString digits = dateDigits(XCDateTime::localToUtc(activation));
        event->addChild(L"dateTime")->setTextUtf8(digits.data());
    }
    event->addChild(L"notified")->setText(m_notify ? L"T" : L"F");
    return true;
}

// Uses the event's GUID as id, where writeInstanceXml gives the occurrence's own;
// acknowledgeInstance accepts both. Like that method it takes no lock itself.
bool XCEventDriver::writeInstanceForListener(const XCEventInstance& instance, XmlDocument& document,
                                             bool canAcknowledge, const XCWString& idPrefix,
                                             const XCWString& namePrefix) {
    XmlNode* root = document.getRoot();
    if (root == nullptr)
        return false;
    if (!m_notify || instance.flags == 0)
        return true;
    XmlNode* section = root->findNode(L"notified");
    if (section == nullptr)
        section = root->addChild(L"notified");
    XmlNode* event = section->addChild(L"event");
    XCWString id = idPrefix;
    id += L".";
    id += wideOf(guidText(m_id));
    event->addChild(L"id")->setText(id);
    event->addChild(L"idn")->setText(listenerIdn(namePrefix, m_idn, wideOf(guidText(m_id))));
    event->addChild(L"name")->setText(m_name);
    event->addChild(L"description")->setText(m_description);
    // The document escapes its texts when written: the ON annotation goes
    // in plain, so that a listener gets it escaped once like the others.
    XCString plain;
    unescapeXmlUtf8(plain, instance.annotation);
    event->addChild(L"annotation")->setText(wideOf(plain));
    event->addChild(L"deaAnnotation")->setText(wideOf(instance.deaAnnotation));
    event->addChild(L"ackAnnotation")->setText(wideOf(instance.ackAnnotation));
    XCString compact;
    if ((instance.flags & XCEventInstance::On) != 0 && instance.onDate.isValid()) {
        formatDateTimeCompact(compact, instance.onDate, false, false);
        event->addChild(L"dateTime")->setTextUtf8(compact.data());
    }
    if ((instance.flags & XCEventInstance::Ack) != 0 && instance.ackDate.isValid()) {
        formatDateTimeCompact(compact, instance.ackDate, false, false);
        event->addChild(L"ackDateTime")->setTextUtf8(compact.data());
    }
    if ((instance.flags & XCEventInstance::Off) != 0 && instance.offDate.isValid()) {
        formatDateTimeCompact(compact, instance.offDate, false, false);
        event->addChild(L"disableDateTime")->setTextUtf8(compact.data());
    }
    event->addChild(L"canAcknowledge")->setText(canAcknowledge ? L"T" : L"F");
    event->addChild(L"notified")->setText(L"T");
    return true;
}

bool XCEventDriver::writeNotifiedForListener(XmlDocument& document, bool canAcknowledge,
                                             const XCWString& idPrefix, const XCWString& namePrefix) {
    // Tested here because the results of the calls in the loop are ignored.
    if (document.getRoot() == nullptr)
        return false;
    std::lock_guard<std::mutex> hold(m_instanceMutex);
    for (const XCEventInstance* instance : m_instances)
        writeInstanceForListener(*instance, document, canAcknowledge, idPrefix, namePrefix);
    return true;
}

// ----------------------------------------------------------- record history

bool XCEventDriver::readRecords(XCEventLoggerData& data, const XCDateTime& from, const XCDateTime& to,
                                bool withOpenActivation) {
    // Reads through the history object whose file mutex the writers also use. m_pending is not
    // handed over, so a record that is still queued does not appear in the answer.
    return m_history->readRecords(data.records(), from, to, withOpenActivation);
}

void XCEventDriver::writeRecordXml(const XCDateTime& from, const XCDateTime& to, XCHttpResponse& response) {
    m_history->writeRecordXml(from, to, response);
}
