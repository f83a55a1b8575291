// The GEPED file receiver and sender on their threads, against lrzsz's sz
// and rz on the far end of a socat pty pair.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "../lines/LinePeers.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/quality_analysers/XCGEPEDFileReceiver.h"
#include "drivers/quality_analysers/XCGEPEDFileSender.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

// The work file's system path; under the pty pair's host root.
const wchar_t kGepedWorkPath[] = L"/data/GEPEDWORK/D7.TMP";
// The same path in narrow characters, to be appended to the pty pair's root. Both constants must
// change together, or the checks look at a different file from the one the receiver writes.
const char kGepedWorkHostPath[] = "/data/GEPEDWORK/D7.TMP";

// A serial line on the pty's line end with short answer waits.
struct GepedZmLine {
    XCDriverConnectionGRS line;
    GepedZmLine() {
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(100);
    }
};

// A linear congruential generator with a fixed seed, so each run gets the same bytes and a shorter
// pattern is a prefix of a longer one. The byte is taken from bits 16 to 23, since the low bits of
// such a generator repeat after short cycles. A length of 0 gives the empty file.
std::string gepedPattern(size_t n) {
    std::string s;
    uint32_t x = 777;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s.push_back(static_cast<char>(x >> 16));
    }
    return s;
}

// cmp exits with 0 only for identical files; a missing file, a failed start or a timeout all count
// as different.
bool gepedSame(const std::string& a, const std::string& b) {
    ProgramResult r = runProgram({"/usr/bin/cmp", a, b}, "", 10000);
    return r.started && !r.timedOut && r.exitCode == 0;
}

// sz sending the named file of the folder; waits until it announced itself.
std::unique_ptr<PtyProgram> gepedStartSz(const PtyPair& pty, const ScratchFolder& work,
                                         const std::string& name) {
    // The verbose switches matter: they make sz log its ZRQINIT to sz.err, which is what the wait
    // below looks for. Without them the wait would run into its 20 seconds.
    std::unique_ptr<PtyProgram> sz(new PtyProgram(
        pty.slaveEnd(), work.path(), {"/usr/bin/sz", "-b", "-vvv", work.at(name)}, work.at("sz.err")));
    EXPECT_TRUE(waitUntil([&] { return work.read("sz.err").find("ZRQINIT") != std::string::npos; }, 20000))
        << work.read("sz.err");
    return sz;
}

TEST(GepedFileReceiver, FetchesAFileIntoAPrivateWorkFileAndRemovesItWhenDestroyed) {
    ScratchFolder work;
    work.write("STD-PROG.SET", gepedPattern(3000));
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    // A link planted at the work path is never written through.
    ::mkdir((pty.root() + "/data").c_str(), 0755);
    ::mkdir((pty.root() + "/data/GEPEDWORK").c_str(), 0755);
    work.write("victim", "keep");
    // The link sits where the receiver will create its file. Writing through it would replace
    // "keep" in the victim file, which is read again after the transfer.
    ASSERT_EQ(0, ::symlink(work.at("victim").c_str(), (pty.root() + kGepedWorkHostPath).c_str()));
    GepedZmLine z;
    ASSERT_EQ(1, z.line.open());
    std::unique_ptr<PtyProgram> sz = gepedStartSz(pty, work, "STD-PROG.SET");
    {
        // The inner block ends the receiver's life before the last check, which expects the work
        // file to be gone. Until then the file must exist, so its content and modes are checked
        // inside.
        XCGEPEDFileReceiver receiver{XCWString(kGepedWorkPath)};
        receiver.setAnswerTimes(4000, 10000);
        EXPECT_EQ(4, receiver.getState());
        ASSERT_TRUE(receiver.start(&z.line));
        ASSERT_TRUE(receiver.waitFinished(60000));
        EXPECT_EQ(0, receiver.getStatus().status(255));
        EXPECT_EQ(3000u, receiver.getStatus().getTotal());
        EXPECT_EQ(3000u, receiver.getStatus().getTransferred());
        const std::string file = pty.root() + kGepedWorkHostPath;
        EXPECT_TRUE(gepedSame(work.at("STD-PROG.SET"), file));
        struct stat st;
        // lstat looks at the entry itself; stat would follow a surviving link and report a regular
        // file.
        ASSERT_EQ(0, ::lstat(file.c_str(), &st));
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(0600u, st.st_mode & 0777);
        ASSERT_EQ(0, ::stat((pty.root() + "/data/GEPEDWORK").c_str(), &st));
        // The folder was made with mode 0755 above, so the receiver must also tighten a folder
        // that already exists.
        EXPECT_EQ(0700u, st.st_mode & 0777);
        EXPECT_EQ("keep", work.read("victim"));
        EXPECT_EQ(0, sz->waitExit(20000)) << work.read("sz.err");
    }
    EXPECT_NE(0, ::access((pty.root() + kGepedWorkHostPath).c_str(), F_OK));
}

