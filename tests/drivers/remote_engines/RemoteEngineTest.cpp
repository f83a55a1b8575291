// The remote-engine drivers against a scripted server of this kind
// (tests/peers/remote_engine_peer.py): what they ask for, what they send and
// how they take the answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "drivers/framework/DriverApplicationHooks.h"
#include "foundation/codec/EventsDeliveryProof.h"
#include "drivers/remote_engines/XCDriverVirtualFUHUS.h"
#include "drivers/remote_engines/XCDriverVirtualTVS.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariableRemote.h"
#include "RemoteEngineTestSupport.h"
#include "support/PeerProcess.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

// A scripted remote server for one test; its request log is read back.
class RemoteEnginePeer {
public:
    explicit RemoteEnginePeer(const std::vector<std::string>& options) {
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         std::string(TELVARO_PEERS_DIR) + "/remote_engine_peer.py", "--log",
                                         folder.at("requests.log")};
        argv.insert(argv.end(), options.begin(), options.end());
        process.reset(new PeerProcess(argv));
        const std::string line = process->readLine(20000);
        port = line.rfind("PORT ", 0) == 0 ? std::stoi(line.substr(5)) : 0;
    }
    std::string log() const { return folder.read("requests.log"); }
    // The request lines ("METHOD target auth") that contain the text.
    std::vector<std::string> requests(const std::string& text) const {
        return remoteRequestLines(log(), text);
    }
    std::string failure() { return process->errorOutput(); }

    ScratchFolder folder;
    std::unique_ptr<PeerProcess> process;
    int port = 0;
};

// A "variable" element of a driver's configuration.
std::string remoteEngineVariable(const std::string& id, const std::string& flags,
                                 const std::string& extra = "") {
    return "<variable><id>" + id + "</id><sampleMode>AVERAGE</sampleMode>" + flags + extra + "</variable>";
}

// Configures the driver on the peer with the variables ("id" element text
// already escaped) and more elements.
bool remoteEngineConfigure(XCDriverVirtualEngine& driver, int port, const std::string& variables,
                           const std::string& more = "<user>u</user><password>p</password>") {
    XmlDocument config;
    const std::string text = "<device><id>E1</id><name>ENG1</name><address>127.0.0.1</address><socket>" +
                             std::to_string(port) + "</socket>" + more + "<variables>" + variables +
                             "</variables></device>";
    return config.parse(text.c_str()) && driver.LoadCfg(config.getRoot());
}

XCVSVariableRemote* remoteEngineVariableOf(XCDriverVirtualEngine& driver, const wchar_t* name) {
    return dynamic_cast<XCVSVariableRemote*>(driver.findVariable(name));
}

// The hooks of an engine for the driver: its public address and its
// anonymous password.
class RemoteEngineHooks : public DriverApplicationHooks {
public:
    bool setDeviceDriverType(const XCWString&, const wchar_t*) override { return false; }
    void renewDevicesTreeStamp() override {}
    bool readPublicAddress(XCWString& address, XCWString& socket) const override {
        address = XCWString(L"127.0.0.1");
        socket = XCWString(L"8123");
        return true;
    }
    XCWString anonymousPassword() const override { return XCWString(L"zeta-4"); }
    XCWString systemUserName() const override { return XCWString(L"sys"); }
    XCWString systemUserPassword() const override { return XCWString(L"sys-pw"); }
};

// Installs the hooks for one test and puts the earlier ones back.
class RemoteEngineHooksScope {
public:
    RemoteEngineHooksScope() : previous(driverApplicationHooks()) { installDriverApplicationHooks(&hooks); }
    ~RemoteEngineHooksScope() { installDriverApplicationHooks(previous); }

private:
    RemoteEngineHooks hooks;
    DriverApplicationHooks* previous;
};

// A "TVS7000" driver whose firmware wait is short.
class RemoteEngineQuickTvs : public XCDriverVirtualTVS {
public:
    RemoteEngineQuickTvs() : XCDriverVirtualTVS(1) {}

protected:
    int firmwareStepMs() const override { return 1; }
};

// A driver whose first read waits for the answer as long as a loaded or
// emulated machine may need: the product's 2 s is what a reader waits at
// most, and a busy test machine (a fresh 2-core root beside another) took
// longer to ask. A read that gets its answer ends as soon as it comes.
class RemoteEngineFirstReadTvs : public XCDriverVirtualTVS {
public:
    RemoteEngineFirstReadTvs() : XCDriverVirtualTVS(0) {}

protected:
    uint32_t firstReadWaitMs() const override { return static_cast<uint32_t>(ceilingMs(30000)); }
};

// A driver whose worker thread cannot be started.
class RemoteEngineNoWorker : public XCDriverVirtualTVS {
public:
    RemoteEngineNoWorker() : XCDriverVirtualTVS(0) {}

protected:
    bool startWorkerThread() override { return false; }
};

// A driver whose clock readings of its last local read and last status
// request are set by the test.
class RemoteEngineClockedTvs : public XCDriverVirtualTVS {
public:
    RemoteEngineClockedTvs() : XCDriverVirtualTVS(0) {}
    void setTicksAgo(uint32_t readAgo, uint32_t statusAgo) {
        const uint32_t now = getTickCountMs();
        lastActivityTick.store(now - readAgo);
        lastStatusPollTick.store(now - statusAgo);
    }
    void setErrors(int count) { errorCount = count; }
};

// A clocked driver whose reading of the remote server's configuration is
// set and seen by the test: what it read, as after a first reading, and
// whether it is to read it all again.
class RemoteEngineReadStateTvs : public RemoteEngineClockedTvs {
public:
    // Everything read, with the signature of the peer's status answer.
    void markAllRead() {
        engineStateId = XCWString(L"state-1");
        remoteConfigSignature = XCWString(L"d1.e1.c1");
        configCheckDue = false;
        devicesReloadNeeded = false;
    }
    bool readsAllAgain() const { return engineStateId.isEmpty() && configCheckDue && devicesReloadNeeded; }
};

double remoteEngineNumber(XCDriverVirtualEngine& driver, const wchar_t* name, bool& valid) {
    XCVSVariable* variable = driver.findVariable(name);
    valid = variable != nullptr && variable->getValueStatus() == 1;
    double out = 0.0;
    if (variable != nullptr)
        variable->getValueDouble(out);
    return out;
}

std::string remoteEngineText(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return text.data() ? text.data() : "";
}

} // namespace

