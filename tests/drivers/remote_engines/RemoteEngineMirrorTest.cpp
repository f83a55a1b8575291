// The mirror of a remote server's configuration kept by a "TELVARO" driver
// with automaticVars, against the scripted server (remote_engine_peer.py
// serving files of a folder the test writes): the mirror file, the codes of
// the variables, the data files of renamed and vanished devices, the state
// id, and the selection, status and reports trees.

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../charge_points/ChargePointTestSupport.h"
#include "drivers/framework/DriverApplicationHooks.h"
#include "drivers/remote_engines/XCDriverVirtualTVS.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "RemoteEngineTestSupport.h"
#include "support/PeerProcess.h"
#include "support/ScratchFolder.h"
#include "support/TestText.h"
#include "../../tables/TableTestSupport.h"
#include "foundation/sys/ThreadSupport.h"

namespace {

// varCode of each mirrored variable id in the mirror file; an id mirrored
// twice fails the test.
std::map<std::string, std::string> remoteMirrorCodes(const RemoteMirrorPeer& peer) {
    std::map<std::string, std::string> out;
    XmlDocument aux;
    if (!aux.parse(peer.folder.read("cfg/E1.xaux").c_str()) || !aux.hasRoot())
        return out;
    for (auto d = aux.getRoot()->childrenBegin(); d != aux.getRoot()->childrenEnd(); ++d) {
        const XmlNode* variables = (*d)->findNode(L"variables");
        if (variables == nullptr)
            continue;
        for (auto v = variables->childrenBegin(); v != variables->childrenEnd(); ++v) {
            XCString id, code;
            (*v)->getChildTextUtf8(id, L"id", "");
            (*v)->getChildTextUtf8(code, L"varCode", "");
            if (!out.emplace(id.data(), code.data()).second)
                ADD_FAILURE() << id.data() << " is mirrored twice (codes " << out[id.data()] << " and "
                              << code.data() << ")";
        }
    }
    return out;
}

// The standard variable file of a fresh mirror: A1's two flagged variables
// and DEV2's one; A1.VI3 carries no flag and is not mirrored.
void remoteMirrorServeFirst(const RemoteMirrorPeer& peer) {
    peer.serve("guids.xml", remoteMirrorGuids("g1"));
    peer.serve("devicesSelectionInfo.xml", remoteMirrorSelection({{"A1", "G1"}, {"DEV2", "G2"}}));
    peer.serve("varInfo.xml@A1", "<varInfo>" + remoteMirrorVar("A1.VI1", "<hasGSTD>T</hasGSTD>") +
                                     remoteMirrorVar("A1.VI2", "<hasScada>T</hasScada>") +
                                     remoteMirrorVar("A1.VI3", "") + "</varInfo>");
    peer.serve("varInfo.xml@DEV2",
               "<varInfo>" + remoteMirrorVar("DEV2.VI1", "<hasScada>T</hasScada>") + "</varInfo>");
}

int remoteMirrorInt(const std::string& text) {
    return text.empty() ? -1 : std::stoi(text);
}

} // namespace

// A remote device renamed under the same guid keeps its variables' codes;
// its data files take the new name and lose their index files; a device no
// longer listed leaves the mirror and its files are put aside; a new
// variable takes the next code. Files of a device whose name only begins
// like the renamed one stay.
TEST(RemoteEngineMirror, CodesSurviveARenameAndTheDataFilesFollowTheDevice) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    remoteMirrorServeFirst(peer);
    RemoteMirrorDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    ASSERT_TRUE(driver.stepUntil([&] { return peer.folder.exists("cfg/E1.xaux"); })) << peer.log();
    std::map<std::string, std::string> first = remoteMirrorCodes(peer);
    // The flagged variables and each device's status and time of its last
    // reading, which the remote server's list leaves out.
    ASSERT_EQ(first.size(), 7u) << peer.folder.read("cfg/E1.xaux");
    EXPECT_EQ(first.count("A1.VI3"), 0u);
    for (const char* standard : {"A1.STATUS", "DEV2.STATUS", "A1.VDTTM", "DEV2.VDTTM"})
        EXPECT_EQ(first.count(standard), 1u) << standard;
    std::set<std::string> codes;
    for (const auto& entry : first)
        codes.insert(entry.second);
    EXPECT_EQ(codes.size(), 7u) << "every variable has a code of its own";
    EXPECT_NE(driver.findVariable(L"A1.VI1"), nullptr);
    XmlDocument aux;
    ASSERT_TRUE(aux.parse(peer.folder.read("cfg/E1.xaux").c_str()));
    EXPECT_TRUE(aux.getRoot()->childTextEquals(L"device/variables/variable/name", L"A1.VI1"))
        << "the display text of the remote description";
    const int lastVarCode = aux.getRoot()->getChildInt(L"lastVarCode", -1);
    EXPECT_EQ(lastVarCode, remoteMirrorInt(first["DEV2.VDTTM"]) + 1);

    const char* const files[] = {"cfg/2024/03/ENG1.A1 03-2024.std", "cfg/2024/03/ENG1.A1 03-2024.istd",
                                 "cfg/2024/03/ENG1.A10 03-2024.std", "cfg/2024/03/ENG1.DEV2 03-2024.std",
                                 "cfg/2024/03/__del00__ENG1.DEV2 03-2024.std"};
    for (const char* file : files)
        peer.folder.write(file, "data");

    peer.serve("guids.xml", remoteMirrorGuids("g2"));
    peer.serve("devicesSelectionInfo.xml", remoteMirrorSelection({{"B2", "G1"}}));
    // This list names the device's own time of its last reading: it is
    // mirrored once, as listed.
    peer.serve("varInfo.xml@B2", "<varInfo>" + remoteMirrorVar("B2.VI2", "<hasScada>T</hasScada>") +
                                     remoteMirrorVar("B2.VI4", "<hasEvent>T</hasEvent>") +
                                     remoteMirrorVar("B2.VDTTM", "<hasScada>T</hasScada>") +
                                     remoteMirrorVar("B2.VI1", "<hasGSTD>T</hasGSTD>") + "</varInfo>");
    ASSERT_TRUE(driver.stepUntil([&] { return remoteMirrorCodes(peer).count("B2.VI1") == 1; })) << peer.log();
    std::map<std::string, std::string> second = remoteMirrorCodes(peer);
    EXPECT_EQ(second.size(), 5u);
    EXPECT_EQ(second["B2.STATUS"], first["A1.STATUS"]);
    EXPECT_EQ(second["B2.VDTTM"], first["A1.VDTTM"]);
    EXPECT_EQ(second["B2.VI1"], first["A1.VI1"]);
    EXPECT_EQ(second["B2.VI2"], first["A1.VI2"]);
    EXPECT_EQ(remoteMirrorInt(second["B2.VI4"]), lastVarCode);
    EXPECT_EQ(second.count("DEV2.VI1"), 0u);
    EXPECT_NE(driver.findVariable(L"B2.VI4"), nullptr);
    EXPECT_EQ(driver.findVariable(L"A1.VI1"), nullptr);
    EXPECT_EQ(driver.findVariable(L"DEV2.VI1"), nullptr);

    EXPECT_EQ(peer.folder.read("cfg/2024/03/ENG1.B2 03-2024.std"), "data");
    EXPECT_FALSE(peer.folder.exists("cfg/2024/03/ENG1.A1 03-2024.std"));
    EXPECT_FALSE(peer.folder.exists("cfg/2024/03/ENG1.A1 03-2024.istd"));
    EXPECT_FALSE(peer.folder.exists("cfg/2024/03/ENG1.B2 03-2024.istd"));
    EXPECT_TRUE(peer.folder.exists("cfg/2024/03/ENG1.A10 03-2024.std"));
    EXPECT_TRUE(peer.folder.exists("cfg/2024/03/__del00__ENG1.DEV2 03-2024.std"));
    EXPECT_EQ(peer.folder.read("cfg/2024/03/__del01__ENG1.DEV2 03-2024.std"), "data");
    EXPECT_FALSE(peer.folder.exists("cfg/2024/03/ENG1.DEV2 03-2024.std"));
}

