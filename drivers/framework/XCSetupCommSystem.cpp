#include "drivers/framework/XCSetupCommSystem.h"

#include <chrono>
#include <cwchar>
#include <string>
#include <system_error>

#include "drivers/framework/DriverFactories.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverConnectionFERUL.h"
#include "drivers/framework/XCDriverConnectionLELUNPLUS.h"
#include "drivers/framework/XCDriverConnectionRS.h"
#include "drivers/framework/XCDriverConnectionSimulator.h"
#include "drivers/framework/XCDriverConnectionUDP.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/XCRadioBridgeDevice.h"
#include "drivers/framework/XCSetupCommParticipant.h"
#include "drivers/lines/converters/XCFERUL.h"
#include "drivers/lines/converters/XCLELUN.h"
#include "drivers/lines/converters/XCLELUNPlus.h"
#include "foundation/sys/SerialSpeeds.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextIds.h"
#include "foundation/text/TextEncoding.h"
#include "platform/XCClock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

std::atomic<int> g_setupStepMs{100};
std::atomic<int> g_setupPollMs{50};

// The six speeds, fastest first (target choice).
const int kFastestFirst[6] = {4098, 4097, 15, 14, 13, 12};
// The order in which a line's devices are searched after the target.
const int kSearchOrder[6] = {14, 13, 4098, 4097, 15, 12};

// Devices that describe their own registers and have no speed change (their
// registration says so); the set-up leaves them alone.
bool setupLeavesOut(const XCDriver* driver) {
    const DriverTypeRegistration* registration = registrationOfType(driver ? driver->getType() : nullptr);
    return registration != nullptr && registration->leftOutOfLineSetup;
}

// Which of the three sweeps of a converter job takes a device: 1 the
// ordinary devices, 2 radio bridges working as slaves, 3 radio bridges
// working as master.
int setupSweepOf(XCDriverDevice* device) {
    if (!isRadioBridgeType(device->getType()))
        return 1;
    const auto* bridge = dynamic_cast<const XCRadioBridgeDevice*>(device);
    return bridge != nullptr && bridge->isRadioMaster() ? 3 : 2;
}

std::string setupUtf8(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return out.data() ? out.data() : "";
}

void setupPause(int ms) {
    if (ms > 0)
        XCClock::sleepMs(static_cast<uint32_t>(ms));
}

// A driver made for the set-up leaves the registry's lists at once: it is
// never found, started or polled.
XCDriver* setupConfigured(XCDriver* made, const XmlNode* element) {
    if (made == nullptr)
        return nullptr;
    unlistDriver(made);
    if (made->loadConfig(element) == 0) {
        delete made;
        return nullptr;
    }
    return made;
}

} // namespace

// ---------------------------------------------------------------- set-up

XCSetupCommSystem::XCSetupCommSystem() = default;

XCSetupCommSystem::~XCSetupCommSystem() {
    for (XCSetupConnection* job : m_jobs)
        delete job;
}

void XCSetupCommSystem::setStepPauseMs(int stepMs, int pollMs) {
    g_setupStepMs.store(stepMs);
    g_setupPollMs.store(pollMs);
}

const wchar_t* XCSetupCommSystem::comBaudRateText(int speedCode) {
    switch (speedCode) {
    case 4098:
        return L"115200";
    case 4097:
        return L"57600";
    case 15:
        return L"38400";
    case 13:
        return L"9600";
    case 12:
        return L"4800";
    default:
        return L"19200";
    }
}

int XCSetupCommSystem::speedCodeOfText(const XCWString& text) {
    static const struct {
        const wchar_t* text;
        int code;
    } kTexts[] = {{L"4800", 12},  {L"9600", 13},    {L"19200", 14},
                  {L"38400", 15}, {L"57600", 4097}, {L"115200", 4098}};
    for (const auto& t : kTexts)
        if (text.equals(t.text))
            return t.code;
    return 0;
}

