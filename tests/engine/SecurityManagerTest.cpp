// The rights that the resource types of "security.xcfg" grant, and the
// users the manager builds from it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "engine/SecurityFiles.h"
#include "engine/XCSecurityManager.h"
#include "engine/XCSecurityProfile.h"
#include "engine/XCSecurityResource.h"
#include "engine/XCSecurityUser.h"
#include "engine/XCSystemUsersSupport.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

namespace {

// Pairs of a resource's kind and its id or name. A set makes the comparison independent of order
// and still fails on a right too many.
typedef std::set<std::pair<int, std::string>> Rights;

std::string narrow(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return out.data();
}

const char* const kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Runs the security manager on a scratch folder that stands in for the host's root. SetUp writes
// what all tests share, and each test adds its own "security.xcfg" before it calls reload. The
// application document and the system users are members, because the manager reads them through
// Sources.
class SecurityManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The companion files that add names to the granted ids.
        m_folder.write("cfg/default.xcal", std::string(kHeader) +
                                               "<root><variablesGroup><id>CAL-1</id><name>Heating</name>"
                                               "</variablesGroup></root>");
        m_folder.write("cfg/zones.xcfg",
                       std::string(kHeader) + "<root><zone><id>Z-1</id><name>North</name></zone></root>");
        m_folder.write("cfg/default.xpark",
                       std::string(kHeader) +
                           "<root><counters><counter><id>PC-1</id><name>Entrance</name></counter></counters>"
                           "<events><event><name>Full</name></event></events></root>");
        // One event lies in group G-1, one has no group element and one has an empty group list.
        // The last two are what the ungrouped id of the EventVariables case has to find.
        m_folder.write(
            "cfg/default.xeve",
            std::string(kHeader) +
                "<root><events>"
                "<event><name>Alarm</name><eventsGroups><eventsGroup>G-1</eventsGroup></eventsGroups>"
                "</event>"
                "<event><name>Loose</name></event>"
                "<event><name>Empty</name><eventsGroups/></event>"
                "</events></root>");
        // For these files the name itself is the data: id, display name and extension, so
        // "R-1.Monthly.xrpt" gives report R-1 the name Monthly. The contents can stay empty. The
        // last extension is in capitals and still has to be recognised by the Discriminator case.
        m_folder.write("cfg/R-1.Monthly.xrpt", "");
        m_folder.write("cfg/S-1.Overview.xscn", "");
        m_folder.write("cfg/D-1.Shift.XDCT", "");
        m_application.createRoot(L"main");
        // DEV-2 is nested below DEV-1, so resolving its name takes a search that goes down into
        // the child devices.
        m_application.parse((std::string(kHeader) +
                             "<main><commSystem><device><id>DEV-1</id><name>Meter</name><childDevices>"
                             "<device><id>DEV-2</id><name>Sub</name></device></childDevices></device>"
                             "</commSystem><preferences><startScreen>Home</startScreen></preferences></main>")
                                .c_str());
        XCHostPath::setRoot(m_folder.path());
    }
    // The root is shared by the whole process; left in place it would point later tests at this
    // test's folder.
    void TearDown() override { XCHostPath::resetRoot(); }

    // The sources refer to the fixture's own members, so they are good for as long as the test
    // runs. The editing user is left unset; tests that need one fill it in before reload.
    XCSecurityManager::Sources sources(bool parking) {
        XCSecurityManager::Sources s;
        s.cfgFolder = L"/cfg/";
        s.parking = parking;
        s.commSystem = m_application.findNode(L"commSystem");
        s.preferences = m_application.findNode(L"preferences");
        s.systemUsers = &m_users;
        return s;
    }

    // Each call replaces the whole file; a manager sees the change only at its next reload.
    void writeSecurity(const std::string& content) {
        m_folder.write("cfg/security.xcfg",
                       std::string(kHeader) + "<root><security>" + content + "</security></root>");
    }

    // The rights of the one profile "P" granting one resource.
    Rights rightsOf(const std::string& type, const std::string& id, bool parking) {
        writeSecurity("<profiles><profile><name>P</name><resources><resource><id>" + id + "</id><type>" +
                      type + "</type></resource></resources></profile></profiles>");
        // A new manager for each case, so no right of an earlier case can remain.
        XCSecurityManager manager;
        manager.reload(true, sources(parking));
        Rights rights;
        for (const auto& profile : manager.getProfiles()) {
            // Profiles with other names are left out, so the result is what the written resource
            // led to and nothing else.
            if (!profile->getName().equals(L"P"))
                continue;
            // An id that is resolved to a name shows up as two entries of the same kind, one with
            // the id and one with the name.
            for (const auto& entry : profile->getResources())
                rights.insert({entry.second.getKind(), narrow(entry.second.getId())});
        }
        return rights;
    }

    ScratchFolder m_folder;
    XmlDocument m_application;
    XCSystemUsersSupport m_users;
};

} // namespace

