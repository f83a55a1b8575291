#include "engine/XCSystemUsersSupport.h"

#include <cstring>

#include "engine/XCTelvaroSetup.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

bool isNamed(const XmlNode* node, const wchar_t* name) {
    return node->getName().equals(name);
}

XCWString userChildText(const XmlNode& node, const wchar_t* name) {
    XCWString out;
    node.getChildText(out, name, L"");
    return out;
}

void appendDistinct(std::vector<XCWString>& entries, const XCWString& value) {
    if (value.isEmpty())
        return;
    for (const XCWString& entry : entries) {
        if (entry == value)
            return;
    }
    entries.push_back(value);
}

} // namespace

XCSystemUsersSupport::XCSystemUsersSupport() : XCInstancePointer(this) {}

XCSystemUsersSupport::~XCSystemUsersSupport() = default;

void XCSystemUsersSupport::clear() {
    m_usersByName.clear();
    m_usersById.clear();
    m_mailsLists.clear();
    m_phonesLists.clear();
    m_paramTypes.clear();
}

bool XCSystemUsersSupport::load() {
    XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr) {
        clear();
        return false;
    }
    return load(setup->getCfgPath(), setup->getUsersDocument().getRoot());
}

bool XCSystemUsersSupport::load(const XCWString& cfgFolder, const XmlNode* catalogue) {
    clear();
    loadParameterTypes(catalogue);
    XmlDocument document;
    const XCWString path = concat(cfgFolder, L"users.xcfg");
    if (!document.load(path.data()) || !document.hasRoot())
        return false;
    const XmlNode& root = *document.getRoot();
    loadUsers(root);
    loadContactLists(root, false);
    loadContactLists(root, true);
    return true;
}

void XCSystemUsersSupport::loadParameterTypes(const XmlNode* catalogue) {
    if (catalogue == nullptr)
        return;
    const XmlNode* parameters = catalogue->findNode(L"parameters");
    if (parameters == nullptr)
        return;
    for (auto it = parameters->childrenBegin(); it != parameters->childrenEnd(); ++it) {
        const XmlNode* param = *it;
        if (!isNamed(param, L"param"))
            continue;
        std::unique_ptr<SParamType> type(new SParamType());
        wideToUtf8(type->type, userChildText(*param, L"type"));
        type->textId = param->getChildInt(L"textId", -1);
        type->maxElements = param->getChildInt(L"maxElements", 0);
        type->visible = param->getChildBool(L"visible", true);
        bool known = false;
        for (const auto& held : m_paramTypes)
            known = known || held->type == type->type;
        if (!known)
            m_paramTypes.push_back(std::move(type));
    }
}

bool XCSystemUsersSupport::findParameterType(const char* type, XCSystemUser::SParam& param) const {
    if (type == nullptr)
        return false;
    for (const auto& held : m_paramTypes) {
        if (std::strcmp(held->type.data(), type) != 0)
            continue;
        param.type = held->type;
        param.text = getLanguageString(held->textId);
        param.maxElements = held->maxElements;
        param.visible = held->visible;
        return true;
    }
    return false;
}