bool XCSetupCommSystem::buildJobs(XmlNode* commSystem) {
    if (commSystem == nullptr)
        return true;
    for (auto it = commSystem->childrenBegin(); it != commSystem->childrenEnd(); ++it) {
        XmlNode* element = *it;
        if (!element->getName().equals(L"device"))
            continue;
        XCWString type;
        element->getChildText(type, L"driver", L"");
        // The job is a property of the type's registration.
        const DriverTypeRegistration* registration = registrationOfType(type.data());
        const DriverTypeRegistration::LineSetupJob kind =
            registration != nullptr ? registration->lineSetupJob : DriverTypeRegistration::NoLineSetupJob;
        XCSetupConnection* job = nullptr;
        switch (kind) {
        case DriverTypeRegistration::LineSetupConverter:
            job = new XCSetupConnectionConverter(*this);
            break;
        case DriverTypeRegistration::LineSetupTcpDevice:
            job = new XCSetupConnectionTCPDevice(*this);
            break;
        case DriverTypeRegistration::LineSetupContainer:
            job = new XCSetupConnectionContainer(*this);
            break;
        case DriverTypeRegistration::LineSetupEmbedded:
            job = new XCSetupConnectionEmbeddedDevice(*this);
            break;
        case DriverTypeRegistration::LineSetupVugur:
            job = new XCSetupConnectionVUGURDevice(*this);
            break;
        default:
            continue;
        }
        bool loaded = false;
        try {
            loaded = job->load(element);
        } catch (...) {
            // A configuration the driver cannot take is a failed load.
            logMessage(LogErr, L"The line set-up could not load '%ls'", type.data());
        }
        if (loaded)
            m_jobs.push_back(job);
        else
            delete job;
    }
    return true;
}

void XCSetupCommSystem::run(XCHttpTaskProgress& progress, XmlDocument& answer) {
    m_answer = &answer;
    XCWString title;
    makeStringIdW(33850, title);
    progress.setTitle(title.data());
    progress.setPercentDone(0);

    long sum = 0;
    std::vector<XCSetupConnection*> started;
    for (XCSetupConnection* job : m_jobs) {
        const int weight = job->getWeight();
        if (weight <= 0)
            continue;
        if (!job->start())
            continue; // no thread: nothing was done, nothing to wait for
        sum += weight;
        started.push_back(job);
    }
    if (sum == 0)
        return;

    long previous = -1;
    for (;;) {
        bool all = true;
        long current = 0;
        for (XCSetupConnection* job : started) {
            if (!job->isFinished())
                all = false;
            current += job->getWeight();
        }
        // Devices that fail cost weight at every speed; the share done stays
        // within 0 and 100 % however much they cost.
        if (current < 0)
            current = 0;
        if (current > sum)
            current = sum;
        if (current != previous) {
            progress.setPercentDone((100.0 / static_cast<double>(sum)) * static_cast<double>(sum - current));
            previous = current;
        }
        if (all)
            return;
        setupPause(g_setupPollMs.load());
    }
}

bool XCSetupCommSystem::addWarning(const XCWString& deviceName, const XCWString& deviceType,
                                   const XCWString& lineName, int targetCode, bool canSet) {
    std::lock_guard<std::mutex> lock(m_warningsMutex);
    if (m_answer == nullptr)
        return false;
    XmlNode* root = m_answer->getRoot();
    if (root == nullptr)
        root = m_answer->createRoot(L"main");
    XmlNode* warnings = root->findNode(L"warnings");
    if (warnings == nullptr)
        warnings = root->addChild(L"warnings");
    XmlNode* warning = warnings->addChild(L"warning");
    warning->setChildText(L"type", canSet ? L"DEVICE_ERROR_SET_BAUDRATE" : L"DEVICE_CAN_NOT_SET_BAUDRATE");
    warning->setChildText(L"name", deviceName);
    warning->setChildText(L"class", deviceType);
    warning->setChildText(L"connection", lineName);
    warning->setChildText(L"baudRate", XCWString(std::to_wstring(baudCodeToRate(targetCode)).c_str()));
    return true;
}

// ---------------------------------------------------------------- job base

XCSetupCommSystem::XCSetupConnection::XCSetupConnection(XCSetupCommSystem& owner)
    : m_owner(owner), m_weight(kWeightStep), m_state(Finished), m_target(0) {}

XCSetupCommSystem::XCSetupConnection::~XCSetupConnection() {
    joinThread();
    delete m_driver;
}

