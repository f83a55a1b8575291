// The address the daemon's HTTP server listens on, from the engine file's
// "address", and the line the daemon prints with it.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/DaemonFixture.h"

namespace {

// The local address (as /proc/net/tcp writes it: eight hexadecimal digits
// in the host's byte order) of the socket listening on the port, empty when
// none listens there.
std::string listeningAddressOf(pid_t pid, int port) {
    std::ifstream table("/proc/" + std::to_string(pid) + "/net/tcp");
    std::string line;
    std::getline(table, line); // the heading
    char portHex[8];
    std::snprintf(portHex, sizeof portHex, "%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.size() == 13 && local.compare(9, 4, portHex) == 0)
            return local.substr(0, 8);
    }
    return "";
}

} // namespace

// The demo names 127.0.0.1; without the element the server takes every
// address as it always did; an address that cannot be read serves this host
// only, so a typing mistake never opens the server to the network.
TEST(DaemonListeningAddress, TheEngineFileNamesTheAddress) {
    const struct {
        const char* element;
        const char* shown;
        const char* inProcTable;
    } cases[] = {
        {"<address>127.0.0.1</address>", "127.0.0.1", "0100007F"},
        {"", "0.0.0.0", "00000000"},
        {"<address></address>", "0.0.0.0", "00000000"},
        {"<address>every host</address>", "127.0.0.1", "0100007F"},
    };
    for (const auto& c : cases) {
        DaemonFixture d;
        std::string engine = d.root().read("mnt/f1/engine.xml");
        const size_t port = engine.find("</port>");
        ASSERT_NE(port, std::string::npos);
        engine.insert(port + 7, c.element);
        d.root().write("mnt/f1/engine.xml", engine);

        const pid_t pid = d.startServing();
        ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << c.element << "\n" << d.stderrText();
        EXPECT_EQ(c.inProcTable, listeningAddressOf(pid, d.port())) << c.element;
        EXPECT_EQ(d.stop(pid), 0) << c.element;
        const std::string expected =
            std::string("Listening on ") + c.shown + ":" + std::to_string(d.port()) + "\n";
        EXPECT_NE(d.stderrText().find(expected), std::string::npos) << c.element << "\n" << d.stderrText();
    }
}
