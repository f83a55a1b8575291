// The line set-up of the engine: a serial line "COM_RS" on a socat pty pair
// with a BABA analyser (the pymodbus slave, station 1) that answers and one
// (station 9) that stays silent, brought to one speed by
// XCEngineSupport::applySetupCommSystem.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "../drivers/lines/ConverterPeers.h"
#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "drivers/lines/converters/XCLELUN.h"
#include "drivers/framework/XCSetupCommSystem.h"
#include "engine/EngineRootFixture.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "support/PeerProcess.h"
#include "support/TestText.h"
#include "support/WaitUntil.h"

namespace {

bool setupPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A progress reporter that keeps every percentage and the title.
class SetupProgressLog : public XCHttpTaskProgress {
public:
    void setPercentDone(double percent) override {
        std::lock_guard<std::mutex> lock(mutex);
        percents.push_back(percent);
        XCHttpTaskProgress::setPercentDone(percent);
    }
    std::vector<double> taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return percents;
    }
    std::mutex mutex;
    std::vector<double> percents;
};

// The output speed of a terminal as its termios code, read through a
// descriptor of its own; -1 when it cannot be read.
int setupTerminalSpeed(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct termios settings;
    const int speed = ::tcgetattr(fd, &settings) == 0 ? static_cast<int>(::cfgetospeed(&settings)) : -1;
    ::close(fd);
    return speed;
}

// The warnings of an answer document as "type|name|class|connection|rate".
std::vector<std::wstring> setupWarnings(XmlDocument& answer) {
    std::vector<std::wstring> seen;
    const XmlNode* warnings = answer.getRoot() ? answer.getRoot()->findNode(L"warnings") : nullptr;
    if (warnings == nullptr)
        return seen;
    for (auto it = warnings->childrenBegin(); it != warnings->childrenEnd(); ++it) {
        XCWString type, name, cls, connection, rate;
        (*it)->getChildText(type, L"type", L"");
        (*it)->getChildText(name, L"name", L"");
        (*it)->getChildText(cls, L"class", L"");
        (*it)->getChildText(connection, L"connection", L"");
        (*it)->getChildText(rate, L"baudRate", L"");
        seen.push_back(w(type) + L"|" + w(name) + L"|" + w(cls) + L"|" + w(connection) + L"|" + w(rate));
    }
    return seen;
}

std::string setupDocument(const std::string& commSystem) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
           "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
           commSystem + "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>";
}

std::string babaElement(const char* id, const char* name, int station) {
    return std::string("<device><id>") + id + "</id><driver>BABA</driver><name>" + name + "</name><stNum>" +
           std::to_string(station) + "</stNum></device>";
}

class SetupCommSystemEngine : public EngineRootFixture {
protected:
    void SetUp() override {
        EngineRootFixture::SetUp();
        XCSetupCommSystem::setStepPauseMs(10, 10);
        ::mkdir(root().at("dev").c_str(), 0755);
        socat.reset(new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + root().at("dev/ttyS1"),
                                     "pty,raw,echo=0,link=" + root().at("dev/ttyS2")}));
        ASSERT_TRUE(waitUntil(
            [&] {
                return setupPathExists(root().at("dev/ttyS1")) && setupPathExists(root().at("dev/ttyS2"));
            },
            30000))
            << socat->errorOutput();
        std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu",
                                         root().at("dev/ttyS2")};
        BabaFixture fixture;
        for (const std::string& a : fixture.args(root().at("requests.log")))
            argv.push_back(a);
        // Station and speed block: station 1, speed index 3 (9600).
        argv.push_back("--registers");
        argv.push_back("1000=1,768,256");
        slave.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", slave->readLine(60000)) << slave->errorOutput();
    }
    void TearDown() override {
        XCSetupCommSystem::setStepPauseMs(100, 50);
        slave.reset();
        socat.reset();
        EngineRootFixture::TearDown();
    }

    std::string slaveLog() const { return root().read("requests.log"); }

    std::unique_ptr<PeerProcess> socat;
    std::unique_ptr<PeerProcess> slave;
};

} // namespace

