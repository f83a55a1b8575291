/*
 * Converts small configuration files to XML and checks the result both in memory and, after
 * saving, through xmllint as an independent reader. The conversion fills the caller's document and
 * sets its path, while writing to disk is a separate step left to the caller. When the source
 * cannot be loaded, the document has to keep both its old tree and its old path.
 */
#include "foundation/cfgfile/CfgFileToXml.h"

#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CfgFileToXml, GroupsBecomeElements) {
    ScratchFolder dir;
    // The first device has its subgroup before and between nothing but entries that follow it, so
    // the output order differs from the source order. The values also cover markup characters,
    // escaped quotes and a two-byte UTF-8 letter.
    dir.write("app.cfg", "ASCII\r\n"
                         "device\r\n{\r\n  chan\r\n  {\r\n    name=\"in <1> & \\\"out\\\"\"\r\n  }\r\n"
                         "  id=\"2\"\r\n  label=\"caf\xC3\xA9\"\r\n}\r\n"
                         "device\r\n{\r\n  id=\"3\"\r\n}\r\n"
                         "empty\r\n{\r\n}\r\n");
    XmlDocument doc;
    ASSERT_TRUE(
        convertCfgFileToXml(wide(dir.at("app.cfg")).c_str(), wide(dir.at("out/app.xml")).c_str(), doc));
    EXPECT_EQ(std::wstring(doc.getPath()), wide(dir.at("out/app.xml")));
    EXPECT_FALSE(dir.exists("out/app.xml")); // not saved by the conversion

    ASSERT_TRUE(doc.save());
    // xmllint reads the saved document: entries come before subgroups.
    const ProgramResult r =
        runProgram({"/usr/bin/xmllint", "--xpath",
                    "concat(name(/main/device[1]/*[1]), '|', name(/main/device[1]/*[2]), '|', "
                    "name(/main/device[1]/*[3]), '|', "
                    "/main/device[1]/id, '|', /main/device[1]/chan/name, '|', /main/device[1]/label, '|', "
                    "/main/device[2]/id, '|', count(/main/*), '|', count(/main/empty/*))",
                    dir.at("out/app.xml")});
    EXPECT_EQ(r.exitCode, 0);
    // Elements one to three of the first device are id, label and chan, although chan comes first
    // in the source. The last two numbers say that main has three children and that the empty
    // group became an element without children.
    EXPECT_EQ(r.output, "id|label|chan|2|in <1> & \"out\"|caf\xC3\xA9|3|3|0\n");
}

TEST(CfgFileToXml, FailedLoadLeavesTheDocument) {
    ScratchFolder dir;
    // The header line ends in a bare \n instead of \r\n, which is enough to make the load fail
    // although the group after it is well formed.
    dir.write("bad.cfg", "ASCII\nx{}");
    XmlDocument doc;
    // Gives the document content and a path of its own, so that a conversion that clears or
    // renames it before loading would be noticed.
    doc.createRoot(L"kept")->setText(L"t");
    doc.setPath(L"/previous.xml");
    EXPECT_FALSE(convertCfgFileToXml(wide(dir.at("bad.cfg")).c_str(), L"/new.xml", doc));
    EXPECT_FALSE(convertCfgFileToXml(wide(dir.at("missing.cfg")).c_str(), L"/new.xml", doc));
    ASSERT_TRUE(doc.hasRoot());
    EXPECT_EQ(std::wstring(doc.getRoot()->getName().data()), L"kept");
    EXPECT_EQ(std::wstring(doc.getPath()), L"/previous.xml");
}

} // namespace
