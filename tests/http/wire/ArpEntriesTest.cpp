#include <gtest/gtest.h>

#include <string>

#include "http/wire/arpEntries.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

namespace {

// A host root whose "arp" is a stub that appends its arguments, one run a
// line, to a file, and ends with the status of the file "arp-status".
class ArpStubRoot : public ::testing::Test {
protected:
    void SetUp() override { XCHostPath::setRoot(m_root.path()); }
    void TearDown() override { XCHostPath::resetRoot(); }
    void installStub(int status) {
        m_root.write("usr/sbin/arp",
                     "#!/bin/sh\necho \"$*\" >> \"$(dirname \"$0\")/../../arp-calls\"\nexit " +
                         std::to_string(status) + "\n",
                     0755);
    }
    std::string calls() const { return m_root.read("arp-calls"); }
    ScratchFolder m_root;
};

TEST_F(ArpStubRoot, RunsArpByArgumentVector) {
    installStub(0);
    const uint8_t address[4] = {192, 168, 1, 20};
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    EXPECT_TRUE(arpSet(address, mac));
    EXPECT_TRUE(arpSet("10.0.0.7", "00-1a-2b-3c-4d-5e"));
    EXPECT_TRUE(arpDelete(address));
    EXPECT_EQ("-s 192.168.1.20 00:1A:2B:3C:4D:5E\n-s 10.0.0.7 00:1A:2B:3C:4D:5E\n-d 192.168.1.20\n", calls());
}

TEST_F(ArpStubRoot, RefusesEverythingButDottedAddressesAndSixHexPairs) {
    installStub(0);
    const char* badAddresses[] = {"10.0.0", "10.0.0.256", "10.0.0.1;reboot", "-d", "host.example", "1..2.3",
                                  ""};
    for (const char* address : badAddresses) {
        EXPECT_FALSE(arpSet(address, "00:1A:2B:3C:4D:5E")) << address;
        EXPECT_FALSE(arpDelete(address)) << address;
    }
    const char* badMacs[] = {"00:1A:2B:3C:4D", "00:1A:2B:3C:4D:5E:6F", "00:1A:2B:3C:4D:5G",
                             "001A2B3C4D5E",   "00:1A:2B:3C:4D:5E ",   "-s"};
    for (const char* mac : badMacs)
        EXPECT_FALSE(arpSet("10.0.0.7", mac)) << mac;
    EXPECT_EQ("", calls());
}

TEST_F(ArpStubRoot, AMissingOrFailingArpIsAFailure) {
    EXPECT_FALSE(arpSet("10.0.0.7", "00:1A:2B:3C:4D:5E"));
    EXPECT_FALSE(arpDelete("10.0.0.7"));
    installStub(3);
    EXPECT_FALSE(arpSet("10.0.0.7", "00:1A:2B:3C:4D:5E"));
    EXPECT_EQ("-s 10.0.0.7 00:1A:2B:3C:4D:5E\n", calls());
}

} // namespace