TEST_F(SetupCommSystemEngine, SerialLineGetsTheCommonSpeedAndTheSilentDeviceAWarning) {
    // Besides the serial line: a line type whose class is not built and a
    // type the set-up has no job for; both are skipped.
    root().write("mnt/f1/Cfg/default.xcfg",
                 setupDocument("<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                               "<timeOut>300</timeOut><childDevices>" +
                               babaElement("D1", "Meter", 1) + babaElement("D2", "Silent", 9) +
                               "</childDevices></device>"
                               "<device><id>L2</id><driver>COM_NOTU</driver><name>Notu</name>"
                               "<address>127.0.0.1</address></device>"
                               "<device><id>J1</id><driver>JUBEX</driver><name>Box</name></device>"));
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();

    SetupProgressLog progress;
    XmlDocument answer;
    answer.createRoot(L"synchronize");
    // Without a "baudRate" of the line: both analysers can change their
    // speed, and 19200 is the fastest both support.
    const std::string before = root().read("mnt/f1/Cfg/default.xcfg");
    ASSERT_EQ(std::string::npos, before.find("comBaudRate"));
    engine.applySetupCommSystem(progress, true, answer);

    const std::string saved = root().read("mnt/f1/Cfg/default.xcfg");
    EXPECT_NE(std::string::npos, saved.find("<comBaudRate>19200</comBaudRate>")) << saved;
    // Only the serial line gets it.
    EXPECT_EQ(saved.find("<comBaudRate>"), saved.rfind("<comBaudRate>")) << saved;

    // The answering analyser was told to change to 19200 (speed index 4),
    // keeping its station number.
    EXPECT_NE(std::string::npos, slaveLog().find("set 16 addr 1000 values 1,1024,256")) << slaveLog();

    XmlNode* root = answer.getRoot();
    ASSERT_NE(nullptr, root);
    XCWString valid;
    root->getChildText(valid, L"isValid", L"");
    EXPECT_EQ(L"T", w(valid));
    const XmlNode* warnings = root->findNode(L"warnings");
    ASSERT_NE(nullptr, warnings);
    std::vector<std::wstring> seen;
    for (auto it = warnings->childrenBegin(); it != warnings->childrenEnd(); ++it) {
        XCWString type, name, cls, connection, rate;
        (*it)->getChildText(type, L"type", L"");
        (*it)->getChildText(name, L"name", L"");
        (*it)->getChildText(cls, L"class", L"");
        (*it)->getChildText(connection, L"connection", L"");
        (*it)->getChildText(rate, L"baudRate", L"");
        seen.push_back(w(type) + L"|" + w(name) + L"|" + w(cls) + L"|" + w(connection) + L"|" + w(rate));
    }
    EXPECT_EQ((std::vector<std::wstring>{L"DEVICE_ERROR_SET_BAUDRATE|Silent|BABA|Line|19200"}), seen);

    const std::vector<double> percents = progress.taken();
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(0.0, percents.front());
    for (double p : percents) {
        EXPECT_GE(p, 0.0);
        EXPECT_LE(p, 100.0);
    }
    EXPECT_DOUBLE_EQ(100.0, percents.back());
    engine.stopEngine(false, true);
}

TEST_F(SetupCommSystemEngine, LineSpeedTextIsTheTargetWhateverTheDevicesSupport) {
    // 38400 is no speed of the analysers: neither can be brought to it, and
    // the line is set to it all the same.
    root().write("mnt/f1/Cfg/default.xcfg",
                 setupDocument("<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                               "<baudRate>38400</baudRate><timeOut>300</timeOut><childDevices>" +
                               babaElement("D1", "Meter", 1) + "</childDevices></device>"));
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    SetupProgressLog progress;
    XmlDocument answer;
    answer.createRoot(L"synchronize");
    engine.applySetupCommSystem(progress, true, answer);
    const std::string saved = root().read("mnt/f1/Cfg/default.xcfg");
    EXPECT_NE(std::string::npos, saved.find("<comBaudRate>38400</comBaudRate>")) << saved;
    EXPECT_EQ(std::string::npos, slaveLog().find("set 16 addr 1000")) << slaveLog();
    const XmlNode* warning = answer.getRoot()->findNode(L"warnings/warning");
    ASSERT_NE(nullptr, warning);
    XCWString type, rate;
    warning->getChildText(type, L"type", L"");
    warning->getChildText(rate, L"baudRate", L"");
    EXPECT_EQ(L"DEVICE_ERROR_SET_BAUDRATE", w(type));
    EXPECT_EQ(L"38400", w(rate));
    engine.stopEngine(false, true);
}