// Remote device names name local files: a name that could reach another
// folder or match other files is not mirrored, and a mirrored device that
// takes such a name keeps its mirror and its files.
TEST(RemoteEngineMirror, ADeviceNameThatCouldLeaveItsFilesIsNotMirrored) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    remoteMirrorServeFirst(peer);
    RemoteMirrorDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    ASSERT_TRUE(driver.stepUntil([&] { return peer.folder.exists("cfg/E1.xaux"); })) << peer.log();
    peer.folder.write("cfg/2024/03/ENG1.A1 03-2024.std", "a1");
    peer.folder.write("cfg/2024/03/ENG1.DEV2 03-2024.std", "dev2");

    const char* const names[] = {"x/y", "..", "../up", "A*", "A?", "A[1]", "tab\tname", ".hidden"};
    std::vector<std::pair<std::string, std::string>> listed;
    // A1 takes the first of the names; every other name is a new device.
    listed.push_back({"x/y", "G1"});
    listed.push_back({"DEV2", "G2"});
    for (size_t i = 1; i < sizeof(names) / sizeof(names[0]); ++i) {
        std::string name = names[i];
        listed.push_back({name, "N" + std::to_string(i)});
    }
    peer.serve("guids.xml", remoteMirrorGuids("g2"));
    peer.serve("devicesSelectionInfo.xml", remoteMirrorSelection(listed));
    ASSERT_TRUE(driver.stepUntil([&] { return peer.count("id=DEV2") >= 2; })) << peer.log();
    const std::string aux = peer.folder.read("cfg/E1.xaux");
    EXPECT_EQ(aux.find("<name>x/y</name>"), std::string::npos) << aux;
    for (const char* name : names)
        EXPECT_EQ(peer.count(std::string("id=") + name), 0) << name;
    EXPECT_NE(aux.find("<name>A1</name>"), std::string::npos) << aux;
    EXPECT_EQ(remoteMirrorCodes(peer).count("A1.VI1"), 1u);
    EXPECT_EQ(peer.folder.read("cfg/2024/03/ENG1.A1 03-2024.std"), "a1");
    EXPECT_EQ(peer.folder.read("cfg/2024/03/ENG1.DEV2 03-2024.std"), "dev2");
    EXPECT_FALSE(peer.folder.exists("cfg/2024/03/__del00__ENG1.A1 03-2024.std"));
    EXPECT_FALSE(peer.folder.exists("cfg/x"));
}

// The new state id is taken only once the rebuild it asked for succeeded:
// a remote server failing mid-rebuild is rebuilt from at the next check.
TEST(RemoteEngineMirror, TheStateIdIsKeptOnlyAfterASuccessfulRebuild) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    remoteMirrorServeFirst(peer);
    peer.serve("devicesSelectionInfo.xml.status", "500\n200\n");
    RemoteMirrorDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    driver.refreshRemoteState();
    EXPECT_EQ(peer.count("notDeviceType"), 1);
    EXPECT_FALSE(peer.folder.exists("cfg/E1.xaux"));
    EXPECT_TRUE(driver.getEngineStateId().isEmpty());
    EXPECT_EQ(driver.getErrorCount(), 1);
    ASSERT_TRUE(driver.stepUntil([&] { return peer.folder.exists("cfg/E1.xaux"); })) << peer.log();
    EXPECT_EQ(peer.count("notDeviceType"), 2);
    EXPECT_TRUE(driver.getEngineStateId().equals(L"c1.e1.v1.a1.g1.t1"));
    EXPECT_EQ(driver.getErrorCount(), 0);
    XmlDocument aux;
    ASSERT_TRUE(aux.parse(peer.folder.read("cfg/E1.xaux").c_str()));
    EXPECT_TRUE(aux.getRoot()->childTextEquals(L"engineStateId", L"c1.e1.v1.a1.g1.t1"));
    // The same id again: no further rebuild.
    const int guidsAsked = peer.count("guids.xml");
    ASSERT_TRUE(driver.stepUntil([&] { return peer.count("guids.xml") > guidsAsked; }));
    EXPECT_EQ(peer.count("notDeviceType"), 2);
}

// Bad answers: a refused state id counts as unchanged; a device list
// without devices fails the import; a device whose variable information
// fails keeps the variables it had, and the next check rebuilds again.
TEST(RemoteEngineMirror, BadAnswersKeepTheMirrorAsItWas) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    remoteMirrorServeFirst(peer);
    peer.serve("guids.xml.status", "401\n");
    RemoteMirrorDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    driver.refreshRemoteState();
    EXPECT_EQ(peer.count("guids.xml"), 1);
    EXPECT_EQ(peer.count("notDeviceType"), 0);
    EXPECT_EQ(driver.getErrorCount(), 0);

    peer.serve("guids.xml.status", "200\n");
    peer.serve("devicesSelectionInfo.xml", remoteMirrorSelection({}));
    ASSERT_TRUE(driver.stepUntil([&] { return peer.count("notDeviceType") >= 1; })) << peer.log();
    EXPECT_FALSE(peer.folder.exists("cfg/E1.xaux"));
    EXPECT_TRUE(driver.getEngineStateId().isEmpty());
    EXPECT_EQ(driver.getErrorCount(), 1);

    remoteMirrorServeFirst(peer);
    ASSERT_TRUE(driver.stepUntil([&] { return peer.folder.exists("cfg/E1.xaux"); })) << peer.log();
    const std::map<std::string, std::string> before = remoteMirrorCodes(peer);

    peer.serve("guids.xml", remoteMirrorGuids("g3"));
    peer.serve("varInfo.xml@A1.status", "500\n");
    peer.serve("varInfo.xml@DEV2", "<varInfo>" + remoteMirrorVar("DEV2.VI1", "<hasScada>T</hasScada>") +
                                       remoteMirrorVar("DEV2.VI5", "<hasScada>T</hasScada>") + "</varInfo>");
    ASSERT_TRUE(driver.stepUntil([&] { return remoteMirrorCodes(peer).count("DEV2.VI5") == 1; }))
        << peer.log();
    std::map<std::string, std::string> after = remoteMirrorCodes(peer);
    EXPECT_EQ(after["A1.VI1"], before.at("A1.VI1"));
    EXPECT_EQ(after["A1.VI2"], before.at("A1.VI2"));
    EXPECT_NE(driver.findVariable(L"A1.VI1"), nullptr);
    EXPECT_TRUE(driver.getEngineStateId().isEmpty());
    // Without an id the next check rebuilds again.
    const int imports = peer.count("notDeviceType");
    ASSERT_TRUE(driver.stepUntil([&] { return peer.count("notDeviceType") > imports; })) << peer.log();
}

namespace {

std::vector<std::string> remoteMirrorTexts(const XmlNode* parent, const wchar_t* element,
                                           const wchar_t* child) {
    std::vector<std::string> out;
    for (auto it = parent->childrenBegin(); it != parent->childrenEnd(); ++it)
        if ((*it)->getName().equals(element)) {
            XCString text;
            (*it)->getChildTextUtf8(text, child, "");
            out.push_back(text.data());
        }
    return out;
}

} // namespace