// Only variables flagged for events or SCADA that were read locally in the
// last 10 s are asked for, one "?var=" per remote id with the id
// percent-encoded in UTF-8; the answer feeds every local variable of an id.
TEST(RemoteEngineValues, OnlyRecentlyReadEventOrScadaVariablesAreAskedFor) {
    RemoteEnginePeer peer(
        {"--value", "DEV1.VI1=230.5", "--value", "DEV1.VI2=-", "--value", "D&x=1.\xc3\xa9=7"});
    ASSERT_GT(peer.port, 0) << peer.failure();
    XCDriverVirtualTVS driver(0);
    ASSERT_TRUE(
        remoteEngineConfigure(driver, peer.port,
                              remoteEngineVariable("DEV1.VI1", "<hasScada>T</hasScada>") +
                                  remoteEngineVariable("DEV1.VI2", "<hasEvent>T</hasEvent>") +
                                  remoteEngineVariable("DEV1.VI3", "") +
                                  remoteEngineVariable("DEV1.VI4", "<hasScada>T</hasScada>") +
                                  remoteEngineVariable("DEV1.VI5", "<hasScada>T</hasScada>") +
                                  remoteEngineVariable("D&amp;x=1.\xc3\xa9", "<hasScada>T</hasScada>")));
    const uint32_t now = getTickCountMs();
    struct Case {
        const wchar_t* name;
        uint32_t readAgo; // of uint32_t(-1): never read
    } cases[] = {{L"DEV1.VI1", 1000},  {L"DEV1.VI2", 8000},         {L"DEV1.VI3", 1000},
                 {L"DEV1.VI4", 15000}, {L"DEV1.VI5", uint32_t(-1)}, {L"D&x=1.\u00e9", 500}};
    for (const Case& c : cases) {
        XCVSVariableRemote* variable = remoteEngineVariableOf(driver, c.name);
        ASSERT_NE(variable, nullptr) << c.name;
        variable->setLastAccessTick(c.readAgo == uint32_t(-1) ? 0 : now - c.readAgo);
    }
    // The step that ends the (empty) pass sends the request of the next.
    driver.refreshRemoteState();
    const std::vector<std::string> asked = peer.requests("values.xml");
    ASSERT_EQ(asked.size(), 1u) << peer.log();
    EXPECT_EQ(asked[0],
              "GET /services/user/values.xml?var=D%26x%3D1.%C3%A9?var=DEV1.VI1?var=DEV1.VI2 digest-ok");
    bool valid = false;
    EXPECT_DOUBLE_EQ(remoteEngineNumber(driver, L"DEV1.VI1", valid), 230.5);
    EXPECT_TRUE(valid);
    remoteEngineNumber(driver, L"D&x=1.\u00e9", valid);
    EXPECT_TRUE(valid);
    remoteEngineNumber(driver, L"DEV1.VI2", valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(driver.getStatus(), XCDriver::STATUS_OK);
}

// A value is one to a reader only while the remote server answered it
// within the wanted window. The first read of a device nobody read lately
// wakes the worker (whose pause is 5 s here) and gets the value the remote
// server has, and the rest of the device comes with it; a value the remote
// server did not answer lately is no value, to every reader.
TEST(RemoteEngineValues, AReaderGetsOnlyValuesTheRemoteServerAnsweredLately) {
    RemoteEnginePeer peer({"--value", "DEV1.VI1=3", "--value", "DEV1.VI2=4", "--value", "DEV2.VI1=5"});
    ASSERT_GT(peer.port, 0) << peer.failure();
    RemoteEngineFirstReadTvs driver;
    ASSERT_TRUE(remoteEngineConfigure(driver, peer.port,
                                      remoteEngineVariable("DEV1.VI1", "<hasScada>T</hasScada>") +
                                          remoteEngineVariable("DEV1.VI2", "<hasScada>T</hasScada>") +
                                          remoteEngineVariable("DEV2.VI1", "<hasScada>T</hasScada>")));
    ASSERT_EQ(driver.start(), 1);
    EXPECT_TRUE(waitUntil([&] { return driver.getStatus() == XCDriver::STATUS_OK; }, ceilingMs(60000)))
        << peer.log();
    XCDriver::VariableHandle vi1 = 0, vi2 = 0;
    ASSERT_TRUE(driver.getVariableHandle(L"DEV1.VI1", vi1));
    ASSERT_TRUE(driver.getVariableHandle(L"DEV1.VI2", vi2));
    auto read = [&](XCDriver::VariableHandle handle, double& number) {
        XCValue value;
        const bool valid = driver.getVariableStatusByHandle(handle) != 0;
        const bool got = driver.getVariableValueByHandle(handle, value);
        number = got ? value.getDouble() : -1.0;
        return valid && got;
    };
    double number = 0.0;
    EXPECT_TRUE(read(vi1, number)) << peer.log();
    EXPECT_DOUBLE_EQ(number, 3.0);
    EXPECT_TRUE(read(vi2, number)) << "the device came with its first read\n" << peer.log();
    EXPECT_DOUBLE_EQ(number, 4.0);
    // The first request already asked for the whole device. On a slow
    // machine the worker may have gone on to its next step meanwhile, so
    // later requests are not counted.
    const std::vector<std::string> asked = peer.requests("values.xml");
    ASSERT_GE(asked.size(), 1u) << peer.log();
    EXPECT_EQ(asked[0], "GET /services/user/values.xml?var=DEV1.VI1?var=DEV1.VI2 digest-ok");
    driver.joinStop();

    // An answer older than the window: no value, whoever reads.
    XCVSVariableRemote* variable = remoteEngineVariableOf(driver, L"DEV1.VI1");
    const uint32_t now = getTickCountMs();
    struct Case {
        uint32_t answeredAgo;
        bool value;
    } cases[] = {{1000, true},
                 {XCDriverVirtualEngine::kWantedWindowMs - 500, true},
                 {XCDriverVirtualEngine::kWantedWindowMs + 1000, false},
                 {45000, false}};
    for (const Case& c : cases) {
        variable->setUpdateStamp(static_cast<int32_t>(now - c.answeredAgo));
        EXPECT_EQ(read(vi1, number), c.value) << c.answeredAgo;
        EXPECT_EQ(number, c.value ? 3.0 : -1.0) << c.answeredAgo;
    }
    variable->setUpdateStamp(0);
    EXPECT_FALSE(read(vi1, number)) << "never answered";
}

// A local read marks the remote variable as wanted; reading a variable of
// the driver's own does not.
TEST(RemoteEngineValues, ALocalReadMarksTheVariableAsWanted) {
    XCDriverVirtualTVS driver(0);
    ASSERT_TRUE(remoteEngineConfigure(driver, 1, remoteEngineVariable("DEV1.VI1", "<hasScada>T</hasScada>")));
    XCVSVariableRemote* variable = remoteEngineVariableOf(driver, L"DEV1.VI1");
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->getLastAccessTick(), 0u);
    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(driver.getVariableHandle(L"DEV1.VI1", handle));
    EXPECT_EQ(variable->getLastAccessTick(), 0u); // a look-up is no read
    XCValue value;
    const uint32_t before = getTickCountMs();
    driver.getVariableValueByHandle(handle, value);
    const uint32_t after = getTickCountMs();
    const uint32_t tick = variable->getLastAccessTick();
    EXPECT_NE(tick, 0u);
    // The tick of this read: between the readings before and after it.
    EXPECT_GE(tickDiffMs(tick, before), 0);
    EXPECT_GE(tickDiffMs(after, tick), 0);
    VariableInfo info;
    ASSERT_TRUE(driver.getVariableDescription(handle, info));
    EXPECT_EQ(info.storePeriodSeconds, 60);
}

// The answer's texts: a number, "-", a text that is no number, a text
// value and a compact date of a #DATETIME variable.
TEST(RemoteEngineValues, AnswerTextsGiveValuesOrInvalidateThem) {
    XCDriverVirtualTVS driver(0);
    ASSERT_TRUE(remoteEngineConfigure(driver, 1,
                                      remoteEngineVariable("D.N", "") + remoteEngineVariable("D.DASH", "") +
                                          remoteEngineVariable("D.JUNK", "") +
                                          remoteEngineVariable("D.TEXT", "", "<varType>wchar</varType>") +
                                          remoteEngineVariable("D.DATE", "", "<units>#DATETIME</units>") +
                                          remoteEngineVariable("D.BADDATE", "", "<units>#DATETIME</units>")));
    XmlDocument seed;
    ASSERT_TRUE(seed.parse("<values><variable><id>D.DASH</id><value>5</value></variable>"
                           "<variable><id>D.JUNK</id><value>5</value></variable></values>"));
    driver.parseValuesAnswer(seed);
    driver.findVariable(L"D.BADDATE")->setValueDouble(5.0);
    XmlDocument answer;
    ASSERT_TRUE(answer.parse("<values><variable><id>D.N</id><value>12.5</value></variable>"
                             "<variable><id>D.DASH</id><value>-</value></variable>"
                             "<variable><id>D.JUNK</id><value>abc</value></variable>"
                             "<variable><id>D.TEXT</id><value>0</value><textValue>open</textValue></variable>"
                             "<variable><id>D.DATE</id><value>31122023235959</value></variable>"
                             "<variable><id>D.BADDATE</id><value>99999999</value></variable>"
                             "<variable><id>D.OTHER</id><value>1</value></variable></values>"));
    driver.parseValuesAnswer(answer);
    bool valid = false;
    EXPECT_DOUBLE_EQ(remoteEngineNumber(driver, L"D.N", valid), 12.5);
    EXPECT_TRUE(valid);
    remoteEngineNumber(driver, L"D.DASH", valid);
    EXPECT_FALSE(valid);
    remoteEngineNumber(driver, L"D.JUNK", valid);
    EXPECT_FALSE(valid) << "a text that is no number is no value";
    XCWString text;
    driver.findVariable(L"D.TEXT")->getValueWText(text);
    EXPECT_TRUE(text.equals(L"open"));
    EXPECT_DOUBLE_EQ(remoteEngineNumber(driver, L"D.DATE", valid), 1704067199.0);
    EXPECT_DOUBLE_EQ(remoteEngineNumber(driver, L"D.BADDATE", valid), 5.0) << "an unreadable date leaves it";
    EXPECT_TRUE(valid);
}