TEST_F(SetupCommSystemEngine, UdpConverterTakesTheSpeedThroughItsSetUpServiceAndGetsNoComBaudRate) {
    // The converter peer starts at 19200; the line asks for 9600.
    ConverterPeer converter("lelun_converter.py", {});
    ASSERT_GT(converter.port, 0);
    const std::string port = std::to_string(converter.port);
    root().write("mnt/f1/Cfg/default.xcfg",
                 setupDocument("<device><id>L3</id><driver>COM_UDP</driver><name>Udp</name>"
                               "<address>127.0.0.1</address><socket>" +
                               port + "</socket><socketCfg>" + port +
                               "</socketCfg><baudRate>9600</baudRate><childDevices/></device>"));
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    SetupProgressLog progress;
    XmlDocument answer;
    answer.createRoot(L"synchronize");
    engine.applySetupCommSystem(progress, true, answer);

    const std::string wrote = converter.nextWith("WROTE ", 30000);
    ASSERT_EQ(6u + 248u, wrote.size()) << wrote << converter.errors();
    const int speedIndex = std::stoi(wrote.substr(6 + 2 * 21, 2), nullptr, 16);
    EXPECT_EQ(XCLELUN::speedIndexOfCode(13), speedIndex) << wrote;
    // The byte only the converter knows is kept.
    EXPECT_EQ("5a", wrote.substr(6 + 2 * 100, 2)) << wrote;
    EXPECT_EQ(std::string::npos, root().read("mnt/f1/Cfg/default.xcfg").find("comBaudRate"));
    EXPECT_EQ(nullptr, answer.getRoot()->findNode(L"warnings"));
    engine.stopEngine(false, true);
}

TEST_F(SetupCommSystemEngine, WithoutStoppingTheLinesNothingIsSetUp) {
    root().write("mnt/f1/Cfg/default.xcfg",
                 setupDocument("<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                               "<timeOut>300</timeOut><childDevices>" +
                               babaElement("D1", "Meter", 1) + "</childDevices></device>"));
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    SetupProgressLog progress;
    XmlDocument answer;
    answer.createRoot(L"synchronize");
    engine.applySetupCommSystem(progress, false, answer);
    EXPECT_EQ(std::string::npos, root().read("mnt/f1/Cfg/default.xcfg").find("comBaudRate"));
    EXPECT_EQ(nullptr, answer.getRoot()->findNode(L"warnings"));
    EXPECT_EQ(std::string::npos, slaveLog().find("set 16 addr 1000")) << slaveLog();
    engine.stopEngine(false, true);
}

// A host box: the devices configured under it live on its external port
// (port 2, the pty end "dev/ttyS1"), which the set-up opens, searches and
// leaves at the common speed; the box element gets the line's speed. The
// silent analyser is tried nine times at each of the five speeds, each try
// waiting out the Modbus answer limit: the test takes about half a minute.
TEST_F(SetupCommSystemEngine, HostBoxDevicesAndExternalPortGetTheCommonSpeed) {
    // The port last ran at 9600; no "baudRate" asks for a speed, so the
    // fastest both analysers support, 19200, is chosen.
    root().write("mnt/f1/Cfg/default.xcfg",
                 setupDocument("<device><id>B1</id><driver>GOJOSEMBEDDED</driver><name>BOX</name>"
                               "<comBaudRate>9600</comBaudRate><childDevices>" +
                               babaElement("D1", "Meter", 1) + babaElement("D2", "Silent", 9) +
                               "</childDevices></device>"));
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    SetupProgressLog progress;
    XmlDocument answer;
    answer.createRoot(L"synchronize");
    engine.applySetupCommSystem(progress, true, answer);

    // The answering analyser was told to change to 19200 (speed index 4),
    // keeping its station number.
    EXPECT_NE(std::string::npos, slaveLog().find("set 16 addr 1000 values 1,1024,256")) << slaveLog();
    // The silent one is reported against the box.
    EXPECT_EQ((std::vector<std::wstring>{L"DEVICE_ERROR_SET_BAUDRATE|Silent|BABA|BOX|19200"}),
              setupWarnings(answer));
    // The external port is a serial line: the box element records its speed,
    // which the box's "_OUTCOM" line opens at from now on.
    const std::string saved = root().read("mnt/f1/Cfg/default.xcfg");
    EXPECT_NE(std::string::npos, saved.find("<comBaudRate>19200</comBaudRate>")) << saved;
    EXPECT_EQ(saved.find("<comBaudRate>"), saved.rfind("<comBaudRate>")) << saved;

    const std::vector<double> percents = progress.taken();
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(0.0, percents.front());
    EXPECT_DOUBLE_EQ(100.0, percents.back());
    engine.stopEngine(false, true);
}