// What the remote server mirrors of this one comes back under composed
// names: a device whose guid names a local driver in any of its parts is
// removed, its prefix is collected, and a faulty local driver turns the
// list's image into STATUS_OK_ERROR. A report whose id ends with a local
// report's name goes the same way.
TEST(RemoteEngineMirror, WhatTheRemoteServerMirrorsOfThisOneIsPruned) {
    ScratchFolder folder;
    folder.makeDirs("cfg");
    folder.write("cfg/MONTHLY.main.xrpt", "<report/>");
    ChargeTestSettings settings(folder.at("cfg"));
    RemoteMirrorDriver local;
    ASSERT_TRUE(remoteMirrorConfigure(local, 1));
    local.setId(L"L9");
    local.setName(L"LOCAL1");
    local.registerName();
    local.setStatus(XCDriver::STATUS_TIMEOUT);
    RemoteMirrorDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, 1));

    XmlDocument list;
    ASSERT_TRUE(list.parse("<devices><imageId>STATUS_OK</imageId>"
                           "<device><guid>E2.L9</guid></device>"
                           "<device><guid>PLAIN</guid></device>"
                           "<device><guid>X.LOCAL1.Y</guid></device>"
                           "<device><guid></guid><id>E2.NOBODY</id></device>"
                           "<group><device><id>E3.L9</id></device><device><guid>KEEP</guid></device></group>"
                           "</devices>"));
    std::vector<XCWString> prefixes;
    driver.pruneLoopedDevices(list.getRoot(), prefixes);
    EXPECT_EQ(remoteMirrorTexts(list.getRoot(), L"device", L"guid"), (std::vector<std::string>{"PLAIN", ""}));
    EXPECT_TRUE(list.getRoot()->childTextEquals(L"imageId", L"STATUS_OK_ERROR"));
    EXPECT_EQ(remoteMirrorTexts(list.getRoot()->findNode(L"group"), L"device", L"guid"),
              (std::vector<std::string>{"KEEP"}));
    ASSERT_EQ(prefixes.size(), 3u);
    EXPECT_TRUE(prefixes[0].equals(L"E2"));
    EXPECT_TRUE(prefixes[1].equals(L"X"));
    EXPECT_TRUE(prefixes[2].equals(L"E3"));

    XmlDocument reports;
    ASSERT_TRUE(reports.parse("<tree><leaf><id>E2.MONTHLY</id></leaf>"
                              "<leaf><id>E2.OTHER</id></leaf>"
                              "<leaf><id>E5.LOCAL1.R</id><leaf><id>R7</id></leaf></leaf></tree>"));
    std::vector<XCWString> reportPrefixes;
    driver.pruneLoopedReports(reports.getRoot(), reportPrefixes);
    XCString text;
    reports.toString(text, false);
    EXPECT_STREQ(text.data(),
                 "<tree><leaf><id>E2.OTHER</id></leaf><leaf><leaf><id>R7</id></leaf></leaf></tree>");
    ASSERT_EQ(reportPrefixes.size(), 1u);
    EXPECT_TRUE(reportPrefixes[0].equals(L"E2"));
}

// The selection tree: remote devices under local names, the system device
// and devices missing from the list taken out of the tree; a request for
// GSTD lists only the devices that can give it, with the logger kinds the
// request did not ask for taken out.
TEST(RemoteEngineMirror, TheSelectionTreeOffersTheRemoteDevicesUnderLocalNames) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    remoteMirrorServeFirst(peer);
    peer.serve("devicesSelectionInfo.xml",
               "<devicesSelectionInfo><deviceId>d1</deviceId><eventId>e1</eventId>"
               "<calculatedVariablesId>c1</calculatedVariablesId><devices>"
               "<device><id>A1</id><guid>G1</guid><type>GMODBUS</type><logger><GSTD>T</GSTD><TEVE>T</TEVE>"
               "<GARM>T</GARM></logger><directVars><TEVE>A1.EV</TEVE></directVars>"
               "<directVarsFlags><TEVE>T</TEVE></directVarsFlags></device>"
               "<device><id>DEV2</id><guid>G2</guid><type>GMODBUS</type><scada>T</scada></device>"
               "<device><id>R$SYS</id><guid>R$SYS</guid><type>R$SYS</type><scada>T</scada></device>"
               "</devices><root><name/><device><id>A1</id></device>"
               "<group><name>g</name><device><id>R$SYS</id></device></group>"
               "<group><name>h</name><device><id>GHOST</id></device><device><id>DEV2</id></device></group>"
               "</root></devicesSelectionInfo>");
    RemoteMirrorDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    ASSERT_TRUE(driver.stepUntil([&] { return peer.count("type=GARM") >= 1; })) << peer.log();

    struct Case {
        const char* what;
        uint64_t mask;
        std::vector<std::string> listed;
        std::vector<std::string> tree;
    } cases[] = {
        {"GSTD", uint64_t(1) << 6, {"ENG1.A1"}, {"ENG1.A1"}},
        {"SCADA", uint64_t(1) << 4, {"ENG1.DEV2"}, {"ENG1.DEV2"}},
        {"FORCED", uint64_t(1) << 3, {}, {}},
    };
    for (const Case& c : cases) {
        XmlDocument out;
        XmlNode* element = out.createRoot(L"devices")->addChild(L"device");
        XmlNode* list = out.getRoot();
        const uint32_t words[2] = {static_cast<uint32_t>(c.mask), static_cast<uint32_t>(c.mask >> 32)};
        driver.writeClientDescription(element, list, words);
        std::vector<std::string> ids = remoteMirrorTexts(list, L"device", L"id");
        ids.erase(ids.begin()); // the driver's own element
        EXPECT_EQ(ids, c.listed) << c.what;

        XmlDocument groups;
        XmlNode* holder = groups.createRoot(L"device");
        driver.writeIdIfSelectable(holder, &c.mask);
        std::vector<const XmlNode*> queue{holder};
        for (size_t i = 0; i < queue.size(); ++i)
            for (auto it = queue[i]->childrenBegin(); it != queue[i]->childrenEnd(); ++it)
                queue.push_back(*it);
        std::vector<std::string> treeIds;
        for (size_t i = 1; i < queue.size(); ++i)
            if (queue[i]->getName().equals(L"device")) {
                XCString id;
                queue[i]->getChildTextUtf8(id, L"id", "");
                treeIds.push_back(id.data());
            }
        EXPECT_EQ(treeIds, c.tree) << c.what;
    }

    // The GSTD copy keeps its GSTD logger, loses TEVE (named in its
    // directVarsFlags) and keeps GARM only as "F".
    XmlDocument out;
    XmlNode* list = out.createRoot(L"devices");
    const uint32_t gstd[2] = {1u << 6, 0};
    driver.writeClientDescription(list->addChild(L"device"), list, gstd);
    const XmlNode* copy = nullptr;
    for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it)
        if ((*it)->childTextEquals(L"id", L"ENG1.A1"))
            copy = *it;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->childTextEquals(L"guid", L"E1.G1"));
    EXPECT_TRUE(copy->childTextEquals(L"logger/GSTD", L"T"));
    EXPECT_EQ(copy->findNode(L"logger/TEVE"), nullptr);
    EXPECT_TRUE(copy->childTextEquals(L"logger/GARM", L"F"));
    EXPECT_TRUE(copy->childTextEquals(L"directVars/TEVE", L"ENG1.A1.EV"));

    XmlDocument remote;
    ASSERT_TRUE(driver.writeRemoteDeviceXml(XCWString(L"A1"), remote));
    EXPECT_TRUE(remote.getRoot()->childTextEquals(L"id", L"E1.G1"));
    EXPECT_TRUE(remote.getRoot()->childTextEquals(L"name", L"ENG1.A1"));
    XmlDocument byGuid;
    ASSERT_TRUE(driver.writeRemoteDeviceXml(XCWString(L"G2"), byGuid));
    EXPECT_TRUE(byGuid.getRoot()->childTextEquals(L"name", L"ENG1.DEV2"));
    XmlDocument none;
    EXPECT_FALSE(driver.writeRemoteDeviceXml(XCWString(L"R$SYS"), none));
}

