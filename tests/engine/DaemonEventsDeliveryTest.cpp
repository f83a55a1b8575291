// A building server B and a central server A that mirrors it and listens
// to its events, with a relay on each way between them that records what
// passes, standing for whoever reads the plant network. What the relays saw
// opens nothing on A: a delivery sent again, its proof under another body,
// a login of A without B's proof. B's own deliveries go on being taken
// across a reload and a restart of either server.

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpRelay.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

const int kDeliveryCeilingMs = 120000;

const char kDeliveryHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
    "<program>Telvaro</program><version>4.29.0</version></information><commSystem>";
const char kGroup[] = "A1A1A1A1-0000-0000-0000-000000000001";
const char kEvent[] = "0F0F0F0F-1111-2222-3333-444455556666";
const char kLaterEvent[] = "0F0F0F0F-1111-2222-3333-444455557777";
const char kLastEvent[] = "0F0F0F0F-1111-2222-3333-444455558888";

// Sends the bytes to the port as they are; the status answered.
int sendRaw(int port, const std::string& bytes) {
    const ProgramResult r =
        runProgram({"/usr/bin/python3", "-c",
                    "import socket,sys\n"
                    "s=socket.create_connection(('127.0.0.1',int(sys.argv[1])),timeout=60)\n"
                    "s.sendall(sys.stdin.buffer.read())\n"
                    "a=b''\n"
                    "while b'\\r\\n' not in a:\n"
                    "    d=s.recv(4096)\n"
                    "    if not d: break\n"
                    "    a+=d\n"
                    "print(a.split(b' ')[1].decode() if a.startswith(b'HTTP/') else '0',end='')\n",
                    std::to_string(port)},
                   bytes, 90000);
    return std::atoi(r.output.c_str());
}

// The request with its body replaced (Content-Length set to the new one),
// every other header line kept.
std::string withBody(const std::string& request, const std::string& body) {
    const size_t end = request.find("\r\n\r\n");
    std::string head = request.substr(0, end + 2);
    const size_t length = head.find("Content-Length: ");
    const size_t lineEnd = head.find("\r\n", length);
    head.replace(length, lineEnd - length, "Content-Length: " + std::to_string(body.size()));
    return head + "\r\n" + body;
}

// B's events: the first one, then more of them.
std::string eventsFile(int count) {
    const auto event = [](const std::string& id, const std::string& name) {
        return "<event><id>" + id + "</id><name>" + name +
               "</name><notify>T</notify><condition>[DEV2.STATUS]&gt;0</condition><eventsGroups><id>" +
               kGroup + "</id></eventsGroups></event>";
    };
    return std::string("<main><eventsGroups><eventsGroup><id>") + kGroup +
           "</id><name>Plant</name></eventsGroup></eventsGroups><events>" + event(kEvent, "Line watch") +
           (count > 1 ? event(kLaterEvent, "Second watch") : std::string()) +
           (count > 2 ? event(kLastEvent, "Third watch") : std::string()) + "</events></main>";
}

} // namespace

