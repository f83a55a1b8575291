/*
 * Narrows the charge table to one user's charges and opens its title with that user's name.
 * keepsEntry checks a charge's tag against the user and then lets the base class's own rule
 * decide; titleOpening looks the name up by the user's GUID. Both read m_user, which may be null:
 * then no charge passes and the title shows a question mark.
 */
#include "tables/XCXmlTableRecharge.h"

#include <algorithm>

#include "drivers/framework/XCChargeUserSelection.h"
#include "events/XCEventMessagingSupport.h"
#include "formulas/virtual/XCGUserGroup.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "model/values/XCValueComplexMEKES.h"

bool XCXmlTableRecharge::keepsEntry(const XCValueComplex& payload, size_t entry) const {
    if (m_user == nullptr)
        return false;
    XCWString tag;
    utf8ToWide(tag, tagText(static_cast<const XCValueComplexMEKES&>(payload).tag));
    if (m_user->getGuid().isNull()) {
        // The request's own selection holds this user: its rule keeps the
        // tags that no user of any users-by-charger driver holds.
        const XCChargeUserSelection* selection = XCChargeUserSelection::getInstance();
        // The selection must still hold this very object, compared by address, because keepsCharge
        // answers for the selected group.
        if (selection == nullptr || selection->getSelectedGroup() != m_user || !selection->keepsCharge(tag))
            return false;
    } else {
        const std::vector<XCWString>& users = m_user->getUsers();
        if (std::find_if(users.begin(), users.end(),
                         [&](const XCWString& id) { return id.equals(tag.data()); }) == users.end())
            return false;
    }
    return XCXmlTableMEKES::keepsEntry(payload, entry);
}

XCString XCXmlTableRecharge::titleOpening() const {
    XCWString name;
    if (m_user != nullptr && m_user->getGuid().isNull()) {
        name = getLanguageString(910);
    } else if (m_user != nullptr) {
        // Even a braced GUID of 38 characters fits with its terminator; the length is passed in
        // elements, not bytes.
        wchar_t guid[40];
        m_user->getGuid().toTextW(guid, sizeof guid / sizeof guid[0]);
        const XCEventMessagingSupport* users = XCEventMessagingSupport::installed();
        if (users == nullptr || !users->userParam(XCWString(guid), "NAME", 0, name))
            name = XCWString();
    }
    if (name.isEmpty())
        name = XCWString(L"?");
    XCString opening("<HTML><P align='CENTER'>"), utf8;
    wideToUtf8(utf8, name);
    opening.append(utf8);
    return opening;
}