// Device information is asked for many devices per request: an id whose
// addition takes the path past 3000 characters ends its request, and every
// id is asked for once.
TEST(RemoteEngineMirror, DeviceInformationIsAskedInRequestsOfAtMostOneIdPastTheLimit) {
    RemoteMirrorDriver driver;
    struct Case {
        size_t ids;
        size_t idLength;
        std::vector<size_t> perRequest;
    } cases[] = {{250, 20, {124, 124, 2}}, {1, 5, {1}}, {0, 5, {}}, {124, 20, {124}}, {125, 20, {124, 1}}};
    for (const Case& c : cases) {
        std::vector<XCWString> ids;
        for (size_t i = 0; i < c.ids; ++i) {
            std::wstring id = std::to_wstring(i);
            id.insert(0, c.idLength - id.size(), L'x');
            ids.push_back(XCWString(id.c_str()));
        }
        const std::vector<XCString> paths = driver.deviceInfoRequests(ids);
        std::vector<size_t> counts;
        size_t total = 0;
        for (const XCString& path : paths) {
            const std::string text = path.data();
            size_t n = 0;
            for (size_t at = text.find("id="); at != std::string::npos; at = text.find("id=", at + 1))
                ++n;
            counts.push_back(n);
            total += n;
            EXPECT_EQ(text.rfind("/services/devices/deviceInfo.xml?id=", 0), 0u) << text.substr(0, 60);
        }
        EXPECT_EQ(counts, c.perRequest) << c.ids << " ids";
        EXPECT_EQ(total, c.ids);
        if (c.ids == 250) {
            EXPECT_EQ(paths[0].length(), 3008);
        }
    }
}

// The status tree and device documents come with local ids; a tree whose
// id stays takes only the new status images; asking by driver makes the
// next refresh a full one. The reports tree gets local ids except on its
// structure nodes.
TEST(RemoteEngineMirror, StatusTreeDeviceDocumentsAndReportsTreeCarryLocalIds) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    remoteMirrorServeFirst(peer);
    auto statusTree = [](const std::string& image) {
        return "<statusTree><id>T1</id><devices><device><id>DEVA</id><type>GMODBUS</type></device></devices>"
               "<root><node><id>DEVA</id><imageId>" +
               image + "</imageId></node></root><image><imageId>" + image +
               "</imageId><image64>AAA</image64></image></statusTree>";
    };
    peer.serve("statusTree.xml", statusTree("STATUS_OK"));
    peer.serve("devices.xml",
               "<devices><device><id>DEVA</id></device><device><id>DEVB</id></device></devices>");
    peer.serve("deviceInfo.xml",
               "<devices><device><id>DEVA</id><name>A</name><image><imageId>IMG1</imageId></image></device>"
               "<image><imageId>IMG1</imageId><image64>QUJD</image64></image>"
               "<image><imageId>IMG1</imageId><image64>other</image64></image></devices>");
    peer.serve("information.xml",
               "<tree><leaf><id>N1</id><image><imageId>NODE</imageId></image><text><textStr>Folder</textStr>"
               "</text><leaf><id>MONTHLY</id><image><imageId>RESOURCE</imageId></image><text><textStr>Monthly"
               "</textStr></text></leaf></leaf></tree>");
    RemoteMirrorDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    driver.resetStatusTree(); // as a start does
    driver.makeStatusDue();
    std::map<XCWString, XCString> images;
    XCString view;
    ASSERT_TRUE(driver.stepUntil([&] {
        driver.writeViewXml(view, XCWString(L"E1.DEVA"), images);
        return !view.isEmpty();
    })) << peer.log();
    EXPECT_EQ(peer.count("deviceInfo.xml?id=DEVA&id=DEVB"), 1) << peer.log();
    EXPECT_NE(std::string(view.data()).find("<id>E1.DEVA</id>"), std::string::npos) << view.data();
    // The device as a local one is written into an answer's "devices", named
    // as its variables are here.
    EXPECT_EQ(std::string(view.data()).rfind("<device>", 0), 0u) << view.data();
    EXPECT_NE(std::string(view.data()).find("<name>ENG1.A</name>"), std::string::npos) << view.data();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_STREQ(images.begin()->second.data(), "QUJD");

    XmlDocument reports;
    driver.writeTreeXml(reports);
    ASSERT_TRUE(reports.hasRoot()) << peer.log();
    EXPECT_TRUE(reports.getRoot()->childTextEquals(L"leaf/id", L"N1"));
    EXPECT_TRUE(reports.getRoot()->childTextEquals(L"leaf/leaf/id", L"E1.MONTHLY"));
    EXPECT_TRUE(reports.getRoot()->childTextEquals(L"leaf/leaf/fullname", L"ENG1.Monthly"));

    // A question for the status images asks for a fresh tree: the first is
    // a full one.
    XCString nodes;
    driver.writeImagesStatusXml(nodes);
    XCString devices;
    ASSERT_TRUE(driver.stepUntil([&] {
        devices = "";
        return driver.writeDevicesXml(devices, false);
    })) << peer.log();
    EXPECT_STREQ(devices.data(), "<device><id>E1.DEVA</id><type>GMODBUS</type></device>");
    EXPECT_EQ(peer.count("info=ALL&type=BYCONNECTION"), 1);

    // The same tree id: only the status images change.
    peer.serve("statusTree.xml", statusTree("STATUS_TIMEOUT"));
    int whole = 1;
    ASSERT_TRUE(driver.stepUntil(
        [&] {
            sleepMs(500);
            nodes = "";
            whole = driver.writeImagesStatusXml(nodes);
            return whole == 0;
        },
        40))
        << peer.log();
    EXPECT_NE(std::string(nodes.data()).find("STATUS_TIMEOUT"), std::string::npos);
    EXPECT_GE(peer.count("info=VALUES&type=BYCONNECTION"), 1);
    EXPECT_EQ(peer.count("info=ALL&type=BYCONNECTION"), 1);

    // By driver now: the next refresh is a full one of that type.
    devices = "";
    driver.writeDevicesXml(devices, true);
    ASSERT_TRUE(driver.stepUntil(
        [&] {
            sleepMs(500);
            return peer.count("info=ALL&type=BYDRIVER") == 1;
        },
        40))
        << peer.log();
}

// A mirror file that does not parse leaves the driver without mirrored
// variables and with the default selection tree until the next import.
TEST(RemoteEngineMirror, AMalformedMirrorFileIsTakenAsNoMirror) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    peer.folder.write("cfg/E1.xaux",
                      "<cfg><device><name>A1</name><guid>G1</guid><variables><variable><id>A1.VI1");
    remoteMirrorServeFirst(peer);
    RemoteMirrorDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    EXPECT_EQ(driver.findVariable(L"A1.VI1"), nullptr);
    XmlDocument out;
    XmlNode* list = out.createRoot(L"devices");
    const uint32_t all[2] = {0xFFFFFFFFu, 3u};
    driver.writeClientDescription(list->addChild(L"device"), list, all);
    EXPECT_EQ(list->childCount(), 1) << "the driver alone";
    ASSERT_TRUE(driver.stepUntil([&] { return remoteMirrorCodes(peer).size() == 7; })) << peer.log();
    EXPECT_NE(driver.findVariable(L"A1.VI1"), nullptr);
}

