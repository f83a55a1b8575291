// Lines of the application run by the real daemon.

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "engine/DaemonFixture.h"

namespace {

// A model without a driver: known to the catalogue, created by no factory.
const std::string kShellChild = "<childDevices><childDevice><id>D1</id><driver>DUFUR</driver><name>Dufur</"
                                "name></childDevice></childDevices>";

// The demo application with the devices as its communication system.
void writeApplication(const DaemonFixture& d, const std::string& devices) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       devices +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
}

} // namespace

// A line starts its polling thread only with a device behind it, and no
// device model that the factories can create is part of this build: the
// load shows in the refusal of the line's child, which is read only once the
// line itself was created from the catalogue and loaded.
TEST(DaemonLines, LinesOfTheApplicationAreLoaded) {
    const struct {
        const char* type;
        const char* keys;
    } cases[] = {
        {"COM_GTCP", "<address>127.0.0.1</address><socket>1502</socket>"},
        {"COM_RS", "<port>2</port><baudRate>19200</baudRate>"},
        {"COM_MBTCP", "<address>127.0.0.1</address><socket>1502</socket><socketCfg>30718</socketCfg>"},
        {"COM_GSM", "<port>3</port><baudRate>9600</baudRate><pin>3132</pin>"},
        {"COM_SIMULATOR", ""},
    };
    for (const auto& c : cases) {
        DaemonFixture d;
        writeApplication(d, std::string("<device><id>L1</id><driver>") + c.type +
                                "</driver><name>Line 1</name>" + c.keys + kShellChild + "</device>");
        const pid_t pid = d.startServing();
        EXPECT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << c.type;
        EXPECT_EQ(d.stop(pid), 0) << c.type;
        const std::string err = d.stderrText();
        EXPECT_NE(err.find("Child driver 'DUFUR' not supported!"), std::string::npos) << c.type << "\n"
                                                                                      << err;
        EXPECT_EQ(err.find("Parent driver"), std::string::npos) << c.type << "\n" << err;
    }
}
