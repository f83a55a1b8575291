#include "formulas/virtual/XCDriverVirtualGUSERS.h"

#include <cwchar>
#include <set>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/XCChargeUserSelection.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVarsVirtualGUSERS.h"

namespace {

XCDriverVirtualGUSERS::SystemUsers& gusersSystemUsers() {
    static XCDriverVirtualGUSERS::SystemUsers users;
    return users;
}

XCWString gusersChildText(const XmlNode* node, const wchar_t* name) {
    XCWString text;
    node->getChildText(text, name, L"");
    return text;
}

XCWString gusersGuidText(const XCGuid& guid) {
    wchar_t text[40];
    guid.toTextW(text, sizeof text / sizeof text[0]);
    return XCWString(text);
}

// A charge point is asked for this many charge-record variables, whether it
// has them or not.
const int kGusersChargeColumns = 8;

} // namespace

void XCDriverVirtualGUSERS::installSystemUsers(const SystemUsers& users) {
    gusersSystemUsers() = users;
}

bool XCDriverVirtualGUSERS::findUserCaption(const XCWString& id, XCWString& caption) {
    const SystemUsers& users = gusersSystemUsers();
    return users.userCaption != nullptr && users.userCaption(id, caption);
}

XCDriverVirtualGUSERS::XCDriverVirtualGUSERS()
    : XCDriverVirtual(new XCDriverVarsVirtualGUSERS()), m_runState(4) {
    setSelectionFlagBits(22, -1);
}

XCDriverVirtualGUSERS::~XCDriverVirtualGUSERS() {
    discardEntries();
}

void XCDriverVirtualGUSERS::discardEntries() {
    if (XCChargeUserSelection* selection = XCChargeUserSelection::getInstance())
        for (const auto& entry : m_entries)
            selection->forgetGroup(entry.get());
    m_entries.clear();
}

int XCDriverVirtualGUSERS::loadConfig(const XmlNode* element) {
    discardEntries();
    if (element == nullptr)
        return 0;
    const SystemUsers& users = gusersSystemUsers();
    for (auto list = element->childrenBegin(); list != element->childrenEnd(); ++list) {
        if (!(*list)->getName().equals(L"users"))
            continue;
        for (auto it = (*list)->childrenBegin(); it != (*list)->childrenEnd(); ++it) {
            const XmlNode* user = *it;
            const XCWString id = gusersChildText(user, L"id");
            if (id.isEmpty())
                continue;
            XCGuid guid;
            guid.parse(id);
            std::unique_ptr<XCGUsersEntry> entry;
            if (guid.isNull()) {
                entry.reset(new XCGUsersEntry(guid));
            } else {
                // A user the system's user table does not know is left out.
                if (users.hasUser == nullptr || !users.hasUser(id))
                    continue;
                entry.reset(new XCGUsersEntry(guid));
                std::vector<XCGUsersTag> tags;
                if (users.userTags != nullptr && users.userTags(gusersGuidText(guid), tags))
                    for (const XCGUsersTag& tag : tags)
                        entry->addTag(tag);
            }
            for (auto devices = user->childrenBegin(); devices != user->childrenEnd(); ++devices) {
                if (!(*devices)->getName().equals(L"chargingDevices"))
                    continue;
                for (auto d = (*devices)->childrenBegin(); d != (*devices)->childrenEnd(); ++d)
                    if ((*d)->getName().equals(L"device")) {
                        CDevice device;
                        device.setName(gusersChildText(*d, L"name").data());
                        device.setId(gusersChildText(*d, L"id").data());
                        entry->addDevice(device);
                    }
            }
            m_entries.push_back(std::move(entry));
        }
    }
    return XCDriver::loadConfig(element);
}

int XCDriverVirtualGUSERS::start() {
    setStatus(1);
    return 1;
}

void XCDriverVirtualGUSERS::stop() {
    // The run state never leaves 4: the driver has no thread to stop.
}

bool XCDriverVirtualGUSERS::matchesDeviceName(const wchar_t* name) const {
    return name != nullptr && getName() == XCWString(name);
}

const XCGUsersEntry* XCDriverVirtualGUSERS::findEntry(const XCWString& guidText) const {
    for (const auto& entry : m_entries)
        if (gusersGuidText(entry->getGuid()) == guidText)
            return entry.get();
    return nullptr;
}

bool XCDriverVirtualGUSERS::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                         const XCDateTime& to) {
    const std::vector<HistoryRecordSet::Requested> own = records.requestedVariables(*this);
    if (own.empty())
        return false;
    const int cell = own.front().cell;

    // The charge points are the drivers that keep charge records (TMEKES1
    // and on), by name: each is then looked up again, so that it is held
    // while it reads.
    std::vector<XCWString> points;
    for (XCDriver* driver : XCHeldDriverList(XCHeldDriverList::Ordinary)) {
        // Looked up under a use permit, which a driver that rebuilds its
        // table takes all of first.
        if (!driver->acquireUse(static_cast<int>(XCDriver::kLockWaitMs)))
            continue;
        const bool keepsCharges = driver->findVariable(L"TMEKES1") != nullptr;
        driver->releaseUse();
        if (keepsCharges)
            points.push_back(driver->getName());
    }

    std::set<XCDateTime> used;
    for (const XCWString& name : points) {
        XCLoggerInfo info;
        for (int column = 1; column <= kGusersChargeColumns; ++column) {
            wchar_t reference[256];
            std::swprintf(reference, sizeof reference / sizeof reference[0], L"%ls.TMEKES%d", name.data(),
                          column);
            info.addVariable(XCWString(reference));
        }
        XCLoggerData charges;
        charges.setInfo(info);
        XCDriver* point = findDriver(name);
        if (point == nullptr)
            continue;
        const bool answered = point->queryHistory(charges, from, to);
        releaseDriver(point);
        if (!answered)
            continue;
        LoggerDataRecordList* rows = charges.recordsForPeriod(XCTimeSpan());
        if (rows == nullptr)
            continue;
        for (auto row = rows->begin(); row != rows->end(); ++row) {
            const LoggerDataRecord& source = *row;
            for (const LoggerDataRecord::Cell& value : source.cells) {
                if (!value.isSet)
                    continue;
                XCDateTime date = source.date;
                while (used.count(date) != 0)
                    date = date + XCTimeSpan(0, 0, 0, 0, 1, 0);
                used.insert(date);
                HistoryRecordSet::Row* target = records.findOrInsertRecord(date);
                if (target != nullptr)
                    target->setValue(cell, value.value);
            }
        }
    }
    return true;
}