// Each profile holds the system right besides what its resource grants, even when the type is
// unknown. A resolved id adds its name: Device DEV-1 gives kind 2 for "DEV-1" and for "Meter". An
// id that is not found is still granted as written, as with UNKNOWN. A parking counter is the
// exception, as only its name is granted, and a discriminator grants under two kinds, 2 and 20.
TEST_F(SecurityManagerTest, ResourceTypesGrantTheirKindsAndNames) {
    const std::pair<int, std::string> system = {1, "SYSTEM"};
    // The parking flag matters to the Parking types alone: the same resource grants its right with
    // true and only the system right with false.
    struct Case {
        const char* type;
        const char* id;
        bool parking;
        Rights expected;
    } cases[] = {
        {"Device", "DEV-1", false, {system, {2, "DEV-1"}, {2, "Meter"}}},
        {"Device", "Sub", false, {system, {2, "Sub"}}}, // found by name: its name again
        {"DeviceForce", "DEV-2", false, {system, {13, "DEV-2"}, {13, "Sub"}}},
        {"DeviceConfig", "UNKNOWN", false, {system, {14, "UNKNOWN"}}},
        {"DeviceOther", "DEV-1", false, {system}},
        {"device", "DEV-1", false, {system}}, // type texts are case-sensitive
        {"Report", "R-1", false, {system, {12, "R-1"}, {12, "Monthly"}}},
        {"Screen", "S-1", false, {system, {3, "S-1"}, {3, "Overview"}}},
        {"Force", "S-1", false, {system, {4, "S-1"}, {4, "Overview"}}},
        {"Screen", "*", false, {system, {3, "*"}}}, // no wildcard reaches the folder
        {"Event", "E-1", false, {system, {5, "E-1"}}},
        {"EventAcknowledge", "E-1", false, {system, {6, "E-1"}}},
        {"EventActived", "E-1", false, {system, {7, "E-1"}}},
        {"EventNotified", "E-1", false, {system, {8, "E-1"}}},
        {"EventLogger", "E-1", false, {system, {9, "E-1"}}},
        {"EventActions", "E-1", false, {system, {11, "E-1"}}},
        {"EventVariables", "G-1", false, {system, {10, "G-1"}, {10, "Alarm"}}},
        {"EventVariables",
         "22222222-2222-2222-2222-222222222222",
         false,
         {system, {10, "22222222-2222-2222-2222-222222222222"}, {10, "Loose"}, {10, "Empty"}}},
        {"ParkingEventAcknowledge", "PE", true, {system, {6, "PE"}}},
        {"ParkingEventActived", "PE", true, {system, {7, "PE"}}},
        {"ParkingEventNotified", "PE", true, {system, {8, "PE"}}},
        {"ParkingEventLogger", "PE", true, {system, {9, "PE"}}},
        {"ParkingEventVariables", "PE", true, {system, {10, "PE"}, {10, "Full"}}},
        {"ParkingCounter", "PC-1", true, {system, {15, "Entrance"}}},
        {"ParkingEventAcknowledge", "PE", false, {system}},
        {"ParkingCounter", "PC-1", false, {system}},
        {"RemoteEventAcknowledge", "RE", false, {system, {16, "RE"}}},
        {"RemoteEventActived", "RE", false, {system, {17, "RE"}}},
        {"RemoteEventNotified", "RE", false, {system, {18, "RE"}}},
        {"RemoteEventLogger", "RE", false, {system, {19, "RE"}}},
        {"Special", "SystemEvents", false, {system, {2, "R$SYS"}}},
        {"Special", "Other", false, {system}},
        {"CalculatedVariables", "CAL-1", false, {system, {2, "CAL-1"}, {2, "R$CAL_Heating"}}},
        {"CalculatedVariablesForce", "CAL-1", false, {system, {13, "CAL-1"}, {13, "R$CAL_Heating"}}},
        {"Zone", "Z-1", false, {system, {2, "Z-1"}, {2, "R$ZONE_North"}}},
        {"ZoneForce", "Z-1", false, {system, {13, "Z-1"}, {13, "R$ZONE_North"}}},
        {"ZoneConfig", "Z-2", false, {system, {14, "Z-2"}}},
        {"Discriminator",
         "D-1",
         false,
         {system, {2, "D-1"}, {2, "R$DISC_Shift"}, {20, "D-1"}, {20, "R$DISC_Shift"}}},
        {"Unknown", "X", false, {system}},
    };
    // The loop goes on after a mismatch, so the type and id are printed to tell the cases apart.
    for (const Case& c : cases)
        EXPECT_EQ(rightsOf(c.type, c.id, c.parking), c.expected) << c.type << " " << c.id;
}

