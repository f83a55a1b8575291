// The line set-up's choices on lines and devices that are test doubles: the
// target speed, the search list, the warnings and the published progress.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "../lines/LinePeers.h"
#include "FrameworkTestDrivers.h"
#include "drivers/framework/XCDriverConnectionRS.h"
#include "drivers/framework/XCDriverConnectionSimulator.h"
#include "drivers/framework/XCSetupCommParticipant.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCSetupCommSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

// A line that only opens and closes.
class SetupTestLine : public XCDriverConnection {
public:
    const wchar_t* getType() const override { return L"COM_SIMULATOR"; }
    int isOpen() override { return opened; }
    void execute(XCDeviceTransaction*, bool) override {}
    int open() override {
        opened = openable ? 1 : 0;
        return opened;
    }
    void close() override { opened = 0; }
    int isLineReady() override { return opened; }
    void setLineParameters(int, int, int, int) override {}
    int matchesLineConfig() override { return 6; }
    int opened = 0;
    bool openable = true;
};

// A device with a set of speeds; it answers only at the speed the line was
// last set to when that speed is one of answerAt. Its speed changes go to a
// log outside it (the set-up deletes a device once it is changed).
class SetupTestDevice : public XCDriverDevice {
public:
    SetupTestDevice(const wchar_t* name, std::vector<int> speeds, bool canSet, std::vector<int> answerAt,
                    const int* lineSpeed, std::vector<std::string>* changes)
        : XCDriverDevice(new TestVars()), m_speeds(speeds), m_canSet(canSet), m_answerAt(answerAt),
          m_lineSpeed(lineSpeed), m_changes(changes) {
        setName(name);
    }
    const wchar_t* getType() const override { return L"TESTDEV"; }
    bool canSetBaudRate() const override { return m_canSet; }
    bool isBaudRateSupported(int code) const override {
        for (int s : m_speeds)
            if (s == code)
                return true;
        return false;
    }
    bool identify(XCDriverConnection*, bool presenceOnly) override {
        EXPECT_TRUE(presenceOnly);
        for (int s : m_answerAt)
            if (s == *m_lineSpeed)
                return true;
        return false;
    }
    int setDeviceBaudRate(XCDriverConnection*, int station, int code) override {
        EXPECT_EQ(-1, station);
        XCWString name = getName();
        std::string text;
        for (int i = 0; i < name.length(); ++i)
            text += static_cast<char>(name.data()[i]);
        m_changes->push_back(text + " at " + std::to_string(*m_lineSpeed) + " to " + std::to_string(code));
        return 1;
    }

private:
    std::vector<int> m_speeds;
    bool m_canSet;
    std::vector<int> m_answerAt;
    const int* m_lineSpeed;
    std::vector<std::string>* m_changes;
};

// A line job whose line and devices are given by the test; the speeds the
// line is set to are recorded.
class SetupTestJob : public XCSetupCommSystem::XCSetupConnectionConverter {
public:
    SetupTestJob(XCSetupCommSystem& owner, bool converter)
        : XCSetupConnectionConverter(owner), m_converter(converter) {
        line = new SetupTestLine();
        m_driver = line;
        m_driver->setName(L"Line");
        document.createRoot(L"device");
        m_element = document.getRoot();
    }
    void setBaudRateText(const wchar_t* text) { m_element->setChildText(L"baudRate", text); }
    SetupTestDevice* add(const wchar_t* name, std::vector<int> speeds, bool canSet,
                         std::vector<int> answerAt = {}) {
        auto* device = new SetupTestDevice(name, speeds, canSet, answerAt, &lineSpeed, &changes);
        m_devices.push_back(device);
        addWeight(XCSetupCommSystem::kWeightStep);
        return device;
    }
    void setLineBaudRate(XCDriverConnection*, int code) override {
        lineSpeed = code;
        setSpeeds.push_back(code);
    }
    bool isConverter() const override { return m_converter; }

    XmlDocument document;
    SetupTestLine* line;
    int lineSpeed = 13;
    std::vector<int> setSpeeds;
    std::vector<std::string> changes;

private:
    bool m_converter;
};

class SetupProgressRecorder : public XCHttpTaskProgress {
public:
    void setPercentDone(double percent) override {
        std::lock_guard<std::mutex> lock(mutex);
        percents.push_back(percent);
    }
    std::mutex mutex;
    std::vector<double> percents;
};