void XCSetupCommSystem::XCSetupConnection::joinThread() {
    if (m_thread.joinable())
        m_thread.join();
}

XCWString XCSetupCommSystem::XCSetupConnection::elementText(const wchar_t* name,
                                                            const wchar_t* defaultValue) const {
    XCWString text;
    if (m_element != nullptr)
        m_element->getChildText(text, name, defaultValue);
    else
        text = defaultValue;
    return text;
}

XCSetupCommParticipant* XCSetupCommSystem::XCSetupConnection::participant() const {
    return dynamic_cast<XCSetupCommParticipant*>(m_driver);
}

void XCSetupCommSystem::XCSetupConnection::addWeight(int delta) {
    int weight = m_weight.load();
    int next;
    do {
        next = weight + delta < 0 ? 0 : weight + delta;
    } while (!m_weight.compare_exchange_weak(weight, next));
}

bool XCSetupCommSystem::XCSetupConnection::load(XmlNode* element) {
    XCWString type;
    element->getChildText(type, L"driver", L"");
    m_driver = setupConfigured(createOtherDriver(type.data(), true), element);
    if (m_driver == nullptr)
        return false;
    m_element = element;
    return true;
}

bool XCSetupCommSystem::XCSetupConnection::start() {
    if (m_state.load() == Running)
        return true;
    // A thread of an earlier run has ended; it is collected first.
    joinThread();
    m_state.store(Starting);
    try {
        m_thread = std::thread(&XCSetupConnection::setupConnectionThread, this);
    } catch (const std::system_error&) {
        logMessage(LogErr, L"The line set-up could not start a thread for '%ls'",
                   m_driver ? m_driver->getName().data() : L"");
        m_state.store(Finished);
        return false;
    }
    // The thread leaves the starting state as its first step.
    while (m_state.load() == Starting)
        std::this_thread::yield();
    return true;
}

void XCSetupCommSystem::XCSetupConnection::requestStop() {
    int running = Running;
    m_state.compare_exchange_strong(running, SearchOver);
}

bool XCSetupCommSystem::XCSetupConnection::isFinished() {
    return m_state.load() == Finished;
}

void XCSetupCommSystem::XCSetupConnection::setupConnectionThread(XCSetupConnection* job) {
    job->run();
}

void XCSetupCommSystem::XCSetupConnection::run() {
    m_state.store(Running);
    try {
        if (chooseBaudRate())
            apply();
    } catch (...) {
        logMessage(LogErr, L"The line set-up of '%ls' failed", m_driver ? m_driver->getName().data() : L"");
    }
    m_state.store(Finished);
}

bool XCSetupCommSystem::XCSetupConnection::chooseBaudRate() {
    const int code = speedCodeOfText(elementText(L"baudRate", L""));
    if (code == 0)
        return false;
    m_target.store(code);
    return true;
}

void XCSetupCommSystem::XCSetupConnection::setLineBaudRate(XCDriverConnection* line, int speedCode) {
    if (line == nullptr)
        return;
    const XCWString wideAddress = elementText(L"address", L"");
    const wchar_t* host = wideAddress.data() ? wideAddress.data() : L"";
    const std::string address = setupUtf8(wideAddress);
    auto portOf = [this](const wchar_t* defaultPort) {
        const XCWString text = elementText(L"socketCfg", defaultPort);
        return static_cast<int>(std::wcstol(text.data() ? text.data() : L"0", nullptr, 10));
    };
    if (dynamic_cast<XCDriverConnectionUDP*>(line) != nullptr) {
        XCLELUN client;
        client.setTarget(address.c_str(), portOf(L"30718"));
        LelunSetupRecord record;
        if (client.readSetup(record, 1500) && record.speed != speedCode) {
            record.speed = speedCode;
            if (client.updateSetup(record, 1500)) {
                for (int i = 0; i < 10; ++i) {
                    setupPause(500);
                    if (client.readSetup(record, 1500))
                        break;
                }
            }
            setupPause(1000);
        }
    } else if (dynamic_cast<XCDriverConnectionFERUL*>(line) != nullptr) {
        XCFERUL client;
        client.setTarget(host, portOf(L"2000"));
        FerulSetupRecord record;
        if (client.readSetup(record) && record.speed != speedCode) {
            record.speed = speedCode;
            // The write itself pauses while the converter applies it.
            if (client.writeSetup(record)) {
                for (int i = 0; i < 10; ++i) {
                    setupPause(500);
                    if (client.readSetup(record))
                        break;
                }
            }
        }
    } else if (dynamic_cast<XCDriverConnectionLELUNPLUS*>(line) != nullptr) {
        XCLELUNPlus client;
        client.setTarget(host, portOf(L"80"), L"", L"");
        LelunPlusSetupRecord record;
        if (client.readSetup(record) && record.speed != speedCode) {
            record.speed = speedCode;
            if (client.writeSetup(record)) {
                for (int i = 0; i < 10; ++i) {
                    setupPause(500);
                    if (client.probe())
                        break;
                }
            }
            setupPause(1000);
        }
    } else if (dynamic_cast<XCDriverConnectionRS*>(line) != nullptr) {
        line->setLineParameters(speedCode, 8, 0, 0);
    }
}