// A values answer that breaks off, or that is no XML, is one failed request:
// the error count rises by one, the values stay and the same variables are
// asked for again.
TEST(RemoteEngineValues, ACutOrNonXmlAnswerIsOneError) {
    for (const char* mode : {"cut", "junk"}) {
        RemoteEnginePeer peer({"--values", mode, "--value", "DEV1.VI1=3"});
        ASSERT_GT(peer.port, 0) << peer.failure();
        XCDriverVirtualTVS driver(0);
        ASSERT_TRUE(remoteEngineConfigure(driver, peer.port,
                                          remoteEngineVariable("DEV1.VI1", "<hasScada>T</hasScada>")));
        driver.findVariable(L"DEV1.VI1")->setValueDouble(9.0);
        remoteEngineVariableOf(driver, L"DEV1.VI1")->setLastAccessTick(getTickCountMs());
        driver.refreshRemoteState();
        EXPECT_EQ(driver.getErrorCount(), 1) << mode;
        bool valid = false;
        EXPECT_DOUBLE_EQ(remoteEngineNumber(driver, L"DEV1.VI1", valid), 9.0) << mode;
        driver.refreshRemoteState();
        EXPECT_EQ(peer.requests("values.xml?var=DEV1.VI1 digest-ok").size(), 2u) << mode << "\n"
                                                                                 << peer.log();
    }
}

// Forced values go one PUT per remote device, in device-name order. Only a
// success delivers them: after a server error (or no answer) they are sent
// again; a refusal (4xx) drops them and is logged. The peer answers the
// PUTs with the statuses in turn: "500,204" fails device A once.
TEST(RemoteEngineCommands, ForcedValuesAreResentAfterAServerErrorAndDroppedOnARefusal) {
    struct Case {
        const char* statuses;
        bool firstRoundDone;
        size_t putsAfterSecondRound;
    } cases[] = {{"500,204", false, 3}, {"404", true, 2}, {"204", true, 2}};
    for (const Case& c : cases) {
        RemoteEnginePeer peer({"--force-status", c.statuses});
        ASSERT_GT(peer.port, 0) << peer.failure();
        XCDriverVirtualTVS driver(0);
        ASSERT_TRUE(remoteEngineConfigure(driver, peer.port,
                                          remoteEngineVariable("B.DO1", "<hasForced>T</hasForced>") +
                                              remoteEngineVariable("A.DO1", "<hasForced>T</hasForced>") +
                                              remoteEngineVariable("A.DO2", "<hasForced>T</hasForced>")));
        XCDriver::VariableHandle handle = 0;
        for (const wchar_t* name : {L"B.DO1", L"A.DO2"}) {
            ASSERT_TRUE(driver.getVariableHandle(name, handle));
            ASSERT_TRUE(driver.forceVariableDouble(handle, 1.0));
        }
        EXPECT_TRUE(driver.isWritePending());
        EXPECT_EQ(driver.sendForcedVariables(), c.firstRoundDone) << c.statuses;
        EXPECT_EQ(driver.isWritePending(), !c.firstRoundDone) << c.statuses;
        const std::vector<std::string> puts = peer.requests("digest-ok");
        ASSERT_EQ(puts.size(), 2u) << peer.log();
        EXPECT_EQ(puts[0], "PUT /services/devices/forceVariables.xml?id=A digest-ok");
        EXPECT_EQ(puts[1], "PUT /services/devices/forceVariables.xml?id=B digest-ok");
        EXPECT_NE(peer.log().find("<forceVar><forceName>A.DO2</forceName><forceValue>1"), std::string::npos);
        driver.sendForcedVariables();
        EXPECT_EQ(peer.requests("digest-ok").size(), c.putsAfterSecondRound) << c.statuses;
        EXPECT_FALSE(driver.isWritePending()) << c.statuses;
    }
}

// A FUHUS family accepts the device names of its family only; another name
// keeps the worker identifying, in status 66.
TEST(RemoteEngineVariants, AChargeEngineAcceptsOnlyItsFamilysDevices) {
    struct Case {
        const char* device;
        int result;
    } cases[] = {{"jubex", 0}, {"jubexmini", 0}, {"hohak", 4368}, {"Jubex", 4368}};
    for (const Case& c : cases) {
        RemoteEnginePeer peer({"--device", c.device});
        ASSERT_GT(peer.port, 0) << peer.failure();
        XCDriverVirtualFUHUS driver(4);
        EXPECT_TRUE(XCWString(driver.getType()).equals(L"FUHUSWB"));
        ASSERT_TRUE(remoteEngineConfigure(driver, peer.port, ""));
        EXPECT_EQ(driver.queryDeviceId(XCString("u"), XCString("p")), c.result) << c.device;
    }
    XCDriverVirtualFUHUS none(8);
    EXPECT_TRUE(XCWString(none.getType()).equals(L""));
    EXPECT_FALSE(none.acceptsRemoteDevice(XCWString(L"hohak")));

    RemoteEnginePeer peer({"--device", "hohak"});
    ASSERT_GT(peer.port, 0) << peer.failure();
    XCDriverVirtualFUHUS driver(4);
    ASSERT_TRUE(remoteEngineConfigure(driver, peer.port, ""));
    driver.setPacing(1, 20);
    ASSERT_EQ(driver.start(), 1);
    ASSERT_TRUE(waitUntil([&] { return driver.isStarted(); }, 20000));
    EXPECT_TRUE(waitUntil([&] { return peer.requests("/device-id").size() >= 3; }, 20000)) << peer.log();
    EXPECT_EQ(driver.getStatus(), XCDriver::STATUS_OTHER_MODEL);
    EXPECT_TRUE(peer.requests("status.xml").empty()) << "no refresh before the identification";
    driver.stop();
    EXPECT_TRUE(waitUntil([&] { return driver.isStopped(); }, 20000));
}

// A worker that cannot be started leaves the driver stopped: the start is
// over (the communication system does not wait for ever) and a stop is at
// once complete.
TEST(RemoteEngineLifecycle, AWorkerThatCannotStartEndsStopped) {
    RemoteEngineNoWorker driver;
    ASSERT_TRUE(remoteEngineConfigure(driver, 1, ""));
    EXPECT_EQ(driver.start(), 1);
    EXPECT_TRUE(waitUntil([&] { return driver.isStarted(); }, 20000));
    EXPECT_EQ(driver.getThreadState(), XCDriverVirtualEngine::ThreadStopped);
    EXPECT_TRUE(driver.isStopped());
    driver.stop();
    EXPECT_TRUE(driver.isStopped());
}

// The configuration: the port has no default of its own, "anonymous" logs in
// with this engine's anonymous password, the download settings take the
// variant's defaults, and a configured listener takes this server's public
// address.
TEST(RemoteEngineLifecycle, ConfigurationAndTheAnonymousLogin) {
    RemoteEngineHooksScope hooks;
    RemoteEnginePeer peer({"--user", "anonymous", "--password", "zeta-4"});
    ASSERT_GT(peer.port, 0) << peer.failure();
    XCDriverVirtualTVS driver(0);
    ASSERT_TRUE(remoteEngineConfigure(driver, peer.port, "",
                                      "<user>x</user><password>y</password><anonymous>T</anonymous>"
                                      "<daysBackToDownload></daysBackToDownload>"));
    EXPECT_EQ(driver.getDaysBackToDownload(), 60);
    EXPECT_EQ(driver.getMaxDownloadRegisters(), 50);
    EXPECT_EQ(driver.getDownloadPeriod(), 7200);
    XmlDocument answer;
    EXPECT_EQ(driver.getXml(XCString("/services/system/status.xml"), &answer), 200);
    EXPECT_EQ(peer.requests("status.xml"),
              (std::vector<std::string>{"GET /services/system/status.xml none",
                                        "GET /services/system/status.xml digest-ok"}));
    EXPECT_EQ(peer.log().find("zeta-4"), std::string::npos) << "the password goes only as a Digest answer";

    XCDriverVirtualTVS noSocket(0);
    XmlDocument config;
    ASSERT_TRUE(config.parse("<device><id>E2</id><name>ENG2</name><address>h</address></device>"));
    ASSERT_TRUE(noSocket.LoadCfg(config.getRoot()));
    EXPECT_EQ(noSocket.getPort(), 0);
}