// Local reads by handle while the mirror is rebuilt over and over never
// meet a variable that is being replaced (run under the sanitizers).
TEST(RemoteEngineMirror, ReadsDuringRebuildsNeverMeetReplacedVariables) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    remoteMirrorServeFirst(peer);
    RemoteMirrorDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    ASSERT_TRUE(driver.stepUntil([&] { return peer.folder.exists("cfg/E1.xaux"); })) << peer.log();
    std::atomic<bool> done(false);
    std::atomic<int> reads(0);
    std::thread reader([&] {
        while (!done.load()) {
            for (const wchar_t* name : {L"A1.VI1", L"A1.VI2", L"DEV2.VI1", L"STATUS"}) {
                XCDriver::VariableHandle handle;
                if (!driver.getVariableHandle(name, handle))
                    continue;
                XCValue value;
                driver.getVariableValueByHandle(handle, value);
                driver.getVariableStatusByHandle(handle);
                VariableInfo info;
                driver.getVariableInfoByHandle(handle, info);
                reads.fetch_add(1);
            }
        }
    });
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(driver.resynchronizeConfiguration(), 2);
    done.store(true);
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_NE(driver.findVariable(L"A1.VI1"), nullptr);
}

namespace {

// This server's own events and groups for the loop pruning, and a count of
// the events stamps renewed.
class RemoteInfoHooks : public DriverApplicationHooks {
public:
    bool setDeviceDriverType(const XCWString&, const wchar_t*) override { return false; }
    void renewDevicesTreeStamp() override {}
    void renewResourceStamp(int kind) override { renewed[kind] += 1; }
    bool isOwnEvent(const XCGuid& id) const override { return id == XCGuid().parse(kRemoteInfoOwnGuid); }
    bool isOwnEventsGroup(const XCGuid& id) const override {
        return id == XCGuid().parse(kRemoteInfoOwnGuid);
    }
    bool loadImageAsBase64(XCString& out, const XCWString& fileName) const override {
        out = XCString("aWNvbg==");
        return fileName.length() > 0;
    }
    static constexpr const wchar_t* kRemoteInfoOwnGuid = L"0A0B0C0D-1111-2222-3333-444455556666";
    std::map<int, int> renewed;
};

class RemoteInfoHooksScope {
public:
    RemoteInfoHooksScope() : previous(driverApplicationHooks()) { installDriverApplicationHooks(&hooks); }
    ~RemoteInfoHooksScope() { installDriverApplicationHooks(previous); }
    RemoteInfoHooks hooks;

private:
    DriverApplicationHooks* previous;
};

class RemoteInfoDriver : public RemoteMirrorDriver {
public:
    void announceNewEvents() { eventsReloadNeeded = true; }
};

std::string remoteInfoText(const XmlNode* node) {
    XCString text;
    if (node != nullptr)
        node->writeTo(text);
    return text.data() != nullptr ? text.data() : "";
}

// B's events information: a group, a grouped and an ungrouped event of its
// own, an event that is this server's own mirrored back, one mirrored
// through a local driver, and one a third server gave B.
const char kRemoteInfoEvents[] =
    "<systemEvents><id>e1</id><eventsGroups>"
    "<eventsGroup><id>G1</id><name>Alarms</name></eventsGroup>"
    "<eventsGroup><id>E7.0A0B0C0D-1111-2222-3333-444455556666</id><name>ENGA.Mine</name></eventsGroup>"
    "</eventsGroups><events>"
    "<event><id>EA</id><name>High</name><eventsGroups><eventsGroup>G1</eventsGroup></eventsGroups>"
    "<notify>T</notify></event>"
    "<event><id>EB</id><name>Low</name><eventsGroups/></event>"
    "<event><id>E7.0A0B0C0D-1111-2222-3333-444455556666</id><name>ENGA.Own</name></event>"
    "<event><id>E9.ENG1.EX</id><name>Through</name></event>"
    "<event><id>T3.X.EC</id><name>T3.Far</name></event>"
    "</events></systemEvents>";

} // namespace

// The events information: what is this server's own goes, ids and names
// become local, the look-ups and writers answer from it, the ungrouped
// events come under one default group; an unchanged answer renews no stamp
// but is kept in the mirror file.
TEST(RemoteEngineEvents, RemoteEventsAreMirroredWithLocalIdsAndWithoutThisServersOwn) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    RemoteInfoHooksScope hooks;
    peer.folder.write("cfg/E1.xaux", "<cfg><engineStateId>s</engineStateId></cfg>");
    peer.serve("eventsInfo.xml", kRemoteInfoEvents);
    RemoteInfoDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    driver.registerName();

    EXPECT_EQ(driver.refreshEventsInfo(), 1) << "nothing announced, nothing asked";
    EXPECT_EQ(peer.count("eventsInfo.xml"), 0);
    driver.announceNewEvents();
    ASSERT_EQ(driver.refreshEventsInfo(), 1) << peer.log();
    EXPECT_EQ(peer.count("GET /services/user/eventsInfo.xml?info=ALL"), 1);
    EXPECT_EQ(hooks.hooks.renewed[9], 1);

    EXPECT_TRUE(driver.getEventName(L"E1.EA").equals(L"ENG1.High"));
    EXPECT_TRUE(driver.getEventName(L"E1.T3.X.EC").equals(L"ENG1.T3.Far"));
    EXPECT_TRUE(driver.getEventGroupName(L"E1.G1").equals(L"ENG1.Alarms"));
    EXPECT_TRUE(driver.getEventName(L"E1.E9.ENG1.EX").isEmpty()) << "mirrored through a local driver";
    EXPECT_TRUE(driver.getEventName(L"E1.E7.0A0B0C0D-1111-2222-3333-444455556666").isEmpty());
    EXPECT_TRUE(driver.getEventGroupName(L"E1.E7.0A0B0C0D-1111-2222-3333-444455556666").isEmpty());
    EXPECT_TRUE(driver.getEventName(L"EA").isEmpty()) << "ids are compared whole";

    const std::string defaultName = "ENG1." + std::string(n([] {
                                                              XCString t;
                                                              wideToUtf8(t, getLanguageString(34875));
                                                              return t;
                                                          }())
                                                              .c_str());
    struct FilterCase {
        std::string group, event;
        bool result;
        std::vector<std::string> ids;
    } cases[] = {{"", "", true, {"E1.EA", "E1.EB", "E1.T3.X.EC"}},
                 {"ENG1.Alarms", "", true, {"E1.EA"}},
                 {"ENG1.Alarms", "ENG1.Low", true, {}},
                 {defaultName, "", true, {"E1.EB", "E1.T3.X.EC"}},
                 {"", "ENG1.Low", true, {"E1.EB"}},
                 {"ENG1.Nothing", "", false, {}},
                 {"", "ENG1.Nothing", false, {}}};
    for (const FilterCase& c : cases) {
        XmlDocument out;
        XmlNode* root = out.createRoot(L"events");
        EXPECT_EQ(driver.writeEventsInfo(root, xw(c.group), xw(c.event)), c.result) << c.group << c.event;
        EXPECT_EQ(remoteMirrorTexts(root, L"event", L"id"), c.ids) << c.group << "|" << c.event;
    }
    XmlDocument one;
    driver.writeEventsInfo(one.createRoot(L"events"), XCWString(), xw("ENG1.High"));
    EXPECT_EQ(
        remoteInfoText(one.getRoot()),
        "<events><event><id>E1.EA</id><name>ENG1.High</name><eventsGroups><eventsGroup>E1.G1</eventsGroup>"
        "</eventsGroups></event></events>");

    // The ungrouped events "E1.EB" and "E1.T3.X.EC" have the prefixes "E1"
    // and "E1.T3.X": one default group each, however many events it holds.
    XmlDocument groups;
    driver.writeEventsGroups(groups.createRoot(L"eventsGroups"));
    EXPECT_EQ(remoteMirrorTexts(groups.getRoot(), L"eventsGroup", L"id"),
              (std::vector<std::string>{"E1.G1", "E1.22222222-2222-2222-2222-222222222222",
                                        "E1.T3.X.22222222-2222-2222-2222-222222222222"}));
    EXPECT_EQ(remoteMirrorTexts(groups.getRoot(), L"eventsGroup", L"name")[1], defaultName);

    XmlDocument aux;
    ASSERT_TRUE(aux.parse(peer.folder.read("cfg/E1.xaux").c_str()));
    EXPECT_TRUE(aux.getRoot()->childTextEquals(L"systemEvents/events/event/notify", L"T"))
        << "the whole answer is kept";
    peer.folder.write("cfg/E1.xaux", "<cfg><engineStateId>s</engineStateId></cfg>");
    driver.announceNewEvents();
    ASSERT_EQ(driver.refreshEventsInfo(), 1);
    EXPECT_EQ(hooks.hooks.renewed[9], 1) << "the same answer changes nothing";
    EXPECT_NE(peer.folder.read("cfg/E1.xaux").find("ENG1.High"), std::string::npos)
        << "but is written into the mirror file again";

    // A failed read keeps the reload pending and the cache as it was.
    peer.serve("eventsInfo.xml.status", "500\n");
    driver.announceNewEvents();
    EXPECT_EQ(driver.refreshEventsInfo(), 0);
    EXPECT_TRUE(driver.getEventName(L"E1.EA").equals(L"ENG1.High"));
}