void XCSetupCommSystem::XCSetupConnection::writeComBaudRate(XCDriverConnection* line, int speedCode) {
    if (m_element == nullptr || dynamic_cast<XCDriverConnectionRS*>(line) == nullptr)
        return;
    m_element->setChildText(L"comBaudRate", comBaudRateText(speedCode));
}

// ---------------------------------------------------------------- jobs with devices

XCSetupCommSystem::XCSetupConnectionDevices::~XCSetupConnectionDevices() {
    // The thread is joined before the devices go.
    joinThread();
    for (XCDriverDevice* device : m_devices)
        delete device;
    m_devices.clear();
}

bool XCSetupCommSystem::XCSetupConnectionDevices::load(XmlNode* element) {
    if (!XCSetupConnection::load(element) || !acceptsJobDriver())
        return false;
    const XmlNode* children = element->findNode(L"childDevices");
    if (children == nullptr)
        return true;
    for (auto it = children->childrenBegin(); it != children->childrenEnd(); ++it) {
        XCWString type;
        (*it)->getChildText(type, L"driver", L"");
        XCDriver* made = createDeviceDriver(type.data());
        if (made == nullptr)
            continue;
        unlistDriver(made);
        auto* device = dynamic_cast<XCDriverDevice*>(made);
        if (device == nullptr || setupLeavesOut(made) || made->loadConfig(*it) == 0) {
            delete made;
            continue;
        }
        m_devices.push_back(device);
        addWeight(kWeightStep);
    }
    return true;
}

bool XCSetupCommSystem::XCSetupConnectionDevices::isFinished() {
    if (!XCSetupConnection::isFinished())
        return false;
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    for (XCDriverDevice* device : m_devices)
        delete device;
    m_devices.clear();
    m_weight.store(0);
    return true;
}

size_t XCSetupCommSystem::XCSetupConnectionDevices::getDeviceCount() {
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return m_devices.size();
}

bool XCSetupCommSystem::XCSetupConnectionDevices::chooseBaudRate() {
    if (XCSetupConnection::chooseBaudRate())
        return true;
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    if (m_devices.empty())
        return false;
    // The fastest of the speeds at which the fixed devices can talk.
    int best = 0;
    for (XCDriverDevice* device : m_devices) {
        if (device->canSetBaudRate())
            continue;
        for (int code : kFastestFirst) {
            if (!device->isBaudRateSupported(code))
                continue;
            if (best == 0 || baudCodeToRate(code) > baudCodeToRate(best))
                best = code;
            break;
        }
    }
    if (best == 0) {
        for (int code : kFastestFirst) {
            bool everyDevice = true;
            for (XCDriverDevice* device : m_devices)
                everyDevice = everyDevice && device->isBaudRateSupported(code);
            if (everyDevice) {
                best = code;
                break;
            }
        }
    }
    if (best == 0)
        return false;
    m_target.store(best);
    return true;
}

std::vector<int> XCSetupCommSystem::XCSetupConnectionDevices::speedList() {
    const int target = m_target.load();
    std::vector<int> speeds{target};
    for (int code : kSearchOrder) {
        if (isConverter()) {
            bool listed = false;
            for (int s : speeds)
                listed = listed || s == code;
            if (listed)
                continue;
        }
        bool supported = false;
        for (XCDriverDevice* device : m_devices)
            supported = supported || device->isBaudRateSupported(code);
        if (supported)
            speeds.push_back(code);
    }
    speeds.push_back(target);
    return speeds;
}

