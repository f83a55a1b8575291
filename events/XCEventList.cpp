/*
 * Merges events reported by other servers into one XML document, split into an "actived" and a
 * "notified" section, and serves them to listeners and HTTP requests. Local changes and remote
 * events to pass on wait in two queues; the writeProducer methods read entries from the front
 * without removing them, and the drop methods take them off. The access object, each queue and the
 * document have their own mutex. Methods ending in Held expect the document mutex to be locked by
 * the caller, as std::mutex cannot be locked twice by one thread. The part of an event id before
 * the first dot names the driver, which decides rights and purging.
 */
#include "events/XCEventList.h"

#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "events/XCEventAccess.h"
#include "events/XCEventDriver.h"
#include "events/XCEventInstance.h"
#include "events/XCEventListener.h"
#include "events/XCEventsGroup.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpResponse.h"

namespace {

// The fields a merge or a forward copies, in the order they are written.
const wchar_t* const kTextFields[] = {L"name", L"description", L"annotation", L"deaAnnotation",
                                      L"ackAnnotation"};

// Asks for the child with an empty default, so the callers treat a missing field and an empty one
// alike.
XCWString textOf(const XmlNode& node, const wchar_t* name) {
    XCWString out;
    node.getChildText(out, name, L"");
    return out;
}

// Overwrites the target's field even when the source has none, so an old text does not survive a
// merge that no longer carries it.
void copyField(XmlNode& target, const XmlNode& source, const wchar_t* name) {
    target.setChildText(name, textOf(source, name));
}

// Appends a new child without looking for one of the same name. It suits elements that are being
// built; an element that already has its fields goes through copyField, or the field would appear
// twice.
void addText(XmlNode& target, const wchar_t* name, const XCWString& text) {
    target.addChild(name)->setText(text);
}

void copyAdded(XmlNode& target, const XmlNode& source, const wchar_t* name) {
    addText(target, name, textOf(source, name));
}

// Puts a server's prefix in front of an id or a name. dotted("5", "7.abc") gives "5.7.abc", and
// driverPart of that gives "5" again.
XCWString dotted(const XCWString& prefix, const XCWString& rest) {
    XCWString out = prefix;
    out += L".";
    out += rest;
    return out;
}

// The remote-engine driver part of a dotted id: the text before the first
// "."; empty when there is no "." or it comes first.
XCWString driverPart(const XCWString& id) {
    // "12.abc" gives "12", while "abc" and ".abc" both give an empty text, which the callers take
    // as an event of no driver.
    const int dot = id.find(L".");
    if (dot <= 0)
        return XCWString();
    XCWString out;
    out.assignLeft(id, dot);
    return out;
}

XmlNode* findOrAddChild(XmlNode& parent, const wchar_t* name) {
    XmlNode* child = parent.findNode(name);
    return child != nullptr ? child : parent.addChild(name);
}

// The "event" child of the section whose "id" is the id (compared whole,
// so no character of an outside id can act as a query).
XmlNode* findEvent(XmlNode* section, const XCWString& id) {
    // A null section is accepted, so callers can pass the result of findNode on without testing
    // it.
    if (section == nullptr)
        return nullptr;
    // A linear search that stops at the first match. Ids stay unique within a section because
    // mergeActivation adds an element only when this search found none.
    for (auto it = section->childrenBegin(); it != section->childrenEnd(); ++it) {
        if ((*it)->getName().equals(L"event") && textOf(**it, L"id") == id)
            return *it;
    }
    return nullptr;
}

XCWString guidWide(const XCGuid& id) {
    // toText is given no length, so this buffer has to hold the longest text it writes, terminator
    // included.
    char text[40];
    id.toText(text);
    return XCWString(text);
}

// The one form in which this code writes dates. Dates stored in it are later listed by appendDate,
// which accepts digits only.
XCWString compactDate(const XCDateTime& date) {
    XCString text;
    formatDateTimeCompact(text, date, false, false);
    return XCWString(text.data());
}

void copyTexts(XmlNode& target, const XmlNode& source) {
    for (const wchar_t* field : kTextFields)
        copyField(target, source, field);
}

// Merge steps; each returns the element still present (null once removed).
XmlNode* mergeActivation(XmlNode& section, bool notifiedSection, const XmlNode& element, XmlNode* existing) {
    // The id fields are written only when the element is created; a repeated activation refreshes
    // the rest of the same element instead of adding a second one.
    if (existing == nullptr) {
        existing = section.addChild(L"event");
        copyField(*existing, element, L"id");
        copyField(*existing, element, L"idn");
    }
    copyTexts(*existing, element);
    if (notifiedSection)
        copyField(*existing, element, L"canAcknowledge");
    copyField(*existing, element, L"notified");
    copyField(*existing, element, L"dateTime");
    // An event that fires again starts over. With an old disableDateTime left in place it would be
    // hidden from the active lists, and with an old ackDateTime the next deactivation would remove
    // it from the notified list at once.
    existing->setChildText(L"ackDateTime", L"");
    existing->setChildText(L"disableDateTime", L"");
    return existing;
}

// In the active section a deactivation ends the event. In the notified section the event leaves
// only after both a deactivation and an acknowledgement, in either order: the first of the two
// marks it with its date, the second removes it.
XmlNode* mergeDeactivation(XmlNode& section, bool notifiedSection, const XmlNode& element,
                           XmlNode* existing) {
    // A deactivation of an event that is not listed is ignored and does not create one.
    if (existing == nullptr)
        return nullptr;
    if (notifiedSection && textOf(*existing, L"ackDateTime").isEmpty()) {
        copyTexts(*existing, element);
        copyField(*existing, element, L"canAcknowledge");
        copyField(*existing, element, L"notified");
        copyField(*existing, element, L"disableDateTime");
        return existing;
    }
    // The node is gone after this call, so null is returned to keep the caller from passing it to
    // a further merge step.
    section.removeChild(existing);
    return nullptr;
}

// The counterpart of mergeDeactivation for the notified section. For the active section it drops
// the event from both sections, which is why it is also given the notified one.
XmlNode* mergeAcknowledge(XmlNode& section, XmlNode& notified, bool notifiedSection, const XmlNode& element,
                          XmlNode* existing) {
    if (existing == nullptr)
        return nullptr;
    if (!notifiedSection) {
        // The id is copied out first, because the node it is read from is removed before the
        // second section is searched.
        const XCWString id = textOf(*existing, L"id");
        section.removeChild(existing);
        XmlNode* other = findEvent(&notified, id);
        if (other != nullptr)
            notified.removeChild(other);
        return nullptr;
    }
    // Still active: the acknowledgement is noted and the event stays. If disableDateTime is
    // already set, both halves are done and the event is removed below.
    if (textOf(*existing, L"disableDateTime").isEmpty()) {
        copyTexts(*existing, element);
        copyField(*existing, element, L"canAcknowledge");
        copyField(*existing, element, L"notified");
        copyField(*existing, element, L"ackDateTime");
        return existing;
    }
    section.removeChild(existing);
    return nullptr;
}

} // namespace

