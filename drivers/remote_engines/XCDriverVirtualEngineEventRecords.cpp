// The records of the remote events a remote engine driver downloaded,
// served to the local events service and to the remote-event record sets.
// Both read the local event files only, in the requesting thread.

#include <algorithm>
#include <map>
#include <vector>

#include "datafiles/XCEventFile.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/RemoteEventRecordSet.h"
#include "drivers/remote_engines/RemoteEngineXml.h"
#include "drivers/remote_engines/XCDriverVirtualEngine.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/NumericTextConversions.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/time/XCTimeSpan.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "foundation/xml/XmlEscape.h"

namespace {

const size_t kEventRecordsPathSize = 1024;

// One remote event of a load: its name on the remote server, its local
// name, local id and whether its instances need an acknowledgement.
struct RemoteEventEntry {
    XCWString name;
    XCWString local;
    XCWString id;
    bool notify = false;
};

// What the load has seen of each instance, to tell when it is closed.
struct RemoteInstanceState {
    bool deactivated = false;
    bool acknowledged = false;
};

class RemoteEventLoad {
public:
    RemoteEventLoad(RemoteEventRecordSet& records, const RemoteEventEntry& entry, bool withAnnotations)
        : m_records(records), m_entry(entry), m_withAnnotations(withAnnotations) {}

    // Adds the record; true when the set took it.
    bool add(const XCGuid& instance, const XCDateTime& date, int state, const XCString& annotation) {
        const XCString text = m_withAnnotations ? annotation : XCString();
        if (!m_records.addRecord(m_entry.id, instance, date, state, text, m_entry.notify ? 1 : 0))
            return false;
        RemoteInstanceState& seen = m_instances[instance];
        if (state == RemoteEventRecordSet::kDeactivation)
            seen.deactivated = true;
        else if (state == RemoteEventRecordSet::kAcknowledgement)
            seen.acknowledged = true;
        return true;
    }
    bool isOpen(const XCGuid& instance) const {
        const auto found = m_instances.find(instance);
        if (found == m_instances.end())
            return false;
        return !found->second.deactivated || (m_entry.notify && !found->second.acknowledged);
    }
    std::vector<XCGuid> openInstances() const {
        std::vector<XCGuid> out;
        for (const auto& instance : m_instances)
            if (isOpen(instance.first))
                out.push_back(instance.first);
        return out;
    }

private:
    RemoteEventRecordSet& m_records;
    const RemoteEventEntry& m_entry;
    bool m_withAnnotations;
    std::map<XCGuid, RemoteInstanceState> m_instances;
};

bool eventRecordsOpen(XCEventFile& file, const wchar_t* path) {
    return path != nullptr && path[0] != 0 && file.open(XCWString(path), true);
}

// Walks back from the beginning: the last ON before it with no OFF after
// gives the instance active at the beginning. True when the file decided
// (an ON or an OFF found).
bool loadRemoteEventStateAt(RemoteEventLoad& load, const XCDateTime& from, const wchar_t* path) {
    XCEventFile file;
    if (!eventRecordsOpen(file, path) || file.recordCount() <= 0)
        return false;
    int i = file.findRecord(from, 1);
    if (i < 0)
        i = file.recordCount() - 1;
    for (; i >= 0; --i) {
        if (!file.readRecord(i) || !(file.getDate() < from))
            continue;
        const int state = file.getValue();
        if (state == RemoteEventRecordSet::kDeactivation)
            return true;
        if (state == RemoteEventRecordSet::kActivation) {
            load.add(file.getEventId(), file.getDate(), state, file.getAnnotation());
            return true;
        }
    }
    return false;
}

// Every record of [from, to) of the file; false when it does not open.
bool loadRemoteEventFile(RemoteEventLoad& load, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) {
    XCEventFile file;
    if (!eventRecordsOpen(file, path))
        return false;
    const int first = file.findRecord(from, 1);
    for (int i = first < 0 ? file.recordCount() : first; i < file.recordCount(); ++i) {
        if (!file.readRecord(i))
            continue;
        const XCDateTime date = file.getDate();
        if (date < from)
            continue;
        if (date >= to)
            break;
        load.add(file.getEventId(), date, file.getValue(), file.getAnnotation());
    }
    return true;
}

// The deactivations and acknowledgements from the date on of the open
// instances; an instance closed by one leaves the list.
bool loadRemoteEventClosings(RemoteEventLoad& load, const XCDateTime& from, const wchar_t* path,
                             std::vector<XCGuid>& open) {
    XCEventFile file;
    if (!eventRecordsOpen(file, path))
        return false;
    const int first = file.findRecord(from, 1);
    for (int i = first < 0 ? file.recordCount() : first; i < file.recordCount() && !open.empty(); ++i) {
        if (!file.readRecord(i) || file.getDate() < from)
            continue;
        const int state = file.getValue();
        if (state != RemoteEventRecordSet::kDeactivation && state != RemoteEventRecordSet::kAcknowledgement)
            continue;
        const XCGuid instance = file.getEventId();
        auto wanted = std::find(open.begin(), open.end(), instance);
        if (wanted == open.end())
            continue;
        load.add(instance, file.getDate(), state, file.getAnnotation());
        if (!load.isOpen(instance))
            open.erase(wanted);
    }
    return true;
}

// The date of the last record of the file; invalid without one.
XCDateTime lastEventFileDate(const wchar_t* path) {
    XCEventFile file;
    if (!eventRecordsOpen(file, path) || file.recordCount() <= 0)
        return XCDateTime();
    return file.lastRecordDate();
}

// The records of [from, to) of the remote event in the building's answer
// to its events service ("recordGroup" of the event's name); false when
// the answer holds no group of it (the building did not find the event or
// does not let it be read).
bool addLiveEventRecords(RemoteEventLoad& load, XmlDocument& answer, const XCWString& name,
                         const XCDateTime& from, const XCDateTime& to) {
    const XmlNode* group = remoteChildWith(answer.getRoot(), L"recordGroup", L"id", name);
    if (group == nullptr)
        return false;
    for (auto child = group->childrenBegin(); child != group->childrenEnd(); ++child) {
        const XmlNode* record = *child;
        if (!record->getName().equals(L"record"))
            continue;
        XCGuid instance;
        instance.parse(remoteChildText(record, L"eventId"));
        const XCWString value = remoteChildText(record, L"value");
        const int state = value.equals(L"ON")    ? RemoteEventRecordSet::kActivation
                          : value.equals(L"OFF") ? RemoteEventRecordSet::kDeactivation
                          : value.equals(L"ACK") ? RemoteEventRecordSet::kAcknowledgement
                                                 : 0;
        XCDateTime date;
        const XCWString dateText = remoteChildText(record, L"date");
        if (dateText.length() >= 8)
            parseDateTimeLenient(dateText.data(), date, false);
        if (instance.isNull() || state == 0 || !date.isValid() || date < from || !(date < to))
            continue;
        XCString annotation;
        record->getChildTextUtf8(annotation, L"annotation", "");
        load.add(instance, date, state, annotation);
    }
    return true;
}

// The names of the event's groups as its own server names them (the
// mirror's names without the driver's "<name>." before them), joined by
// ", "; empty for an event of no group.
XCWString remoteEventGroups(XmlNode* root, const XmlNode* event, const XCWString& driverName) {
    XCWString out;
    const XmlNode* memberOf = event->findNode(L"eventsGroups");
    XmlNode* groups = root->findNode(L"eventsGroups");
    if (memberOf == nullptr || groups == nullptr)
        return out;
    XCWString prefix = driverName;
    prefix += L".";
    for (auto it = memberOf->childrenBegin(); it != memberOf->childrenEnd(); ++it) {
        if ((*it)->hasChildren() || (*it)->getText().isEmpty())
            continue;
        XCWString name =
            remoteChildText(remoteChildWith(groups, L"eventsGroup", L"id", (*it)->getText()), L"name");
        if (name.find(prefix.data()) == 0) {
            XCWString own;
            own.assignTail(name, prefix.length());
            name = own;
        }
        if (name.isEmpty())
            continue;
        if (!out.isEmpty())
            out += L", ";
        out += name;
    }
    return out;
}

} // namespace