void XCSetupCommSystem::XCSetupConnectionDevices::dropDevice(XCDriverConnection* line, size_t index) {
    XCDriverDevice* device = m_devices[index];
    line->removeChild(device);
    delete device;
    m_devices.erase(m_devices.begin() + static_cast<long>(index));
}

void XCSetupCommSystem::XCSetupConnectionDevices::sweep(XCDriverConnection* line, int speedCode, int position,
                                                        int filter) {
    const int target = m_target.load();
    for (int pass = 0; pass < 3 && !m_devices.empty(); ++pass) {
        for (size_t i = 0; i < m_devices.size();) {
            XCDriverDevice* device = m_devices[i];
            const bool taken = filter == 0 || setupSweepOf(device) == filter;
            if (taken && device->isBaudRateSupported(speedCode) && device->identify(line, true) &&
                device->setDeviceBaudRate(line, -1, target) != 0) {
                dropDevice(line, i);
                addWeight(-kWeightStep + position);
                continue;
            }
            addWeight(-1);
            ++i;
        }
    }
}

void XCSetupCommSystem::XCSetupConnectionDevices::apply() {
    XCDriverConnection* line = jobLine();
    if (line == nullptr || line->open() == 0)
        return;
    const int target = m_target.load();
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        for (XCDriverDevice* device : m_devices)
            line->addChild(device);
        line->configureLine();
        // Devices whose speed cannot be changed are not searched; one that
        // does not answer at the present speed is reported.
        for (size_t i = 0; i < m_devices.size();) {
            XCDriverDevice* device = m_devices[i];
            if (device->canSetBaudRate()) {
                ++i;
                continue;
            }
            if (!device->identify(line, true))
                m_owner.addWarning(device->getName(), XCWString(device->getType()), m_driver->getName(),
                                   target, device->canSetBaudRate());
            dropDevice(line, i);
            addWeight(-kWeightStep);
        }
    }

    std::vector<int> speeds;
    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        speeds = speedList();
    }
    size_t position = 0;
    while (m_state.load() != SearchOver) {
        setupPause(g_setupStepMs.load());
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        if (position >= speeds.size()) {
            m_state.store(SearchOver);
            break;
        }
        const int speed = speeds[position];
        setLineBaudRate(line, speed);
        if (isConverter()) {
            line->close();
            if (line->open() == 0) {
                for (XCDriverDevice* device : m_devices)
                    line->removeChild(device);
                return;
            }
            // A serial port opens at its configured speed: the speed in hand
            // is set again, or the devices would be searched at that one.
            if (dynamic_cast<XCDriverConnectionRS*>(line) != nullptr)
                line->setLineParameters(speed, 8, 0, 0);
        }
        for (int filter = 1; filter <= 3 && !m_devices.empty(); ++filter)
            sweep(line, speed, static_cast<int>(position), isConverter() ? filter : 0);
        if (m_devices.empty())
            m_state.store(SearchOver);
        ++position;
    }

    {
        std::lock_guard<std::mutex> lock(m_deviceMutex);
        for (XCDriverDevice* device : m_devices) {
            m_owner.addWarning(device->getName(), XCWString(device->getType()), m_driver->getName(), target,
                               device->canSetBaudRate());
            line->removeChild(device);
        }
    }
    setLineBaudRate(line, target);
    writeComBaudRate(line, target);
    line->close();
}

// ---------------------------------------------------------------- container job

bool XCSetupCommSystem::XCSetupConnectionContainer::load(XmlNode* element) {
    if (!XCSetupConnection::load(element))
        return false;
    XCSetupCommParticipant* container = participant();
    if (container == nullptr || container->getSetupKind() != XCSetupCommParticipant::SetupContainer ||
        container->getSetupDevice() == nullptr)
        return false;
    addWeight(kWeightStep);
    return true;
}