// Registrations count only when the remote server takes them: the listener
// is registered on a success, not on a server error; the authorization
// server is registered once answered with a success, tried again after a
// server error and given up (logged) on a refusal.
TEST(RemoteEngineSession, RegistrationsCountOnlyOnSuccess) {
    RemoteEngineHooksScope hooks;
    struct Case {
        int status;
        bool listening;
        bool authorizationDone;
    } cases[] = {{204, true, true}, {500, false, false}, {403, false, true}};
    for (const Case& c : cases) {
        RemoteEnginePeer peer({"--put-status", std::to_string(c.status)});
        ASSERT_GT(peer.port, 0) << peer.failure();
        XCDriverVirtualTVS driver(0);
        ASSERT_TRUE(remoteEngineConfigure(driver, peer.port, "",
                                          "<user>u</user><password>p</password><listener>T</listener>"
                                          "<actived>T</actived><authorization>T</authorization>"));
        driver.registerListener();
        EXPECT_EQ(driver.isListenerRegistered(), c.listening) << c.status;
        EXPECT_EQ(driver.isRemoteSessionActive(), c.listening) << c.status;
        EXPECT_TRUE(driver.isRemoteServerAddress(XCString("127.0.0.1")));
        EXPECT_FALSE(driver.isRemoteServerAddress(XCString("127.0.0.2")));
        const std::string log = peer.log();
        EXPECT_NE(log.find("<listener><driverId>E1</driverId><driverName>ENG1</driverName><ip>127.0.0.1</ip>"
                           "<port>8123</port><all>T</all><actived>T</actived><notified>F</notified>"),
                  std::string::npos)
            << log;
        // No secret crosses the wire: the key of the deliveries is the one
        // the registration's Digest login agrees, as the peer works it out
        // from what it received. Once the remote server took it, a delivery
        // proven with it is admitted and taken once; a count taken, or one
        // below it, proves nothing again.
        EXPECT_EQ(log.find("<credential>"), std::string::npos) << log;
        const size_t keyAt = log.rfind("KEY ");
        ASSERT_NE(keyAt, std::string::npos) << log;
        const XCString key(log.substr(keyAt + 4, 64).c_str());
        const XCString target("/services/events/producer.xml");
        const std::string body = "<producer><driverId>E1</driverId><all>T</all></producer>";
        const auto proof = [&](uint64_t count) {
            return EventsDeliveryProof::make(key, count, target.data(), body.data(), body.size());
        };
        EXPECT_EQ(driver.admitsEventsDelivery(proof(2), target, static_cast<long long>(body.size())),
                  c.listening)
            << c.status;
        EXPECT_EQ(driver.takeEventsDelivery(proof(2), target, body.data(), body.size()), c.listening);
        EXPECT_FALSE(driver.admitsEventsDelivery(proof(2), target, static_cast<long long>(body.size())));
        EXPECT_FALSE(driver.takeEventsDelivery(proof(2), target, body.data(), body.size()));
        EXPECT_FALSE(driver.takeEventsDelivery(proof(1), target, body.data(), body.size()));
        EXPECT_EQ(driver.takeEventsDelivery(proof(3), target, body.data(), body.size()), c.listening);
        // Another body under a proof, or another target, is refused.
        const std::string other = "<producer><driverId>E1</driverId><all>F</all></producer>";
        EXPECT_FALSE(driver.takeEventsDelivery(proof(4), target, other.data(), other.size()));
        EXPECT_FALSE(driver.takeEventsDelivery(proof(5), XCString("/services/user/producer.xml"), body.data(),
                                               body.size()));
        // The head is judged before its body is read, by its proof, not by
        // its count alone: a fresh count proven for another length, another
        // target or with another key is refused from the head.
        const XCString otherKey(std::string(64, 'a').c_str());
        const struct {
            const char* what;
            XCString proof;
            XCString target;
            long long length;
        } heads[] = {
            {"another length", proof(6), target, static_cast<long long>(body.size()) + 1},
            {"another target", proof(6), XCString("/services/user/producer.xml"),
             static_cast<long long>(body.size())},
            {"another key", EventsDeliveryProof::make(otherKey, 6, target.data(), body.data(), body.size()),
             target, static_cast<long long>(body.size())},
        };
        for (const auto& head : heads)
            EXPECT_FALSE(driver.admitsEventsDelivery(head.proof, head.target, head.length)) << head.what;
        EXPECT_EQ(driver.admitsEventsDelivery(proof(6), target, static_cast<long long>(body.size())),
                  c.listening);
        driver.registerAuthorizationServer();
        EXPECT_EQ(peer.requests("authorizationServer.xml digest-ok").size(), 1u);
        EXPECT_EQ(driver.isAuthorizationRegistered(), c.authorizationDone) << c.status;
        // The next attempt is due 30 s later; none comes before.
        driver.registerAuthorizationServer();
        EXPECT_EQ(peer.requests("authorizationServer.xml digest-ok").size(), 1u) << c.status;
    }
}

// A failed listener registration is tried again within seconds, not at the
// renewal five minutes later: the remote server refuses the first two and
// takes the third, which the driver makes while the test waits (a ceiling
// only a hang reaches). Nothing is sent before a try is due, and once
// registered the next registration is the renewal.
TEST(RemoteEngineSession, AFailedListenerRegistrationIsTriedAgainWithinSeconds) {
    RemoteEngineHooksScope hooks;
    RemoteEnginePeer peer({"--listener-status", "503,500,204"});
    ASSERT_GT(peer.port, 0) << peer.failure();
    XCDriverVirtualTVS driver(0);
    ASSERT_TRUE(remoteEngineConfigure(driver, peer.port, "",
                                      "<user>u</user><password>p</password><listener>T</listener>"));
    auto registrations = [&peer] { return peer.requests("listener.xml digest-ok").size(); };
    driver.registerListener();
    EXPECT_FALSE(driver.isListenerRegistered());
    EXPECT_EQ(registrations(), 1u);
    driver.registerListener();
    EXPECT_EQ(registrations(), 1u) << "a try before it was due";
    EXPECT_TRUE(waitUntil(
        [&] {
            driver.registerListener();
            return driver.isListenerRegistered();
        },
        ceilingMs(60000)))
        << peer.log();
    EXPECT_EQ(registrations(), 3u);
    driver.registerListener();
    EXPECT_EQ(registrations(), 3u) << "registered: the next one is the renewal";
}

// The pause before the next try doubles from two seconds up to the renewal
// period, where it stays.
TEST(RemoteEngineSession, ListenerRetryPausesDoubleUpToTheRenewal) {
    const int expected[] = {2, 4, 8, 16, 32, 64, 128, 256, 300, 300};
    for (int failures = 0; failures < 10; ++failures)
        EXPECT_EQ(XCDriverVirtualEngine::listenerRetrySeconds(failures), expected[failures]) << failures;
    EXPECT_EQ(XCDriverVirtualEngine::listenerRetrySeconds(30), 300);
}