// The document object exists from the start but has no root until an event arrives or a kept file
// is loaded, so the readers test getRoot for null.
XCEventList::XCEventList() : m_remoteEvents(new XmlDocument()) {}

XCEventList::~XCEventList() = default;

void XCEventList::setAccess(std::shared_ptr<const XCEventAccess> access) {
    std::lock_guard<std::mutex> hold(m_accessMutex);
    m_access = std::move(access);
}

// Returns its own shared reference, so a caller can go on using the access object after setAccess
// has replaced it, without holding the mutex.
std::shared_ptr<const XCEventAccess> XCEventList::access() const {
    std::lock_guard<std::mutex> hold(m_accessMutex);
    return m_access;
}

// The kind decides what the id stands for: callers pass a group's id text for the local kinds and
// a driver part for the remote kinds. Without an access object nothing is granted.
bool XCEventList::userGrants(const XCEventAccess* access, int kind, const XCWString& id,
                             const XCEventListener& listener) const {
    if (access == nullptr)
        return false;
    // A listener of the editing login is sent every event: that login sets
    // up everything the server shows, its security included.
    if (!access->isSecurityEnabled() || listener.editor)
        return true;
    return access->userGrants(kind, id, listener.user);
}

// Tells whether the listener may be served at all, before the rights on single events are checked.
// With security off every listener counts as known.
bool XCEventList::listenerKnown(const XCEventAccess& access, const XCEventListener& listener) const {
    return !access.isSecurityEnabled() || listener.editor || access.userExists(listener.user);
}

// False as long as no access object has been set.
bool XCEventList::knowsListener(const XCEventListener& listener) const {
    const std::shared_ptr<const XCEventAccess> check = access();
    return check && listenerKnown(*check, listener);
}

// ------------------------------------------------------------------ queues

void XCEventList::queueLocalChange(XCEventInstance* change) {
    // Takes ownership before the first test, so the change is also freed when it is not queued.
    std::unique_ptr<XCEventInstance> owned(change);
    // Nothing is queued while nobody listens; otherwise the queue would grow with no listener to
    // read it.
    if (listenerCount() < 1 || !owned)
        return;
    std::lock_guard<std::mutex> hold(m_localMutex);
    m_localChanges.push_back(std::move(owned));
}

void XCEventList::queueRemoteForward(const XmlNode& event, bool isActived) {
    if (listenerCount() < 1)
        return;
    // The caller's node belongs to another document, so it is copied into one the queue owns. The
    // copy is made before the mutex is locked, which keeps the lock to the push alone.
    std::unique_ptr<XmlDocument> copy(new XmlDocument());
    XmlNode* root = copy->createRoot(event.getName().data());
    root->copyFrom(event);
    // Records the section the event belongs to. writeProducerActived takes the entries marked T,
    // writeProducerNotified those marked F.
    root->setChildText(L"isActived", isActived ? L"T" : L"F");
    std::lock_guard<std::mutex> hold(m_forwardsMutex);
    m_forwards.push_back(std::move(copy));
}

// Removes the oldest n changes. A count below one or above the queue's size empties it: of five
// entries, 2 leaves three, while 0 and 6 both leave none. Zero is therefore not a call without
// effect.
void XCEventList::dropLocalChanges(int n) {
    std::lock_guard<std::mutex> hold(m_localMutex);
    if (n < 1 || static_cast<size_t>(n) > m_localChanges.size())
        m_localChanges.clear();
    else
        m_localChanges.erase(m_localChanges.begin(), m_localChanges.begin() + n);
}

// Follows the same rule for n as dropLocalChanges.
void XCEventList::dropRemoteForwards(int n) {
    std::lock_guard<std::mutex> hold(m_forwardsMutex);
    if (n < 1 || static_cast<size_t>(n) > m_forwards.size())
        m_forwards.clear();
    else
        m_forwards.erase(m_forwards.begin(), m_forwards.begin() + n);
}

