#pragma once

#include <memory>
#include <vector>

#include "foundation/codec/XCGuid.h"
#include "foundation/text/XCStringT.h"

// One person known to the system (an entry of "users.xcfg"): the login name
// and password, what the client shows after login and the contact
// parameters (mail addresses, telephone numbers, tag ids and the like).
//
// The password is kept as the file holds it, in clear text, because Digest
// logins are verified against it. It is never logged or written into an
// answer.
class XCSystemUser {
public:
    // What the client shows after login, read by the system-information
    // service as one block.
    struct SStartSettings {
        bool activeMenu = true;
        bool activeToolBar = true;
        bool activeStatusBar = true;
        // The client uses the application's own start settings instead.
        bool startDefault = false;
        XCWString startScreen;
        XCWString startDevice;
        XCWString startReport;
        XCWString startReportGroupBy;
    };

    // One contact parameter: its type ("MAIL", "PHONEGSM", "TAGID", ...),
    // the language text of the type, the type's element count and
    // visibility, the element number within the type and the value.
    struct SParam {
        XCString type;
        XCWString text;
        int maxElements = 0;
        bool visible = true;
        int item = 0;
        XCWString value;
    };

    // A fresh random id, empty name and password.
    XCSystemUser();
    XCSystemUser(const XCGuid& id, const XCWString& name, const XCWString& password);
    virtual ~XCSystemUser();
    XCSystemUser(const XCSystemUser&) = delete;
    XCSystemUser& operator=(const XCSystemUser&) = delete;

    const XCGuid& getId() const { return m_id; }
    const XCWString& getName() const { return m_name; }
    const XCWString& getPassword() const { return m_password; }

    void setStartSettings(const SStartSettings& settings) { m_startSettings = settings; }
    const SStartSettings& getStartSettings() const { return m_startSettings; }

    // Appends a copy.
    void addParam(const SParam& param);
    void clearParams();
    int getParamCount() const { return static_cast<int>(m_params.size()); }
    // The value of the first parameter of that type and item; false, with
    // value unchanged, when there is none.
    bool getParam(const char* type, int item, XCWString& value) const;
    // One more than the highest item the user holds of that type; 0 when
    // none.
    int getParamItemEnd(const char* type) const;

private:
    XCGuid m_id;
    XCWString m_name;
    XCWString m_password;
    SStartSettings m_startSettings;
    std::vector<std::unique_ptr<SParam>> m_params;
};