bool XCSetupCommSystem::XCSetupConnectionContainer::chooseBaudRate() {
    if (XCSetupConnection::chooseBaudRate())
        return true;
    XCDriverDevice* device = participant()->getSetupDevice();
    for (int code : kFastestFirst) {
        if (device->isBaudRateSupported(code)) {
            m_target.store(code);
            return true;
        }
    }
    return false;
}

void XCSetupCommSystem::XCSetupConnectionContainer::apply() {
    XCSetupCommParticipant* container = participant();
    XCDriverDevice* device = container->getSetupDevice();
    XCDriverConnection* line = container->getSetupLine();
    const int target = m_target.load();
    const XCWString name = m_driver->getName();
    const XCWString type(m_driver->getType());
    if (line == nullptr)
        return;
    if (!device->canSetBaudRate()) {
        m_owner.addWarning(name, type, name, target, container->canSetupSetBaudRate());
        return;
    }
    line->open();
    const int speeds[8] = {target, 14, 13, 4098, 4097, 15, 12, target};
    bool found = false;
    int position = 0;
    while (m_state.load() != SearchOver) {
        setupPause(g_setupStepMs.load());
        if (position >= 8) {
            m_state.store(SearchOver);
            break;
        }
        const int speed = speeds[position];
        if (!container->isSetupBaudRateSupported(speed)) {
            addWeight(-1);
            ++position;
            continue;
        }
        setLineBaudRate(line, speed);
        bool answered = false;
        for (int i = 0; i < 3 && !answered; ++i)
            answered = device->identify(line, true);
        if (answered && (speed == target || device->setDeviceBaudRate(line, -1, target) != 0)) {
            addWeight(-kWeightStep + position);
            m_state.store(SearchOver);
            found = true;
            break;
        }
        addWeight(-1);
        ++position;
    }
    if (!found)
        m_owner.addWarning(name, type, name, target, container->canSetupSetBaudRate());
    setLineBaudRate(line, target);
    writeComBaudRate(line, target);
    line->close();
}

// ---------------------------------------------------------------- embedded, TCP and VUGUR jobs

bool XCSetupCommSystem::XCSetupConnectionEmbeddedDevice::acceptsJobDriver() const {
    const XCSetupCommParticipant* box = participant();
    return box != nullptr && box->getSetupKind() == XCSetupCommParticipant::SetupEmbedded;
}

XCDriverConnection* XCSetupCommSystem::XCSetupConnectionEmbeddedDevice::jobLine() {
    return participant()->getSetupLine();
}

bool XCSetupCommSystem::XCSetupConnectionTCPDevice::acceptsDriver() const {
    const XCSetupCommParticipant* device = participant();
    return device != nullptr && device->getSetupKind() == XCSetupCommParticipant::SetupTcpDevice;
}

XCDriverConnection* XCSetupCommSystem::XCSetupConnectionTCPDevice::getLine() {
    XCSetupCommParticipant* device = participant();
    return device != nullptr ? device->getSetupLine() : nullptr;
}

bool XCSetupCommSystem::XCSetupConnectionVUGURDevice::acceptsDriver() const {
    const XCSetupCommParticipant* container = participant();
    return container != nullptr && container->getSetupKind() == XCSetupCommParticipant::SetupVugur;
}

void XCSetupCommSystem::XCSetupConnectionVUGURDevice::setLineBaudRate(XCDriverConnection* line,
                                                                      int speedCode) {
    if (line != nullptr)
        line->setLineParameters(speedCode, 8, 0, 0);
}

// ---------------------------------------------------------------- converter job

bool XCSetupCommSystem::XCSetupConnectionConverter::acceptsJobDriver() const {
    return dynamic_cast<XCDriverConnectionRS*>(m_driver) != nullptr ||
           dynamic_cast<XCDriverConnectionUDP*>(m_driver) != nullptr ||
           dynamic_cast<XCDriverConnectionFERUL*>(m_driver) != nullptr ||
           dynamic_cast<XCDriverConnectionLELUNPLUS*>(m_driver) != nullptr ||
           dynamic_cast<XCDriverConnectionSimulator*>(m_driver) != nullptr;
}

XCDriverConnection* XCSetupCommSystem::XCSetupConnectionConverter::jobLine() {
    return dynamic_cast<XCDriverConnection*>(m_driver);
}
