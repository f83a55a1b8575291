/*
 * Checks the mail path end to end, from an event's mail action through the process queue to the
 * msmtp program. One test lets the real msmtp talk to a local SMTP sink; the others put a shell
 * script in its place, or call the sender class directly, and read back the files which that
 * script wrote under the scratch root. Files such as "msmtp.exit" and "msmtp.hold" steer the
 * script, so they must exist before the run they are meant for. Queue results arrive on another
 * thread and are therefore polled with a time limit, while a direct send can be checked as soon as
 * it returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "events/XCEventActionMail.h"
#include "events/XCMSmtp.h"
#include "foundation/codec/Base64.h"
#include "platform/XCClock.h"
#include "support/PeerProcess.h"
#include "MessagingTestSupport.h"

namespace {

// Binds to port 0 so that the kernel picks an unused loopback port, then reads the choice back
// with getsockname. The socket is closed before returning, so that a caller can start a listener
// there or leave the port without one. The result is 0 when bind or getsockname fails.
int mailFreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Tells by a plain connect whether something listens on the loopback port. The connection is
// closed at once without any SMTP dialogue, so polling this leaves no message in the sink.
bool mailPortAccepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Both halves of the real delivery are needed: an executable msmtp and a Python that can import
// aiosmtpd. The access check comes first, so Python is not started when msmtp is missing.
bool mailPeersPresent() {
    return ::access("/usr/bin/msmtp", X_OK) == 0 &&
           runProgram({"/usr/bin/python3", "-c", "import aiosmtpd"}, "", 20000).exitCode == 0;
}

class MailSendingTest : public MessagingFixture {
protected:
    // A stand-in mail program under the root that keeps what it was given:
    // its arguments, the mode of the account file and of its folder, the
    // account file and its standard input. It ends with the status in
    // "msmtp.exit" (0 when missing) and counts its runs in "runs.log".
    void writeMailStub() {
        // The script logs its run before it looks at the hold file, so a held run already counts.
        // It finds the account file as the argument after -C and copies it while running, because
        // the sender removes the file afterwards. Apart from "runs.log", each output is
        // overwritten, so the copies show the latest run only.
        const std::string s = scratch.path();
        scratch.write(
            "usr/bin/msmtp",
            "#!/bin/sh\n"
            "echo run >> '" +
                s +
                "/runs.log'\n"
                "while [ -f '" +
                s +
                "/msmtp.hold' ]; do sleep 0.05; done\n"
                "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" +
                s +
                "/args.log'\n"
                "cfg=''; prev=''; for a in \"$@\"; do [ \"$prev\" = -C ] && cfg=\"$a\"; prev=\"$a\"; done\n"
                "stat -c %a \"$cfg\" > '" +
                s +
                "/account.mode'\n"
                "stat -c %a \"$(dirname \"$cfg\")\" > '" +
                s +
                "/folder.mode'\n"
                "echo \"$cfg\" > '" +
                s +
                "/account.path'\n"
                "cp \"$cfg\" '" +
                s +
                "/account.copy'\n"
                "cat > '" +
                s +
                "/mail.copy'\n"
                "if [ -f '" +
                s + "/msmtp.exit' ]; then exit $(cat '" + s +
                "/msmtp.exit'); fi\n"
                "exit 0\n",
            0755);
    }
    // Splits the log at the NUL that the script writes after each argument, so arguments with
    // blanks or line breaks stay whole and empty ones are kept. For example "-d", NUL, "-a", NUL
    // gives two entries.
    std::vector<std::string> stubArguments() {
        std::vector<std::string> out;
        const std::string log = scratch.read("args.log");
        size_t start = 0;
        for (size_t at = log.find('\0'); at != std::string::npos; at = log.find('\0', start)) {
            out.push_back(log.substr(start, at - start));
            start = at + 1;
        }
        return out;
    }
    // The log does not exist until the first run, which has to read as zero runs.
    int stubRuns() { return scratch.exists("runs.log") ? countOf(scratch.read("runs.log"), "run") : 0; }
    // Sets only host, port and sender; the other account fields keep the defaults of MailAccount.
    static XCEventMessagingSupport::MailAccount account(int port) {
        XCEventMessagingSupport::MailAccount a;
        a.host = XCString("127.0.0.1");
        a.port = port;
        a.from = XCString("plant@example.org");
        return a;
    }
};

TEST_F(MailSendingTest, TwoAddressActionDeliversTwoMessagesThroughMsmtp) {
    if (!mailPeersPresent())
        GTEST_SKIP() << "msmtp or python3-aiosmtpd is not installed (scripts/setup.sh installs both)";
    const int port = mailFreePort();
    ASSERT_GT(port, 0);
    // The -u switch keeps Python from buffering its output, so the lines can be read while the
    // sink is still running. The sink prints each mail it receives, closed by an END MESSAGE line.
    PeerProcess sink(
        {"/usr/bin/python3", "-u", "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(sink.started());
    // The process counts as started before it listens; without this wait the first try could meet
    // a closed port.
    ASSERT_TRUE(waitUntil([&] { return mailPortAccepts(port); }, 30000)) << sink.errorOutput();

    scratch.makeDirs("usr/bin");
    ASSERT_EQ(0, ::symlink("/usr/bin/msmtp", scratch.at("usr/bin/msmtp").c_str()));
    XCEventMessagingSupport::MailAccount a = account(port);
    TestMessagingSupport::shared().setAccount(a);
    TestMessagingSupport::shared().setProgram(L"T\u00e9lvaro");

    // The message literal is split after \xBC because a hex escape takes in all hex digits that
    // follow, and the "be" of "ber" would be read as part of it.
    loadEvents(eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC96511</id><name>Boiler</name>"
                              "<condition>[D.X]&gt;3</condition><actions><activate><mail>"
                              "<message>Temperature \xC3\xBC"
                              "ber Grenze</message>"
                              "<address>one@example.org</address><address>two@example.org</address>"
                              "<address>-oProxyCommand=x@example.org</address>"
                              "</mail></activate></actions></event>"));
    XCEventDriver* boiler = event(L"Boiler");
    ASSERT_NE(nullptr, boiler);
    // With X at 4 the condition X > 3 holds, so this step activates the event and its mail action
    // is queued.
    setX(4.0);
    step(boiler);
    ASSERT_TRUE(boiler->isActive());

    std::string all;
    int messages = 0;
    // The loop ends at the second END MESSAGE or once 60 s have passed, so a missing mail shows up
    // as a failed assertion with the collected output.
    const uint64_t deadline = XCClock::monotonicMs() + 60000;
    while (messages < 2 && XCClock::monotonicMs() < deadline) {
        const std::string line = sink.readLine(2000);
        all += line + "\n";
        if (line.find("END MESSAGE") != std::string::npos)
            ++messages;
    }
    ASSERT_EQ(2, messages) << all << sink.errorOutput();
    // The line breaks on both sides make this match a complete header line. One hit for each
    // address shows that every recipient gets a separate message instead of sharing one To line.
    EXPECT_EQ(1, countOf(all, "\nTo: one@example.org\n")) << all;
    EXPECT_EQ(1, countOf(all, "\nTo: two@example.org\n")) << all;
    EXPECT_EQ(std::string::npos, all.find("ProxyCommand")) << "the option-like address was refused at load";
    // "Télvaro - …" as an RFC 2047 word.
    EXPECT_EQ(2, countOf(all, "Subject: =?UTF-8?B?VMOpbHZhcm8gLSBJRFNfMzQxNTQ=?=")) << all;
    EXPECT_EQ(2, countOf(all, "charset=UTF-8")) << all;
    // The sink prints a mail before msmtp has ended, so the group may still be in the queue here.
    // The temporary folder is checked only after the group has left.
    EXPECT_TRUE(waitUntil([] { return EventActionMailQueue::process().groupCount() == 0; }, 30000));
    EXPECT_TRUE(folderEntries(scratch.at("tmp")).empty()) << "the private folders and files are gone";
    sink.stop();
}

TEST_F(MailSendingTest, WithThePeerDownThreeTriesThenCode47AndProducersDoNotWait) {
    writeMailStub();
    scratch.write("msmtp.exit", "75\n");
    // The script opens no connection, so the port is of no importance here; the status from
    // "msmtp.exit" alone makes the tries fail.
    TestMessagingSupport::shared().setAccount(account(1));
    std::vector<XCString> recipients{XCString("one@example.org")};

    // Queuing never waits for a try: every try is held until both groups
    // are queued. A queue that waited would be freed only when the held
    // program is killed at its 60 s time-out, far past this ceiling.
    scratch.write("msmtp.hold", "");
    // Written by the producer thread and polled by the test thread, hence atomic.
    std::atomic<bool> queued{false};
    std::thread producer([&] {
        queueMailGroup(EventActionMailQueue::process(), recipients, "down", "body");
        queueMailGroup(EventActionMailQueue::process(), recipients, "down again", "body");
        queued = true;
    });
    // This must not be an ASSERT: a fatal failure would return while the producer is still
    // joinable, and destroying a joinable std::thread terminates the whole test program.
    EXPECT_TRUE(waitUntil([&] { return queued.load(); }, ceilingMs(30000)))
        << "queuing never waits for a try";
    // The held runs have not ended yet, so no group can have used up its tries.
    EXPECT_EQ(0, countCode(47));
    ::unlink(scratch.at("msmtp.hold").c_str());
    // The thread refers to locals of this test and has to end before they go out of scope.
    producer.join();

    // Code 47 is recorded once for a dropped group, not once for a try: two groups with three
    // tries each give 2 events and 6 runs.
    ASSERT_TRUE(waitUntil([&] { return countCode(47) == 2; }, 60000)) << stubRuns();
    EXPECT_EQ(6, stubRuns()) << "three tries of each group";
    // A dropped group leaves the queue once its event is posted.
    EXPECT_TRUE(waitUntil([] { return EventActionMailQueue::process().groupCount() == 0; }, 30000));

    // The real program with nothing listening fails the same way.
    if (::access("/usr/bin/msmtp", X_OK) == 0) {
        ::unlink(scratch.at("usr/bin/msmtp").c_str());
        // The script was unlinked first because symlink fails when the name already exists.
        ASSERT_EQ(0, ::symlink("/usr/bin/msmtp", scratch.at("usr/bin/msmtp").c_str()));
        TestMessagingSupport::shared().setAccount(account(mailFreePort()));
        queueMailGroup(EventActionMailQueue::process(), recipients, "down", "body");
        // The count goes on from the two groups above, so the third event belongs to the real
        // program.
        EXPECT_TRUE(waitUntil([&] { return countCode(47) == 3; }, 90000));
    }
}

TEST_F(MailSendingTest, FilesArePrivateThePasswordOnlyInTheAccountFileAndTheRecipientAfterDashes) {
    writeMailStub();
    startCapture();
    XCMSmtp smtp("smtp.example.org", 587);
    smtp.setFrom("plant@example.org");
    smtp.setAuthentication("plant user", "se\"cr#t pass");
    smtp.setSsl(1);
    const bool sent = smtp.send("one@example.org", "Alarm", "line 1\nline 2");
    const std::string log = captured();
    ASSERT_TRUE(sent) << smtp.lastStatus();
    // The fragment has no quote in it, so it would be found whether the password was logged raw or
    // in its escaped form.
    EXPECT_EQ(std::string::npos, log.find("cr#t")) << "the password is never logged";

    // The program's own arguments, after its path.
    const std::vector<std::string> args = stubArguments();
    // Fatal, because the checks below index up to args[6]. Entry 4 is the path of the account
    // file, which differs from run to run and is not compared.
    ASSERT_EQ(7u, args.size());
    EXPECT_EQ((std::vector<std::string>{"-d", "-a", "tv", "-C"}),
              std::vector<std::string>(args.begin(), args.begin() + 4));
    EXPECT_EQ("--", args[5]);
    EXPECT_EQ("one@example.org", args[6]);
    EXPECT_EQ("600\n", scratch.read("account.mode"));
    EXPECT_EQ("700\n", scratch.read("folder.mode"));

    const std::string account = scratch.read("account.copy");
    EXPECT_NE(std::string::npos, account.find("host \"smtp.example.org\"\r\nport 587\r\nprotocol smtp\r\n"));
    // The domain equals the part after the @ of the sender address, not the name of the server,
    // which is smtp.example.org here.
    EXPECT_NE(std::string::npos, account.find("domain \"example.org\"\r\nfrom \"plant@example.org\"\r\n"));
    // The quote inside the password is escaped with a backslash, while the # stays as it is within
    // the quoted value.
    EXPECT_NE(std::string::npos,
              account.find("auth on\r\nuser \"plant user\"\r\npassword \"se\\\"cr#t pass\"\r\n"));
    EXPECT_NE(std::string::npos, account.find("tls on\r\ntls_starttls on\r\ntls_trust_file system\r\n"));
    EXPECT_EQ(std::string::npos, account.find("tls_certcheck off"));
    EXPECT_NE(std::string::npos, account.find("account default: tv\r\n"));

    const std::string mail = scratch.read("mail.copy");
    // Position 0 means that the mail starts with these three headers in this order, with nothing
    // before them.
    EXPECT_EQ(0u, mail.find("To: one@example.org\r\nSubject: Alarm\r\nFrom: plant@example.org\r\n")) << mail;
    EXPECT_NE(std::string::npos, mail.find("Content-type: text/plain; charset=UTF-8\r\n"));
    // The empty line ends the headers; the line break within the body arrives as the single \n
    // that was passed in.
    EXPECT_NE(std::string::npos, mail.find("\r\n\r\nline 1\nline 2"));

    // Nothing is left: neither the files nor their folder.
    std::string accountPath = scratch.read("account.path");
    // Drops the line break that echo added, otherwise the path would name no file and the next
    // check would always pass.
    accountPath.pop_back();
    EXPECT_NE(0, ::access(accountPath.c_str(), F_OK));
    EXPECT_TRUE(folderEntries(scratch.at("tmp")).empty());

    // The opt-out writes the old line instead.
    smtp.setTlsCertCheck(false);
    // The second run overwrites "account.copy", so this reads the new account file. It also shows
    // that an empty body is accepted.
    ASSERT_TRUE(smtp.send("one@example.org", "Alarm", ""));
    EXPECT_NE(std::string::npos, scratch.read("account.copy").find("tls_certcheck off\r\n"));
}

TEST_F(MailSendingTest, UnsafeTextsAreRefusedBeforeAnyRun) {
    writeMailStub();
    // The first row is the accepted control, and each later row spoils a single field: a leading
    // dash, a line break that would add a header or an account setting, a control character, or an
    // empty recipient.
    struct Case {
        const char* host;
        const char* user;
        const char* recipient;
        const char* subject;
        bool sent;
    } cases[] = {
        {"smtp.example.org", "u", "one@example.org", "ok", true},
        {"smtp.example.org", "u", "-X/tmp/log@example.org", "ok", false},
        {"smtp.example.org", "u", "one@example.org\r\nBcc: x@example.org", "ok", false},
        {"smtp.example.org", "u", "one@example.org", "ok\r\nBcc: x@example.org", false},
        {"smtp.example.org\nlogfile /tmp/x", "u", "one@example.org", "ok", false},
        {"smtp.example.org", "u\rpassword x", "one@example.org", "ok", false},
        {"smtp.example.org", "u", "one@example.org", "tab\there", false},
        {"smtp.example.org", "u", "", "ok", false},
    };
    // Expected total of script runs: it becomes 1 with the first row and must stay 1 through all
    // the refused ones.
    int runs = 0;
    for (const Case& c : cases) {
        XCMSmtp smtp(c.host, 25);
        smtp.setFrom("plant@example.org");
        smtp.setAuthentication(c.user, "p");
        EXPECT_EQ(c.sent, smtp.send(c.recipient, c.subject, "b")) << c.host << " " << c.recipient;
        if (c.sent)
            ++runs;
        else
            EXPECT_EQ(XCMSmtp::Refused, smtp.lastStatus()) << c.recipient;
        EXPECT_EQ(runs, stubRuns()) << "a refused send runs nothing";
    }
    EXPECT_TRUE(XCMSmtp::isSafeAddress("a.b+c@example.org"));
    EXPECT_FALSE(XCMSmtp::isSafeAddress("-a@example.org"));
    EXPECT_FALSE(XCMSmtp::isSafeAddress("a@example.org\x7f"));
    EXPECT_FALSE(XCMSmtp::isSafeSettingText("a\x01"));
}

TEST_F(MailSendingTest, LongSubjectsAreEncodedInWholeCharactersWithinTheLineLimit) {
    // Forty pairs of a 2-byte and a 3-byte character make 200 bytes, too many for one encoded
    // word, and give cuts at a fixed byte count the chance to fall inside a character.
    std::string subject;
    for (int i = 0; i < 40; ++i)
        subject += "\xC3\xA9\xE2\x82\xAC"; // é€
    const std::string encoded = XCMSmtp::encodeSubject(subject.c_str());
    std::string decoded;
    size_t at = 0;
    int words = 0;
    while ((at = encoded.find("=?UTF-8?B?", at)) != std::string::npos) {
        // The prefix is 10 characters long and base64 has no question mark, so the next "?=" is
        // the end of this word.
        const size_t end = encoded.find("?=", at + 10);
        ASSERT_NE(std::string::npos, end);
        // RFC 2047 allows 75 characters for an encoded word, delimiters included. After 12 of
        // those, 60 base64 characters fit, which carry 45 bytes, so 200 bytes need at least five
        // words.
        EXPECT_LE(end + 2 - at, 75u);
        const std::string b64 = encoded.substr(at + 10, end - at - 10);
        std::vector<char> out(static_cast<size_t>(base64DecodedLength(b64.c_str())) + 4);
        ASSERT_TRUE(base64DecodeUnbounded(out.data(), b64.c_str()));
        const std::string bytes(out.data(), static_cast<size_t>(base64DecodedLength(b64.c_str())));
        ASSERT_FALSE(bytes.empty());
        // UTF-8 continuation bytes have the form 10xxxxxx. The lead byte 0xC3 gives 0xC0 under
        // this mask and passes, while 0xA9 would give 0x80 and fail.
        EXPECT_NE(0x80, static_cast<unsigned char>(bytes[0]) & 0xC0) << "a word starts on a character";
        decoded += bytes;
        at = end;
        ++words;
    }
    EXPECT_GT(words, 1);
    EXPECT_EQ(subject, decoded);
    EXPECT_EQ(std::string::npos, encoded.find("\r\n=?")) << "continuation lines start with a blank";
    EXPECT_EQ("plain", XCMSmtp::encodeSubject("plain"));
}

TEST_F(MailSendingTest, RecipientsComeFromAddressesUsersAndListsWithoutRepeats) {
    TestMessagingSupport& support = TestMessagingSupport::shared();
    // The last number but one is the item that a user entry asks for: the <mail>2.7</mail> of u1
    // is cut to item 2, and u2, which has no mail element, is looked up with -1.
    support.addParam(L"u1", "MAIL", 2, L"shared@example.org");
    support.addParam(L"u2", "MAIL", -1, L"own@example.org");
    support.addList(L"L", {L"shared@example.org", L"list@example.org", L"-bad@example.org"});
    loadEvents(eventsDocument("<event><id>6F9619FF-8B86-D011-B42D-00C04FC96512</id><name>Mails</name>"
                              "<condition>[D.X]&gt;3</condition><actions><activate><mail>"
                              "<address>twice@example.org</address><address>twice@example.org</address>"
                              "<users><user><id>u1</id><mail>2.7</mail></user><user><id>u2</id></user>"
                              "<user><id>nobody</id></user></users>"
                              "<mailLists><mailList>L</mailList><mailList>none</mailList></mailLists>"
                              "</mail></activate></actions></event>"
                              "<event><id>6F9619FF-8B86-D011-B42D-00C04FC96513</id><name>NoMail</name>"
                              "<condition>[D.X]&gt;3</condition><actions><activate><mail>"
                              "<users><user><id>u1</id><mail>1</mail></user></users>"
                              "</mail></activate></actions></event>"));
    XCEventDriver* mails = event(L"Mails");
    ASSERT_NE(nullptr, mails);
    ASSERT_EQ(1u, mails->actions(0, 0).size());
    const auto* action = dynamic_cast<const XCEventActionMail*>(mails->actions(0, 0).at(0));
    ASSERT_NE(nullptr, action);
    std::vector<std::string> got;
    for (const XCString& r : action->recipients())
        got.push_back(n(r));
    EXPECT_EQ((std::vector<std::string>{"twice@example.org", "twice@example.org", "shared@example.org",
                                        "own@example.org", "list@example.org"}),
              got);
    // Only item 2 is stored for u1, so asking for item 1 finds no address and the action ends up
    // without recipients.
    XCEventDriver* none = event(L"NoMail");
    ASSERT_NE(nullptr, none);
    EXPECT_TRUE(none->actions(0, 0).empty()) << "a mail without any recipient is refused";
}

} // namespace
