/*
 * Answers questions about mail and SMS by asking the engine's set-up and users support anew at
 * each call; nothing is kept here between calls. Lookups that can fail return false and hand their
 * result out through the last parameter.
 */
#include "engine/EngineMessagingSupport.h"

#include "engine/XCSystemUser.h"
#include "engine/XCSystemUsersSupport.h"
#include "engine/XCTelvaroSetup.h"

XCEventMessagingSupport::MailAccount EngineMessagingSupport::mailAccount() const {
    const XCTelvaroSetup::SmtpSettings smtp = m_setup.getSmtpSettings();
    MailAccount account;
    account.host = smtp.server;
    account.port = smtp.port;
    account.from = smtp.from;
    account.authenticated = smtp.authenticated;
    account.ssl = smtp.ssl;
    account.tlsCertCheck = smtp.tlsCertCheck;
    account.user = smtp.user;
    account.password = smtp.password;
    return account;
}

int EngineMessagingSupport::mailSizeQueue() const {
    return m_setup.getSmtpSettings().sizeQueue;
}

int EngineMessagingSupport::smsSizeQueue() const {
    return m_setup.getSmsSizeQueue();
}

XCWString EngineMessagingSupport::programName() const {
    return m_setup.getProgramName();
}

bool EngineMessagingSupport::userParam(const XCWString& userId, const char* type, int item,
                                       XCWString& value) const {
    const XCSystemUser* user = nullptr;
    // The tests run in this order so that getParam is reached only with a found, non-null user;
    // for an unknown id value stays as the caller had it.
    return m_users.findUser(userId, user) && user != nullptr && user->getParam(type, item, value);
}

bool EngineMessagingSupport::mailList(const XCWString& id, std::vector<XCWString>& entries) const {
    const std::vector<XCWString>* found = nullptr;
    if (!m_users.findMailsList(id, found) || found == nullptr)
        return false;
    // The copy replaces what entries held before. An unknown id has returned above and left
    // entries untouched, while a known but empty list gives true with no entries.
    entries = *found;
    return true;
}

bool EngineMessagingSupport::phoneList(const XCWString& id, std::vector<XCWString>& entries) const {
    const std::vector<XCWString>* found = nullptr;
    if (!m_users.findPhonesList(id, found) || found == nullptr)
        return false;
    entries = *found;
    return true;
}