// Follows users from the two files through a reload, then through a change of the editing user and
// a second reload that turns access control off. The steps build on each other: the users found in
// the first half are used again at the end.
TEST_F(SecurityManagerTest, UsersProfilesAndBuiltInUsers) {
    m_folder.write(
        "cfg/users.xcfg",
        std::string(kHeader) +
            "<root><users>"
            "<user><id>11111111-1111-1111-1111-111111111111</id><name>ana</name><password>a</password>"
            "</user>"
            "<user><id>22222222-1111-1111-1111-111111111111</id><name>bob</name><password>b</password>"
            "</user>"
            "<user><id>33333333-1111-1111-1111-111111111111</id><name>cy</name><password>c</password>"
            "</user>"
            "<user><id>44444444-1111-1111-1111-111111111111</id><name>dee</name><password></password>"
            "</user>"
            "</users></root>");
    // Must come before reload, which takes the names and passwords from here and joins them by id
    // with the users of "security.xcfg".
    ASSERT_TRUE(m_users.load(L"/cfg/", nullptr));
    // The five users differ in one thing each: a profile of her own, no profile list, a profile
    // that does not exist, no password, and an id unknown to "users.xcfg". The anonymous user is
    // enabled with profile Rep and has its menu switched off.
    writeSecurity(
        "<profiles>"
        "<profile><name>Dev</name><resources><resource><id>DEV-1</id><type>Device</type></resource></"
        "resources>"
        "</profile>"
        "<profile><name>Rep</name><resources><resource><id>R-9</id><type>Report</type></resource></resources>"
        "</profile>"
        "<profile><name>NoResources</name></profile>"
        "</profiles>"
        "<noAuthenticatedUser><enabled>T</enabled><activeMenu>F</activeMenu>"
        "<profiles><profile><name>Rep</name></profile></profiles></noAuthenticatedUser>"
        "<users>"
        "<user><id>11111111-1111-1111-1111-111111111111</id><startScreen>Own</startScreen>"
        "<profiles><profile><name>Dev</name></profile></profiles></user>"
        "<user><id>22222222-1111-1111-1111-111111111111</id></user>"
        "<user><id>33333333-1111-1111-1111-111111111111</id>"
        "<profiles><profile><name>Missing</name></profile></profiles></user>"
        "<user><id>44444444-1111-1111-1111-111111111111</id></user>"
        "<user><id>55555555-1111-1111-1111-111111111111</id></user>"
        "</users>");

    // The editing user comes from the sources and from neither of the two files.
    XCSecurityManager::Sources s = sources(false);
    s.editionUser = L"admin";
    s.editionPassword = L"secret";
    XCSecurityManager manager;
    manager.reload(true, s);
    ASSERT_TRUE(manager.isEnabled());

    // ana: her own profile, then the anonymous one; her own start screen.
    const auto ana = manager.findUser(L"ana", 2);
    ASSERT_NE(ana, nullptr);
    // The profile names only DEV-1; the right to "Meter" comes from the name that the load adds to
    // the id.
    EXPECT_TRUE(ana->hasRight(XCSecurityResource(2, L"Meter")));
    // This right comes from Rep, the anonymous user's profile, which ana's own entry does not
    // mention.
    EXPECT_TRUE(ana->hasRight(XCSecurityResource(12, L"R-9")));
    EXPECT_TRUE(ana->hasRight(XCSecurityResource(1, L"SYSTEM")));
    // Ids and names are compared with regard to case.
    EXPECT_FALSE(ana->hasRight(XCSecurityResource(2, L"meter")));
    EXPECT_EQ(narrow(ana->getStartScreen()), "Own");
    // bob: no "profiles" element, so a user without any right.
    const auto bob = manager.findUser(L"bob", 1);
    ASSERT_NE(bob, nullptr);
    // The anonymous profile is not added here, so even the system right that comes with a profile
    // is absent. An entry with a profile list, like cy's, does get it.
    EXPECT_FALSE(bob->hasRight(XCSecurityResource(1, L"SYSTEM")));
    // Without a start screen of his own he gets the one from the application's preferences.
    EXPECT_EQ(narrow(bob->getStartScreen()), "Home");
    // cy names only a missing profile but gets the anonymous one.
    const auto cy = manager.findUser(L"cy", 1);
    ASSERT_NE(cy, nullptr);
    EXPECT_TRUE(cy->hasRight(XCSecurityResource(12, L"R-9")));
    // dee has no password; the fifth id is not a user of users.xcfg.
    EXPECT_EQ(manager.findUser(L"dee", 1), nullptr);

    const auto anonymous = manager.findUser(L"anonymous", 1);
    ASSERT_NE(anonymous, nullptr);
    // Neither the file nor a setting names a password here, so the built-in one applies.
    EXPECT_EQ(narrow(anonymous->getPassword()), "pelicarts");
    EXPECT_TRUE(anonymous->isMenuHidden());

    // The editing user answers only for kind 21, and the others never do.
    EXPECT_EQ(manager.findUser(L"admin", 1), nullptr);
    const auto admin = manager.findUser(L"admin", 21);
    ASSERT_NE(admin, nullptr);
    EXPECT_TRUE(manager.userHasRight(XCSecurityResource(21, L"EDITION"), *admin));
    // The editing user stands apart from the profiles: it has the editing right and not the system
    // right that a profile would bring.
    EXPECT_FALSE(manager.userHasRight(XCSecurityResource(1, L"SYSTEM"), *admin));
    EXPECT_EQ(manager.findUser(L"ana", 21), nullptr);

    // The system user is made of two fresh GUIDs and may use the system area.
    const XCWString systemName = manager.getSystemUserName();
    // The length of a GUID in text form, 32 digits and 4 dashes.
    EXPECT_EQ(systemName.length(), 36);
    EXPECT_FALSE(systemName == manager.getSystemUserPassword());
    const auto system = manager.findUser(systemName, 1);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->hasRight(XCSecurityResource(1, L"SYSTEM")));
    // It gets the system right alone, although the device is granted to others by a profile.
    EXPECT_FALSE(system->hasRight(XCSecurityResource(2, L"DEV-1")));

    // Renaming the editing user replaces it; the old name is gone.
    EXPECT_TRUE(manager.setUserPassword(L"admin", L"root", L"new"));
    // The lookup goes by the current name, so the old one finds nobody as soon as the change is
    // made.
    EXPECT_EQ(manager.findUser(L"admin", 21), nullptr);
    ASSERT_NE(manager.findUser(L"root", 21), nullptr);
    EXPECT_EQ(narrow(manager.findUser(L"root", 21)->getPassword()), "new");
    // The first name has to be that of the present editing user; "admin" was renamed to "root"
    // above, so the call is refused and changes nothing.
    EXPECT_FALSE(manager.setUserPassword(L"admin", L"x", L"y"));
    // An empty password leaves no editing user to log in with.
    EXPECT_TRUE(manager.setUserPassword(L"root", L"root", L""));
    EXPECT_FALSE(manager.hasEditionUser());

    // A user held across a reload keeps working; the new load has no ana.
    m_folder.write("cfg/security.xcfg", std::string(kHeader) + "<root><security/></root>");
    // Reloading with false switches access control off: the manager reports itself as not enabled
    // and the name of the system user becomes empty.
    manager.reload(false, sources(false));
    EXPECT_FALSE(manager.isEnabled());
    EXPECT_EQ(manager.findUser(L"ana", 2), nullptr);
    // The user found before the reload keeps the rights of its own load, so a request that is
    // still using it is not affected.
    EXPECT_TRUE(ana->hasRight(XCSecurityResource(2, L"Meter")));
    EXPECT_TRUE(manager.getSystemUserName().isEmpty());
    // With access control off every right holds, except the editing area.
    EXPECT_TRUE(manager.userHasRight(XCSecurityResource(2, L"anything"), *bob));
    EXPECT_FALSE(manager.userHasRight(XCSecurityResource(21, L"EDITION"), *bob));
}

