/*
 * Checks the conversion between lines of the form KEY="value" and an XML tree whose root is
 * "system", first in each direction and then as a round trip through the settings file. Reading is
 * lenient and skips what it cannot use, while writing is strict: one refused element leaves the
 * whole output empty.
 */
#include "foundation/xml/KeyValueText.h"

#include "foundation/sys/HostSystemConf.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The length is passed explicitly, so the text does not depend on a terminating zero.
XCString bytes(const std::string& s) {
    XCString out;
    out.assignChars(s.data(), static_cast<int32_t>(s.size()));
    return out;
}

std::string text(const XCString& s) {
    return std::string(s.data(), static_cast<size_t>(s.length()));
}

// The document without declaration.
std::string xml(const XmlDocument& doc) {
    XCString out;
    doc.toString(out, false);
    return text(out);
}

// Keys become lower case and a repeated key keeps its last value: K="1" followed by k="2" gives a
// single k holding 2. Quotes are stripped as a pair, so R="half keeps its opening quote, and a
// line with an empty key is dropped.
TEST(KeyValueText, ParsesLinesIntoElements) {
    struct Case {
        std::string input;
        std::string document;
    } cases[] = {
        {"S_IP=\"a\"\nno equals sign\n", "<system><s_ip>a</s_ip></system>"},
        {"", "<system></system>"},
        {"A=1\r\n\r\n\rB=\"x=y\"", "<system><a>1</a><b>x=y</b></system>"},
        {"K=\"1\"\nk=\"2\"", "<system><k>2</k></system>"},
        {"Q=\"\nR=\"half\nS=\"\"", "<system><q></q><r>&quot;half</r><s></s></system>"},
        {"=\"no key\"\nN=caf\xC3\xA9 <&>", "<system><n>caf\xC3\xA9 &lt;&amp;&gt;</n></system>"},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        // An existing tree must be replaced, not extended.
        doc.createRoot(L"old")->addChild(L"stale");
        EXPECT_EQ(parseKeyValueText(doc, bytes(c.input)), 1);
        EXPECT_EQ(xml(doc), c.document) << c.input;
    }
}

TEST(KeyValueText, BuildsOnlyCheckedSettingLines) {
    XmlDocument doc;
    XmlNode* root = doc.createRoot(L"system");
    root->addChild(L"s_ip")->setText(L"192.168.1.10");
    root->addChild(L"S_HOSTNAME")->setText(L"box");
    root->addChild(L"s_actmode_port")->setText(L"");
    XCString out("stale");
    EXPECT_EQ(buildKeyValueText(out, &doc), 1);
    EXPECT_EQ(text(out), "S_IP=\"192.168.1.10\"\nS_HOSTNAME=\"box\"\nS_ACTMODE_PORT=\"\"\n");

    // Each of these follows a valid s_ip, so the empty output shows that the good line is withheld
    // too.
    struct Case {
        const wchar_t* name;
        const wchar_t* value;
    } refused[] = {
        {L"s_hostname", L"x\"; reboot; \""},
        {L"s_hostname", L"$(reboot)"},
        {L"s_clientid", L"a\nS_IP=\"1.1.1.1\""},
        {L"s_unknown", L"1"},
        {L"path", L"/bin"},
        {L"s_ip", L"not an address"},
        {L"s_extra_http_port", L"80 81"},
    };
    for (const auto& c : refused) {
        XmlDocument bad;
        XmlNode* r = bad.createRoot(L"system");
        r->addChild(L"s_ip")->setText(L"10.0.0.1");
        r->addChild(c.name)->setText(c.value);
        out = XCString("stale");
        EXPECT_EQ(buildKeyValueText(out, &bad), 0) << c.name;
        EXPECT_EQ(out.length(), 0) << c.name;
    }
    XmlDocument empty;
    EXPECT_EQ(buildKeyValueText(out, &empty), 0);
    EXPECT_EQ(buildKeyValueText(out, nullptr), 0);
}

TEST(KeyValueText, SettingsFileThroughXmlAndBack) {
    ScratchFolder dir;
    XCHostPath::setRoot(dir.path());
    // The comment and the blank line have no equals sign, so they do not survive the round trip.
    dir.write("etc/system.conf",
              "# Network interface\nS_HOSTNAME=\"box\"\nS_IP=\"10.1.1.1\"\n\nS_ACTMODE_PORT=\"8080\"\n");
    XCString fileText;
    ASSERT_TRUE(readSystemConfText(fileText));
    XmlDocument doc;
    parseKeyValueText(doc, fileText);
    doc.findNode(L"s_hostname")->setText(L"renamed");
    XCString rebuilt;
    ASSERT_EQ(buildKeyValueText(rebuilt, &doc), 1);
    ASSERT_TRUE(writeSystemConfText(rebuilt));
    EXPECT_EQ(dir.read("etc/system.conf"),
              "S_HOSTNAME=\"renamed\"\nS_IP=\"10.1.1.1\"\nS_ACTMODE_PORT=\"8080\"\n");
    // The root is set through a static call and would outlast this test, while the folder it
    // points to belongs to dir.
    XCHostPath::resetRoot();
}

} // namespace
