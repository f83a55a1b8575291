#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "http/server/XCHttpServiceHooks.h"

class XCSecurityProfile;
class XCSecurityResource;
class XmlNode;

// A user that may log in over HTTP: name and password (what Digest
// responses are verified against; never logged or written into an answer),
// the profiles granted to it and the union of their resources, computed
// once when the user is built.
class XCSecurityUser : public XCHttpRequestUser {
public:
    typedef std::vector<std::shared_ptr<const XCSecurityProfile>> ProfileList;

    // Copies the identity and the profiles and collects their resources.
    // The menu is hidden when the application's
    // "preferences/client/activeMenu" is "F"; the start screen is the
    // application's "preferences/startScreen" (preferences may be null).
    XCSecurityUser(const XCWString& id, const XCWString& name, const XCWString& password,
                   const ProfileList& profiles, const XmlNode* preferences);
    ~XCSecurityUser() override;
    XCSecurityUser(const XCSecurityUser&) = delete;
    XCSecurityUser& operator=(const XCSecurityUser&) = delete;

    // The user's own settings: the menu is hidden exactly when the
    // element's "activeMenu" is "F"; a non-empty "startScreen" replaces the
    // start screen.
    void loadStartSettings(const XmlNode& element);
    void setStartSettings(bool menuHidden, const XCWString& startScreen) {
        m_menuHidden = menuHidden;
        m_startScreen = startScreen;
    }

    const XCWString& getId() const { return m_id; }
    const XCWString& getName() const override { return m_name; }
    const XCWString& getPassword() const override { return m_password; }
    bool isMenuHidden() const { return m_menuHidden; }
    const XCWString& getStartScreen() const { return m_startScreen; }
    const ProfileList& getProfiles() const { return m_profiles; }

    // The user's profiles grant the resource (exact kind and id).
    bool hasRight(const XCSecurityResource& resource) const;
    // The same for a kind and an id, as the HTTP services ask.
    bool grants(int32_t kind, const wchar_t* id) const override;

private:
    XCWString m_id;
    XCWString m_name;
    XCWString m_password;
    bool m_menuHidden;
    XCWString m_startScreen;
    ProfileList m_profiles;
    std::map<int, std::set<XCWString>> m_rights;
};
