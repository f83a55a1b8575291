#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/XCSystemUser.h"
#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

class XmlNode;

// The people known to the system, read from "users.xcfg" in the
// configuration folder: their logins, start settings and contact
// parameters, and the named mail and telephone lists that event actions
// send to. The engine root builds the one instance; the application load
// fills it, and every load starts afresh, so pointers to users or lists are
// valid only until the next load.
//
// The file keeps each password in clear text, the form the editor writes
// and the Digest check needs; this class keeps it as read.
class XCSystemUsersSupport : public XCInstancePointer<XCSystemUsersSupport> {
public:
    static constexpr int kNoLimit = 2147483647;

    // One kind of contact parameter of the program's catalogue.
    struct SParamType {
        XCString type;
        int textId = -1;
        int maxElements = 0;
        bool visible = true;
    };

    // A named list of distinct mail addresses or telephone numbers, in the
    // order first met.
    struct SContactList {
        XCWString id;
        std::vector<XCWString> entries;
    };

    XCSystemUsersSupport();
    virtual ~XCSystemUsersSupport();

    // Deletes every user, list and parameter type.
    void clear();
    // clear, the parameter types of the setup object's user catalogue, then
    // "users.xcfg" of the setup object's configuration folder. False when
    // the file cannot be read (only the parameter types are then held).
    bool load();
    // The same with the configuration folder (ending with "/") and the
    // catalogue element (root "users", its "parameters" list) given; a null
    // catalogue gives no parameter types.
    bool load(const XCWString& cfgFolder, const XmlNode* catalogue);

    // A negative limit means no limit.
    void setMaxSystemUsers(int limit) { m_maxSystemUsers = limit < 0 ? kNoLimit : limit; }
    int getMaxSystemUsers() const { return m_maxSystemUsers; }

    // The user with exactly that id text (as written in the file); false
    // for an empty id or when there is none.
    bool findUser(const XCWString& id, const XCSystemUser*& user) const;
    bool findUserByName(const XCWString& name, const XCSystemUser*& user) const;
    // The entries of the list with exactly that id.
    bool findMailsList(const XCWString& id, const std::vector<XCWString>*& entries) const;
    bool findPhonesList(const XCWString& id, const std::vector<XCWString>*& entries) const;
    // Type, language text, element count and visibility of the first
    // parameter type of that name; the record's item and value are left.
    bool findParameterType(const char* type, XCSystemUser::SParam& param) const;

    int getUserCount() const { return static_cast<int>(m_usersById.size()); }

private:
    void loadParameterTypes(const XmlNode* catalogue);
    void loadUsers(const XmlNode& root);
    void loadContactLists(const XmlNode& root, bool phones);

    std::map<XCWString, std::unique_ptr<XCSystemUser>> m_usersById;
    std::map<XCWString, const XCSystemUser*> m_usersByName;
    std::vector<std::unique_ptr<SContactList>> m_mailsLists;
    std::vector<std::unique_ptr<SContactList>> m_phonesLists;
    std::vector<std::unique_ptr<SParamType>> m_paramTypes;
    int m_maxSystemUsers = kNoLimit;
};