// The number is a snapshot; the queue may change as soon as the mutex is released.
int XCEventList::localChangeCount() {
    std::lock_guard<std::mutex> hold(m_localMutex);
    return static_cast<int>(m_localChanges.size());
}

int XCEventList::remoteForwardCount() {
    std::lock_guard<std::mutex> hold(m_forwardsMutex);
    return static_cast<int>(m_forwards.size());
}

// ------------------------------------------------------------ remote events

bool XCEventList::hasRemoteEvents() {
    // The sections can exist without any event, since addRemoteEventHeld creates both of them, so
    // their children are tested and not just their presence.
    std::lock_guard<std::mutex> hold(m_documentMutex);
    const XmlNode* root = m_remoteEvents->getRoot();
    if (root == nullptr)
        return false;
    for (const wchar_t* name : {L"actived", L"notified"}) {
        const XmlNode* section = root->findNode(name);
        if (section != nullptr && section->childrenBegin() != section->childrenEnd())
            return true;
    }
    return false;
}

// Turns on saving to the path. Only the first call with a path that is not empty has an effect,
// also when the file there cannot be loaded.
void XCEventList::keepIn(const XCWString& path) {
    std::lock_guard<std::mutex> hold(m_documentMutex);
    if (m_kept || path.isEmpty())
        return;
    m_kept = true;
    // Events that arrived before this call win: the file is overwritten with them and its old
    // content is not read.
    if (m_remoteEvents->hasRoot()) {
        m_remoteEvents->setPath(path.data());
        saveKeptHeld();
        return;
    }
    // Loaded into a document of its own, so a file that is unreadable or has another root leaves
    // m_remoteEvents untouched.
    XmlDocument kept;
    if (kept.load(path.data()) && kept.hasRoot() && kept.getRoot()->getName().equals(L"eventsTM")) {
        XmlNode* root = m_remoteEvents->createRoot(L"eventsTM");
        root->copyFrom(*kept.getRoot());
        for (const wchar_t* name : {L"actived", L"notified"}) {
            const XmlNode* section = root->findNode(name);
            if (section == nullptr)
                continue;
            for (auto it = section->childrenBegin(); it != section->childrenEnd(); ++it) {
                const XCWString part = driverPart(textOf(**it, L"id"));
                // What was loaded is only the last known state. Each driver named in it stays
                // marked until replaceRemoteEvents brings that driver's full list, and appendReach
                // reports on the mark.
                if (!part.isEmpty())
                    m_unconfirmed.insert(part.data());
            }
        }
    }
    // Set whether or not anything was loaded, so that the first event added later can be saved
    // there.
    m_remoteEvents->setPath(path.data());
}

// Does nothing before keepIn or while there is no root. A failed save is only logged; the events
// in memory stay in use and the next change tries again.
void XCEventList::saveKeptHeld() {
    if (!m_kept || !m_remoteEvents->hasRoot())
        return;
    if (!m_remoteEvents->save())
        logMessage(LogErr, L"The events of the remote servers could not be kept: %ls",
                   XmlDocument::threadSaveFailure().data());
}

void XCEventList::addRemoteEvent(const XmlNode& element, bool isActived) {
    std::lock_guard<std::mutex> hold(m_documentMutex);
    addRemoteEventHeld(element, isActived);
    saveKeptHeld();
}

// Does not save, which lets replaceRemoteEvents add a whole list and write the file once. Both
// sections are created even if only one is needed, because mergeAcknowledge works on the notified
// one too.
void XCEventList::addRemoteEventHeld(const XmlNode& element, bool isActived) {
    if (!m_remoteEvents->hasRoot())
        m_remoteEvents->createRoot(L"eventsTM");
    XmlNode* root = m_remoteEvents->getRoot();
    XmlNode& actived = *findOrAddChild(*root, L"actived");
    XmlNode& notified = *findOrAddChild(*root, L"notified");
    XmlNode& section = isActived ? actived : notified;
    const bool inNotified = !isActived;
    const XCWString id = textOf(element, L"id");
    const XCWString why = textOf(element, L"whyFired");
    XmlNode* existing = findEvent(&section, id);
    // With a stated reason exactly one merge step runs.
    if (why.equals(L"ACTIVATION")) {
        mergeActivation(section, inNotified, element, existing);
    } else if (why.equals(L"DEACTIVATION")) {
        mergeDeactivation(section, inNotified, element, existing);
    } else if (why.equals(L"ACKNOWLEDGE")) {
        mergeAcknowledge(section, notified, inNotified, element, existing);
    } else {
        // A full-state entry: its dates tell what happened.
        if (!textOf(element, L"dateTime").isEmpty())
            existing = mergeActivation(section, inNotified, element, existing);
        // The steps run in the order activation, deactivation, acknowledgement, each on the
        // element the one before left. A notified entry with all three dates is added, marked as
        // ended and then removed; one with only dateTime and ackDateTime stays, listed as
        // acknowledged. Once a step returns null, the later ones are skipped.
        if (!textOf(element, L"disableDateTime").isEmpty() && existing != nullptr)
            existing = mergeDeactivation(section, inNotified, element, existing);
        if (!textOf(element, L"ackDateTime").isEmpty() && existing != nullptr)
            mergeAcknowledge(section, notified, inNotified, element, existing);
    }
}

// The file is rewritten only if an event was really removed.
void XCEventList::purgeRemoteEvents(const XCWString& driverId) {
    std::lock_guard<std::mutex> hold(m_documentMutex);
    if (purgeRemoteEventsHeld(driverId))
        saveKeptHeld();
}

