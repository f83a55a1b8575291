/*
 * Checks how secrets inside XML are hidden when shown and recovered when written back. Masking
 * exists in two forms, one working on raw text and one changing a parsed tree in place, and both
 * put eight asterisks where a secret is set and leave an empty one empty. keepStoredSecrets is the
 * way back: given a written tree and the stored trees, it replaces each placeholder with the
 * secret found at the matching place. The results are compared as serialized text, so a change to
 * any neighbouring element or attribute shows as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/xml/StoredSecrets.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

// Serializes without the XML declaration, so the expected texts begin at the root element. The
// string is built from the reported length and not up to the first zero byte.
std::string secretsText(const XmlDocument& document) {
    XCString out;
    document.toString(out, false);
    return std::string(out.data(), static_cast<size_t>(out.length()));
}

} // namespace

TEST(StoredSecrets, FileTextsShowSetSecretsOnlyAsSet) {
    // Apart from the masked values the text must come back unchanged, down to comments, quoting
    // and blanks outside the secret. An empty password stays empty, so a reader can tell an unset
    // secret from a set one. The blanks and line feeds around "pw" in the last case belong to the
    // value and vanish with it. An element that is never closed is left as it stands.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<u><name>a</name><password>pw</password></u>",
         "<u><name>a</name><password>********</password></u>"},
        {"<d><readPassword>1</readPassword><writePassword>2</writePassword><pin>9</pin></d>",
         "<d><readPassword>********</readPassword><writePassword>********</writePassword><pin>********</"
         "pin></d>"},
        {"<d><password></password><password/><ftpPassword>x&amp;y</ftpPassword></d>",
         "<d><password></password><password/><ftpPassword>********</ftpPassword></d>"},
        // Names that only hold a secret's name are no secrets.
        {"<d><hasPassword>T</hasPassword><passwordChanged>T</passwordChanged><pins>1</pins></d>",
         "<d><hasPassword>T</hasPassword><passwordChanged>T</passwordChanged><pins>1</pins></d>"},
        {"<a><password>one</password><b><password>two</password></b></a>",
         "<a><password>********</password><b><password>********</password></b></a>"},
        {"<a><password>never closed", "<a><password>never closed"},
        // A meter's access code, stored scrambled in its device element; the
        // link value "access" of anything else is no stored secret.
        {"<commSystem><device><id>L</id><childDevices><childDevice><id>M</id><access scrambled=\"T\">"
         "5A3C</access></childDevice></childDevices></device><device><access>12</access></device>"
         "</commSystem>",
         "<commSystem><device><id>L</id><childDevices><childDevice><id>M</id><access scrambled=\"T\">"
         "********</access></childDevice></childDevices></device><device><access>********</access></device>"
         "</commSystem>"},
        {"<main><uriParams><access>7</access></uriParams><linkParameters><access>7</access></linkParameters>"
         "</main>",
         "<main><uriParams><access>7</access></uriParams><linkParameters><access>7</access></linkParameters>"
         "</main>"},
        // Declarations, comments, attributes with ">" and pretty printing.
        {"<?xml version=\"1.0\"?>\n<!-- <password>c</password> -->\n<u a=\"x>y\">\n  <password>\n pw\n  "
         "</password>\n</u>\n",
         "<?xml version=\"1.0\"?>\n<!-- <password>c</password> -->\n<u a=\"x>y\">\n  "
         "<password>********</password>\n</u>\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, maskSecretsInXmlText(c.in)) << c.in;
}

TEST(StoredSecrets, DocumentsShowSetSecretsOnlyAsSet) {
    // Two passwords at different depths are masked, the one in the device and the one in its
    // deviceParams, while the empty smtp password stays empty.
    XmlDocument d;
    ASSERT_TRUE(d.parse("<main><device><id>G</id><password>g1</password><deviceParams><password>g2</password>"
                        "</deviceParams></device><smtp><password></password></smtp></main>"));
    maskSecrets(d.getRoot());
    EXPECT_EQ("<main><device><id>G</id><password>********</password><deviceParams><password>********"
              "</password></deviceParams></device><smtp><password></password></smtp></main>",
              secretsText(d));
    // The same element name in two places: access directly inside a device is masked with its
    // attribute kept, access inside uriParams is link data and stays readable.
    XmlDocument meters;
    ASSERT_TRUE(meters.parse("<c><device><id>M</id><access scrambled=\"T\">5A3C</access></device>"
                             "<uriParams><access>7</access></uriParams></c>"));
    maskSecrets(meters.getRoot());
    EXPECT_EQ("<c><device><id>M</id><access scrambled=\"T\">********</access></device><uriParams>"
              "<access>7</access></uriParams></c>",
              secretsText(meters));
}

// The placeholder written back takes the secret stored at its place: by the
// id of the enclosing element, or by its path when none has an id; a new
// secret stays as written; a placeholder with nothing stored becomes empty.
TEST(StoredSecrets, TheWrittenBackPlaceholderKeepsTheStoredSecret) {
    XmlDocument users, application;
    ASSERT_TRUE(
        users.parse("<root><users><user><id>1</id><name>ana</name><password>pw</password></user>"
                    "<user><id>2</id><name>bob</name><password>pw2</password></user></users></root>"));
    ASSERT_TRUE(application.parse("<main><commSystem><device><id>L1</id><password>devsecret</password>"
                                  "</device></commSystem><preferences><smtp><password>mailsecret</password>"
                                  "</smtp></preferences></main>"));
    // Both stored trees are offered in every lookup that uses this array, application first. The
    // users below are found in the second tree, the device and mail secrets further down in the
    // first.
    const XmlNode* stored[] = {application.getRoot(), users.getRoot()};

    XmlDocument written;
    // The written tree differs from the stored one on purpose of the lookup: another root name, an
    // outer id "X" that matches nothing stored, and the users in reverse order. Matching by
    // position would hand user 2 the secret of user 1; matching by the nearest id gives "pw2" to
    // user 2.
    ASSERT_TRUE(written.parse("<usersDB><id>X</id><users>"
                              "<user><id>2</id><name>bob</name><password>********</password></user>"
                              "<user><id>1</id><name>ana</name><password>new</password></user>"
                              "<user><id>3</id><name>cy</name><password>********</password></user>"
                              "</users></usersDB>"));
    // Changes the written tree in place. User 1 sends "new" and keeps it, user 3 has no stored
    // counterpart and ends with an empty password, so the asterisks themselves never become a
    // password.
    keepStoredSecrets(written.getRoot(), stored, 2);
    EXPECT_EQ("<usersDB><id>X</id><users><user><id>2</id><name>bob</name><password>pw2</password></user>"
              "<user><id>1</id><name>ana</name><password>new</password></user>"
              "<user><id>3</id><name>cy</name><password></password></user></users></usersDB>",
              secretsText(written));

    // A meter's access code written back keeps the stored one, its
    // attributes as written.
    XmlDocument tree, back;
    ASSERT_TRUE(tree.parse("<commSystem><device><id>L</id><childDevices><childDevice><id>M</id>"
                           "<access scrambled=\"T\">5A3C</access></childDevice></childDevices></device>"
                           "</commSystem>"));
    ASSERT_TRUE(back.parse("<commSystem><device><id>L</id><childDevices><childDevice><id>M</id>"
                           "<access scrambled=\"T\">********</access></childDevice></childDevices></device>"
                           "</commSystem>"));
    const XmlNode* storedTree[] = {tree.getRoot()};
    keepStoredSecrets(back.getRoot(), storedTree, 1);
    // The whole trees are compared: the code is back to "5A3C", and the scrambled attribute still
    // stands beside it, so the value is marked the way it is stored.
    EXPECT_EQ(secretsText(tree), secretsText(back));

    // A section written alone: the device by its id, the mail settings by
    // the end of their path.
    XmlDocument section;
    // The path from this root, setCommSystem/smtp/password, does not occur in the stored tree,
    // where the settings lie under main/preferences. The shared ending smtp/password is what finds
    // "mailsecret".
    ASSERT_TRUE(section.parse("<setCommSystem><device><id>L1</id><password>********</password></device>"
                              "<smtp><password>********</password></smtp></setCommSystem>"));
    keepStoredSecrets(section.getRoot(), stored, 2);
    EXPECT_EQ("<setCommSystem><device><id>L1</id><password>devsecret</password></device>"
              "<smtp><password>mailsecret</password></smtp></setCommSystem>",
              secretsText(section));
}