const std::vector<int> kEverySpeed = {12, 13, 14, 15, 4097, 4098};

std::vector<std::string> warningsOf(XmlDocument& answer) {
    std::vector<std::string> out;
    const XmlNode* warnings = answer.getRoot() ? answer.getRoot()->findNode(L"warnings") : nullptr;
    if (warnings == nullptr)
        return out;
    for (auto it = warnings->childrenBegin(); it != warnings->childrenEnd(); ++it) {
        std::string line;
        for (const wchar_t* child : {L"type", L"name", L"connection", L"baudRate"}) {
            XCWString text;
            (*it)->getChildText(text, child, L"");
            for (int i = 0; i < text.length(); ++i)
                line += static_cast<char>(text.data()[i]);
            line += "|";
        }
        out.push_back(line);
    }
    return out;
}

struct SetupPauses {
    SetupPauses() { XCSetupCommSystem::setStepPauseMs(0, 1); }
    ~SetupPauses() { XCSetupCommSystem::setStepPauseMs(100, 50); }
};

} // namespace

TEST(SetupCommSystem, TargetSpeedChoice) {
    const struct {
        const wchar_t* baudRate;
        std::vector<std::pair<std::vector<int>, bool>> devices; // speeds, can set
        int target;                                             // 0: none chosen
    } cases[] = {
        {L"38400", {{{13}, true}}, 15},
        {L"38400 ", {{kEverySpeed, true}}, 4098}, // not one of the six texts
        {L"300", {{kEverySpeed, true}}, 4098},
        {L"", {{kEverySpeed, true}, {kEverySpeed, true}}, 4098},
        {L"", {{kEverySpeed, true}, {{13, 14}, true}}, 14},
        // The fastest speed of the devices whose speed is fixed.
        {L"", {{kEverySpeed, true}, {{12, 13}, false}, {{12}, false}}, 13},
        {L"", {{{12}, true}, {{13}, true}}, 0},
        {L"", {}, 0},
    };
    for (const auto& c : cases) {
        XCSetupCommSystem setup;
        SetupTestJob job(setup, true);
        job.setBaudRateText(c.baudRate);
        int n = 0;
        for (const auto& d : c.devices)
            job.add((L"D" + std::to_wstring(++n)).c_str(), d.first, d.second);
        EXPECT_EQ(c.target != 0, job.chooseBaudRate()) << c.target;
        EXPECT_EQ(c.target, job.getTarget());
    }
}

TEST(SetupCommSystem, SearchListOfConverterAndOtherLines) {
    for (bool converter : {true, false}) {
        XCSetupCommSystem setup;
        SetupTestJob job(setup, converter);
        job.setBaudRateText(L"115200");
        job.add(L"A", {14, 4098}, true);
        job.add(L"B", {13}, true);
        ASSERT_TRUE(job.chooseBaudRate());
        EXPECT_EQ(converter ? std::vector<int>({4098, 14, 13, 4098})
                            : std::vector<int>({4098, 14, 13, 4098, 4098}),
                  job.speedList());
    }
}

TEST(SetupCommSystem, DevicesAreBroughtToTheTargetOrReported) {
    SetupPauses pauses;
    XCSetupCommSystem setup;
    auto* job = new SetupTestJob(setup, true);
    job->setBaudRateText(L"19200");
    // Answers at 9600 and is changed to 19200 there.
    job->add(L"Found", kEverySpeed, true, {13});
    // Fixed speed: the one that answers at the present speed is left alone,
    // the silent one reported; neither is searched.
    job->add(L"Fixed", kEverySpeed, false, {13});
    job->add(L"FixedSilent", kEverySpeed, false);
    job->add(L"Silent", kEverySpeed, true);
    setup.addJob(job);
    SetupProgressRecorder progress;
    XmlDocument answer;
    answer.createRoot(L"result");
    setup.run(progress, answer);

    EXPECT_TRUE(job->isFinished());
    EXPECT_EQ((std::vector<std::string>{"Found at 13 to 14"}), job->changes);
    EXPECT_EQ((std::vector<std::string>{"DEVICE_CAN_NOT_SET_BAUDRATE|FixedSilent|Line|19200|",
                                        "DEVICE_ERROR_SET_BAUDRATE|Silent|Line|19200|"}),
              warningsOf(answer));
    // Search list 19200, 9600, 115200, 57600, 38400, 4800, 19200; then the
    // line is left at the target.
    EXPECT_EQ((std::vector<int>{14, 13, 4098, 4097, 15, 12, 14, 14}), job->setSpeeds);
    EXPECT_EQ(0, job->line->opened) << "the line is closed at the end";
    // Failing devices cost weight at every speed; the published share never
    // leaves 0 to 100 % and ends at 100 %.
    ASSERT_FALSE(progress.percents.empty());
    EXPECT_EQ(0.0, progress.percents.front());
    for (double p : progress.percents) {
        EXPECT_GE(p, 0.0);
        EXPECT_LE(p, 100.0);
    }
    EXPECT_DOUBLE_EQ(100.0, progress.percents.back());
}