// The nodes in the list are borrowed and must stay valid during the call. They must not be nodes
// of m_remoteEvents itself, since the purge may remove those before they are read.
void XCEventList::replaceRemoteEvents(const XCWString& driverId,
                                      const std::vector<std::pair<const XmlNode*, bool>>& events) {
    // One step under the document's mutex, so that no reader sees the
    // producer's events gone between its old list and its new one.
    std::lock_guard<std::mutex> hold(m_documentMutex);
    // This is the driver's own full list, so its events no longer count as left over from the last
    // run.
    if (!driverId.isEmpty())
        m_unconfirmed.erase(driverId.data());
    // The old events have to go first: events that ended unnoticed are missing from the new list,
    // and merging alone would leave them in place.
    purgeRemoteEventsHeld(driverId);
    for (const auto& event : events)
        addRemoteEventHeld(*event.first, event.second);
    saveKeptHeld();
}

// An event stays only if its id has a driver part, that driver is found, it is in session or keeps
// its events, and it is not the one being purged. With an empty driverId no driver is singled out,
// and only events without such a driver go. Returns whether anything was removed.
bool XCEventList::purgeRemoteEventsHeld(const XCWString& driverId) {
    XmlNode* root = m_remoteEvents->getRoot();
    if (root == nullptr)
        return false;
    bool removed = false;
    for (const wchar_t* name : {L"actived", L"notified"}) {
        XmlNode* section = root->findNode(name);
        if (section == nullptr)
            continue;
        // Collected first and removed afterwards, because removing a child during the walk could
        // invalidate the iterators.
        std::vector<XmlNode*> stale;
        for (auto it = section->childrenBegin(); it != section->childrenEnd(); ++it) {
            const XCWString part = driverPart(textOf(**it, L"id"));
            bool keep = false;
            if (!part.isEmpty()) {
                // A driver that was found must be released again, so its state is read into keep
                // before the release.
                XCDriver* driver = findDriver(part);
                if (driver != nullptr) {
                    // A server we listen to keeps its events here while it
                    // is away or restarting: they are not known to have
                    // ended until its own full list says so.
                    keep = driver->isRemoteSessionActive() || driver->keepsRemoteEvents();
                    releaseDriver(driver);
                }
                keep = keep && (driverId.isEmpty() || !(driverId == part));
            }
            if (!keep)
                stale.push_back(*it);
        }
        for (XmlNode* node : stale)
            section->removeChild(node);
        removed = removed || !stale.empty();
    }
    return removed;
}

// The name is written only when the event is found; otherwise the caller's text is left as it was.
bool XCEventList::remoteNotifiedName(const XCWString& id, XCWString& name) {
    std::lock_guard<std::mutex> hold(m_documentMutex);
    XmlNode* root = m_remoteEvents->getRoot();
    const XmlNode* event = root == nullptr ? nullptr : findEvent(root->findNode(L"notified"), id);
    if (event == nullptr)
        return false;
    name = textOf(*event, L"name");
    return true;
}

// True only while the event can still be acknowledged. After acknowledgeRemote has set
// canAcknowledge to F this gives false, while remoteNotifiedName still finds the event if it is
// listed.
bool XCEventList::isRemoteNotified(const XCWString& id) {
    std::lock_guard<std::mutex> hold(m_documentMutex);
    XmlNode* root = m_remoteEvents->getRoot();
    const XmlNode* event = root == nullptr ? nullptr : findEvent(root->findNode(L"notified"), id);
    return event != nullptr && textOf(*event, L"canAcknowledge").equals(L"T");
}

// Records an acknowledgement made here without waiting for the remote server to report it. Returns
// false for an event that is not listed or may not be acknowledged, which includes a second
// acknowledgement of the same event.
bool XCEventList::acknowledgeRemote(const XCWString& id, const XCDateTime& when) {
    std::lock_guard<std::mutex> hold(m_documentMutex);
    XmlNode* root = m_remoteEvents->getRoot();
    XmlNode* notified = root == nullptr ? nullptr : root->findNode(L"notified");
    XmlNode* event = findEvent(notified, id);
    if (event == nullptr || !textOf(*event, L"canAcknowledge").equals(L"T"))
        return false;
    // The acknowledgement as the remote server delivers it: the event's own
    // texts, no longer to be acknowledged, and when. It stays an event of
    // the notified list ("notified" as it was), listed acknowledged.
    XmlDocument scratch;
    // The change is built on a copy because mergeAcknowledge copies fields from one element to
    // another; the listed event is altered there or not at all.
    XmlNode* acknowledged = scratch.createRoot(L"event");
    acknowledged->copyFrom(*event);
    acknowledged->setChildText(L"canAcknowledge", L"F");
    acknowledged->setChildText(L"ackDateTime", compactDate(when));
    // If the event had already ended, this step removes it from the list instead of marking it, so
    // the event pointer must not be used afterwards.
    mergeAcknowledge(*notified, *notified, true, *acknowledged, event);
    saveKeptHeld();
    return true;
}

// Hands out a copy that the caller can read without the mutex. When there is no root it returns
// false and leaves the target as it was.
bool XCEventList::copyRemoteEvents(XmlDocument& out) {
    std::lock_guard<std::mutex> hold(m_documentMutex);
    const XmlNode* root = m_remoteEvents->getRoot();
    if (root == nullptr)
        return false;
    out.clear();
    out.createRoot(root->getName().data())->copyFrom(*root);
    return true;
}

// ------------------------------------------------------- listener documents

