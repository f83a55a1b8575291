// The roles a few models play for the layers below the families (calendar
// owner, parking sensor, own computer, zone qualifier, module line host,
// described catalogue row, default display name, availability) are read
// from their registrations. Each role must sit on exactly the models that
// play it: a role lost or given to another model changes what those layers
// do without any of them naming a model.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "drivers/framework/ModelRegistry.h"

namespace {

std::string narrow(const XCWString& text) {
    std::string out;
    for (int32_t i = 0; i < text.length(); ++i)
        out += static_cast<char>(text.data()[i]);
    return out;
}

std::vector<std::string> roleNames(const std::vector<XCWString>& list) {
    std::vector<std::string> out;
    for (const XCWString& name : list)
        out.push_back(narrow(name));
    return out;
}

// The indexed types whose registration answers the predicate.
template <class Predicate> std::set<std::string> typesWhere(Predicate predicate) {
    std::set<std::string> out;
    for (const DriverTypeRegistration& r : modelRegistry().all())
        if (r.indexed && predicate(r))
            out.insert(r.name);
    return out;
}

} // namespace

TEST(ModelRoles, EachRoleSitsOnTheModelsThatPlayIt) {
    typedef std::vector<std::string> L;
    const struct {
        bool DriverTypeRegistration::*flag;
        L types; // in the order registered
    } roles[] = {
        {&DriverTypeRegistration::ownsCalendars, {"ZELLAMPMANAGER"}},
        {&DriverTypeRegistration::isParkingSensor, {"DK", "LUBUR", "KF"}},
        {&DriverTypeRegistration::isOwnComputer, {"GOJOSEMBEDDED"}},
        {&DriverTypeRegistration::isZoneQualifier, {"BUHEK"}},
    };
    for (const auto& role : roles) {
        EXPECT_EQ(roleNames(typeNamesWith(role.flag)), role.types);
        for (const std::string& type : role.types)
            EXPECT_TRUE(typeHas(XCWString(type.c_str()).data(), role.flag)) << type;
    }
    EXPECT_EQ("ZELLAMPMANAGER", narrow(calendarOwnerTypeName()));

    // The module line host and the file its modules are kept in.
    EXPECT_EQ((std::set<std::string>{"GOJOSLINEEMBEDDED"}),
              typesWhere([](const DriverTypeRegistration& r) { return r.moduleLineFile != nullptr; }));
    ASSERT_NE(nullptr, moduleLineFileOfHost(L"GOJOSLINEEMBEDDED"));
    EXPECT_STREQ("lineGOJOSModules", moduleLineFileOfHost(L"GOJOSLINEEMBEDDED"));

    // The RS-485 line gateway and its kits take their row from its
    // description.
    for (const char* type : {"LINENOTU", "RSLINEGIMANKIT", "RSLINEJUVAKIT"}) {
        const DriverTypeRegistration* r = modelRegistry().byName(type);
        ASSERT_NE(nullptr, r) << type;
        EXPECT_EQ(DriverTypeRegistration::Described, r->family) << type;
        ASSERT_NE(nullptr, r->description) << type;
        EXPECT_STREQ("LINENOTU", r->description) << type;
    }
    EXPECT_EQ((std::set<std::string>{"LINENOTU", "RSLINEGIMANKIT", "RSLINEJUVAKIT"}),
              typesWhere([](const DriverTypeRegistration& r) { return r.description != nullptr; }));

    EXPECT_EQ((std::set<std::string>{"GMODBUS", "GMODBUSfromVANTREL"}),
              typesWhere([](const DriverTypeRegistration& r) { return r.displayNameDefault != nullptr; }));
    EXPECT_EQ((std::set<std::string>{"GUGEK", "MOZEX", "VEVITCP", "JELES"}),
              typesWhere([](const DriverTypeRegistration& r) {
                  return r.available == DriverTypeRegistration::NeverAvailable;
              }));
    EXPECT_EQ((std::set<std::string>{"DAFAR"}), typesWhere([](const DriverTypeRegistration& r) {
                  return r.available == DriverTypeRegistration::OutsideParkingOnly;
              }));
    EXPECT_EQ((std::set<std::string>{"R$PKC"}), typesWhere([](const DriverTypeRegistration& r) {
                  return r.available == DriverTypeRegistration::ParkingOnly;
              }));
}

TEST(ModelRoles, UnknownOrMissingTypesPlayNoRole) {
    for (const wchar_t* type : {static_cast<const wchar_t*>(nullptr), L"", L"NOSUCHTYPE", L"kf", L"BABA"}) {
        const std::string shown = type == nullptr ? "<null>" : narrow(XCWString(type));
        EXPECT_FALSE(typeHas(type, &DriverTypeRegistration::isParkingSensor)) << shown;
        EXPECT_FALSE(typeHas(type, &DriverTypeRegistration::ownsCalendars)) << shown;
        EXPECT_EQ(nullptr, moduleLineFileOfHost(type)) << shown;
    }
}