// The interrupted cases send 400000 bytes so that the action falls in the middle of the transfer.
// A killed sz may end with either 1 or 2; the other cases have a single code.
TEST(GepedFileReceiver, EndsWithItsCodeWhenTheFileIsEmptyTheSenderDiesOrTheOwnerStopsOrSkips) {
    enum Action { NONE, KILL_SZ, STOP, SKIP };
    struct Case {
        const char* what;
        size_t size;
        Action action;
        std::vector<int> codes;
    } cases[] = {
        {"empty file", 0, NONE, {5}},
        {"sz killed", 400000, KILL_SZ, {1, 2}},
        {"stopped", 400000, STOP, {6}},
        {"skipped", 400000, SKIP, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder work;
        work.write("file.std", gepedPattern(c.size));
        PtyPair pty;
        ASSERT_TRUE(pty.ready());
        GepedZmLine z;
        ASSERT_EQ(1, z.line.open());
        std::unique_ptr<PtyProgram> sz = gepedStartSz(pty, work, "file.std");
        // Declared after the line, so it is destroyed first and never outlives the connection it
        // was started on.
        XCGEPEDFileReceiver receiver{XCWString(kGepedWorkPath)};
        receiver.setAnswerTimes(4000, 10000);
        ASSERT_TRUE(receiver.start(&z.line));
        // A second start while it runs changes nothing.
        EXPECT_TRUE(receiver.start(&z.line));
        if (c.action != NONE) {
            // Acts only once bytes have arrived, so these cases test a running transfer and not
            // one that never began.
            ASSERT_TRUE(waitUntil([&] { return receiver.getStatus().getTransferred() > 0; }, 30000));
            if (c.action == KILL_SZ)
                sz->signal(SIGKILL);
            else if (c.action == STOP)
                EXPECT_TRUE(receiver.requestStop());
            else
                receiver.getStatus().status(4);
        }
        ASSERT_TRUE(receiver.waitFinished(60000));
        const int code = receiver.getStatus().status(255);
        EXPECT_NE(c.codes.end(), std::find(c.codes.begin(), c.codes.end(), code)) << code;
        if (c.action != NONE) {
            EXPECT_LT(receiver.getStatus().getTransferred(), c.size);
        }
        // No work file may remain for an empty transfer, even though the receiver still exists at
        // this point.
        if (c.size == 0) {
            EXPECT_NE(0, ::access((pty.root() + kGepedWorkHostPath).c_str(), F_OK));
        }
    }
}

TEST(GepedFileSender, UploadsTheFileUnderItsRemoteNameThroughRz) {
    ScratchFolder work;
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    ::mkdir((pty.root() + "/data").c_str(), 0755);
    const std::string image = gepedPattern(1500);
    {
        FILE* f = std::fopen((pty.root() + "/data/setup.tmp").c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(image.data(), 1, image.size(), f);
        std::fclose(f);
    }
    work.makeDirs("in");
    PtyProgram rz(pty.slaveEnd(), work.at("in"), {"/usr/bin/rz", "-b", "-y", "-q"}, work.at("rz.err"));
    GepedZmLine z;
    ASSERT_EQ(1, z.line.open());

    // An empty remote name or an empty local path makes start() return false. Both are tried on
    // the open line before the real upload, which must still succeed afterwards.
    XCGEPEDFileSender refused(XCWString(L"/data/setup.tmp"), "");
    EXPECT_FALSE(refused.start(&z.line));
    XCGEPEDFileSender noFile(XCWString(L""), "STD-PROG.SET");
    EXPECT_FALSE(noFile.start(&z.line));

    XCGEPEDFileSender sender(XCWString(L"/data/setup.tmp"), "STD-PROG.SET");
    sender.setAnswerTimes(4000, 10000);
    ASSERT_TRUE(sender.start(&z.line));
    ASSERT_TRUE(sender.waitFinished(60000));
    EXPECT_EQ(0, sender.getStatus().status(255));
    EXPECT_EQ(1500u, sender.getStatus().getTotal());
    // rz has to exit before its file is read, otherwise the comparison could see an incomplete
    // one. The file appears as STD-PROG.SET although the local one is setup.tmp, which shows that
    // the remote name was sent.
    EXPECT_EQ(0, rz.waitExit(20000)) << work.read("rz.err");
    EXPECT_SAME_TEXT(image, work.read("in/STD-PROG.SET"));
}

} // namespace
