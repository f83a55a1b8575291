// Reading "users.xcfg": users, their parameters and the contact lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/XCSystemUser.h"
#include "engine/XCSystemUsersSupport.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

namespace {

// The text is copied into a std::string before the local buffer is destroyed, so the result can be
// kept and compared freely.
std::string utf8Of(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return out.data();
}

// The password is derived from the name, so user(id, "ann") carries "p-ann" and a test can tell
// which entry it was given. The extra text goes in unescaped as further child elements of the user
// and must be well-formed XML.
std::string user(const std::string& id, const std::string& name, const std::string& extra = "") {
    return "<user><id>" + id + "</id><name>" + name + "</name><password>p-" + name + "</password>" + extra +
           "</user>";
}

// The number appears in hexadecimal in the first group and as its last decimal digit at the end:
// guid(2) is 00000002-0000-0000-0000-000000000002. That is 36 characters plus the terminator.
// Numbers must not be negative, as the sign would lengthen the last group.
std::string guid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-00000000000%d", n, n % 10);
    return text;
}

class SystemUsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root is set outside the fixture object, so TearDown has to reset it or later tests
        // would still resolve their paths in this scratch folder.
        XCHostPath::setRoot(m_folder.path());
        // The entries differ on purpose: MAIL comes twice with limits 2 and 9, MAIL and PHONEGSM
        // have no "visible", and FAX is absent, so that a user's FAX parameter has no type to
        // match.
        m_catalogue.parse("<users><parameters>"
                          "<param><type>NAME</type><textId>901</textId><maxElements>1</"
                          "maxElements><visible>T</visible></param>"
                          "<param><type>MAIL</type><textId>36227</textId><maxElements>2</maxElements></param>"
                          "<param><type>PHONEGSM</type><maxElements>2</maxElements></param>"
                          "<param><type>TAGID</type><maxElements>10</maxElements><visible>F</visible></param>"
                          "<param><type>MAIL</type><maxElements>9</maxElements></param>"
                          "</parameters></users>");
    }
    void TearDown() override { XCHostPath::resetRoot(); }

    // Each call overwrites the same file and loads it into the same m_users, so a second load in
    // one test also shows that earlier users are replaced, not added to.
    bool load(const std::string& content) {
        m_folder.write("cfg/users.xcfg",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>" + content + "</root>");
        return m_users.load(L"/cfg/", m_catalogue.getRoot());
    }

    ScratchFolder m_folder;
    // Declared before m_users and therefore destroyed after it.
    XmlDocument m_catalogue;
    XCSystemUsersSupport m_users;
};

} // namespace

TEST_F(SystemUsersTest, InvalidEntriesAreSkippedAndTheLimitCountsInOrder) {
    // Of the ten entries six are dropped: the null id, the malformed id, the empty id, the empty
    // name, the repeat of guid(2), and the element that is not a "user". A repeated name with a
    // new id is kept.
    const std::string users = "<users>" + user("00000000-0000-0000-0000-000000000000", "nullid") +
                              user("not-a-guid", "badid") + user("", "noid") + user(guid(1), "") +
                              user(guid(2), "ann") + user(guid(3), "ann") + user(guid(2), "dup") +
                              "<other><id>" + guid(4) + "</id><name>x</name></other>" + user(guid(5), "cid") +
                              user(guid(6), "dan") + "</users>";
    ASSERT_TRUE(load(users));
    EXPECT_EQ(m_users.getUserCount(), 4); // ann, the second ann by id, cid, dan
    const XCSystemUser* found = nullptr;
    ASSERT_TRUE(m_users.findUserByName(L"ann", found));
    EXPECT_EQ(utf8Of(found->getPassword()), "p-ann");
    char text[40];
    EXPECT_EQ(std::string(found->getId().toText(text)), guid(2)); // the first ann keeps the name
    ASSERT_TRUE(m_users.findUser(XCWString(guid(2).c_str()), found));
    EXPECT_EQ(utf8Of(found->getName()), "ann"); // the first keeps the id
    // A repeated id discards the whole entry, so its name is not registered either.
    EXPECT_FALSE(m_users.findUserByName(L"dup", found));
    EXPECT_FALSE(m_users.findUser(XCWString(L""), found));
    // The id is matched as written.
    EXPECT_FALSE(m_users.findUser(XCWString(L"00000002-0000-0000-0000-000000000002 "), found));

    // The limit takes effect at the next load. Only accepted users count towards it: the four
    // invalid entries come first, yet both anns still fit and cid is the first one cut off.
    m_users.setMaxSystemUsers(2);
    ASSERT_TRUE(load(users));
    EXPECT_EQ(m_users.getUserCount(), 2);
    EXPECT_TRUE(m_users.findUserByName(L"ann", found));
    EXPECT_FALSE(m_users.findUserByName(L"cid", found));
    // A negative limit is read back as kNoLimit.
    m_users.setMaxSystemUsers(-1);
    EXPECT_EQ(m_users.getMaxSystemUsers(), XCSystemUsersSupport::kNoLimit);
}