// Forwarded documents: only mirrored devices go out, ids and parameters
// percent-encoded; the answers come back with local names; a failed answer
// rewrites nothing.
TEST(RemoteEngineForward, StateViewAndSetupOfAMirroredDeviceComeBackWithLocalNames) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    remoteMirrorServeFirst(peer);
    RemoteMirrorDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    ASSERT_TRUE(driver.stepUntil([&] { return driver.findVariable(L"DEV2.VI1") != nullptr; })) << peer.log();

    peer.serve("deviceState.xml@DEV2",
               "<deviceState><id>x</id><device>DEV2</device><variable><id>DEV2.VI1</id><value>1</value>"
               "</variable><group><variable><value>2</value></variable></group></deviceState>");
    XmlDocument state;
    EXPECT_EQ(driver.writeDeviceStateXmlFor(state, true, xw("ENG1.DEV2")), 2) << peer.log();
    EXPECT_EQ(
        remoteInfoText(state.getRoot()),
        "<deviceState><id>x</id><device>ENG1.DEV2</device><variable><id>ENG1.DEV2.VI1</id><value>1</value>"
        "</variable><group><variable><value>2</value><id>ENG1.</id></variable></group></deviceState>");
    EXPECT_EQ(peer.count("GET /services/devices/deviceState.xml?id=DEV2&type=ALL "), 1) << peer.log();
    // Own state for the driver's own id; nothing sent for a device the
    // mirror does not hold or an id that would add a parameter.
    XmlDocument own;
    EXPECT_EQ(driver.writeDeviceStateXmlFor(own, false, xw("ENG1")), 1);
    EXPECT_TRUE(own.getRoot()->childTextEquals(L"device", L"ENG1"));
    for (const char* id : {"ENG1.DEV9", "ENG1.DEV2&id=A1"}) {
        XmlDocument refused;
        EXPECT_EQ(driver.writeDeviceStateXmlFor(refused, false, xw(id)), 0) << id;
    }
    EXPECT_EQ(peer.count("deviceState.xml"), 1);
    peer.serve("deviceState.xml@DEV2.status", "500\n");
    XmlDocument failed;
    EXPECT_EQ(driver.writeDeviceStateXmlFor(failed, false, xw("ENG1.DEV2")), 0);
    EXPECT_FALSE(failed.hasRoot());

    peer.serve("varsViewer.xml@DEV2",
               "<varsViewer><device>DEV2</device><digitalValue><variable><id>DEV2.VI1</id></variable>"
               "</digitalValue><graph><zone><axis><subset><id>DEV2.VI1</id></subset></axis></zone>"
               "<zone><axis><subset><id>DEV2.VI2</id></subset></axis></zone></graph>"
               "<graph><subset><id>S</id></subset></graph>"
               "<fasorGraph><fasor><module>DEV2.M</module></fasor></fasorGraph></varsViewer>");
    XmlDocument params;
    ASSERT_TRUE(
        params.parse("<params><param><name>page</name><value>a&amp;b=\xC3\xA9</value></param></params>"));
    XmlDocument view;
    ASSERT_TRUE(driver.forwardVarsViewer(&view, xw("TEXT"), 96, 96, 12, xw("ENG1.DEV2"), &params));
    EXPECT_EQ(
        remoteInfoText(view.getRoot()),
        "<varsViewer><device>ENG1.DEV2</device><digitalValue><variable><id>ENG1.DEV2.VI1</id></variable>"
        "</digitalValue><graph><zone><axis><subset><id>ENG1.DEV2.VI1</id></subset></axis></zone>"
        "<zone><axis><subset><id>DEV2.VI2</id></subset></axis></zone></graph>"
        "<graph><subset><id>S</id></subset></graph>"
        "<fasorGraph><fasor><module>ENG1.DEV2.M</module></fasor></fasorGraph></varsViewer>");
    EXPECT_EQ(
        peer.count("GET /services/devices/varsViewer.xml?id=DEV2&type=TEXT&cxDpi=96&cyDpi=96&fontHeight=12"
                   "&page=a%26b%3D%C3%A9 "),
        1)
        << peer.log();

    peer.serve("readSetup.xml@DEV2",
               "<setup><device>DEV2</device><variable><id>DEV2.VI1</id></variable></setup>");
    XCString setup;
    ASSERT_TRUE(driver.forwardReadSetup(setup, {xw("tab=2&id=A1")}, 96, 96, 12, xw("ENG1.DEV2")));
    EXPECT_STREQ(setup.data(),
                 "<setup><device>ENG1.DEV2</device><variable><id>ENG1.DEV2.VI1</id></variable></setup>");
    EXPECT_EQ(peer.count("readSetup.xml?id=DEV2&cxDpi=96&cyDpi=96&fontHeight=12&tab=2%26id%3DA1 "), 1)
        << peer.log();

    peer.serve("varsSelection.xml@DEV2",
               "<varsSelection><device>DEV2</device><multiCheck><check>DEV2.VI1</check></multiCheck>"
               "<group><check><id>DEV2.VI2</id></check><device>DEV2</device></group></varsSelection>");
    XmlDocument selection;
    const SelectionCategoryMasks categories{uint64_t(1) << 6, uint64_t(1) << 12, 0};
    ASSERT_TRUE(driver.forwardVarsSelection(xw("DEV2"), &selection, (uint64_t(1) << 0) | (uint64_t(1) << 12),
                                            categories));
    EXPECT_EQ(
        remoteInfoText(selection.getRoot()),
        "<varsSelection><device>ENG1.DEV2</device><multiCheck><check>ENG1.DEV2.VI1</check></multiCheck>"
        "<group><check><id>ENG1.DEV2.VI2</id></check><device>ENG1.DEV2</device></group></varsSelection>");
    EXPECT_EQ(peer.count("fontHeight=10&type=MAXMIN&type=TEVE "), 1) << peer.log();
    XCString path;
    XCDriverVirtualEngine::appendSelectionTypes(path, uint64_t(1) << 6, categories);
    EXPECT_STREQ(path.data(), "&type=GRAPH");
}