void XCEventList::writeProducerActived(XmlDocument& document, const XCEventListener& listener, int n, int m) {
    // n and m say how many entries from the front of the two queues to write for this listener.
    // The entries stay queued, so the same ones can be written for further listeners before they
    // are dropped.
    XmlNode* root = document.getRoot();
    if (root == nullptr || !listener.actived || n < 0 || m < 0)
        return;
    // If either queue holds fewer entries than asked for, nothing is written. The counts are taken
    // before the loops lock the queues, so the loops test the size again.
    if (localChangeCount() < n || remoteForwardCount() < m)
        return;
    const bool user = listener.kind == XCEventListener::KindUser;
    const std::shared_ptr<const XCEventAccess> check = access();
    // User listeners get the event elements directly under the root, the others under an "actived"
    // section.
    XmlNode* target = user ? root : findOrAddChild(*root, L"actived");
    if (n > 0) {
        std::lock_guard<std::mutex> hold(m_localMutex);
        for (int i = 0; i < n && static_cast<size_t>(i) < m_localChanges.size(); ++i) {
            const XCEventInstance& entry = *m_localChanges[i];
            XCEventDriver* event = entry.event;
            // Acknowledgements are skipped here; they are written by writeProducerNotified.
            if (event == nullptr ||
                (entry.flags != XCEventInstance::On && entry.flags != XCEventInstance::Off))
                continue;
            // With security off the event passes without its groups being looked at. With security
            // on, one granted group is enough and the loop stops there.
            bool passes = check && !check->isSecurityEnabled();
            for (auto it = event->groupsBegin(); !passes && it != event->groupsEnd(); ++it)
                passes = userGrants(check.get(), XCEventAccess::KindActive, (*it)->idText, listener);
            if (!passes)
                continue;
            const XCWString guid = guidWide(entry.id);
            XmlNode* out = target->addChild(L"event");
            // The listener's id goes in front, so that driverPart applied to the result gives that
            // id back.
            addText(*out, L"id", dotted(listener.id, guid));
            if (!user)
                addText(*out, L"idn", dotted(listener.name, guid));
            addText(*out, L"name", event->name());
            addText(*out, L"description", event->description());
            addText(*out, L"annotation", event->annotationText());
            addText(*out, L"deaAnnotation", event->deaAnnotationText());
            addText(*out, L"ackAnnotation", event->ackAnnotationText());
            // The date and the reason are written as a pair, and only if the date is valid.
            if (entry.flags == XCEventInstance::On && entry.onDate.isValid()) {
                addText(*out, L"dateTime", compactDate(entry.onDate));
                addText(*out, L"whyFired", L"ACTIVATION");
            } else if (entry.flags == XCEventInstance::Off && entry.offDate.isValid()) {
                addText(*out, L"disableDateTime", compactDate(entry.offDate));
                addText(*out, L"whyFired", L"DEACTIVATION");
            }
            if (!user)
                addText(*out, L"notified", event->notify() ? L"T" : L"F");
        }
    }
    // A user listener gets the local events only.
    if (m > 0 && !user) {
        std::lock_guard<std::mutex> hold(m_forwardsMutex);
        for (int i = 0; i < m && static_cast<size_t>(i) < m_forwards.size(); ++i) {
            const XmlNode* forward = m_forwards[i]->getRoot();
            const XCWString why = textOf(*forward, L"whyFired");
            const bool activation = why.equals(L"ACTIVATION");
            // Takes the entries queueRemoteForward marked for the active section, and of those
            // only activations and deactivations.
            if (!textOf(*forward, L"isActived").equals(L"T") || (!activation && !why.equals(L"DEACTIVATION")))
                continue;
            const XCWString driver = driverPart(textOf(*forward, L"id"));
            // Remote events carry no groups here, so the right is checked against the driver they
            // came through.
            if (driver.isEmpty() ||
                !userGrants(check.get(), XCEventAccess::KindRemoteActive, driver, listener))
                continue;
            XmlNode* out = target->addChild(L"event");
            // The id already has a driver part and gets one more in front: "7.abc" sent to a
            // listener with id "5" becomes "5.7.abc". Each server on the way adds its own step.
            addText(*out, L"id", dotted(listener.id, textOf(*forward, L"id")));
            addText(*out, L"idn", dotted(listener.name, textOf(*forward, L"idn")));
            for (const wchar_t* field : kTextFields)
                copyAdded(*out, *forward, field);
            copyAdded(*out, *forward, activation ? L"dateTime" : L"disableDateTime");
            copyAdded(*out, *forward, L"whyFired");
            copyAdded(*out, *forward, L"notified");
        }
    }
}

