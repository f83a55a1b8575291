#pragma once

#include <functional>
#include <vector>

#include "foundation/text/XCStringT.h"

class XmlNode;

// What the mail and SMS actions need from the application set-up: the mail
// account, the queue limits, the program name for subjects, and the users
// configuration (a user's MAIL or PHONEGSM parameters, mail and phone
// lists). The engine installs its implementation at start-up; without one
// the actions find no user or list, and the senders have no account.
class XCEventMessagingSupport {
public:
    // The mail account ("preferences/smtp"), texts in UTF-8.
    struct MailAccount {
        XCString host;
        int port = 0;
        XCString from;
        bool authenticated = false;
        bool ssl = false;
        // The server certificate is checked unless the preferences opt out.
        bool tlsCertCheck = true;
        XCString user;
        XCString password;
    };

    virtual ~XCEventMessagingSupport() = default;

    virtual MailAccount mailAccount() const = 0;
    virtual int mailSizeQueue() const = 0;
    virtual int smsSizeQueue() const = 0;
    virtual XCWString programName() const = 0;
    // The user's parameter of the type ("MAIL", "PHONEGSM") with exactly
    // that item number; false when the user or the parameter is missing.
    virtual bool userParam(const XCWString& userId, const char* type, int item, XCWString& value) const = 0;
    // The entries of a mail or phone list; false when there is no such list.
    virtual bool mailList(const XCWString& id, std::vector<XCWString>& entries) const = 0;
    virtual bool phoneList(const XCWString& id, std::vector<XCWString>& entries) const = 0;

    // The installed support (null: none). The installer keeps it alive
    // until it installs another or null.
    static void install(XCEventMessagingSupport* support);
    static XCEventMessagingSupport* installed();
};

// Where a mail or SMS action finds its recipients: its own elements
// ("address", "phone"), its users' parameters ("users/user" with "id" and the
// item number under userItem, read as userParam) and the lists it names
// ("mailLists/mailList", "phoneLists/phoneList", read through list).
struct EventActionRecipientSource {
    const wchar_t* direct;
    const wchar_t* userItem;
    const char* userParam;
    const wchar_t* listsElement;
    const wchar_t* listElement;
    bool (XCEventMessagingSupport::*list)(const XCWString& id, std::vector<XCWString>& entries) const;
};

// Walks the action's element and hands each recipient to add, with true for
// those that came from the users configuration rather than the action.
void collectEventActionRecipients(const XmlNode* action, const EventActionRecipientSource& source,
                                  const std::function<void(const XCWString& value, bool fromUsers)>& add);