// The central server registers with the building's engine user (the
// building's editing login): it is sent every event the building has.
TEST(DaemonEventsDelivery, WhatTheWireShowsOpensNothingAndDeliveriesGoOnAcrossReloadsAndRestarts) {
    DaemonFixture b;
    DaemonFixture a;
    DaemonHttpRelay toA(a.port());
    ASSERT_GT(toA.port, 0);
    // B has an engine user, admin, and logins on; nobody but admin holds a
    // right to its events.
    daemonWriteEngineWithUser(b);
    writeSecurityFiles(b.root(), "T");
    b.root().write("mnt/f1/Cfg/default.xcfg",
                   std::string(kDeliveryHead) +
                       "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                       "<address>127.0.0.1</address><socket>" +
                       std::to_string(DaemonFixture::freePort()) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D2</id>"
                       "<driver>GMODBUS</driver><name>DEV2</name><stNum>2</stNum><variables><variable>"
                       "<id>VI1</id><type>NUMERIC</type><registers>1</registers><initAddress>20</initAddress>"
                       "<functionCode>3</functionCode></variable></variables></childDevice>"
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences><authentication>T</authentication></preferences></main>");
    b.root().write("mnt/f1/Cfg/default.xeve", eventsFile(1));
    DaemonHttpRelay toB(b.port());
    ASSERT_GT(toB.port, 0);
    // A: its engine user admin, ana with B's events; A reaches B through
    // one relay and is reached by B through the other.
    daemonWriteEngineWithUser(a);
    writeSecurityFiles(a.root(), "T");
    a.root().write("mnt/f1/Cfg/security.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security><profiles><profile>"
                   "<name>Site</name><resources><resource><id>E1</id><type>Device</type></resource>"
                   "<resource><id>E1</id><type>RemoteEventActived</type></resource>"
                   "<resource><id>E1</id><type>RemoteEventNotified</type></resource></resources></profile>"
                   "</profiles><users><user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile>"
                   "<name>Site</name></profile></profiles></user></users></security></root>");
    a.root().write(
        "mnt/f1/Cfg/default.xcfg",
        std::string(kDeliveryHead) +
            "<device><id>E1</id><driver>TELVARO</driver><name>ENG1</name>"
            "<address>127.0.0.1</address><socket>" +
            std::to_string(toB.port) +
            "</socket><user>admin</user><password>secret</password><automaticVars>T</automaticVars>"
            "<listener>T</listener><actived>T</actived><notified>T</notified></device>"
            "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences>"
            "<authentication>T</authentication><publicAddress><address>127.0.0.1</address><socket>" +
            std::to_string(toA.port) + "</socket></publicAddress></preferences></main>");
    pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    const auto listed = [&](int& status) {
        const ProgramResult r =
            runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "ana:pw", "-o", "-",
                        "-w", "\n%{http_code}",
                        "http://127.0.0.1:" + std::to_string(a.port()) + "/services/events/actived.xml"},
                       std::string(), 90000);
        const size_t cut = r.output.rfind('\n');
        status = cut == std::string::npos ? 0 : std::atoi(r.output.c_str() + cut + 1);
        return cut == std::string::npos ? std::string() : r.output.substr(0, cut);
    };
    const auto lists = [&](const std::string& id) {
        int status = 0;
        const std::string text = listed(status);
        return status == 200 && text.find("<id>E1." + id + "</id>") != std::string::npos;
    };
    int status = 0;
    std::string active;
    ASSERT_TRUE(waitUntil([&] { return lists(kEvent); }, kDeliveryCeilingMs))
        << listed(status) << a.stderrText() << b.stderrText();

    // The registration on the wire carries no secret: the key is made on
    // both sides from its Digest login.
    bool registrationSeen = false;
    for (const auto& e : toB.exchanges()) {
        if (e.second.first.find("/services/events/listener.xml") == std::string::npos)
            continue;
        registrationSeen = true;
        EXPECT_EQ(e.second.first.find("<credential>"), std::string::npos) << e.second.first;
    }
    EXPECT_TRUE(registrationSeen);

    // A delivery seen on the wire, with its proof.
    int seen = 0;
    ASSERT_TRUE(waitUntil([&] { return (seen = toA.lastDelivery(0, kEvent)) > 0; }, kDeliveryCeilingMs));
    const std::string delivery = toA.request(seen);
    ASSERT_NE(delivery.find("\r\nX-Events-Credential: "), std::string::npos) << delivery;
    const std::string forged =
        "<producer><driverId>E1</driverId><actived><event><id>E1.0A0A0A0A-0000-0000-0000-000000000009</id>"
        "<name>FORGED: fire alarm</name><dateTime>01022024101010</dateTime><whyFired>ACTIVATION</whyFired>"
        "</event></actived></producer>";
    const std::string emptied = "<producer><driverId>E1</driverId><all>T</all></producer>";
    // Sent again, or its head with another body, straight to A: refused,
    // nothing listed, nothing dropped.
    const auto replaysRefused = [&](const std::string& when) {
        EXPECT_EQ(sendRaw(a.port(), delivery), 401) << when;
        EXPECT_EQ(sendRaw(a.port(), withBody(delivery, forged)), 401) << when;
        EXPECT_EQ(sendRaw(a.port(), withBody(delivery, emptied)), 401) << when;
        const std::string text = listed(status);
        EXPECT_EQ(text.find("FORGED"), std::string::npos) << when << text;
        EXPECT_NE(text.find("<id>E1." + std::string(kEvent) + "</id>"), std::string::npos) << when << text;
    };
    replaysRefused("at once");

    // A login of A (ana holds A's system right, admin is its engine user)
    // without B's proof: refused, the list unchanged.
    for (const char* login : {"ana:pw", "admin:secret"})
        for (const std::string* body : {&forged, &emptied}) {
            const ProgramResult r =
                runProgram({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--digest", "-u",
                            login, "-X", "PUT", "-H", "Content-Type: text/xml", "--data-binary", *body,
                            "http://127.0.0.1:" + std::to_string(a.port()) + "/services/events/producer.xml"},
                           std::string(), 90000);
            EXPECT_EQ(r.output, "401") << login << " " << *body;
        }
    active = listed(status);
    EXPECT_EQ(active.find("FORGED"), std::string::npos) << active;
    EXPECT_NE(active.find("<id>E1." + std::string(kEvent) + "</id>"), std::string::npos) << active;

    // B reloads with a second event: its delivery is taken at once; what
    // was seen before the reload opens nothing after it.
    int mark = toA.last();
    b.root().write("mnt/f1/Cfg/default.xeve", eventsFile(2));
    ::kill(bPid, SIGUSR1);
    EXPECT_TRUE(waitUntil([&] { return lists(kLaterEvent); }, kDeliveryCeilingMs)) << listed(status);
    // The relay writes an exchange once its connection has ended, after A
    // took the delivery.
    EXPECT_TRUE(waitUntil([&] { return toA.lastDelivery(mark) > 0; }, kDeliveryCeilingMs)) << toA.summary();
    replaysRefused("after B's reload");

    // B restarts, with its listeners lost: A, which asked B while it was
    // down, registers again once it answers, and B's full list is taken.
    mark = toA.last();
    EXPECT_EQ(b.stop(bPid), 0);
    EXPECT_TRUE(waitUntil([&] { return toB.refusedOnce(); }, kDeliveryCeilingMs));
    bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    EXPECT_TRUE(waitUntil([&] { return toA.lastDelivery(mark, "<all>T</all>") > 0; }, kDeliveryCeilingMs))
        << a.stderrText() << "\nto A:\n"
        << toA.summary() << "to B:\n"
        << toB.summary();
    EXPECT_TRUE(lists(kEvent) && lists(kLaterEvent)) << listed(status);
    replaysRefused("after B's restart");

    // A restarts: its list begins with B's events as it kept them, and B's
    // full list comes again to its new registration.
    mark = toA.last();
    EXPECT_EQ(a.stop(aPid), 0);
    aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();
    EXPECT_TRUE(waitUntil([&] { return toA.lastDelivery(mark, "<all>T</all>") > 0; }, kDeliveryCeilingMs))
        << toA.summary();
    EXPECT_TRUE(lists(kEvent) && lists(kLaterEvent)) << listed(status);
    replaysRefused("after A's restart");

    // A reloads; then B reloads with a third event: its delivery is taken.
    mark = toA.last();
    ::kill(aPid, SIGUSR1);
    ASSERT_TRUE(waitUntil(
        [&] {
            return a.stdoutText().find("Configuration reloaded") != std::string::npos ||
                   a.stderrText().find("Configuration reloaded") != std::string::npos;
        },
        kDeliveryCeilingMs));
    b.root().write("mnt/f1/Cfg/default.xeve", eventsFile(3));
    ::kill(bPid, SIGUSR1);
    EXPECT_TRUE(waitUntil([&] { return lists(kLastEvent); }, kDeliveryCeilingMs))
        << listed(status) << a.stderrText();
    EXPECT_TRUE(waitUntil([&] { return toA.lastDelivery(mark) > 0; }, kDeliveryCeilingMs)) << toA.summary();
    replaysRefused("after A's reload");

    EXPECT_EQ(a.stop(aPid), 0);
    EXPECT_EQ(b.stop(bPid), 0);
}
