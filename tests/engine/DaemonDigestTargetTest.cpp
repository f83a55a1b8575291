// Digest credentials answer the request target as it was sent: the daemon
// on the demo configuration (login demo:demo) is asked with curl --digest
// for targets whose percent-escapes are UTF-8 and whose escapes are not,
// and with credentials computed for another target (tests/peers'
// digest_request.py, whose hashes are Python's own).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/SecurityFiles.h"
#include "support/RunProgram.h"

namespace {

const char* const kAgent = "digest-target-test/1.0";
const std::string kState = "/services/devices/deviceState.xml";

// The last status code and the body of curl's answer to the target.
struct DigestAnswer {
    std::string status;
    std::string body;
};

DigestAnswer curlDigest(const DaemonFixture& d, const std::string& target) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "-A", kAgent, "--digest", "-u", "demo:demo",
                    "-w", "\n%{http_code}", "http://127.0.0.1:" + std::to_string(d.port()) + target});
    const size_t newline = r.output.rfind('\n');
    if (newline == std::string::npos)
        return {r.output, ""};
    return {r.output.substr(newline + 1), r.output.substr(0, newline)};
}

// The status when credentials computed for `signed` are sent with the
// request of `target`.
std::string replayed(const DaemonFixture& d, const std::string& signedTarget, const std::string& target) {
    const std::string base = "http://127.0.0.1:" + std::to_string(d.port());
    const ProgramResult challenge =
        runProgram({"/usr/bin/curl", "-s", "-i", "--max-time", "60", "-A", kAgent, base + target});
    const std::string nonce = challengeParameter(challenge.output, "nonce");
    const std::string opaque = challengeParameter(challenge.output, "opaque");
    EXPECT_FALSE(nonce.empty()) << challenge.output;
    const ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/digest_request.py",
                                        base + signedTarget, "demo", "demo", nonce, opaque, kAgent, target});
    return r.output.substr(0, r.output.find('\n'));
}

// The demo's application, users and rights (the fixture starts without
// them), its meter's line on a port nobody listens on.
void writeDemoLogin(const DaemonFixture& d) {
    for (const char* file :
         {"mnt/f1/Cfg/users.xcfg", "mnt/f1/Cfg/security.xcfg", "mnt/f1/Cfg/default.xcfg"}) {
        std::ifstream in(std::string(TELVARO_SOURCE_DIR) + "/demo/" + file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t socket = text.find("<socket>15020</socket>");
        if (socket != std::string::npos)
            text.replace(socket, 22, "<socket>" + std::to_string(DaemonFixture::freePort()) + "</socket>");
        ASSERT_FALSE(text.empty()) << file;
        d.root().write(file, text);
    }
}

} // namespace

TEST(DaemonDigestTarget, CredentialsAnswerTheTargetAsSent) {
    DaemonFixture d;
    writeDemoLogin(d);
    const pid_t pid = d.startServing();
    ASSERT_GT(pid, 0);

    // Escapes that are no UTF-8 log in as well as those that are: an id
    // that names no device is its 404, not a refused login.
    const struct {
        const char* query;
        const char* status;
        const char* body;
    } cases[] = {
        {"?id=DemoMeter", "200", "<device>Meter</device>"},
        {"?id=%c3%a9x", "404", "No device has the id '\xc3\xa9x'"},
        {"?id=%ff%fe%c3", "404", "No device has the id '"},
        {"?id=%FF%20%c3%a9", "404", "No device has the id '"},
    };
    for (const auto& c : cases) {
        const DigestAnswer answer = curlDigest(d, kState + c.query);
        EXPECT_EQ(answer.status, c.status) << c.query << ": " << answer.body;
        EXPECT_NE(answer.body.find(c.body), std::string::npos) << c.query << ": " << answer.body;
    }

    // Python's client agrees; credentials for another target, or for the
    // same one written otherwise, open nothing.
    const std::string odd = kState + "?id=%ff%fe%c3";
    EXPECT_EQ(replayed(d, odd, odd), "404");
    EXPECT_EQ(replayed(d, kState + "?id=DemoMeter", kState + "?id=DemoMeter"), "200");
    EXPECT_EQ(replayed(d, odd, kState + "?id=%ff%fe%c4"), "401");
    EXPECT_EQ(replayed(d, kState + "?id=DemoMeter", kState + "?id=Demo%4Deter"), "401");
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