// Works like writeProducerActived on the same queue entries, but also reports acknowledgements,
// tells whether the listener may acknowledge, and uses a "notified" section for user listeners as
// well.
void XCEventList::writeProducerNotified(XmlDocument& document, const XCEventListener& listener, int n,
                                        int m) {
    XmlNode* root = document.getRoot();
    if (root == nullptr || !listener.notified || n < 0 || m < 0)
        return;
    if (localChangeCount() < n || remoteForwardCount() < m)
        return;
    const bool user = listener.kind == XCEventListener::KindUser;
    const std::shared_ptr<const XCEventAccess> check = access();
    XmlNode* target = findOrAddChild(*root, L"notified");
    if (n > 0) {
        std::lock_guard<std::mutex> hold(m_localMutex);
        for (int i = 0; i < n && static_cast<size_t>(i) < m_localChanges.size(); ++i) {
            const XCEventInstance& entry = *m_localChanges[i];
            XCEventDriver* event = entry.event;
            // Only events set to notify belong in this list, whatever kind of change it is.
            if (event == nullptr || !event->notify())
                continue;
            bool canAcknowledge = false;
            bool passes = false;
            if (check && !check->isSecurityEnabled()) {
                passes = true;
                canAcknowledge = true;
            }
            // The first group that grants the notified right ends the search, and the right to
            // acknowledge is read from that same group.
            for (auto it = event->groupsBegin(); !passes && it != event->groupsEnd(); ++it) {
                if (userGrants(check.get(), XCEventAccess::KindNotified, (*it)->idText, listener)) {
                    passes = true;
                    canAcknowledge =
                        userGrants(check.get(), XCEventAccess::KindAcknowledge, (*it)->idText, listener);
                }
            }
            if (!passes)
                continue;
            const XCWString guid = guidWide(entry.id);
            XmlNode* out = target->addChild(L"event");
            addText(*out, L"id", dotted(listener.id, guid));
            if (!user)
                addText(*out, L"idn", dotted(listener.name, guid));
            addText(*out, L"name", event->name());
            addText(*out, L"description", event->description());
            addText(*out, L"annotation", event->annotationText());
            addText(*out, L"deaAnnotation", event->deaAnnotationText());
            addText(*out, L"ackAnnotation", event->ackAnnotationText());
            if (entry.flags == XCEventInstance::On && entry.onDate.isValid()) {
                addText(*out, L"dateTime", compactDate(entry.onDate));
                addText(*out, L"whyFired", L"ACTIVATION");
            } else if (entry.flags == XCEventInstance::Ack && entry.ackDate.isValid()) {
                addText(*out, L"ackDateTime", compactDate(entry.ackDate));
                addText(*out, L"whyFired", L"ACKNOWLEDGE");
            } else if (entry.flags == XCEventInstance::Off && entry.offDate.isValid()) {
                addText(*out, L"disableDateTime", compactDate(entry.offDate));
                addText(*out, L"whyFired", L"DEACTIVATION");
            }
            addText(*out, L"canAcknowledge", canAcknowledge ? L"T" : L"F");
            addText(*out, L"notified", L"T");
        }
    }
    if (m > 0 && !user) {
        std::lock_guard<std::mutex> hold(m_forwardsMutex);
        for (int i = 0; i < m && static_cast<size_t>(i) < m_forwards.size(); ++i) {
            const XmlNode* forward = m_forwards[i]->getRoot();
            // An entry must be marked for the notified section and carry "notified" T itself.
            if (!textOf(*forward, L"isActived").equals(L"F") || !textOf(*forward, L"notified").equals(L"T"))
                continue;
            const XCWString driver = driverPart(textOf(*forward, L"id"));
            if (driver.isEmpty() ||
                !userGrants(check.get(), XCEventAccess::KindRemoteNotified, driver, listener))
                continue;
            // The listener's right is only half of the answer: canAcknowledge goes out as T when
            // the event allows it too. An event marked T is sent as F to a listener without the
            // right.
            const bool right =
                userGrants(check.get(), XCEventAccess::KindRemoteAcknowledge, driver, listener);
            XmlNode* out = target->addChild(L"event");
            addText(*out, L"id", dotted(listener.id, textOf(*forward, L"id")));
            addText(*out, L"idn", dotted(listener.name, textOf(*forward, L"idn")));
            for (const wchar_t* field : kTextFields)
                copyAdded(*out, *forward, field);
            // Only the date that matches the reason is sent; the other dates are left out.
            const XCWString why = textOf(*forward, L"whyFired");
            if (why.equals(L"ACTIVATION"))
                copyAdded(*out, *forward, L"dateTime");
            else if (why.equals(L"DEACTIVATION"))
                copyAdded(*out, *forward, L"disableDateTime");
            else if (why.equals(L"ACKNOWLEDGE"))
                copyAdded(*out, *forward, L"ackDateTime");
            copyAdded(*out, *forward, L"whyFired");
            copyAdded(*out, *forward, L"notified");
            addText(*out, L"canAcknowledge",
                    right && textOf(*forward, L"canAcknowledge").equals(L"T") ? L"T" : L"F");
        }
    }
}

// Writes the full current state from the document rather than queued changes, with id and name as
// the prefixes. False means an unknown listener or a document without a root; true can also mean
// that there was nothing to write.
bool XCEventList::writeRemoteActiveForListener(const XCEventListener& listener, XmlDocument& document,
                                               const XCWString& id, const XCWString& name) {
    const std::shared_ptr<const XCEventAccess> check = access();
    if (!check || !listenerKnown(*check, listener))
        return false;
    std::lock_guard<std::mutex> hold(m_documentMutex);
    const XmlNode* source = m_remoteEvents->getRoot();
    XmlNode* root = document.getRoot();
    if (source == nullptr || root == nullptr)
        return false;
    // Remote events are not shown to user listeners.
    if (listener.kind == XCEventListener::KindUser)
        return true;
    const XmlNode* section = source->findNode(L"actived");
    if (section == nullptr)
        return true;
    XmlNode* target = findOrAddChild(*root, L"actived");
    for (auto it = section->childrenBegin(); it != section->childrenEnd(); ++it) {
        const XmlNode& event = **it;
        const XCWString driver = driverPart(textOf(event, L"id"));
        // Skips events that have ended, have no driver part, or come through a driver the listener
        // has no right to.
        if (!textOf(event, L"disableDateTime").isEmpty() || driver.isEmpty() ||
            !userGrants(check.get(), XCEventAccess::KindRemoteActive, driver, listener))
            continue;
        XmlNode* out = target->addChild(L"event");
        addText(*out, L"id", dotted(id, textOf(event, L"id")));
        addText(*out, L"idn", dotted(name, textOf(event, L"idn")));
        for (const wchar_t* field : kTextFields)
            copyAdded(*out, event, field);
        // No whyFired is written. An entry without it is one that addRemoteEventHeld would merge
        // by its dates, as a full state.
        copyAdded(*out, event, L"dateTime");
        copyAdded(*out, event, L"notified");
    }
    return true;
}