// The password of the file's entry wins over the setting, and the setting over the built-in one.
// An empty setting is a choice of its own: it leaves no anonymous user.
TEST_F(SecurityManagerTest, AnonymousPasswordIsASetting) {
    const std::string profile =
        "<profiles><profile><name>R</name><resources><resource><id>R-1</id><type>Report</type></resource>"
        "</resources></profile></profiles>";
    struct Case {
        const char* fileEntry;
        // Null means that the setter is not called, which is not the same as setting an empty
        // text.
        const wchar_t* setting;
        const char* expected; // null: no anonymous user
    } cases[] = {
        {"", nullptr, "pelicarts"},
        {"", L"chosen", "chosen"},
        {"<password>fromfile</password>", L"chosen", "fromfile"},
        {"", L"", nullptr},
    };
    for (const Case& c : cases) {
        writeSecurity(profile + "<noAuthenticatedUser><enabled>T</enabled>" + c.fileEntry +
                      "<profiles><profile><name>R</name></profile></profiles></noAuthenticatedUser>");
        XCSecurityManager manager;
        // The setting has to be made before reload, because the anonymous user is built there.
        if (c.setting != nullptr)
            manager.setAnonymousPassword(c.setting);
        manager.reload(true, sources(false));
        const auto anonymous = manager.findUser(L"anonymous", 1);
        if (c.expected == nullptr) {
            EXPECT_EQ(anonymous, nullptr);
            continue;
        }
        ASSERT_NE(anonymous, nullptr) << c.expected;
        EXPECT_EQ(narrow(anonymous->getPassword()), c.expected);
    }
    // Not enabled, or enabled without an existing profile: no anonymous user.
    for (const char* entry : {"<enabled>F</enabled><profiles><profile><name>R</name></profile></profiles>",
                              "<enabled>T</enabled><profiles><profile><name>Q</name></profile></profiles>"}) {
        // The first entry has an existing profile but is not enabled; the second is enabled but
        // names profile Q, which the file does not define.
        writeSecurity(profile + "<noAuthenticatedUser>" + entry + "</noAuthenticatedUser>");
        XCSecurityManager manager;
        manager.reload(true, sources(false));
        EXPECT_EQ(manager.findUser(L"anonymous", 1), nullptr) << entry;
    }
}