// The editor's questions go with the request's credentials; the answers
// replace the request document.
TEST(RemoteEngineEditRequests, TheEditorsQuestionsAboutTheRemoteServer) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    RemoteInfoHooksScope hooks;
    RemoteMirrorDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    const std::string credentials = "<deviceParams><user>u</user><password>p</password>"
                                    "<automaticVars>T</automaticVars>";
    auto request = [&](int code, const std::string& body, XmlDocument& document) {
        EXPECT_TRUE(document.parse(("<main>" + credentials + body).c_str()));
        return driver.deviceRequest(nullptr, code, nullptr, &document);
    };

    peer.serve("varInfo.xml", "<varInfo><var><idEx>A1.VI1</idEx></var></varInfo>");
    XmlDocument info;
    EXPECT_EQ(request(28,
                      "</deviceParams><variable>A1.VI1</variable><device>A&amp;B</device>"
                      "<variable>A1.VI2</variable></main>",
                      info),
              0);
    EXPECT_EQ(peer.count("GET /services/user/varInfo.xml?var=A1.VI1&id=A%26B&var=A1.VI2&mode=raw "), 1)
        << peer.log();
    EXPECT_TRUE(info.getRoot()->childTextEquals(L"var/idEx", L"A1.VI1"));
    XmlDocument none;
    EXPECT_EQ(request(28, "</deviceParams></main>", none), 4100);

    peer.serve("varsSelection.xml", "<varsSelection/>");
    XmlDocument screen;
    EXPECT_EQ(request(27, "<deviceName>A1</deviceName><forced>T</forced><gstd>T</gstd></deviceParams></main>",
                      screen),
              0);
    EXPECT_EQ(peer.count("varsSelection.xml?id=A1&cxDpi=96&cyDpi=96&fontHeight=12&type=FORCED&type=GSTD "), 1)
        << peer.log();

    // The peer's status names report "r1" and events "e1": an editor that
    // holds them gets the short answer, without a further request.
    XmlDocument reportsShort;
    EXPECT_EQ(request(50, "<treeId>r1</treeId></deviceParams></main>", reportsShort), 0);
    EXPECT_EQ(remoteInfoText(reportsShort.getRoot()), "<tree><treeId>r1</treeId></tree>");
    EXPECT_EQ(peer.count("information.xml"), 0);
    peer.serve("information.xml", "<tree><leaf><id>MONTHLY</id><text><textStr>Monthly</textStr></text></leaf>"
                                  "<image><imageId>I1</imageId></image></tree>");
    XmlDocument reports;
    EXPECT_EQ(request(50, "<treeId>old</treeId></deviceParams></main>", reports), 0);
    EXPECT_TRUE(reports.getRoot()->childTextEquals(L"leaf/id", L"E1"));
    EXPECT_TRUE(reports.getRoot()->childTextEquals(L"leaf/leaf/id", L"E1.MONTHLY"));
    EXPECT_EQ(remoteMirrorTexts(reports.getRoot(), L"image", L"imageId"),
              (std::vector<std::string>{"NODE_TELVARO", "I1"}));

    peer.serve("eventsInfo.xml", kRemoteInfoEvents);
    XmlDocument groupsShort;
    EXPECT_EQ(request(54, "<eventId>e1</eventId></deviceParams></main>", groupsShort), 0);
    EXPECT_EQ(remoteInfoText(groupsShort.getRoot()), "<systemEvents><id>e1</id></systemEvents>");
    XmlDocument groups;
    EXPECT_EQ(request(54, "</deviceParams></main>", groups), 0);
    EXPECT_EQ(peer.count("eventsInfo.xml?info=GROUPS"), 1);
    EXPECT_EQ(remoteMirrorTexts(groups.getRoot()->findNode(L"eventsGroups"), L"eventsGroup", L"id"),
              (std::vector<std::string>{"E1.G1"}));

    // A group the pruning leaves with its name only goes; the walk goes on
    // after a removed first child.
    peer.serve("devicesSelectionInfo.xml",
               "<devicesSelectionInfo><devices><device><id>A1</id><guid>GA</guid></device></devices><root>"
               "<device><id>GONE</id></device>"
               "<group><name>Empty</name><device><id>GONE</id></device></group>"
               "<group><name>Kept</name><device><id>GONE</id></device><device><id>A1</id></device></group>"
               "</root></devicesSelectionInfo>");
    XmlDocument devices;
    EXPECT_EQ(request(39, "<treeId>old</treeId></deviceParams></main>", devices), 0);
    EXPECT_EQ(remoteInfoText(devices.getRoot()->findNode(L"root")),
              "<root><group><name>Kept</name><device><id>A1</id></device></group></root>");
    EXPECT_TRUE(devices.getRoot()->childTextEquals(L"treeId", L"d1"));

    XmlDocument manual;
    ASSERT_TRUE(
        manual.parse("<main><deviceParams><user>u</user><password>p</password></deviceParams></main>"));
    EXPECT_EQ(driver.deviceRequest(nullptr, 39, nullptr, &manual), 4100) << "only for a mirroring driver";
    XmlDocument other;
    EXPECT_EQ(request(40, "</deviceParams></main>", other), 4097);

    // The connection check of a driver that is not talking to its server
    // asks with the request's credentials: a wrong password is refused.
    XmlDocument wrong;
    ASSERT_TRUE(
        wrong.parse("<main><deviceParams><user>u</user><password>bad</password></deviceParams></main>"));
    EXPECT_EQ(driver.deviceRequest(nullptr, 29, nullptr, &wrong), 4100);
    XmlDocument right;
    EXPECT_EQ(request(29, "</deviceParams></main>", right), 0);
    EXPECT_FALSE(right.hasRoot()) << "no echo of the credentials";
}

// A remote report layout is answered whole with the engine's id added; the
// parameters go percent-encoded; a failed remote answer gives 404 and no
// document.
TEST(RemoteEngineForward, AReportLayoutComesBackWithTheEnginesIdOrAs404) {
    RemoteMirrorPeer peer;
    ASSERT_GT(peer.port, 0) << peer.process->errorOutput();
    ChargeTestSettings settings(peer.folder.at("cfg"));
    RemoteMirrorDriver driver;
    ASSERT_TRUE(remoteMirrorConfigure(driver, peer.port));
    peer.serve("reportLayout.xml", "<reportLayout><page>1</page></reportLayout>");
    XmlDocument virtualDevices;
    ASSERT_TRUE(virtualDevices.parse(
        "<v><virtualDevice><id>VIRTUAL_1</id><name>Dev 1&amp;x=2</name></virtualDevice></v>"));
    XCHttpRequestHeader head;
    TableAnswerCapture answer;
    EXPECT_GE(driver.writeReportLayout(xw("MONTHLY"), xw("2"), XCWString(), XCWString(), XCWString(),
                                       XCWString(), virtualDevices.getRoot(), nullptr, head, answer),
              0);
    EXPECT_EQ(answer.getStatus(), 200);
    EXPECT_NE(answer.body.find("<reportLayout><page>1</page><fromEngineId>E1</fromEngineId></reportLayout>"),
              std::string::npos)
        << answer.body;
    EXPECT_EQ(
        peer.count("GET /services/reports/reportLayout.xml?id=MONTHLY&page=2&VIRTUAL_1=Dev%201%26x%3D2 "), 1)
        << peer.log();

    peer.serve("reportLayout.xml.status", "500\n");
    TableAnswerCapture refused;
    EXPECT_EQ(driver.writeReportLayout(xw("MONTHLY"), XCWString(), XCWString(), XCWString(), XCWString(),
                                       XCWString(), nullptr, nullptr, head, refused),
              0);
    EXPECT_EQ(refused.getStatus(), 404);
    EXPECT_EQ(refused.body.find("reportLayout"), std::string::npos) << refused.body;
}