void XCSystemUsersSupport::loadUsers(const XmlNode& root) {
    const XmlNode* users = root.findNode(L"users");
    if (users == nullptr)
        return;
    for (auto it = users->childrenBegin(); it != users->childrenEnd(); ++it) {
        if (static_cast<int>(m_usersById.size()) >= m_maxSystemUsers)
            break;
        const XmlNode& element = **it;
        if (!isNamed(&element, L"user"))
            continue;
        const XCWString idText = userChildText(element, L"id");
        const XCWString name = userChildText(element, L"name");
        if (idText.isEmpty() || name.isEmpty())
            continue;
        XCGuid id;
        id.parse(idText);
        if (id.isNull())
            continue;
        std::unique_ptr<XCSystemUser> user(new XCSystemUser(id, name, userChildText(element, L"password")));

        XCSystemUser::SStartSettings settings;
        settings.activeMenu = !element.childTextEquals(L"activeMenu", L"F");
        settings.activeStatusBar = !element.childTextEquals(L"activeStatusBar", L"F");
        settings.activeToolBar = !element.childTextEquals(L"activeToolBar", L"F");
        settings.startDefault = element.childTextEquals(L"startDefault", L"T");
        settings.startScreen = userChildText(element, L"startScreen");
        settings.startDevice = userChildText(element, L"startDevice");
        settings.startReport = userChildText(element, L"startReport");
        settings.startReportGroupBy = userChildText(element, L"startReportGroupBy");
        user->setStartSettings(settings);

        if (const XmlNode* params = element.findNode(L"params")) {
            for (auto p = params->childrenBegin(); p != params->childrenEnd(); ++p) {
                const XmlNode& paramElement = **p;
                if (!isNamed(&paramElement, L"param"))
                    continue;
                XCSystemUser::SParam param;
                XCString type;
                wideToUtf8(type, userChildText(paramElement, L"type"));
                if (!findParameterType(type.data(), param))
                    continue;
                param.item = paramElement.getChildInt(L"item", 0);
                param.value = userChildText(paramElement, L"value");
                if (param.item >= 0 && param.item < param.maxElements && !param.value.isEmpty())
                    user->addParam(param);
            }
        }

        // Two users with one id or one name: the first keeps the entry; a
        // user that enters neither map is dropped.
        const XCSystemUser* held = user.get();
        auto inserted = m_usersById.emplace(idText, std::move(user));
        if (inserted.second)
            m_usersByName.emplace(name, held);
    }
}

void XCSystemUsersSupport::loadContactLists(const XmlNode& root, bool phones) {
    const XmlNode* lists = root.findNode(phones ? L"phonesList" : L"mailsList");
    if (lists == nullptr)
        return;
    const wchar_t* listName = phones ? L"phoneList" : L"mailList";
    const wchar_t* entriesName = phones ? L"phones" : L"mails";
    const wchar_t* entryName = phones ? L"phone" : L"mail";
    const char* paramType = phones ? "PHONEGSM" : "MAIL";
    auto& target = phones ? m_phonesLists : m_mailsLists;

    for (auto it = lists->childrenBegin(); it != lists->childrenEnd(); ++it) {
        const XmlNode& element = **it;
        if (!isNamed(&element, listName))
            continue;
        std::unique_ptr<SContactList> list(new SContactList());
        list->id = userChildText(element, L"id");
        if (list->id.isEmpty())
            continue;
        if (const XmlNode* entries = element.findNode(entriesName)) {
            for (auto e = entries->childrenBegin(); e != entries->childrenEnd(); ++e) {
                if (isNamed(*e, entryName))
                    appendDistinct(list->entries, (*e)->getText());
            }
        }
        if (const XmlNode* users = element.findNode(L"users")) {
            for (auto u = users->childrenBegin(); u != users->childrenEnd(); ++u) {
                if (!isNamed(*u, L"user"))
                    continue;
                const XCSystemUser* user = nullptr;
                if (!findUser(userChildText(**u, L"id"), user))
                    continue;
                XCWString value;
                if (user->getParam(paramType, (*u)->getChildInt(entryName, -1), value))
                    appendDistinct(list->entries, value);
            }
        }
        target.push_back(std::move(list));
    }
}

bool XCSystemUsersSupport::findUser(const XCWString& id, const XCSystemUser*& user) const {
    if (id.isEmpty())
        return false;
    auto it = m_usersById.find(id);
    if (it == m_usersById.end())
        return false;
    user = it->second.get();
    return true;
}

bool XCSystemUsersSupport::findUserByName(const XCWString& name, const XCSystemUser*& user) const {
    if (name.isEmpty())
        return false;
    auto it = m_usersByName.find(name);
    if (it == m_usersByName.end())
        return false;
    user = it->second;
    return true;
}

namespace {

bool findList(const std::vector<std::unique_ptr<XCSystemUsersSupport::SContactList>>& lists,
              const XCWString& id, const std::vector<XCWString>*& entries) {
    if (id.isEmpty())
        return false;
    for (const auto& list : lists) {
        if (list->id == id) {
            entries = &list->entries;
            return true;
        }
    }
    return false;
}

} // namespace

bool XCSystemUsersSupport::findMailsList(const XCWString& id, const std::vector<XCWString>*& entries) const {
    return findList(m_mailsLists, id, entries);
}

bool XCSystemUsersSupport::findPhonesList(const XCWString& id, const std::vector<XCWString>*& entries) const {
    return findList(m_phonesLists, id, entries);
}