// The names are matched with regard to case, so "mobile android" is not a mobile client although
// "Android" is. An empty or a null agent counts as not mobile.
TEST(MobileUserAgent, NamesOfMobileClients) {
    struct Case {
        const char* agent;
        bool mobile;
    } cases[] = {
        {"Mozilla/5.0 (Linux; Android 14)", true},
        {"BlackBerry9700", true},
        {"Fennec/2.0", true},
        {"NetFront/3.5", true},
        {"Opera Mini/8", true},
        {"Safari Mobile/15", true},
        {"Mozilla/5.0 (X11; Linux x86_64)", false},
        {"mobile android", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isMobileUserAgent(c.agent), c.mobile) << (c.agent ? c.agent : "(null)");
}

namespace {

// A wall clock a test moves by hand, whose next read can be held: the
// thread that reads it waits, with the time it read, until the test lets
// it go.
struct HeldWall {
    // The time is atomic because it is read before the mutex is taken; the flags below are used
    // under the mutex. They run in one direction: the test sets armed, the reader turns that into
    // holding, and the test ends the wait with released.
    std::atomic<int64_t> seconds{0};
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool holding = false;
    bool released = false;
};
// Global because the clock source is a plain function without arguments and has no other way to
// reach its state.
HeldWall g_heldWall;

int64_t heldWallUs() {
    // Taken before the wait, so a held thread returns the old time: it read 1700000000 and still
    // returns that, in microseconds, after the test has moved the clock to 1700000003.
    const int64_t read = g_heldWall.seconds.load() * 1000000;
    std::unique_lock<std::mutex> lock(g_heldWall.mutex);
    if (g_heldWall.armed) {
        // Cleared by the first reader, so only that one is held and later reads go straight
        // through.
        g_heldWall.armed = false;
        g_heldWall.holding = true;
        // Wakes the test, which waits for holding before it moves the clock.
        g_heldWall.changed.notify_all();
        // The wait gives up the mutex, so other threads can read the clock meanwhile. The
        // condition also covers a release that comes before the wait starts.
        g_heldWall.changed.wait(lock, [] { return g_heldWall.released; });
    }
    return read;
}

} // namespace

// A worker held up (on a loaded host) between reading the wall clock and
// telling the record of used answers, while other workers check logins
// read later, is no step back of the clock: no new nonce secret is drawn,
// and every login in flight (the held one, the one beside it and one
// answering the same nonce afterwards) is taken.
TEST_F(SecurityManagerTest, AWorkerHeldUpAfterReadingTheClockIsNoStepBack) {
    // No profiles or users are needed, since the login is that of the editing user from the
    // sources.
    writeSecurity("");
    XCSecurityManager manager;
    XCSecurityManager::Sources s = sources(false);
    s.editionUser = L"admin";
    s.editionPassword = L"secret";
    manager.reload(true, s);
    const XCSecurityResource editing(XCSecurityResource::KindEdition, L"EDITION");
    g_heldWall.seconds = 1700000000;
    // Installed before the nonce is made and the threads start, so that the nonce's time and the
    // clock the checks read agree.
    XCClock::setWallSource(heldWallUs);
    const std::string nonce = manager.getNonceMaker().makeNonce(1700000000).data();
    // Made from the same text as the User-Agent line of the requests below; the two have to stay
    // equal.
    const std::string opaque = manager.getNonceMaker().makeOpaque(XCString("ua")).data();
    // Gives 1 for a login that is taken, 0 for one that is refused and 2 for a request that does
    // not parse, so a broken request is not mistaken for a refusal. Each call uses a new count,
    // since the same nonce with the same count would be a repeated answer.
    const auto login = [&](int count) {
        // The target stands in the request line and in the hashed answer and must be the same in
        // both. The authorization line brings its own line end, so the last one added is the empty
        // line that closes the header.
        const std::string text =
            "GET /services/edit/x HTTP/1.1\r\nHost: x\r\nUser-Agent: ua\r\n" +
            digestAuthorization("admin", "secret", "/services/edit/x", nonce, opaque, count) + "\r\n";
        XCHttpRequestHeader head;
        if (!head.parse(text.data(), static_cast<int32_t>(text.size())))
            return 2;
        return manager.checkAccess(editing, head, "") ? 1 : 0;
    };
    {
        // Armed only now, after the nonce and opaque value are made, so that the read to be held
        // is the one made while the first login is checked.
        std::lock_guard<std::mutex> lock(g_heldWall.mutex);
        g_heldWall.armed = true;
    }
    // -1 stands for a login that has not ended; it is none of the values login returns.
    std::atomic<int> held{-1};
    std::thread first([&] { held.store(login(1)); });
    {
        std::unique_lock<std::mutex> lock(g_heldWall.mutex);
        // The clock may move only after the first thread has read it. Otherwise both logins would
        // see the later time and nothing would be held up.
        g_heldWall.changed.wait(lock, [] { return g_heldWall.holding; });
    }
    // Three seconds later another worker checks a login of the same nonce.
    g_heldWall.seconds += 3;
    std::atomic<int> beside{-1};
    std::mutex besideMutex;
    std::condition_variable besideDone;
    std::thread second([&] {
        beside.store(login(2));
        // Taking the mutex before notifying keeps the wake-up from falling between the waiter's
        // check of the value and its wait.
        std::lock_guard<std::mutex> lock(besideMutex);
        besideDone.notify_all();
    });
    {
        // It ends while the first is held unless it waits for the first's
        // read (the manager reads the clock in order); then the first is
        // let go after a while.
        std::unique_lock<std::mutex> lock(besideMutex);
        // The outcome is not checked, since both are fine: the second login ends early, or it is
        // waiting for the first and the 300 milliseconds run out. An unlimited wait would hang in
        // the latter case.
        besideDone.wait_for(lock, std::chrono::milliseconds(300), [&] { return beside.load() >= 0; });
    }
    {
        std::lock_guard<std::mutex> lock(g_heldWall.mutex);
        // Stays true from here on, and armed is already false, so the reads that follow are not
        // held.
        g_heldWall.released = true;
        g_heldWall.changed.notify_all();
    }
    // Both threads use local variables of this test and the replaced clock, so they must have
    // ended before the results are read and the clock is put back.
    first.join();
    second.join();
    // Runs after the held login has reported its older time; a new nonce secret drawn because of
    // that would make this nonce invalid and the result 0.
    const int after = login(3);
    // Puts the normal clock back for the tests that follow in the same process.
    XCClock::setWallSource(nullptr);
    EXPECT_EQ(1, held.load());
    EXPECT_EQ(1, beside.load());
    EXPECT_EQ(1, after);
}
