#pragma once

#include "events/XCEventMessagingSupport.h"

class XCTelvaroSetup;
class XCSystemUsersSupport;

// The mail and SMS actions' view of the engine's set-up and users
// configuration; the engine installs it for its lifetime.
class EngineMessagingSupport : public XCEventMessagingSupport {
public:
    EngineMessagingSupport(const XCTelvaroSetup& setup, const XCSystemUsersSupport& users)
        : m_setup(setup), m_users(users) {}

    MailAccount mailAccount() const override;
    int mailSizeQueue() const override;
    int smsSizeQueue() const override;
    XCWString programName() const override;
    bool userParam(const XCWString& userId, const char* type, int item, XCWString& value) const override;
    bool mailList(const XCWString& id, std::vector<XCWString>& entries) const override;
    bool phoneList(const XCWString& id, std::vector<XCWString>& entries) const override;

private:
    const XCTelvaroSetup& m_setup;
    const XCSystemUsersSupport& m_users;
};