// A mirrored variable is described as its building answers it: the range
// and the options of the building's variable information, no range where
// the building gives none (a scale drawn from ±3.4e38 shows every value at
// the middle). The description keeps its own name and description: a
// rebuild deletes the variable they were read from (ASan names a read of
// the freed texts).
TEST(RemoteEngineMirror, MirroredVariablesAreDescribedAsTheBuildingAnswersThem) {
    RemoteMirroredBuilding building;
    ChargeTestSettings settings(building.peer.folder.at("cfg"));
    const std::string option = "<option><xmlValue>&lt;textId&gt;IDS_00%d&lt;/textId&gt;</xmlValue>"
                               "<value>%d</value></option>";
    const auto optionOf = [&](int text, int value) {
        char out[160];
        std::snprintf(out, sizeof out, option.c_str(), text, value);
        return std::string(out);
    };
    building.peer.serve(
        "varInfo.xml@A1",
        "<varInfo>" +
            remoteMirrorVar("A1.VI1", "<hasScada>T</hasScada><valueInfo><ctrlType>COMBO</ctrlType><options>" +
                                          optionOf(607, 0) + optionOf(608, 1) + "</options></valueInfo>") +
            remoteMirrorVar("A1.VI2", "<hasScada>T</hasScada><valueInfo><ctrlType>EDIT</ctrlType><type>4104"
                                      "</type><max>500</max><min>-20.5</min></valueInfo>") +
            remoteMirrorVar("A1.VI3", "<hasScada>T</hasScada><valueInfo><ctrlType>EDIT</ctrlType><type>4104"
                                      "</type><min>0</min></valueInfo>") +
            remoteMirrorVar("A1.VI4", "<hasScada>T</hasScada>") + "</varInfo>");
    ASSERT_TRUE(building.start()) << building.peer.log();
    struct Case {
        const char* name;
        double maximum;
        double minimum;
        std::vector<std::string> options;
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        {"A1.VI1", DBL_MAX, DBL_MIN, {"<textId>IDS_00607</textId>", "<textId>IDS_00608</textId>"}, {0, 1}},
        {"A1.VI2", 500, -20.5, {}, {}},
        {"A1.VI3", DBL_MAX, 0, {}, {}},
        // The building gave no range: none (the marks of "no maximum" and
        // "no minimum" that no answer writes).
        {"A1.VI4", DBL_MAX, DBL_MIN, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XCDriver::VariableHandle handle = 0;
        ASSERT_TRUE(building.driver.getVariableHandle(xw(c.name).data(), handle));
        VariableInfo info;
        ASSERT_TRUE(building.driver.getVariableDescription(handle, info));
        building.driver.releaseVariableHandle(handle);
        EXPECT_EQ(info.maximum, c.maximum);
        EXPECT_EQ(info.minimum, c.minimum);
        std::vector<std::string> options;
        for (const XCString& text : info.enumTexts)
            options.push_back(text.data() != nullptr ? text.data() : "");
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(info.enumValues, c.values);
        // The variable the texts were read from goes in a rebuild.
        ASSERT_EQ(building.driver.resynchronizeConfiguration(), 2);
        ASSERT_NE(info.name, nullptr);
        EXPECT_EQ(std::wstring(info.name), wide(c.name));
        ASSERT_NE(info.description, nullptr);
        EXPECT_NE(std::string(info.description).find(c.name), std::string::npos) << info.description;
    }
}

// The driver's own status is the building's reach as the driver last told
// it, through a rebuild of its table too (a new table's status is that of a
// start, 4, which no answer of the building gave); until an exchange has
// told it, it reads as no value, and so does a device's status that stands
// for it (one the building has not given yet).
TEST(RemoteEngineMirror, TheStatusOfTheBuildingIsWhatWasToldOfItThroughARebuild) {
    RemoteMirroredBuilding building;
    ChargeTestSettings settings(building.peer.folder.at("cfg"));
    ASSERT_TRUE(building.start()) << building.peer.log();
    RemoteMirrorDriver& driver = building.driver;
    // The status and value each name reads: "-" when it has none.
    const auto read = [&](const wchar_t* name) {
        XCDriver::VariableHandle handle = 0;
        if (!driver.getVariableHandle(name, handle))
            return std::string("(none)");
        XCValue value;
        const bool valid =
            driver.getVariableStatusByHandle(handle) != 0 && driver.getVariableValueByHandle(handle, value);
        driver.releaseVariableHandle(handle);
        return valid ? std::to_string(static_cast<int>(value.getDouble())) : std::string("-");
    };
    const struct {
        int told;
        const char* shown;
    } cases[] = {{XCDriver::STATUS_OK, "1"},
                 {XCDriver::STATUS_TIMEOUT, "34"},
                 {XCDriver::STATUS_REFUSED, "2050"},
                 {XCDriver::STATUS_NOINIT, "-"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        driver.setStatus(c.told);
        for (int rebuilt = 0; rebuilt < 2; ++rebuilt) {
            SCOPED_TRACE(rebuilt == 0 ? "as told" : "after a rebuild");
            EXPECT_EQ(read(L"STATUS"), c.shown);
            // DEV2's status was never given: the driver's stands for it.
            EXPECT_EQ(read(L"DEV2.STATUS"), c.shown) << "DEV2.STATUS";
            EXPECT_EQ(driver.getStatus(), c.told);
            ASSERT_EQ(driver.resynchronizeConfiguration(), 2);
        }
    }
}

// A device the mirror holds that the building's whole list of devices
// lacks (added there since the list was read) is described as the building
// describes it when its information is first asked: asked of the building
// then, once, not left out until the list is read again; one the building
// answers without is asked once until then.
TEST(RemoteEngineMirror, AMirroredDeviceMissingFromTheReadListIsAskedOfTheBuildingOnce) {
    RemoteMirroredBuilding building;
    ChargeTestSettings settings(building.peer.folder.at("cfg"));
    ASSERT_TRUE(building.start()) << building.peer.log();
    RemoteMirrorDriver& driver = building.driver;
    const RemoteMirrorPeer& peer = building.peer;
    // The list the building gave last: A1 alone.
    peer.serve("devices.xml", "<devices><device><id>A1</id></device></devices>");
    peer.serve("deviceInfo.xml@A1", "<devices><device><id>A1</id><name>A1</name></device></devices>");
    ASSERT_TRUE(driver.refreshDevices()) << peer.log();
    const auto described = [&](const wchar_t* id) {
        std::map<XCWString, XCString> images;
        XCString view;
        driver.writeViewXml(view, XCWString(id), images);
        return std::string(view.data() != nullptr ? view.data() : "");
    };
    ASSERT_NE(described(L"ENG1.A1"), "");
    ASSERT_EQ(described(L"ENG1.DEV2"), "");
    const struct {
        const char* answer;
        bool listed;
    } cases[] = {{"<devices/>", false},
                 {"<devices><device><id>DEV2</id><name>DEV2</name></device></devices>", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        peer.serve("deviceInfo.xml@DEV2", c.answer);
        ASSERT_TRUE(driver.refreshDevices()) << peer.log();
        const int asked = peer.count("deviceInfo.xml?id=DEV2");
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(driver.readMirroredDeviceInformation(XCWString(L"ENG1.DEV2")), 200);
        EXPECT_EQ(peer.count("deviceInfo.xml?id=DEV2"), asked + 1) << peer.log();
        EXPECT_EQ(described(L"ENG1.DEV2").find("<name>ENG1.DEV2</name>") != std::string::npos, c.listed)
            << described(L"ENG1.DEV2");
    }
}
