/*
 * Checks how XCHostPath puts a root folder in front of absolute paths, with the root given by
 * setRoot or by the environment variable TELVARO_ROOT.
 */
#include "platform/XCHostPath.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class HostPathTest : public ::testing::Test {
protected:
    // The root belongs to the whole process, so one left set would change the paths of later
    // tests.
    void TearDown() override { XCHostPath::resetRoot(); }
};

TEST_F(HostPathTest, NoRootLeavesPathsAlone) {
    XCHostPath::setRoot("/");
    EXPECT_FALSE(XCHostPath::hasRoot());
    EXPECT_EQ(XCHostPath::map("/etc/system.conf"), "/etc/system.conf");
}

TEST_F(HostPathTest, RootIsPutInFrontOfAbsolutePathsOnce) {
    struct Case {
        const char* root;
        const char* in;
        const char* out;
    } cases[] = {
        {"/tmp/r", "/etc/system.conf", "/tmp/r/etc/system.conf"},
        {"/tmp/r/", "/dev/ttyS1", "/tmp/r/dev/ttyS1"},
        {"/tmp/r", "/tmp/r/etc/x", "/tmp/r/etc/x"},     // already mapped
        {"/tmp/r", "/tmp/rx/etc", "/tmp/r/tmp/rx/etc"}, // only a prefix by name
        {"/tmp/r", "relative/file", "relative/file"},
        {"/tmp/r", "", ""},
    };
    for (const auto& c : cases) {
        XCHostPath::setRoot(c.root);
        EXPECT_EQ(XCHostPath::map(c.in), c.out) << c.root << " " << c.in;
        // Mapping must be idempotent: /etc/system.conf becomes /tmp/r/etc/system.conf, which
        // already lies under the root and stays as it is.
        EXPECT_EQ(XCHostPath::map(XCHostPath::map(c.in)), c.out) << "applied twice";
    }
}

TEST_F(HostPathTest, RootComesFromTheEnvironment) {
    ::setenv("TELVARO_ROOT", "/srv/telvaro-test", 1);
    // The reset drops a root set earlier, so that the variable just changed decides.
    XCHostPath::resetRoot();
    EXPECT_EQ(XCHostPath::root(), "/srv/telvaro-test");
    EXPECT_EQ(XCHostPath::map("/mnt/f1/engine.xml"), "/srv/telvaro-test/mnt/f1/engine.xml");
    ::unsetenv("TELVARO_ROOT");
    XCHostPath::resetRoot();
    EXPECT_FALSE(XCHostPath::hasRoot());
}

} // namespace
