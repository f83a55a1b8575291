#include "engine/XCSecurityUser.h"

#include "engine/XCSecurityProfile.h"
#include "engine/XCSecurityResource.h"
#include "foundation/xml/XmlNode.h"

XCSecurityUser::XCSecurityUser(const XCWString& id, const XCWString& name, const XCWString& password,
                               const ProfileList& profiles, const XmlNode* preferences)
    : m_id(id), m_name(name), m_password(password), m_menuHidden(false), m_profiles(profiles) {
    for (const auto& profile : m_profiles) {
        for (const auto& entry : profile->getResources())
            m_rights[entry.second.getKind()].insert(entry.second.getId());
    }
    if (preferences != nullptr) {
        m_menuHidden = preferences->childTextEquals(L"client/activeMenu", L"F");
        preferences->getChildText(m_startScreen, L"startScreen", L"");
    }
}

XCSecurityUser::~XCSecurityUser() = default;

void XCSecurityUser::loadStartSettings(const XmlNode& element) {
    m_menuHidden = element.childTextEquals(L"activeMenu", L"F");
    XCWString screen;
    element.getChildText(screen, L"startScreen", L"");
    if (!screen.isEmpty())
        m_startScreen = screen;
}

bool XCSecurityUser::hasRight(const XCSecurityResource& resource) const {
    auto kind = m_rights.find(resource.getKind());
    return kind != m_rights.end() && kind->second.count(resource.getId()) != 0;
}

bool XCSecurityUser::grants(int32_t kind, const wchar_t* id) const {
    return hasRight(XCSecurityResource(kind, id));
}
