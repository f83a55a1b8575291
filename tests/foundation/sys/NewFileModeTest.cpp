// Files the daemon writes through its file calls get the bits they ask for
// less the process's umask, as a file made with open(O_CREAT) does, and a
// file that is replaced keeps the bits it has.
#include "foundation/cfgfile/XCCfgFile.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/sys/XCAtomicFile.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/XCFileMode.h"
#include "platform/XCHostPath.h"
#include "platform/XCNoFollowFile.h"

#include "support/ScratchFolder.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Sets the umask for one test and gives the old one back.
class UmaskFor {
public:
    explicit UmaskFor(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskFor() { ::umask(m_old); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;

private:
    mode_t m_old;
};

// No host root while a test runs: the paths are the scratch folder's own.
class NoHostRoot {
public:
    NoHostRoot() { XCHostPath::setRoot(""); }
    ~NoHostRoot() { XCHostPath::resetRoot(); }
    NoHostRoot(const NoHostRoot&) = delete;
    NoHostRoot& operator=(const NoHostRoot&) = delete;
};

struct Writer {
    const char* name;
    // Writes the file at the absolute path (no host root is set); false
    // when the write failed.
    std::function<bool(const std::string&)> write;
};

// Every file call that gives a new file its bits itself.
std::vector<Writer> writers() {
    return {
        {"XCAtomicFile 0644",
         [](const std::string& path) {
             XCAtomicFile file;
             return file.open(path, 0644) && file.write("x", 1) && file.commit();
         }},
        {"XmlDocument::save",
         [](const std::string& path) {
             XmlDocument doc;
             doc.createRoot(L"zones");
             return doc.saveAs(wide(path).c_str());
         }},
        {"JsonDocument::save",
         [](const std::string& path) {
             JsonDocument doc;
             doc.reset(6);
             return doc.saveAs(wide(path).c_str());
         }},
        {"XCCfgFile::XCWriter",
         [](const std::string& path) {
             XCCfgFile::XCWriter writer;
             if (!writer.open(XCWString(wide(path).c_str())))
                 return false;
             writer.beginGroup(L"GUIDS");
             writer.endGroup();
             return writer.close();
         }},
        {"XCNoFollowFile::replace 0644",
         [](const std::string& path) { return XCNoFollowFile::replace(path.c_str(), "x", 0644); }},
    };
}

} // namespace

TEST(NewFileMode, TheUmaskIsReadAsTheProcessHasIt) {
    for (mode_t mask : {mode_t(0022), mode_t(0027), mode_t(0077), mode_t(0)}) {
        UmaskFor umask(mask);
        EXPECT_EQ(static_cast<unsigned>(mask), XCFileMode::currentUmask()) << std::oct << mask;
        EXPECT_EQ(0644u & ~static_cast<unsigned>(mask), XCFileMode::forNewFile(0644)) << std::oct << mask;
    }
}

TEST(NewFileMode, EveryFileCallCutsTheUmaskFromANewFile) {
    NoHostRoot noRoot;
    for (const Writer& writer : writers()) {
        for (mode_t mask : {mode_t(0027), mode_t(0022), mode_t(0077)}) {
            SCOPED_TRACE(std::string(writer.name) + ", umask " + std::to_string(mask));
            ScratchFolder dir;
            UmaskFor umask(mask);
            ASSERT_TRUE(writer.write(dir.at("made.file")));
            // None asks for more than 0644: the umask takes its share.
            EXPECT_EQ(0, dir.mode("made.file") & static_cast<int>(mask));
            EXPECT_EQ(0400 | 0200, dir.mode("made.file") & 0700);
        }
    }
}

TEST(NewFileMode, AReplacedFileKeepsItsBits) {
    NoHostRoot noRoot;
    for (const Writer& writer : writers()) {
        if (std::string(writer.name).find("XCNoFollowFile") == 0)
            continue; // replaces the path itself, a new file in its place
        SCOPED_TRACE(writer.name);
        ScratchFolder dir;
        dir.write("kept.file", "old", 0604);
        ASSERT_EQ(0604, dir.mode("kept.file"));
        UmaskFor umask(0077);
        ASSERT_TRUE(writer.write(dir.at("kept.file")));
        EXPECT_EQ(0604, dir.mode("kept.file"));
    }
}