// The set-up object on its own, with no engine restart after it: the box's
// "baudRate" is the target, the analyser is changed to it, the external
// port is left running at it and the box element records it.
TEST_F(SetupCommSystemEngine, HostBoxSpeedTextIsTheTargetOfItsExternalPort) {
    root().write("mnt/f1/Cfg/default.xcfg", setupDocument(""));
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    XmlDocument comm;
    ASSERT_TRUE(comm.parse(("<commSystem><device><id>B1</id><driver>GOJOSEMBEDDED</driver><name>BOX</name>"
                            "<baudRate>4800</baudRate><comBaudRate>9600</comBaudRate><timeOut>300</timeOut>"
                            "<childDevices>" +
                            babaElement("D1", "Meter", 1) + "</childDevices></device></commSystem>")
                               .c_str()));
    // The port runs at the box's last speed before the set-up.
    ASSERT_NE(static_cast<int>(B4800), setupTerminalSpeed(root().at("dev/ttyS1")));
    {
        XCSetupCommSystem setup;
        ASSERT_TRUE(setup.buildJobs(comm.getRoot()));
        ASSERT_EQ(1u, setup.getJobCount());
        SetupProgressLog progress;
        XmlDocument answer;
        answer.createRoot(L"synchronize");
        setup.run(progress, answer);
        EXPECT_TRUE(setupWarnings(answer).empty());
    }
    // Speed index 2 is 4800; the station number is kept.
    EXPECT_NE(std::string::npos, slaveLog().find("set 16 addr 1000 values 1,512,256")) << slaveLog();
    EXPECT_EQ(static_cast<int>(B4800), setupTerminalSpeed(root().at("dev/ttyS1")));
    XCWString written;
    comm.getRoot()->findNode(L"device")->getChildText(written, L"comBaudRate", L"");
    EXPECT_EQ(L"4800", w(written));
    engine.stopEngine(false, true);
}

// The boxes of the set-up's table whose driver has no external port of its
// own: no job is made, nothing is asked of the devices under them, the
// application keeps its texts and no warning is given.
TEST_F(SetupCommSystemEngine, BoxesWithoutAnOwnLineAreLeftAlone) {
    const std::string babaChild = "<childDevices>" + babaElement("D1", "Meter", 1) + "</childDevices>";
    const struct {
        const char* type;
        std::string extra;
    } boxes[] = {
        {"KAROLEMBEDDED", ""},
        {"GOJOSCPPEMBEDDED", ""},
        {"JUBEX", ""},
        {"JUBEXMINIEMBEDDED", ""},
        // This box is loaded (as its line of modules, on the same port), and
        // is still no box with an own line for the devices under it.
        {"GOJOSLINEEMBEDDED",
         "<connectionLine><id>B2</id><name>Box_LINECOM</name><driver>COM_RS</driver><port>2</port>"
         "<baudRate>9600</baudRate><cadence><value>10</value><enabled>T</enabled>"
         "<minimum_value>10</minimum_value></cadence></connectionLine>"},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.type);
        const std::string element = std::string("<device><id>B1</id><driver>") + box.type +
                                    "</driver><name>Box</name><timeOut>300</timeOut>" + box.extra +
                                    babaChild + "</device>";
        root().write("mnt/f1/Cfg/default.xcfg", setupDocument(element));
        XCEngineSupport engine;
        ASSERT_TRUE(engine.loadEngineCfg());
        engine.loadApplication();

        XmlDocument comm;
        ASSERT_TRUE(comm.parse(("<commSystem>" + element + "</commSystem>").c_str()));
        {
            XCSetupCommSystem setup;
            EXPECT_TRUE(setup.buildJobs(comm.getRoot()));
            EXPECT_EQ(0u, setup.getJobCount());
        }

        SetupProgressLog progress;
        XmlDocument answer;
        answer.createRoot(L"synchronize");
        engine.applySetupCommSystem(progress, true, answer);
        EXPECT_EQ(std::string::npos, root().read("mnt/f1/Cfg/default.xcfg").find("comBaudRate"));
        EXPECT_TRUE(setupWarnings(answer).empty());
        // Not one request reached the analyser.
        EXPECT_EQ("", slaveLog());
        engine.stopEngine(false, true);
    }
    // The same element with the host box makes the one job.
    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    engine.loadApplication();
    XmlDocument comm;
    ASSERT_TRUE(comm.parse(("<commSystem><device><id>B1</id><driver>GOJOSEMBEDDED</driver><name>Box</name>" +
                            babaChild + "</device></commSystem>")
                               .c_str()));
    XCSetupCommSystem setup;
    EXPECT_TRUE(setup.buildJobs(comm.getRoot()));
    EXPECT_EQ(1u, setup.getJobCount());
    engine.stopEngine(false, true);
}
