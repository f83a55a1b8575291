// The daemon tests' ports. Test programs of one run pick their daemons'
// ports at random from one range; a port one of them holds for a daemon
// that has not bound it yet must not be handed to another, whose daemon
// would then fail to listen and start again on another port (saying its
// start's lines twice, which the tests that count them take for a fault).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"

namespace {

// Another test program: it claims the ports [first, first + count) the way
// a test program claims the ones it is handed (one a test program of the
// run holds already stays that one's), prints "held" and keeps them until
// it is stopped.
const char kHolder[] = R"(
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o666)
for port in range(int(sys.argv[2]), int(sys.argv[2]) + int(sys.argv[3])):
    try:
        fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, port, os.SEEK_SET)
    except OSError:
        pass
print("held", flush=True)
time.sleep(600)
)";

} // namespace

TEST(DaemonFixturePorts, APortAnotherTestProgramHoldsIsNotHandedOut) {
    const int first = 20000;
    const int count = 2000;
    const std::string claims = (std::filesystem::temp_directory_path() / "telvaro-test-ports.lock").string();
    PeerProcess holder(
        {"/usr/bin/python3", "-c", kHolder, claims, std::to_string(first), std::to_string(count)});
    ASSERT_TRUE(holder.started());
    ASSERT_EQ("held", holder.readLine(60000)) << holder.errorOutput();
    // A sixth of the range is held: 200 picks at random would land there
    // about 33 times.
    std::set<int> handed;
    for (int i = 0; i < 200; ++i) {
        const int port = DaemonFixture::freePort();
        ASSERT_GT(port, 0);
        EXPECT_FALSE(port >= first && port < first + count) << port << " is held by another test program";
        EXPECT_TRUE(handed.insert(port).second) << port << " was handed out twice";
    }
}