// Unlike the active list, this one is also written for user listeners. An empty name leaves out
// the idn field.
bool XCEventList::writeRemoteNotifiedForListener(const XCEventListener& listener, XmlDocument& document,
                                                 const XCWString& id, const XCWString& name) {
    const std::shared_ptr<const XCEventAccess> check = access();
    if (!check || !listenerKnown(*check, listener))
        return false;
    std::lock_guard<std::mutex> hold(m_documentMutex);
    const XmlNode* source = m_remoteEvents->getRoot();
    XmlNode* root = document.getRoot();
    if (source == nullptr || root == nullptr)
        return false;
    const XmlNode* section = source->findNode(L"notified");
    if (section == nullptr)
        return true;
    XmlNode* target = findOrAddChild(*root, L"notified");
    for (auto it = section->childrenBegin(); it != section->childrenEnd(); ++it) {
        const XmlNode& event = **it;
        const XCWString driver = driverPart(textOf(event, L"id"));
        if (!textOf(event, L"notified").equals(L"T") || driver.isEmpty() ||
            !userGrants(check.get(), XCEventAccess::KindRemoteNotified, driver, listener))
            continue;
        const bool right = userGrants(check.get(), XCEventAccess::KindRemoteAcknowledge, driver, listener);
        XmlNode* out = target->addChild(L"event");
        addText(*out, L"id", dotted(id, textOf(event, L"id")));
        if (!name.isEmpty())
            addText(*out, L"idn", dotted(name, textOf(event, L"idn")));
        // All three dates are copied, empty ones included, since together they tell whether the
        // event is active, ended or acknowledged.
        for (const wchar_t* field :
             {L"annotation", L"deaAnnotation", L"ackAnnotation", L"name", L"description", L"dateTime",
              L"ackDateTime", L"disableDateTime", L"notified"})
            copyAdded(*out, event, field);
        addText(*out, L"canAcknowledge",
                right && textOf(event, L"canAcknowledge").equals(L"T") ? L"T" : L"F");
    }
    return true;
}

// ------------------------------------------------------------- HTTP answers

namespace {

// Only the text is escaped, after its conversion to UTF-8. The tag is written as it is, so it must
// be a plain element name given in the code.
void appendEscaped(XCString& out, const char* tag, const XCWString& text) {
    XCString utf8, escaped;
    wideToUtf8(utf8, text);
    escapeXmlUtf8(escaped, utf8);
    out += "<";
    out += tag;
    out += ">";
    out += escaped;
    out += "</";
    out += tag;
    out += ">";
}

// Dates are written as stored, but only when they are made of digits, so
// that a stored text cannot bring markup into the answer.
void appendDate(XCString& out, const char* tag, const XCWString& text) {
    // An unsuitable text leaves out the whole element: "123" is written, "12:3" and an empty text
    // are not.
    if (text.isEmpty())
        return;
    for (int i = 0; i < text.length(); ++i) {
        if (text.at(i) < L'0' || text.at(i) > L'9')
            return;
    }
    appendEscaped(out, tag, text);
}

// The status of the event's server while it does not answer this one (out
// of reach, refusing its login): the event is listed as last known. One
// kept from the last run and not listed by its server since is told as of
// a server not read yet, while its server is not known to be away.
void appendReach(XCString& out, const XCWString& driverId, bool unconfirmed) {
    // Both callers hold the document mutex here, so the driver is looked up while that mutex is
    // locked.
    XCDriver* driver = findDriver(driverId);
    if (driver == nullptr)
        return;
    // Read before the release, after which the driver must not be used.
    int status = driver->remoteReachStatus();
    releaseDriver(driver);
    // The mark counts only when the driver reports 0. Any other status is more exact and is passed
    // on unchanged; 0 without the mark writes no element at all.
    if (status == 0 && unconfirmed)
        status = XCDriver::STATUS_NOINIT;
    if (status == 0)
        return;
    out += "<buildingStatus>";
    out += std::to_string(status).c_str();
    out += "</buildingStatus>";
}

} // namespace

// Answers with a run of event elements and no enclosing one, which is left to the caller. False
// means no access object, an unknown user or no document; true with nothing written means there
// was nothing this user may see.
bool XCEventList::writeRemoteActive(const XCHttpRequestHeader& head, XCHttpResponse& response) {
    const std::shared_ptr<const XCEventAccess> check = access();
    if (!check || (check->isSecurityEnabled() && !check->userExists(check->requestUser(head))))
        return false;
    std::lock_guard<std::mutex> hold(m_documentMutex);
    const XmlNode* root = m_remoteEvents->getRoot();
    if (root == nullptr)
        return false;
    const XmlNode* section = root->findNode(L"actived");
    if (section == nullptr)
        return true;
    for (auto it = section->childrenBegin(); it != section->childrenEnd(); ++it) {
        const XmlNode& event = **it;
        const XCWString driver = driverPart(textOf(event, L"id"));
        // The rights come from the request's header here, not from a listener. countRemoteActive
        // applies the same three tests, and the two have to change together or the count will not
        // match the list.
        if (!textOf(event, L"disableDateTime").isEmpty() || driver.isEmpty() ||
            !check->grants(XCEventAccess::KindRemoteActive, driver, head))
            continue;
        XCString out("<event>");
        appendEscaped(out, "id", textOf(event, L"id"));
        if (!textOf(event, L"idn").isEmpty())
            appendEscaped(out, "idn", textOf(event, L"idn"));
        appendEscaped(out, "name", textOf(event, L"name"));
        appendEscaped(out, "description", textOf(event, L"description"));
        appendEscaped(out, "annotation", textOf(event, L"annotation"));
        appendEscaped(out, "deaAnnotation", textOf(event, L"deaAnnotation"));
        appendEscaped(out, "ackAnnotation", textOf(event, L"ackAnnotation"));
        appendDate(out, "dateTime", textOf(event, L"dateTime"));
        // m_unconfirmed is changed under the document mutex, which is still held here.
        appendReach(out, driver, m_unconfirmed.count(driver.data()) != 0);
        out += "</event>";
        response.writeString(out);
    }
    return true;
}

