// The user-group filter of the charge-point record tables.

#include <gtest/gtest.h>

#include <thread>

#include "formulas/virtual/XCGUserGroup.h"
#include "engine/XCGUsersSupport.h"
#include "foundation/codec/XCGuid.h"

namespace {

XCGUserGroup group(const wchar_t* guid, std::initializer_list<const wchar_t*> users) {
    XCGuid id;
    id.parse(guid);
    XCGUserGroup g(id);
    for (const wchar_t* user : users)
        g.addUser(user);
    return g;
}

} // namespace

TEST(GUsersSupport, SelectionFiltersRecordsByTag) {
    XCGUsersSupport support;
    const XCGUserGroup all = group(L"00000000-0000-0000-0000-000000000000", {L"T-ALL"});
    const XCGUserGroup staff = group(L"11111111-0000-0000-0000-000000000000", {L"T-1", L"T-22"});
    const XCGUserGroup guests = group(L"22222222-0000-0000-0000-000000000000", {L"T-3"});
    const XCGUsersSupport::GroupsByDriver drivers = {{&all, &staff}, {}, {&guests}};

    struct Case {
        const XCGUserGroup* selected;
        const wchar_t* tag;
        bool kept;
    } cases[] = {
        {nullptr, L"anything", true},
        {&staff, L"T-1", true},
        {&staff, L"T-2", false}, // the whole id must match
        {&staff, L"T-3", false},
        {&all, L"T-3", true}, // any group of any driver
        {&all, L"T-22", true},
        {&all, L"T-ALL", false}, // a driver's leading all-groups group is skipped
        {&all, L"T-9", false},
    };
    for (const Case& c : cases) {
        support.selectGroup(c.selected);
        EXPECT_EQ(support.keepsRecord(c.tag, drivers), c.kept) << static_cast<const void*>(c.selected);
    }
    EXPECT_TRUE(XCGUsersSupport::groupContainsUser(&staff, "T-22"));
    EXPECT_FALSE(XCGUsersSupport::groupContainsUser(nullptr, "T-22"));
}

TEST(GUsersSupport, EachRequestThreadKeepsItsOwnSelection) {
    XCGUsersSupport support;
    const XCGUserGroup staff = group(L"11111111-0000-0000-0000-000000000000", {L"T-1"});
    const XCGUserGroup guests = group(L"22222222-0000-0000-0000-000000000000", {L"T-3"});
    const XCGUsersSupport::GroupsByDriver drivers = {{&staff, &guests}};
    support.selectGroup(&staff);
    bool otherKept = false;
    const XCGUserGroup* otherSeen = &staff;
    std::thread other([&]() {
        otherSeen = support.getSelectedGroup();
        support.selectGroup(&guests);
        otherKept = support.keepsRecord(L"T-3", drivers);
    });
    other.join();
    EXPECT_EQ(otherSeen, nullptr);
    EXPECT_TRUE(otherKept);
    EXPECT_EQ(support.getSelectedGroup(), &staff);
    EXPECT_FALSE(support.keepsRecord(L"T-3", drivers));
    // A driver that goes withdraws its groups from every selection.
    support.forgetGroup(&staff);
    EXPECT_EQ(support.getSelectedGroup(), nullptr);
    EXPECT_TRUE(support.keepsRecord(L"T-3", drivers));
}