bool XCDriverVirtualEngine::writeRemoteEventRecords(const XCDateTime& from, const XCDateTime& to,
                                                    const XCWString& eventName, XCString& out) {
    if (!from.isValid() || !to.isValid())
        return false;
    XCWString device(L"R$EVE_");
    device += eventName;
    bool any = false;
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= to;
         month = dataFileMonth(month, 1)) {
        wchar_t path[kEventRecordsPathSize];
        buildRemoteDataFileName(path, kEventRecordsPathSize, month, device, 11);
        XCEventFile file;
        if (!eventRecordsOpen(file, path))
            continue;
        any = true;
        const int first = file.findRecord(from, 1);
        if (first < 0)
            continue;
        for (int i = first; i < file.recordCount(); ++i) {
            if (!file.readRecord(i))
                continue;
            const XCDateTime date = file.getDate();
            if (date < from)
                continue;
            if (date >= to)
                break;
            char guid[40];
            file.getEventId().toText(guid);
            XCString annotation;
            escapeXmlUtf8(annotation, file.getAnnotation());
            const int state = file.getValue();
            const char* value = state == 1 ? "ON" : state == 2 ? "OFF" : state == 4 ? "ACK" : "NONE";
            XCString dateText;
            formatDateTimeCompact(dateText, date, false, false);
            out += "<record><eventId>";
            out += guid;
            out += "</eventId><annotation>";
            out += annotation;
            out += "</annotation><value>";
            out += value;
            out += "</value><date>";
            out += dateText;
            out += "</date></record>";
        }
    }
    return any;
}

bool XCDriverVirtualEngine::downloadEvents(RemoteEventRecordSet& records, const XCDateTime& from,
                                           const XCDateTime& to, bool withAnnotations) {
    // An event active at the beginning of the period is one of its
    // instances.
    return loadRemoteEvents(records, from, to, true, withAnnotations);
}