// Gives the same results as writeRemoteActive for the access checks and a missing section, but
// lists by "notified" T, so events that have ended and still wait for an acknowledgement are
// included.
bool XCEventList::writeRemoteNotified(const XCHttpRequestHeader& head, XCHttpResponse& response) {
    const std::shared_ptr<const XCEventAccess> check = access();
    if (!check || (check->isSecurityEnabled() && !check->userExists(check->requestUser(head))))
        return false;
    std::lock_guard<std::mutex> hold(m_documentMutex);
    const XmlNode* root = m_remoteEvents->getRoot();
    if (root == nullptr)
        return false;
    const XmlNode* section = root->findNode(L"notified");
    if (section == nullptr)
        return true;
    for (auto it = section->childrenBegin(); it != section->childrenEnd(); ++it) {
        const XmlNode& event = **it;
        const XCWString driver = driverPart(textOf(event, L"id"));
        if (!textOf(event, L"notified").equals(L"T") || driver.isEmpty() ||
            !check->grants(XCEventAccess::KindRemoteNotified, driver, head))
            continue;
        const bool right = check->grants(XCEventAccess::KindRemoteAcknowledge, driver, head);
        XCString out("<event>");
        appendEscaped(out, "id", textOf(event, L"id"));
        if (!textOf(event, L"idn").isEmpty())
            appendEscaped(out, "idn", textOf(event, L"idn"));
        appendEscaped(out, "name", textOf(event, L"name"));
        appendEscaped(out, "description", textOf(event, L"description"));
        appendEscaped(out, "annotation", textOf(event, L"annotation"));
        appendEscaped(out, "deaAnnotation", textOf(event, L"deaAnnotation"));
        appendEscaped(out, "ackAnnotation", textOf(event, L"ackAnnotation"));
        appendDate(out, "dateTime", textOf(event, L"dateTime"));
        appendDate(out, "ackDateTime", textOf(event, L"ackDateTime"));
        appendDate(out, "disableDateTime", textOf(event, L"disableDateTime"));
        out += "<canAcknowledge>";
        // T only if the event can still be acknowledged and the user has the right for its driver.
        out += right && textOf(event, L"canAcknowledge").equals(L"T") ? "T" : "F";
        out += "</canAcknowledge>";
        appendReach(out, driver, m_unconfirmed.count(driver.data()) != 0);
        out += "</event>";
        response.writeString(out);
    }
    return true;
}

// Counts what writeRemoteActive would list for the same request. Where that method returns false,
// this one returns 0, so a refused request looks the same as an empty list.
int XCEventList::countRemoteActive(const XCHttpRequestHeader& head) {
    const std::shared_ptr<const XCEventAccess> check = access();
    if (!check || (check->isSecurityEnabled() && !check->userExists(check->requestUser(head))))
        return 0;
    std::lock_guard<std::mutex> hold(m_documentMutex);
    const XmlNode* root = m_remoteEvents->getRoot();
    const XmlNode* section = root == nullptr ? nullptr : root->findNode(L"actived");
    if (section == nullptr)
        return 0;
    int count = 0;
    for (auto it = section->childrenBegin(); it != section->childrenEnd(); ++it) {
        const XCWString driver = driverPart(textOf(**it, L"id"));
        if (textOf(**it, L"disableDateTime").isEmpty() && !driver.isEmpty() &&
            check->grants(XCEventAccess::KindRemoteActive, driver, head))
            ++count;
    }
    return count;
}

// Counts what writeRemoteNotified would list, and like countRemoteActive gives 0 for a refused
// request.
int XCEventList::countRemoteNotified(const XCHttpRequestHeader& head) {
    const std::shared_ptr<const XCEventAccess> check = access();
    if (!check || (check->isSecurityEnabled() && !check->userExists(check->requestUser(head))))
        return 0;
    std::lock_guard<std::mutex> hold(m_documentMutex);
    const XmlNode* root = m_remoteEvents->getRoot();
    const XmlNode* section = root == nullptr ? nullptr : root->findNode(L"notified");
    if (section == nullptr)
        return 0;
    int count = 0;
    for (auto it = section->childrenBegin(); it != section->childrenEnd(); ++it) {
        const XCWString driver = driverPart(textOf(**it, L"id"));
        // Counted as listed: only events still waiting ("notified" T).
        if (textOf(**it, L"notified").equals(L"T") && !driver.isEmpty() &&
            check->grants(XCEventAccess::KindRemoteNotified, driver, head))
            ++count;
    }
    return count;
}