TEST_F(SystemUsersTest, StartSettingsAndParameters) {
    // With maxElements 2, MAIL accepts items 0 and 1 and refuses 2 and -1. FAX has no type in the
    // catalogue and NAME has an empty value, so both are dropped. TAGID gives no item and is
    // stored as element 0. Three parameters remain.
    const std::string params =
        "<activeMenu>F</activeMenu><activeToolBar>x</activeToolBar><startDefault>T</startDefault>"
        "<startScreen>S</startScreen><params>"
        "<param><type>MAIL</type><item>0</item><value>a@x</value></param>"
        "<param><type>MAIL</type><item>1</item><value>b@x</value></param>"
        "<param><type>MAIL</type><item>2</item><value>c@x</value></param>"
        "<param><type>MAIL</type><item>-1</item><value>d@x</value></param>"
        "<param><type>FAX</type><value>1</value></param>"
        "<param><type>NAME</type><value></value></param>"
        "<param><type>TAGID</type><value>T-9</value></param>"
        "</params>";
    ASSERT_TRUE(load("<users>" + user(guid(1), "ann", params) + user(guid(2), "bob") + "</users>"));
    const XCSystemUser* ann = nullptr;
    ASSERT_TRUE(m_users.findUserByName(L"ann", ann));
    const XCSystemUser::SStartSettings& s = ann->getStartSettings();
    EXPECT_FALSE(s.activeMenu);
    EXPECT_TRUE(s.activeToolBar); // only "F" hides
    // The document has no element for the status bar, so this is the default.
    EXPECT_TRUE(s.activeStatusBar);
    EXPECT_TRUE(s.startDefault);
    EXPECT_EQ(utf8Of(s.startScreen), "S");
    EXPECT_EQ(ann->getParamCount(), 3);
    XCWString value;
    EXPECT_TRUE(ann->getParam("MAIL", 1, value));
    EXPECT_EQ(utf8Of(value), "b@x");
    EXPECT_TRUE(ann->getParam("TAGID", 0, value));
    EXPECT_FALSE(ann->getParam("MAIL", 2, value));
    EXPECT_FALSE(ann->getParam("NAME", 0, value));
    const XCSystemUser* bob = nullptr;
    ASSERT_TRUE(m_users.findUserByName(L"bob", bob));
    // Bob has no settings at all, and the defaults differ: the menu is shown, while startDefault
    // is off.
    EXPECT_TRUE(bob->getStartSettings().activeMenu);
    EXPECT_FALSE(bob->getStartSettings().startDefault);

    // The duplicate MAIL type of the catalogue is ignored: two elements.
    XCSystemUser::SParam type;
    ASSERT_TRUE(m_users.findParameterType("MAIL", type));
    EXPECT_EQ(type.maxElements, 2);
    // MAIL has no "visible" element in the catalogue, which counts as visible.
    EXPECT_TRUE(type.visible);
    ASSERT_TRUE(m_users.findParameterType("TAGID", type));
    EXPECT_FALSE(type.visible);
    EXPECT_FALSE(m_users.findParameterType("FAX", type));
}

TEST_F(SystemUsersTest, ContactListsJoinAddressesAndUsersOnce) {
    // The only MAIL value is at element 1, so a list entry must ask for that element to get an
    // address from ann.
    const std::string ann = user(guid(1), "ann",
                                 "<params><param><type>MAIL</type><item>1</item><value>ann@x</value></param>"
                                 "<param><type>PHONEGSM</type><value>600</value></param></params>");
    ASSERT_TRUE(
        load("<users>" + ann + "</users>" +
             "<mailsList>"
             "<mailList><id>L1</id><mails><mail>a@x</mail><mail></mail><mail>ann@x</mail><mail>a@x</mail>"
             "</mails><users><user><id>" +
             guid(1) +
             "</id><mail>1</mail></user>"
             "<user><id>" +
             guid(1) +
             "</id></user>"
             "<user><id>" +
             guid(7) +
             "</id><mail>0</mail></user></users></mailList>"
             "<mailList><mails><mail>z@x</mail></mails></mailList>"
             "</mailsList>"
             "<phonesList><phoneList><id>P1</id><users><user><id>" +
             guid(1) + "</id><phone>0</phone></user></users></phoneList></phonesList>"));
    const std::vector<XCWString>* entries = nullptr;
    ASSERT_TRUE(m_users.findMailsList(L"L1", entries));
    // The size is asserted, not just expected, because the indexing below would otherwise read
    // past the end.
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ(utf8Of((*entries)[0]), "a@x");
    EXPECT_EQ(utf8Of((*entries)[1]), "ann@x");
    // The second mail list has no id, and it is not stored under an empty one.
    EXPECT_FALSE(m_users.findMailsList(L"", entries));
    // Mail lists and phone lists are looked up separately, so a phone list's id finds nothing
    // here.
    EXPECT_FALSE(m_users.findMailsList(L"P1", entries));
    ASSERT_TRUE(m_users.findPhonesList(L"P1", entries));
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(utf8Of((*entries)[0]), "600");
}

TEST_F(SystemUsersTest, MissingFileLeavesOnlyTheParameterTypes) {
    // A user is loaded first so that the failed load has something to clear.
    ASSERT_TRUE(load("<users>" + user(guid(1), "ann") + "</users>"));
    m_folder.write("cfg/users.xcfg", "");
    EXPECT_FALSE(m_users.load(L"/cfg/", m_catalogue.getRoot()));
    EXPECT_EQ(m_users.getUserCount(), 0);
    XCSystemUser::SParam type;
    // The types come from the catalogue passed to load, not from the file, so they are there even
    // though the load returned false.
    EXPECT_TRUE(m_users.findParameterType("NAME", type));
    // With a null catalogue the types of the previous load are dropped as well, not carried over.
    EXPECT_FALSE(m_users.load(L"/nowhere/", nullptr));
    EXPECT_FALSE(m_users.findParameterType("NAME", type));
}