TEST(SetupCommSystem, LineThatDoesNotOpenIsLeftAsItIs) {
    SetupPauses pauses;
    XCSetupCommSystem setup;
    auto* job = new SetupTestJob(setup, true);
    job->line->openable = false;
    job->add(L"Silent", kEverySpeed, true);
    setup.addJob(job);
    SetupProgressRecorder progress;
    XmlDocument answer;
    answer.createRoot(L"result");
    setup.run(progress, answer);
    EXPECT_TRUE(job->setSpeeds.empty());
    EXPECT_TRUE(warningsOf(answer).empty());
}

TEST(SetupCommSystem, WithoutJobsRunReturnsAfterZeroPercent) {
    XmlDocument comm;
    ASSERT_TRUE(comm.parse("<commSystem><device><driver>NOSUCHLINE</driver></device><other/></commSystem>"));
    XCSetupCommSystem setup;
    EXPECT_TRUE(setup.buildJobs(comm.getRoot()));
    EXPECT_EQ(0u, setup.getJobCount());
    SetupProgressRecorder progress;
    XmlDocument answer;
    setup.run(progress, answer);
    EXPECT_EQ((std::vector<double>{0}), progress.percents);
    EXPECT_FALSE(answer.hasRoot());
}

namespace {

// A device on a serial port that answers only while the port really runs at
// 9600 bit/s, as a second descriptor of the same terminal reads its speed.
class SerialSpeedDevice : public XCDriverDevice {
public:
    SerialSpeedDevice(const std::string& port, std::vector<std::string>* log)
        : XCDriverDevice(new TestVars()), m_port(port), m_log(log) {
        setName(L"Meter");
    }
    const wchar_t* getType() const override { return L"TESTDEV"; }
    bool canSetBaudRate() const override { return true; }
    bool isBaudRateSupported(int code) const override { return code == 13 || code == 14; }
    bool identify(XCDriverConnection*, bool) override {
        const int fd = ::open(m_port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return false;
        struct termios t;
        const bool read = tcgetattr(fd, &t) == 0;
        ::close(fd);
        const bool at9600 = read && cfgetospeed(&t) == B9600;
        m_log->push_back(at9600 ? "answered" : "silent");
        return at9600;
    }
    int setDeviceBaudRate(XCDriverConnection*, int, int code) override {
        m_log->push_back("changed to " + std::to_string(code));
        return 1;
    }

private:
    std::string m_port;
    std::vector<std::string>* m_log;
};

class SerialSetupJob : public XCSetupCommSystem::XCSetupConnectionConverter {
public:
    SerialSetupJob(XCSetupCommSystem& owner, const std::string& port, std::vector<std::string>* log)
        : XCSetupConnectionConverter(owner) {
        EXPECT_TRUE(document.parse("<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                                   "<baudRate>19200</baudRate></device>"));
        m_element = document.getRoot();
        m_driver = new XCDriverConnectionRS();
        EXPECT_NE(0, m_driver->loadConfig(m_element));
        m_devices.push_back(new SerialSpeedDevice(port, log));
        addWeight(XCSetupCommSystem::kWeightStep);
    }
    XmlDocument document;
};

} // namespace

TEST(SetupCommSystem, SerialPortRunsAtTheSearchedSpeedAfterItIsReopened) {
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    SetupPauses pauses;
    std::vector<std::string> log;
    XCSetupCommSystem setup;
    // The line's configured speed 19200 is the target; the device only
    // answers at 9600, the second speed of the search.
    auto* job = new SerialSetupJob(setup, XCHostPath::map("/dev/ttyS1"), &log);
    setup.addJob(job);
    SetupProgressRecorder progress;
    XmlDocument answer;
    answer.createRoot(L"result");
    setup.run(progress, answer);
    // Three tries at 19200 (the radio-bridge sweeps take no ordinary device),
    // then the answer at 9600.
    EXPECT_EQ((std::vector<std::string>{"silent", "silent", "silent", "answered", "changed to 14"}), log);
    EXPECT_TRUE(warningsOf(answer).empty());
    XCWString written;
    job->document.getRoot()->getChildText(written, L"comBaudRate", L"");
    EXPECT_EQ(L"19200", std::wstring(written.data() ? written.data() : L""));
}

namespace {

// A container: an inner device on the container's own line (here the
// container itself, a line without a medium).
class SetupTestContainer : public XCDriverConnectionSimulator, public XCSetupCommParticipant {
public:
    explicit SetupTestContainer(XCDriverDevice* device) : m_device(device) { setName(L"Box"); }
    ~SetupTestContainer() override { delete m_device; }
    const wchar_t* getType() const override { return L"TESTBOX"; }
    XCSetupCommParticipant::Kind getSetupKind() const override { return SetupContainer; }
    XCDriverConnection* getSetupLine() override { return this; }
    XCDriverDevice* getSetupDevice() override { return m_device; }
    bool isSetupBaudRateSupported(int) const override { return true; }
    bool canSetupSetBaudRate() const override { return false; }

private:
    XCDriverDevice* m_device;
};

class ContainerSetupJob : public XCSetupCommSystem::XCSetupConnectionContainer {
public:
    ContainerSetupJob(XCSetupCommSystem& owner, XCDriverDevice* device) : XCSetupConnectionContainer(owner) {
        document.createRoot(L"device");
        m_element = document.getRoot();
        m_driver = new SetupTestContainer(device);
        addWeight(XCSetupCommSystem::kWeightStep); // as its load does
    }
    XmlDocument document;
};

} // namespace

TEST(SetupCommSystem, ContainerJobKeepsItsWeightAndReportsAFixedDevice) {
    SetupPauses pauses;
    const int anySpeed = 14;
    std::vector<std::string> changes;
    {
        // Found at the first speed of its list: the job's weight goes from 38
        // to 19 and stays there, so the set-up ends at 50 %.
        XCSetupCommSystem setup;
        setup.addJob(new ContainerSetupJob(
            setup, new SetupTestDevice(L"Inner", kEverySpeed, true, {14}, &anySpeed, &changes)));
        SetupProgressRecorder progress;
        XmlDocument answer;
        answer.createRoot(L"result");
        setup.run(progress, answer);
        ASSERT_FALSE(progress.percents.empty());
        EXPECT_DOUBLE_EQ(50.0, progress.percents.back());
        EXPECT_EQ(19, setup.getJob(0)->getWeight());
        EXPECT_EQ(4098, setup.getJob(0)->getTarget());
        EXPECT_TRUE(warningsOf(answer).empty());
    }
    {
        // An inner device whose speed is fixed: one warning with the
        // container's name as device and line, nothing set.
        XCSetupCommSystem setup;
        setup.addJob(new ContainerSetupJob(
            setup, new SetupTestDevice(L"Inner", {13}, false, {13}, &anySpeed, &changes)));
        SetupProgressRecorder progress;
        XmlDocument answer;
        answer.createRoot(L"result");
        setup.run(progress, answer);
        EXPECT_EQ((std::vector<std::string>{"DEVICE_CAN_NOT_SET_BAUDRATE|Box|Box|9600|"}),
                  warningsOf(answer));
    }
    EXPECT_TRUE(changes.empty());
}

TEST(SetupCommSystem, ComBaudRateTexts) {
    const struct {
        int code;
        const wchar_t* text;
    } cases[] = {{4098, L"115200"}, {4097, L"57600"}, {15, L"38400"}, {14, L"19200"},
                 {13, L"9600"},     {12, L"4800"},    {11, L"19200"}, {0, L"19200"}};
    for (const auto& c : cases)
        EXPECT_STREQ(c.text, XCSetupCommSystem::comBaudRateText(c.code)) << c.code;
}
