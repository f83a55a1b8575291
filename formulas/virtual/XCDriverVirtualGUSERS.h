#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "formulas/virtual/XCDriverVirtual.h"
#include "formulas/virtual/XCGUsersEntry.h"

// The users-by-charger driver "GUSERS": links the system's users to their
// charging tags and the charging devices they may use, and gathers the
// charge records of every charge point. It has no line and no thread; it
// publishes TAG, RECHARGE and ACTION and answers history queries with every
// charge record of every MEKES, ZM and ZMS charge point of the period, one
// complex charge value per record in the column of its first variable. A
// table request may select one of its users; the charge points' readers
// then keep only that user's charges (XCChargeUserSelection).
//
// The configuration's users are read once, by loadConfig; saving writes
// nothing, so the application keeps its users exactly as configured.
class XCDriverVirtualGUSERS : public XCDriverVirtual {
public:
    // What the driver needs of the system's user table; the engine fills it
    // in at start.
    struct SystemUsers {
        // Whether a user has exactly that id text.
        bool (*hasUser)(const XCWString& id) = nullptr;
        // The tags of the user with that id text: for item i from 0, while i
        // is below the larger item count of the parameter types "TAGID" and
        // "TAGNAME", the pair of the user's TAGNAME and TAGID item i when the
        // user holds both. False when there is no such user.
        bool (*userTags)(const XCWString& id, std::vector<XCGUsersTag>& tags) = nullptr;
        // The name a user is shown under: the user's NAME parameter of item
        // 0, else the user's name. False when there is no such user.
        bool (*userCaption)(const XCWString& id, XCWString& caption) = nullptr;
    };
    static void installSystemUsers(const SystemUsers& users);
    // The installed userCaption; false without one.
    static bool findUserCaption(const XCWString& id, XCWString& caption);

    XCDriverVirtualGUSERS();
    // Withdraws its users from every request's selection before they go.
    ~XCDriverVirtualGUSERS() override;

    // The users of the element's "users" lists, then the driver keys.
    int loadConfig(const XmlNode* element) override;
    // Writes nothing: 0.
    int saveConfig(XmlNode* element) const override { return 0; }
    // Status 1; 1.
    int start() override;
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    // No thread runs: nothing to wait for.
    void stop() override;
    bool isStopped() override { return m_runState.load() == 4; }
    const wchar_t* getType() const override { return L"GUSERS"; }
    bool acceptsChildren() const override { return false; }
    bool matchesDeviceName(const wchar_t* name) const override;
    // Every charge record of every MEKES, ZM and ZMS charge point in
    // [from, to), in the cell of the first requested variable of this
    // driver; records of the same date step 1 ms apart. False when the set
    // asks for no variable of this driver.
    bool queryHistory(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to) override;

    // The users in configuration order.
    const std::vector<std::unique_ptr<XCGUsersEntry>>& getEntries() const { return m_entries; }
    // The user whose GUID, as upper-case text, equals the text; null when
    // none.
    const XCGUsersEntry* findEntry(const XCWString& guidText) const;

private:
    void discardEntries();

    std::atomic<int> m_runState;
    std::vector<std::unique_ptr<XCGUsersEntry>> m_entries;
};