bool XCDriverVirtualEngine::loadRemoteEvents(RemoteEventRecordSet& records, const XCDateTime& from,
                                             const XCDateTime& to, bool withStateAtBegin,
                                             bool withAnnotations) {
    std::vector<RemoteEventEntry> entries;
    // Why the building's events list may be missing, asked before the
    // events mutex, in which no other lock nests.
    // A building that refuses the central's login now is named with that
    // refusal, one that does not answer with none.
    const int refusal = isRemoteAnswering() ? lastReadRefusal.load() : getRefusedStatus();
    {
        CSyncLock hold(&eventsMutex);
        if (!hold.lock(CSyncObject::WAIT_FOREVER))
            return false;
        XmlNode* root = eventsDoc.getRoot();
        XmlNode* events = root != nullptr ? root->findNode(L"events") : nullptr;
        if (events == nullptr) {
            // The building's events list never came (it refused it, or did
            // not answer): none of its history can be read, which the set
            // is told from the period's beginning.
            records.addUnreadHistory(*this, XCWString(), from, refusal);
            return false;
        }
        for (const XCWString& reference : records.eventReferences(*this)) {
            const XmlNode* event = remoteChildWith(events, L"event", L"id", reference);
            if (event == nullptr)
                continue;
            records.setEventGroup(reference, remoteEventGroups(root, event, getName()));
            // The local name is "<driver name>.<remote name>".
            const XCWString local = remoteChildText(event, L"name");
            const int dot = local.find(L".");
            if (dot < 0)
                continue;
            RemoteEventEntry entry;
            entry.name.assignTail(local, dot + 1);
            entry.local = local;
            entry.id = reference;
            entry.notify = remoteChildText(event, L"notify").equals(L"T");
            bool listed = false;
            for (const RemoteEventEntry& have : entries)
                listed = listed || have.name == entry.name;
            if (!listed)
                entries.push_back(entry);
        }
    }
    XCDateTime now;
    now.setToNowUtc();
    if (now < to)
        now = to;
    // A building that left one event's history unanswered is not asked
    // the next ones of this set: each would wait its bound again.
    bool unanswered = false;
    for (const RemoteEventEntry& entry : entries) {
        XCWString device(L"R$EVE_");
        device += entry.name;
        RemoteEventLoad load(records, entry, withAnnotations);
        wchar_t path[kEventRecordsPathSize];
        // The instance active at the beginning, from its month or the one
        // before.
        for (int back = 0; withStateAtBegin && back < 2; ++back) {
            buildRemoteDataFileName(path, kEventRecordsPathSize, dataFileMonth(from, -back), device, 11);
            if (loadRemoteEventStateAt(load, from, path))
                break;
        }
        for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= to;
             month = dataFileMonth(month, 1)) {
            buildRemoteDataFileName(path, kEventRecordsPathSize, month, device, 11);
            loadRemoteEventFile(load, from, to, path);
        }
        // The copy follows the download schedule; the part of the period
        // after its last record is asked of the building itself while it
        // answers, so that the history reaches the present. Where that part
        // cannot be read (the building is out of reach, or its answer is a
        // failure) the set is told from when the history is missing.
        // The copy's last record is its newest file's, which may lie after
        // the period: from the present month back to the period's own,
        // whatever their distance, so that a copy of any age is found and
        // its records never asked of the building again.
        XCDateTime copied;
        const XCDateTime oldest = dataFileMonth(from, -2);
        for (XCDateTime month = dataFileMonth(now, 0);
             month.isValid() && !(month < oldest) && !copied.isValid(); month = dataFileMonth(month, -1)) {
            buildRemoteDataFileName(path, kEventRecordsPathSize, month, device, 11);
            copied = lastEventFileDate(path);
        }
        const bool copiedInPeriod = copied.isValid() && !(copied < from);
        const XCDateTime liveFrom = copiedInPeriod ? copied + XCTimeSpan(0, 0, 0, 1, 0, 0) : from;
        if (liveFrom < to) {
            int status = isRemoteAnswering() ? 0 : getRefusedStatus();
            XmlDocument answer;
            const XCDateTime missingFrom = copiedInPeriod ? copied : from;
            if (!unanswered && isRemoteAnswering() &&
                requestEventRecords("/services/user/events.xml", liveFrom, to, entry.name, answer, &status,
                                    kLiveHistoryReadMs) == 0) {
                // An answer without the event says nothing of its history:
                // that event is named as unread.
                if (!addLiveEventRecords(load, answer, entry.name, liveFrom, to))
                    records.addUnreadHistory(*this, entry.local, missingFrom, status);
            } else {
                records.addUnreadHistory(*this, XCWString(), missingFrom, status);
            }
            unanswered = unanswered || status <= 0;
        }
        // The closings after the end of the instances still open: in the
        // end's month, then in the month after.
        std::vector<XCGuid> open = load.openInstances();
        for (int ahead = 0; ahead < 2 && !open.empty(); ++ahead) {
            buildRemoteDataFileName(path, kEventRecordsPathSize, dataFileMonth(to, ahead), device, 11);
            loadRemoteEventClosings(load, ahead == 0 ? to : dataFileMonth(to, 1), path, open);
        }
    }
    return true;
}