// The set-up requests of a "TVS7000" driver: 1 answers the remote system
// configuration with the remote identification and without the request's
// credentials; 2 writes only NTP servers that are host names or addresses;
// 52 posts the image and takes the new version from the remote server.
TEST(RemoteEngineVariants, SetupRequestsOfTheServerModel) {
    ScratchFolder files;
    files.write("system.conf", "HOSTNAME=\"box\"\nNTPSERVER0=\"old.example\"\nDHCP=\"T\"\n");
    RemoteEnginePeer peer(
        {"--system-conf", files.at("system.conf"), "--version", "4.1", "--new-version", "4.2"});
    ASSERT_GT(peer.port, 0) << peer.failure();
    RemoteEngineQuickTvs driver;
    ASSERT_TRUE(remoteEngineConfigure(driver, peer.port, ""));
    const char credentials[] = "<deviceParams><user>u</user><password>p</password></deviceParams>";

    XmlDocument read;
    ASSERT_TRUE(read.parse((std::string("<main>") + credentials + "</main>").c_str()));
    ASSERT_EQ(driver.deviceRequest(nullptr, 1, nullptr, &read), 0) << peer.log();
    const std::string answer = remoteEngineText(read);
    EXPECT_NE(answer.find("<hostname>box</hostname>"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<deviceId><device>telvaro</device><company>Maker</company><version>4.1</version>"),
              std::string::npos)
        << answer;
    EXPECT_EQ(answer.find("<password>"), std::string::npos) << answer;

    struct NtpCase {
        const char* server0;
        const char* changed;
        int result;
        bool written;
    } ntp[] = {{"pool.ntp.org", "F", 0, false},
               {"x&quot;&#10;REBOOT=&quot;1", "T", 4100, false},
               {"a b", "T", 4100, false},
               {"pool.ntp.org", "T", 0, true},
               {"10.0.0.1", "T", 0, true}};
    for (const NtpCase& c : ntp) {
        const size_t before = peer.requests("PUT /services/system/system.conf").size();
        XmlDocument write;
        ASSERT_TRUE(write.parse((std::string("<main>") + credentials + "<ntpserverchanged>" + c.changed +
                                 "</ntpserverchanged><ntpserver0>" + c.server0 +
                                 "</ntpserver0><ntpserver1></ntpserver1></main>")
                                    .c_str()));
        EXPECT_EQ(driver.deviceRequest(nullptr, 2, nullptr, &write), c.result) << c.server0;
        EXPECT_FALSE(write.hasRoot()) << "the answer is no echo of the credentials";
        EXPECT_EQ(peer.requests("PUT /services/system/system.conf").size(), before + (c.written ? 2u : 0u))
            << c.server0;
    }
    const std::string log = peer.log();
    EXPECT_NE(log.find("BODY HOSTNAME=\"box\"\\nNTPSERVER0=\"10.0.0.1\"\\nDHCP=\"T\"\\nNTPSERVER1=\"\"\\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("REBOOT"), std::string::npos) << log;

    XmlDocument empty;
    ASSERT_TRUE(
        empty.parse("<main><user>u</user><password>p</password><firmwareFile></firmwareFile></main>"));
    EXPECT_EQ(driver.deviceRequest(nullptr, 52, nullptr, &empty), 4100);
    EXPECT_TRUE(peer.requests("firmware.upgrade").empty());
    XmlDocument image;
    ASSERT_TRUE(image.parse("<main><user>u</user><password>p</password><firmwareFile>AAEC</firmwareFile>"
                            "<versionEmbedded>9.9</versionEmbedded></main>"));
    EXPECT_EQ(driver.deviceRequest(nullptr, 52, nullptr, &image), 0);
    EXPECT_EQ(peer.requests("POST /services/system/firmware.upgrade digest-ok").size(), 1u);
    EXPECT_TRUE(driver.getRemoteVersionText().equals(L"4.2")) << "the version the server reports";
    XCString description;
    driver.writeDescriptionXml(description);
    EXPECT_NE(std::string(description.data()).find("<embeddedInfo><version>4.2</version></embeddedInfo>"),
              std::string::npos);

    // The connection test of a driver that is not in time-out asks nothing.
    const size_t asked = peer.requests("GET").size();
    driver.setStatus(XCDriver::STATUS_OK);
    XmlDocument test;
    ASSERT_TRUE(test.parse((std::string("<main>") + credentials + "</main>").c_str()));
    EXPECT_EQ(driver.deviceRequest(nullptr, 29, nullptr, &test), 0);
    EXPECT_EQ(peer.requests("GET").size(), asked);
    // A "TELVARO" driver leaves the set-up requests to others.
    XCDriverVirtualTVS plain(0);
    EXPECT_EQ(plain.deviceRequest(nullptr, 1, nullptr, &test), XCDriver::REQUEST_UNSUPPORTED);
}

// The remote status is the driver's look at the remote server's reach: it
// is asked for every 5 s whether or not a local client reads, and after a
// failed request at the next step (but every 5 s once out of reach). A 401
// counts as an answer; any other failure counts as an error.
// A server that refused the login and takes it again, with nothing else of
// it changed (its stamps as before, no reload), is read anew: what the
// refusal kept from the driver (its users or rights changed) is read as at a
// first start, whatever the stamps say.
TEST(RemoteEngineSession, AServerThatTakesTheLoginAgainIsReadAnewThoughItsStampsAreUnchanged) {
    ScratchFolder place;
    RemoteEnginePeer peer({"--refuse", place.at("refuse")});
    ASSERT_GT(peer.port, 0) << peer.failure();
    RemoteEngineReadStateTvs driver;
    ASSERT_TRUE(remoteEngineConfigure(driver, peer.port, ""));
    driver.setTicksAgo(1000, 6000);
    ASSERT_TRUE(driver.checkRemoteStatus());
    driver.markAllRead();
    // Answered again as before: nothing to read again.
    driver.setTicksAgo(1000, 6000);
    ASSERT_TRUE(driver.checkRemoteStatus());
    EXPECT_FALSE(driver.readsAllAgain());
    place.write("refuse", "");
    driver.setTicksAgo(1000, 6000);
    EXPECT_FALSE(driver.checkRemoteStatus());
    ASSERT_EQ(driver.getStatus(), XCDriver::STATUS_REFUSED);
    std::remove(place.at("refuse").c_str());
    driver.setTicksAgo(1000, 6000);
    EXPECT_TRUE(driver.checkRemoteStatus());
    EXPECT_EQ(driver.getStatus(), XCDriver::STATUS_OK);
    EXPECT_TRUE(driver.readsAllAgain())
        << "the state id is '" << std::wstring(driver.getEngineStateId().data()) << "'";
}

// A server that answered a value and then refuses the login: the value is
// no value from the refusal on, though answered within the wanted window
// (it may have changed since, and nothing reads it now), and it stays none
// once the login is taken again, until the server answers it anew.
TEST(RemoteEngineSession, AValueAnsweredBeforeARefusalIsNoValueFromTheRefusalOn) {
    ScratchFolder place;
    RemoteEnginePeer peer({"--refuse", place.at("refuse")});
    ASSERT_GT(peer.port, 0) << peer.failure();
    RemoteEngineClockedTvs driver;
    ASSERT_TRUE(
        remoteEngineConfigure(driver, peer.port, remoteEngineVariable("DEV1.VI1", "<hasScada>T</hasScada>")));
    driver.setTicksAgo(1000, 6000);
    ASSERT_TRUE(driver.checkRemoteStatus());
    XCDriver::VariableHandle vi1 = 0;
    ASSERT_TRUE(driver.getVariableHandle(L"DEV1.VI1", vi1));
    XCVSVariableRemote* variable = remoteEngineVariableOf(driver, L"DEV1.VI1");
    ASSERT_NE(variable, nullptr);
    const auto holds = [&] {
        XCValue value;
        return driver.getVariableStatusByHandle(vi1) != 0 && driver.getVariableValueByHandle(vi1, value) &&
               value.getDouble() == 3.0;
    };
    // Answered a second ago.
    variable->setValueDouble(3.0);
    variable->setUpdateStamp(static_cast<int32_t>(getTickCountMs() - 1000));
    ASSERT_TRUE(holds());

    place.write("refuse", "");
    driver.setTicksAgo(1000, 6000);
    EXPECT_FALSE(driver.checkRemoteStatus());
    ASSERT_EQ(driver.getStatus(), XCDriver::STATUS_REFUSED);
    EXPECT_FALSE(holds()) << "the value answered before the refusal is shown as holding";

    std::remove(place.at("refuse").c_str());
    driver.setTicksAgo(1000, 6000);
    ASSERT_TRUE(driver.checkRemoteStatus());
    EXPECT_FALSE(holds())
        << "the login taken again, the value answered before the refusal is shown as holding";
}

TEST(RemoteEngineSession, TheStatusIsAskedEveryFiveSecondsAndAgainAtOnceAfterAFailure) {
    RemoteEnginePeer peer({});
    ASSERT_GT(peer.port, 0) << peer.failure();
    struct Case {
        uint32_t readAgo;
        uint32_t statusAgo;
        int errors;
        bool outOfReach;
        bool asked;
    } cases[] = {{1000, 6000, 0, false, true}, {1000, 4000, 0, false, false}, {40000, 6000, 0, false, true},
                 {40000, 30, 1, false, true},  {40000, 30, 1, true, false},   {40000, 6000, 1, true, true}};
    size_t before = 0;
    for (const Case& c : cases) {
        RemoteEngineClockedTvs driver;
        ASSERT_TRUE(remoteEngineConfigure(driver, peer.port, ""));
        driver.setTicksAgo(c.readAgo, c.statusAgo);
        driver.setErrors(c.errors);
        if (c.outOfReach)
            driver.setStatus(XCDriver::STATUS_TIMEOUT);
        EXPECT_TRUE(driver.checkRemoteStatus());
        const size_t now = peer.requests("status.xml digest-ok").size();
        EXPECT_EQ(now - before, c.asked ? 1u : 0u) << c.readAgo << " " << c.statusAgo << " " << c.errors;
        EXPECT_EQ(driver.getStatus(),
                  c.asked ? XCDriver::STATUS_OK
                          : (c.outOfReach ? XCDriver::STATUS_TIMEOUT : XCDriver::STATUS_NOINIT));
        before = now;
    }
    RemoteEngineClockedTvs refused;
    ASSERT_TRUE(remoteEngineConfigure(refused, peer.port, "", "<user>u</user><password>wrong</password>"));
    refused.setTicksAgo(1000, 6000);
    // A refusal is an answer (no error counted), but not an answering
    // server: the step ends, and goes no further while no status request
    // is due either.
    EXPECT_FALSE(refused.checkRemoteStatus());
    EXPECT_EQ(refused.getStatus(), XCDriver::STATUS_REFUSED);
    EXPECT_EQ(refused.getRefusedStatus(), 401);
    EXPECT_EQ(refused.getErrorCount(), 0);
    EXPECT_FALSE(refused.checkRemoteStatus());
    EXPECT_FALSE(XCDriverVirtualEngine::isAnsweringStatus(refused.getStatus()));
    RemoteEngineClockedTvs unreachable;
    ASSERT_TRUE(remoteEngineConfigure(unreachable, 1, ""));
    unreachable.setTicksAgo(1000, 6000);
    EXPECT_FALSE(unreachable.checkRemoteStatus());
    EXPECT_EQ(unreachable.getErrorCount(), 1);
}

// Set-up writes go to the remote device named after the first "." of the
// qualified id, with every parameter's name and value encoded, so none can
// add parameters of its own; a reset and an acknowledgement go to their
// services and count only when the remote server takes them.
TEST(RemoteEngineCommands, SetupWritesResetsAndAcknowledgements) {
    RemoteEnginePeer peer({"--put-status", "204"});
    ASSERT_GT(peer.port, 0) << peer.failure();
    XCDriverVirtualTVS driver(0);
    ASSERT_TRUE(remoteEngineConfigure(driver, peer.port, remoteEngineVariable("DEV1.VI1", "")));
    XmlDocument setup;
    ASSERT_TRUE(setup.parse("<deviceCfg><a>1</a></deviceCfg>"));
    EXPECT_EQ(driver.forwardWriteSetup({XCWString(L"a=1"), XCWString(L"b=2&id=other")}, &setup,
                                       XCWString(L"ENGINE1.device7")),
              404);
    EXPECT_EQ(
        peer.requests("writeSetup.xml"),
        (std::vector<std::string>{"PUT /services/devices/writeSetup.xml?id=device7&a=1&b=2%26id%3Dother none",
                                  "PUT /services/devices/writeSetup.xml?id=device7&a=1&b=2%26id%3Dother "
                                  "digest-ok"}));
    EXPECT_EQ(driver.forwardWriteSetup({}, &setup, XCWString(L"device7")), 0);
    EXPECT_EQ(driver.forwardWriteSetup({}, &setup, XCWString(L".device7")), 0);
    EXPECT_EQ(peer.requests("writeSetup.xml").size(), 2u);

    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(driver.getVariableHandle(L"DEV1.VI1", handle));
    EXPECT_TRUE(driver.resetVariable(handle));
    EXPECT_NE(peer.log().find("BODY <?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                              "<resetValues><id>DEV1.VI1</id></resetValues>"),
              std::string::npos)
        << peer.log();
    XCDriver::VariableHandle status = 0;
    ASSERT_TRUE(driver.getVariableHandle(L"STATUS", status));
    EXPECT_TRUE(driver.resetVariable(status));
    EXPECT_EQ(peer.requests("resetValues.xml digest-ok").size(), 1u) << "a variable of its own is reset here";

    XCHttpRequestHeader head;
    XCString words;
    EXPECT_EQ(driver.acknowledgeEvents(head, XCWString(L"EV-7"), words), 204);
    EXPECT_NE(peer.log().find("<eventsAck><id>EV-7</id></eventsAck>"), std::string::npos);
    RemoteEnginePeer refusing({"--put-status", "403"});
    ASSERT_GT(refusing.port, 0) << refusing.failure();
    XCDriverVirtualTVS refused(0);
    ASSERT_TRUE(remoteEngineConfigure(refused, refusing.port, ""));
    EXPECT_EQ(refused.acknowledgeEvents(head, XCWString(L"EV-7"), words), 403);
}

// A forced value on its way to the remote server holds up no local read.
TEST(RemoteEngineCommands, ALocalReadDoesNotWaitForAForcedValueInFlight) {
    RemoteEnginePeer peer({"--force-delay", "4000"});
    ASSERT_GT(peer.port, 0) << peer.failure();
    XCDriverVirtualTVS driver(0);
    ASSERT_TRUE(remoteEngineConfigure(driver, peer.port,
                                      remoteEngineVariable("A.DO1", "<hasForced>T</hasForced>") +
                                          remoteEngineVariable("A.VI1", "<hasScada>T</hasScada>")));
    XCDriver::VariableHandle forced = 0, read = 0;
    ASSERT_TRUE(driver.getVariableHandle(L"A.DO1", forced));
    ASSERT_TRUE(driver.getVariableHandle(L"A.VI1", read));
    ASSERT_TRUE(driver.forceVariableDouble(forced, 1.0));
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        driver.sendForcedVariables();
        sent.store(true);
    });
    // The PUT with its answer is in flight once the peer logged it.
    EXPECT_TRUE(
        waitUntil([&] { return !peer.requests("forceVariables.xml?id=A digest-ok").empty(); }, 20000));
    XCValue value;
    driver.getVariableValueByHandle(read, value);
    driver.getVariableStatusByHandle(read);
    EXPECT_FALSE(sent.load()) << "the read came after the answer";
    sender.join();
    EXPECT_TRUE(sent.load());
}

namespace {

// The outcomes of `count` forcings handed on at once, each from a thread
// of its own, in the order they were started.
// The driver over the peer, its one variable A.DO1 forceable.
bool remoteEngineConfigureForcing(XCDriverVirtualTVS& driver, int port) {
    return remoteEngineConfigure(driver, port, remoteEngineVariable("A.DO1", "<hasForced>T</hasForced>"));
}

// A.DO1 forced to 1, by its name on this server.
std::vector<std::pair<XCWString, XCWString>> remoteEngineForcingDO1() {
    return {{XCWString(L"ENG1.A.DO1"), XCWString(L"1")}};
}

std::vector<int> remoteEngineForcingsAtOnce(XCDriverVirtualTVS& driver,
                                            const std::vector<std::pair<XCWString, XCWString>>& forced,
                                            size_t count) {
    std::vector<int> outcomes(count, -100);
    std::vector<std::thread> callers;
    for (size_t i = 0; i < count; ++i)
        callers.emplace_back([&, i] {
            XCString words;
            std::vector<XCWString> made;
            outcomes[i] = driver.forwardForcedValues(forced, words, made);
        });
    for (std::thread& t : callers)
        t.join();
    return outcomes;
}

} // namespace

// Forcings handed on while the remote server is slow to answer the one
// before them: each waits its turn within its bound and, without it, is
// refused as held behind that one unanswered exchange (not as busy: nothing
// else went on) and sends nothing; the slow one is made, and the next one
// after it goes at once.
TEST(RemoteEngineCommands, ForcingsBehindASlowOneAreRefusedAsHeldAndSendNothing) {
    RemoteEnginePeer peer({"--force-delay", "5000"});
    ASSERT_GT(peer.port, 0) << peer.failure();
    XCDriverVirtualTVS driver(0);
    ASSERT_TRUE(remoteEngineConfigureForcing(driver, peer.port));
    const std::vector<std::pair<XCWString, XCWString>> forced = remoteEngineForcingDO1();
    std::atomic<int> slow{-100};
    std::thread first([&] {
        XCString words;
        std::vector<XCWString> made;
        slow.store(driver.forwardForcedValues(forced, words, made));
    });
    ASSERT_TRUE(
        waitUntil([&] { return !peer.requests("forceVariables.xml?id=A digest-ok").empty(); }, 20000));
    // Two behind it that wait their turn past its bound, two more behind
    // three callers once it has run past a second.
    const std::vector<int> outcomes = remoteEngineForcingsAtOnce(driver, forced, 4);
    EXPECT_EQ(outcomes, std::vector<int>(4, XCDriver::kForwardHeld));
    EXPECT_EQ(slow.load(), -100) << "the slow forcing was answered before the others were refused";
    first.join();
    EXPECT_EQ(slow.load(), 204);
    EXPECT_EQ(peer.requests("forceVariables.xml?id=A digest-ok").size(), 1u) << peer.log();
    XCString words;
    std::vector<XCWString> made;
    EXPECT_EQ(driver.forwardForcedValues(forced, words, made), 204);
    EXPECT_EQ(peer.requests("forceVariables.xml?id=A digest-ok").size(), 2u) << peer.log();
}

// Forcings behind a queue of forcings the remote server answers one after
// another (each within a second): those whose bound passes before their turn
// are refused as busy, never as held behind an unanswered exchange, since
// every exchange before them was answered; the others are made.
TEST(RemoteEngineCommands, ForcingsBehindAQueueOfAnsweredOnesAreRefusedAsBusy) {
    RemoteEnginePeer peer({"--force-delay", "700"});
    ASSERT_GT(peer.port, 0) << peer.failure();
    XCDriverVirtualTVS driver(0);
    ASSERT_TRUE(remoteEngineConfigureForcing(driver, peer.port));
    const std::vector<std::pair<XCWString, XCWString>> forced = remoteEngineForcingDO1();
    // Eight forcings of 0.7 s each: more than their 2 s bound lets through.
    const std::vector<int> outcomes = remoteEngineForcingsAtOnce(driver, forced, 8);
    const auto made = static_cast<size_t>(std::count(outcomes.begin(), outcomes.end(), 204));
    const auto busy =
        static_cast<size_t>(std::count(outcomes.begin(), outcomes.end(), XCDriver::kForwardBusy));
    EXPECT_EQ(made + busy, outcomes.size()) << ::testing::PrintToString(outcomes);
    EXPECT_GE(made, 1u);
    EXPECT_GE(busy, 1u) << ::testing::PrintToString(outcomes);
    EXPECT_EQ(peer.requests("forceVariables.xml?id=A digest-ok").size(), made) << peer.log();
}

// A remote server that hangs while the driver polls it: its poll's exchange
// holds the turn unanswered, and the first forcing after the hang is
// refused as held behind it (not as busy with other requests) and sends
// nothing.
TEST(RemoteEngineCommands, TheFirstForcingAfterAHangIsRefusedAsHeld) {
    ScratchFolder place;
    RemoteEnginePeer peer({"--hold", place.at("hold"), "--value", "A.DO1=0"});
    ASSERT_GT(peer.port, 0) << peer.failure();
    XCDriverVirtualTVS driver(0);
    ASSERT_TRUE(remoteEngineConfigureForcing(driver, peer.port));
    driver.setPacing(1, 50);
    ASSERT_EQ(driver.start(), 1);
    ASSERT_TRUE(waitUntil([&] { return driver.getStatus() == XCDriver::STATUS_OK; }, ceilingMs(60000)))
        << peer.log();
    place.write("hold", "");
    ASSERT_TRUE(waitUntil([&] { return peer.log().find("\nHELD ") != std::string::npos; }, ceilingMs(20000)))
        << peer.log();
    XCString words;
    std::vector<XCWString> made;
    const int outcome = driver.forwardForcedValues(remoteEngineForcingDO1(), words, made);
    std::remove(place.at("hold").c_str());
    EXPECT_EQ(outcome, XCDriver::kForwardHeld) << peer.log();
    EXPECT_TRUE(made.empty());
    driver.joinStop();
    EXPECT_TRUE(peer.requests("forceVariables.xml").empty()) << peer.log();
}

// A command the remote server took and left unanswered (its outcome
// unknown) leaves the values its device had unread, the time of the
// device's last reading kept, until the remote server answers again. The
// first step it answers reads back every variable of the device, whether
// or not a reader wants it (the forced output too, which no poll asks
// for), in as many requests as their length needs, and nothing of the
// other devices. The remote server is held (its answers wait) from the
// command on, so that the values are seen between the command and the
// read-back.
TEST(RemoteEngineCommands, ACommandOfUnknownOutcomeIsReadBackAtTheFirstAnsweringStep) {
    struct Case {
        bool reset;
        int more; // variables of the device besides its own four
    } cases[] = {{false, 0}, {true, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reset ? "reset" : "forcing");
        ScratchFolder place;
        // The command's answer comes after the driver's bound of 5 s.
        RemoteEnginePeer peer({"--force-delay", "8000", "--hold", place.at("hold"), "--value", "A.VI1=5",
                               "--value", "A.VI2=6", "--value", "A.DO1=1", "--value",
                               "A.VDTTM=02012027080000", "--value", "DEV2.VI1=7"});
        ASSERT_GT(peer.port, 0) << peer.failure();
        std::set<std::string> device = {"A.DO1", "A.VDTTM", "A.VI1", "A.VI2"};
        std::string variables =
            remoteEngineVariable("A.DO1", "<hasForced>T</hasForced>") +
            remoteEngineVariable("A.VDTTM", "<hasScada>T</hasScada>", "<units>#DATETIME</units>") +
            remoteEngineVariable("A.VI1", "<hasScada>T</hasScada>") +
            remoteEngineVariable("A.VI2", "<hasScada>T</hasScada>") +
            remoteEngineVariable("DEV2.VI1", "<hasScada>T</hasScada>");
        for (int i = 1; i <= c.more; ++i) {
            device.insert("A.X" + std::to_string(i));
            variables += remoteEngineVariable("A.X" + std::to_string(i), "<hasScada>T</hasScada>");
        }
        XCDriverVirtualTVS driver(0);
        ASSERT_TRUE(remoteEngineConfigure(driver, peer.port, variables));
        driver.setPacing(1, 50);
        ASSERT_EQ(driver.start(), 1);
        ASSERT_TRUE(waitUntil([&] { return driver.getStatus() == XCDriver::STATUS_OK; }, ceilingMs(60000)))
            << peer.log();
        // What the central read before the command, nobody reading since.
        XmlDocument before;
        ASSERT_TRUE(before.parse("<values><variable><id>A.VI1</id><value>4</value></variable>"
                                 "<variable><id>A.VI2</id><value>3</value></variable>"
                                 "<variable><id>A.VDTTM</id><value>01012027120000</value></variable>"
                                 "<variable><id>DEV2.VI1</id><value>2</value></variable></values>"));
        driver.parseValuesAnswer(before);
        XCDriver::VariableHandle vi1 = 0, vi2 = 0, lastReading = 0;
        ASSERT_TRUE(driver.getVariableHandle(L"A.VI1", vi1));
        ASSERT_TRUE(driver.getVariableHandle(L"A.VI2", vi2));
        ASSERT_TRUE(driver.getVariableHandle(L"A.VDTTM", lastReading));

        std::atomic<int> outcome{-100};
        std::thread command([&] {
            XCString words;
            std::vector<XCWString> made;
            outcome.store(c.reset ? driver.forwardResets({vi1}, words)
                                  : driver.forwardForcedValues(remoteEngineForcingDO1(), words, made));
        });
        const std::string put = c.reset ? "PUT /services/values/resetValues.xml digest-ok"
                                        : "PUT /services/devices/forceVariables.xml?id=A digest-ok";
        // The command holds the driver's exchange until its bound: nothing
        // else is asked before the remote server is held.
        const bool sent = waitUntil([&] { return !peer.requests(put).empty(); }, ceilingMs(20000));
        place.write("hold", "");
        command.join();
        ASSERT_TRUE(sent) << peer.log();
        ASSERT_EQ(outcome.load(), XCDriver::kForwardUnknown);

        auto read = [&](XCDriver::VariableHandle handle, double& number) {
            XCValue value;
            const bool valid = driver.getVariableStatusByHandle(handle) != 0;
            const bool got = driver.getVariableValueByHandle(handle, value);
            number = got ? value.getDouble() : -1.0;
            return valid && got;
        };
        double number = 0.0;
        EXPECT_FALSE(read(vi1, number)) << number;
        EXPECT_FALSE(read(vi2, number)) << number;
        EXPECT_TRUE(read(lastReading, number));
        EXPECT_DOUBLE_EQ(number, 1798804800.0) << "the last reading's time is kept";
        // The reader has gone: nothing of the device is wanted.
        for (const std::string& name : device) {
            XCWString wide;
            wide.assignFromNarrow(name.c_str());
            remoteEngineVariableOf(driver, wide.data())->setLastAccessTick(0);
        }
        std::remove(place.at("hold").c_str());

        // The variables named by the values requests after the command, in
        // turn, until every variable of the device was named.
        std::vector<std::vector<std::string>> asked;
        const auto readBack = [&] {
            asked.clear();
            const std::string log = peer.log();
            const size_t from = log.find("REQ " + put);
            std::set<std::string> named;
            for (const std::string& line : remoteRequestLines(
                     log.substr(from == std::string::npos ? log.size() : from), "values.xml")) {
                asked.emplace_back();
                const std::string target = line.substr(0, line.rfind(' '));
                for (size_t at = target.find("?var="); at != std::string::npos;) {
                    const size_t next = target.find("?var=", at + 5);
                    asked.back().push_back(
                        target.substr(at + 5, next == std::string::npos ? next : next - at - 5));
                    named.insert(asked.back().back());
                    at = next;
                }
                if (std::includes(named.begin(), named.end(), device.begin(), device.end()))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(waitUntil(readBack, ceilingMs(30000))) << peer.log();
        const std::vector<std::string> first = asked.empty() ? std::vector<std::string>() : asked.front();
        EXPECT_NE(std::find(first.begin(), first.end(), "A.DO1"), first.end())
            << "the first values request after the command is the read-back";
        for (const std::vector<std::string>& request : asked)
            for (const std::string& name : request)
                EXPECT_EQ(device.count(name), 1u) << name;
        if (c.more > 0) {
            EXPECT_GT(asked.size(), 1u) << "the read-back is split at the request's length";
        }
        // The value the remote server holds now, read back without a reader.
        bool valid = false;
        EXPECT_TRUE(waitUntil([&] { return remoteEngineNumber(driver, L"A.VI1", valid) == 5.0 && valid; },
                              ceilingMs(20000)));
        EXPECT_NE(remoteEngineVariableOf(driver, L"A.VI1")->getUpdateStamp(), 0);
        driver.joinStop();
    }
}

// A driver that, once armed, holds the remote server (the hold file) when
// its read-back has noted what is due and builds its requests, so that a
// test can let another command of unknown outcome come while it reads.
class RemoteEngineHeldReadBack : public XCDriverVirtualTVS {
public:
    RemoteEngineHeldReadBack() : XCDriverVirtualTVS(0) {}
    std::string holdFile;
    mutable std::atomic<bool> armed{false};
    mutable std::atomic<bool> held{false};

protected:
    int maxRequestLength() const override {
        if (armed.exchange(false)) {
            std::FILE* hold = std::fopen(holdFile.c_str(), "w");
            if (hold != nullptr)
                std::fclose(hold);
            held.store(true);
        }
        return XCDriverVirtualTVS::maxRequestLength();
    }
};

// A second command of unknown outcome to a device whose read-back is on its
// way leaves the device due: what the read-back got may be older than that
// command's effect, so the next read-back asks the device's values again.
TEST(RemoteEngineCommands, ACommandOfUnknownOutcomeDuringAReadBackIsReadBackAgain) {
    ScratchFolder place;
    RemoteEnginePeer peer({"--hold", place.at("hold"), "--value", "A.VI1=5", "--value", "A.DO1=1"});
    ASSERT_GT(peer.port, 0) << peer.failure();
    RemoteEngineHeldReadBack driver;
    driver.holdFile = place.at("hold");
    ASSERT_TRUE(remoteEngineConfigure(driver, peer.port,
                                      remoteEngineVariable("A.DO1", "<hasForced>T</hasForced>") +
                                          remoteEngineVariable("A.VI1", "<hasScada>T</hasScada>")));
    // The values requests answered (after the Digest challenge).
    const auto readBacks = [&] {
        size_t n = 0;
        for (const std::string& line : peer.requests("values.xml?var=A.DO1"))
            n += line.find("digest-ok") != std::string::npos ? 1 : 0;
        return n;
    };
    driver.dueReadBack(XCWString(L"A"));
    driver.armed.store(true);
    bool first = false;
    std::thread reading([&] { first = driver.readBackUnknownOutcomes(); });
    ASSERT_TRUE(waitUntil([&] { return driver.held.load(); }, ceilingMs(20000)));
    // Taken once the read-back asks (the driver's lock given back), and
    // before its answer comes (the remote server held).
    driver.dueReadBack(XCWString(L"A"));
    std::remove(place.at("hold").c_str());
    reading.join();
    EXPECT_TRUE(first);
    ASSERT_EQ(readBacks(), 1u) << peer.log();
    EXPECT_TRUE(driver.readBackUnknownOutcomes());
    EXPECT_EQ(readBacks(), 2u) << "the device was no longer due: " << peer.log();
    // Read back with nothing new since: nothing is due.
    EXPECT_TRUE(driver.readBackUnknownOutcomes());
    EXPECT_EQ(readBacks(), 2u) << peer.log();
}

// The application's unit set-up: a unit of the variable's own name first,
// then one of its magnitude's group, else (a unit set-up changed since) the
// variable's own format again.
TEST(RemoteEngineValues, TheUnitSetUpGivesTheDisplayFormat) {
    XCDriverVirtualTVS driver(0);
    ASSERT_TRUE(remoteEngineConfigure(
        driver, 1,
        remoteEngineVariable("D.P1", "",
                             "<units>#W</units><unitsFactor>3</unitsFactor><precision>1</precision>") +
            remoteEngineVariable("D.P2", "",
                                 "<units>#W</units><unitsFactor>3</unitsFactor><precision>1</precision>") +
            remoteEngineVariable("D.H", "",
                                 "<units>#HZ</units><unitsFactor>0</unitsFactor><precision>2</precision>")));
    XmlDocument earlier;
    ASSERT_TRUE(
        earlier.parse("<unitSetups><unit><name>D.H</name><factor>9</factor><decimals>4</decimals></unit>"
                      "</unitSetups>"));
    driver.applyUnits(earlier.getRoot());
    ASSERT_EQ(driver.findVariable(L"D.H")->getUseInfoConst()->getDisplayDecimals(), 4);
    XmlDocument units;
    ASSERT_TRUE(
        units.parse("<unitSetups><unit><name>AP-VA</name><factor>6</factor><decimals>3</decimals></unit>"
                    "<unit><name>D.P1</name><factor>0</factor><decimals>0</decimals></unit></unitSetups>"));
    driver.applyUnits(units.getRoot());
    struct Case {
        const wchar_t* name;
        int factor;
        int decimals;
    } cases[] = {{L"D.P1", 0, 0}, {L"D.P2", 6, 3}, {L"D.H", 0, 2}};
    for (const Case& c : cases) {
        const XCVSUseInfo* use = driver.findVariable(c.name)->getUseInfoConst();
        ASSERT_NE(use, nullptr);
        EXPECT_EQ(use->getDisplayUnitsFactor(), c.factor) << c.name;
        EXPECT_EQ(use->getDisplayDecimals(), c.decimals) << c.name;
    }
}

// Which qualified names a remote engine owns: with its own variables named
// after the remote device ("DEV1.VI1"), the name under the driver's name is
// its own; a remote device it has no variable of is not; a name qualified
// by the remote device is owned by that device's key.
TEST(RemoteEngineValues, OwnershipOfQualifiedNames) {
    XCDriverVirtualTVS driver(0);
    ASSERT_TRUE(remoteEngineConfigure(driver, 1, remoteEngineVariable("DEV1.VI1", "<hasScada>T</hasScada>")));
    const XCWString engineKey(L"ENG1"), deviceKey(L"ENG1.DEV1");
    struct OwnerCase {
        const wchar_t* name;
        const XCWString* key;
        bool owned;
    } cases[] = {{L"ENG1.DEV1.VI1", nullptr, true},     {L"ENG1.DEV1.VI1", &engineKey, true},
                 {L"ENG1.DEV9.VI1", nullptr, false},    {L"ENG1.STATUS", nullptr, true},
                 {L"ENG1.DEV9.VI1", &deviceKey, false}, {L"STATUS", nullptr, false}};
    for (const OwnerCase& c : cases)
        EXPECT_EQ(driver.isOwnerOfQualifiedName(XCWString(c.name), c.key), c.owned)
            << "case " << (&c - cases);
}
