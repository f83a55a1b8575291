// Device containers: the handle routing between the device and the line,
// configuration by medium, and a container polled as one driver by its
// line's thread against the pymodbus slave.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../lines/LinePeers.h"
#include "ContainerSupport.h"
#include "drivers/containers/XCDriverContainerBABATCP.h"
#include "drivers/containers/XCDriverContainerEx.h"
#include "drivers/containers/XCDriverContainerFIJUKTCP.h"
#include "drivers/containers/XCDriverContainerGEPEDRS.h"
#include "drivers/containers/XCDriverContainerGEPEDTCP.h"
#include "drivers/containers/XCDriverContainerGIECRS.h"
#include "drivers/containers/XCDriverContainerGIECTCP.h"
#include "drivers/containers/XCDriverContainerHEMUNRS.h"
#include "drivers/containers/XCDriverContainerHEMUNTCP.h"
#include "drivers/containers/XCDriverContainerKOVURS.h"
#include "drivers/containers/XCDriverContainerKOVUTCP.h"
#include "drivers/containers/XCDriverContainerZADIXTCP.h"
#include "drivers/containers/XCDriverContainerGUTILTCP.h"
#include "drivers/containers/XCDriverContainerKIGIRTCP.h"
#include "drivers/containers/XCDriverContainerSUKUSTCP.h"
#include "drivers/framework/XCDriverConnectionGSM.h"
#include "drivers/framework/XCDriverConnectionModbusTCP.h"
#include "drivers/framework/XCDriverConnectionRS.h"
#include "drivers/framework/XCDriverConnectionTCP.h"
#include "drivers/framework/XCDriverConnectionUDP.h"
#include "model/values/XCValue.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

// The upper 32 bits, all set in the handles a container gives to line variables. A device handle
// made from a 32-bit code has them clear, so the two kinds cannot be equal even when the lower
// halves are.
const XCDriver::VariableHandle kAllOnesHigh = 0xFFFFFFFF00000000ull;

// Copies the element under a root of its own first, because the text is produced by a document and
// not by a node. Both sides of a comparison go through here and so get the same root name.
std::string savedText(const XmlNode* element) {
    XmlDocument copy;
    copy.createRoot(L"device")->copyFrom(*element);
    XCString text;
    copy.toString(text, false);
    return text.data();
}

} // namespace

// Line variables get the container's own numbered handles; a name that
// both publish is the device's; handles of the device pass unchanged.
TEST(ContainerHandles, LineVariablesAreNumberedAndSharedNamesAreTheDevices) {
    // Loading comes first in these tests, since the line is created from the element and its
    // variables cannot be bound before it exists.
    ProbeContainer container;
    ASSERT_EQ(1, loadContainer(container, containerElement("ModbusTCP", 1502)));

    // PTIME is asked for first and gets 0x80000200 in the lower half; DESCRIPTION comes second and
    // gets 0x80000400. DESCRIPTION can only be the line's here, because the probe meter's table
    // removes its own.
    XCDriver::VariableHandle ptime = 0, description = 0, again = 0;
    ASSERT_TRUE(container.getVariableHandle(L"PTIME", ptime));
    EXPECT_EQ(kAllOnesHigh | 0x80000200u, ptime);
    ASSERT_TRUE(container.getVariableHandle(L"DESCRIPTION", description));
    EXPECT_EQ(kAllOnesHigh | 0x80000400u, description);
    // A repeated request has to return the number already given, not take a third one.
    ASSERT_TRUE(container.getVariableHandle(L"PTIME", again));
    EXPECT_EQ(ptime, again);

    // STATUS is published by both: the device's handle, unchanged.
    XCDriver::VariableHandle fromContainer = 0, fromDevice = 0;
    ASSERT_TRUE(container.getVariableHandle(L"STATUS", fromContainer));
    ASSERT_TRUE(container.getDevice()->getVariableHandle(L"STATUS", fromDevice));
    EXPECT_EQ(fromDevice, fromContainer);
    // The two sides get different statuses, so the value read through the shared name tells which
    // of them answered: 66 is the device's.
    container.getDevice()->setStatus(XCDriver::STATUS_OTHER_MODEL);
    container.getConnection()->setStatus(XCDriver::STATUS_OK);
    XCValue status;
    ASSERT_TRUE(container.getVariableValueByHandle(fromContainer, status));
    EXPECT_EQ(66.0, status.getDouble());

    // A routed handle reaches the line's variable.
    VariableInfo info;
    EXPECT_TRUE(container.getVariableInfoByHandle(ptime, info));
    // A name that neither side publishes is refused and gets no handle.
    EXPECT_FALSE(container.getVariableHandle(L"NOSUCH", again));
}

// Covers handles that were never given out as well as plain device codes. No line variable is
// bound in this test, so even a correctly formed line handle has to stay unanswered.
TEST(ContainerHandles, HandlesGoToTheirOwnerOrNowhere) {
    ProbeContainer container;
    ASSERT_EQ(1, loadContainer(container, containerElement("ModbusTCP", 1502)));
    XCValue value;
    value.setDouble(41);
    // Both device variables need a value beforehand, because the cases below expect a readable
    // value and a status other than 0 from them.
    container.getDevice()->setVariableValue(container.getDevice()->findVariableByCode(0x80000001u), value);
    container.getDevice()->setVariableValue(container.getDevice()->findVariableByCode(1), value);

    // The constants without the upper half widen to 64 bits with zeros there. 0x80000001 therefore
    // stays a device code although its bit 31 is set, and bit 31 alone must not be taken as the
    // mark of a line handle.
    const struct {
        XCDriver::VariableHandle handle;
        bool answered;
    } cases[] = {
        {0x80000001u, true},                 // bit 31 and bit 0: the device's structured code
        {XCDriver::VariableHandle(1), true}, // a plain code: the device's
        {0x80000000u, false},                // bit 31 alone was never given out
        {kAllOnesHigh | 0x80000200u, false}, // a line handle not asked for yet
        {kAllOnesHigh | 0x80000E00u, false},
    };
    for (const auto& c : cases) {
        // Names the handle in a failure message, since all the cases share the same checks.
        SCOPED_TRACE(c.handle);
        XCValue out;
        EXPECT_EQ(c.answered, container.getVariableValueByHandle(c.handle, out));
        EXPECT_EQ(c.answered, container.getVariableStatusByHandle(c.handle) != 0);
        VariableInfo info;
        EXPECT_EQ(c.answered, container.getVariableInfoByHandle(c.handle, info));
        // Release is called for unanswered handles too and has to put up with them.
        container.releaseVariableHandle(c.handle);
    }
    // Releasing the device's handle in the loop must not have taken the variable away: its code
    // still reads 41.
    XCValue structured;
    ASSERT_TRUE(container.getVariableValueByHandle(0x80000001u, structured));
    EXPECT_EQ(41.0, structured.getDouble());
}

// Many threads binding the line's variables at once all get the same two
// handles, and every handle given out routes.
TEST(ContainerHandles, MapsStayWholeWhileManyThreadsBind) {
    // Each round needs a new container, because only the first binding of a name creates a handle;
    // later ones merely find it.
    for (int round = 0; round < 20; ++round) {
        ProbeContainer container;
        ASSERT_EQ(1, loadContainer(container, containerElement("ModbusTCP", 1502)));
        const int threads = 8;
        // The vectors get their full size before the threads start, and each thread writes only
        // its own element, so the results need no lock.
        std::vector<XCDriver::VariableHandle> ptime(threads), description(threads);
        std::vector<int> unrouted(threads, 0);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                // Odd threads ask for PTIME first and even ones for DESCRIPTION first, so both
                // names compete for the first number. Which of them gets 0x200 may differ from
                // round to round.
                const wchar_t* first = t % 2 ? L"PTIME" : L"DESCRIPTION";
                const wchar_t* second = t % 2 ? L"DESCRIPTION" : L"PTIME";
                XCDriver::VariableHandle a = 0, b = 0;
                container.getVariableHandle(first, a);
                container.getVariableHandle(second, b);
                (t % 2 ? ptime : description)[t] = a;
                (t % 2 ? description : ptime)[t] = b;
                VariableInfo info;
                // Routes both handles 200 times while other threads may still be binding, so that
                // lookups run against changes to the maps.
                for (int i = 0; i < 200; ++i)
                    if (!container.getVariableInfoByHandle(a, info) ||
                        !container.getVariableInfoByHandle(b, info))
                        ++unrouted[t];
            });
        // All threads must have ended before the results are read and before the container goes
        // out of scope.
        for (std::thread& w : workers)
            w.join();
        // Collects all 16 results. If two threads had each created a handle for the same name, a
        // third number would appear here.
        std::set<XCDriver::VariableHandle> codes;
        for (int t = 0; t < threads; ++t) {
            EXPECT_EQ(ptime[0], ptime[t]);
            EXPECT_EQ(description[0], description[t]);
            EXPECT_EQ(0, unrouted[t]);
            codes.insert(ptime[t]);
            codes.insert(description[t]);
        }
        // Compares the numbers as a set, because their assignment to the two names depends on
        // which thread came first.
        EXPECT_EQ(
            (std::set<XCDriver::VariableHandle>{kAllOnesHigh | 0x80000200u, kAllOnesHigh | 0x80000400u}),
            codes);
    }
}

// "type" chooses the line's class by its exact text; any other text loads
// no line, and a failed load leaves the container without one.
TEST(ContainerConfig, TypeChoosesTheLine) {
    // The last three texts differ from valid ones only in case or are empty, and have to load no
    // line. Their isClass is null and is never called, since the loop leaves those cases early.
    const struct {
        const char* type;
        bool loads;
        std::function<bool(XCDriverConnection*)> isClass;
    } cases[] = {
        {"ModbusTCP", true,
         [](XCDriverConnection* l) { return dynamic_cast<XCDriverConnectionModbusTCP*>(l); }},
        {"TCP", true,
         [](XCDriverConnection* l) {
             // The second cast is needed because a cast to a base class also succeeds for a line
             // of a derived class; without it a Modbus line would pass as plain TCP.
             return dynamic_cast<XCDriverConnectionTCP*>(l) && !dynamic_cast<XCDriverConnectionModbusTCP*>(l);
         }},
        {"UDP", true, [](XCDriverConnection* l) { return dynamic_cast<XCDriverConnectionUDP*>(l); }},
        {"RS", true, [](XCDriverConnection* l) { return dynamic_cast<XCDriverConnectionRS*>(l); }},
        {"GSM", true, [](XCDriverConnection* l) { return dynamic_cast<XCDriverConnectionGSM*>(l); }},
        {"gsm", false, nullptr},
        {"modbustcp", false, nullptr},
        {"", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ProbeContainer container;
        // A UDP line is loaded first so that there is something to lose: a refused type has to
        // leave the container with no line, not with the old one.
        ASSERT_EQ(1, loadContainer(container, containerElement("UDP", 1502)));
        ASSERT_NE(nullptr, container.getConnection());
        EXPECT_EQ(c.loads ? 1 : 0, loadContainer(container, containerElement(c.type, 1502)));
        // Without a line there is nothing complete to save, so saveConfig has to report 0 as well.
        if (!c.loads) {
            EXPECT_EQ(nullptr, container.getConnection());
            XmlDocument saved;
            EXPECT_EQ(0, container.saveConfig(saved.createRoot(L"device")));
            continue;
        }
        ASSERT_NE(nullptr, container.getConnection());
        EXPECT_TRUE(c.isClass(container.getConnection()));
        // The line's one child is the device, which is how the line's thread comes to poll it.
        EXPECT_EQ(1, container.getConnection()->getChildCount());
        // The line and the device read the same element.
        EXPECT_TRUE(container.getName() == XCWString(L"Panel"));
        EXPECT_TRUE(container.getConnection()->getName() == XCWString(L"Panel"));
        EXPECT_EQ(1, container.meter()->getStationNumber());
    }
}

// Every member saves what its own load accepts, says so, and the loaded
// copy matches the saved element and saves it again unchanged.
TEST(ContainerConfig, EveryMemberSavesWhatItsLoadAccepts) {
    // make is called twice per case, so the element saved by one container is loaded into another
    // that shares no state with it. The probe meters carry real type names where the container is
    // of a fixed family.
    const struct {
        const char* name;
        std::function<XCDriverContainer*()> make;
        const char* type;
    } cases[] = {
        {"BABATCP ModbusTCP", [] { return new XCDriverContainerBABATCP(); }, "ModbusTCP"},
        {"BABATCP UDP", [] { return new XCDriverContainerBABATCP(); }, "UDP"},
        {"FIJUKTCP ModbusTCP", [] { return new XCDriverContainerFIJUKTCP(); }, "ModbusTCP"},
        {"probe RS", [] { return new ProbeContainer(); }, "RS"},
        {"probe GSM", [] { return new ProbeContainer(); }, "GSM"},
        {"SUKUSTCP", [] { return new XCDriverContainerSUKUSTCP(new ProbeMeter(L"BINAN")); }, "ModbusTCP"},
        {"GUTILTCP", [] { return new XCDriverContainerGUTILTCP(new ProbeMeter(L"LIZO")); }, "ModbusTCP"},
        {"KIGIRTCP", [] { return new XCDriverContainerKIGIRTCP(new ProbeMeter(L"KIGIR")); }, "ModbusTCP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<XCDriverContainer> first(c.make()), second(c.make());
        ASSERT_EQ(1, loadContainer(*first, containerElement(c.type, 1502)));
        XmlDocument saved;
        XmlNode* element = saved.createRoot(L"device");
        EXPECT_EQ(1, first->saveConfig(element));
        // The saved element is the only source of the second container, so a key that saving omits
        // or writes in a form loading refuses shows up here or in the text comparison.
        ASSERT_EQ(1, second->loadConfig(element)) << savedText(element);
        // Checked before the second save, so a mismatch points at loading or matching and not at
        // what is written afterwards.
        EXPECT_TRUE(second->matchesConfig(element, false)) << savedText(element);
        XmlDocument again;
        XmlNode* againElement = again.createRoot(L"device");
        EXPECT_EQ(1, second->saveConfig(againElement));
        EXPECT_SAME_TEXT(savedText(element), savedText(againElement));
        EXPECT_TRUE(second->getName() == XCWString(L"Panel"));
    }
}

// Contrasts two fixed families with the plain container: one takes its type name from the meter,
// the other survives a refused load with its line intact.
TEST(ContainerConfig, FixedLineMembersKeepTheirTypeRules) {
    // A SUKUS container is named after its meter's type.
    const struct {
        // The meter type X has no name of its own in the family and falls back to JIHUKTCP.
        const wchar_t* meter;
        const wchar_t* container;
    } names[] = {
        {L"RITAL", L"RITALTCP"}, {L"BINAN", L"BINANTCP"}, {L"JIHUK", L"JIHUKTCP"}, {L"X", L"JIHUKTCP"}};
    for (const auto& n : names)
        EXPECT_STREQ(n.container, XCDriverContainerSUKUSTCP(new ProbeMeter(n.meter)).getType());

    // KIGIRTCP refuses any "type" but "ModbusTCP" and keeps its line.
    XCDriverContainerKIGIRTCP kigir(new ProbeMeter(L"KIGIR"));
    // Written out in full because containerElement puts 0 into socketCfg, and the web port check
    // needs a value that can be told apart, 8080.
    ASSERT_EQ(1, loadContainer(kigir, "<device><id>K1</id><name>Kigir</name><stNum>1</stNum><type>ModbusTCP"
                                      "</type><address>127.0.0.1</address><socket>1502</socket>"
                                      "<socketCfg>8080</socketCfg></device>"));
    // The pointer is kept to show that a refused load leaves the very same line object, not a new
    // one with equal settings.
    XCDriverConnection* line = kigir.getConnection();
    EXPECT_EQ(8080, kigir.getWebPort());
    EXPECT_TRUE(kigir.getNetworkAddress() == XCWString(L"127.0.0.1"));
    EXPECT_EQ(0, loadContainer(kigir, containerElement("TCP", 1502)));
    EXPECT_EQ(line, kigir.getConnection());
    // The probe meter supports speed code 14 alone, and the container gives the same answer for 14
    // and 15.
    EXPECT_TRUE(kigir.isBaudRateSupported(14));
    EXPECT_FALSE(kigir.isBaudRateSupported(15));
}

// The container is one first-level driver: its start reaches the line,
// whose thread polls the device; the line's PTIME and the device's values
// are read through the container; stop stops the line.
TEST(ContainerPolling, TheLinePollsTheDeviceAsOneDriver) {
    // The declaration order matters at the end of the test: objects are destroyed in reverse, so
    // the container goes first, then the slave, and the folder holding the slave's log last.
    ScratchFolder folder;
    std::unique_ptr<PeerProcess> slave;
    // The slave serves 4321 in register 0, the one register the probe meter reads; the returned
    // port goes into the container's element.
    const int port =
        startSlave(slave, {"--tcp", "--registers", "0=4321", "--log", folder.at("requests.log")});
    ASSERT_GT(port, 0);
    ProbeContainer container;
    ASSERT_EQ(1, loadContainer(container, containerElement("ModbusTCP", port)));
    ASSERT_EQ(1, container.start());
    // Both handles are bound once, after the start, and then read repeatedly: ptime leads to the
    // line and reg to the device.
    XCDriver::VariableHandle ptime = 0, reg = 0;
    ASSERT_TRUE(container.getVariableHandle(L"PTIME", ptime));
    ASSERT_TRUE(container.getVariableHandle(L"REG", reg));
    XCValue cycle, value;
    // Polling runs on the line's own thread, so the test waits for a state instead of expecting it
    // at once. Two answers are required to show that the polling repeats, and the counter is
    // atomic because two threads use it.
    const bool polled = waitUntil(
        [&] {
            return container.meter()->answers.load() >= 2 && container.getVariableValueByHandle(reg, value) &&
                   value.getDouble() == 4321.0 && container.getVariableValueByHandle(ptime, cycle) &&
                   cycle.getDouble() > 0;
        },
        60000);
    // On a failure the slave's request log is printed, which shows whether any request arrived.
    EXPECT_TRUE(polled) << folder.read("requests.log");
    EXPECT_EQ(XCDriver::STATUS_OK, container.getStatus());
    // Matches the probe meter's request: function 3, from address 0, one register.
    EXPECT_NE(std::string::npos, folder.read("requests.log").find("fc 3 addr 0 count 1"));
    // The end of the line's thread is awaited separately, since isStopped need not be true as soon
    // as stop returns.
    container.stop();
    EXPECT_TRUE(waitUntil([&] { return container.isStopped(); }, 60000));
}

// The members differ in their type name, the medium they accept and the
// serial speeds of their line side.
TEST(ContainerConfig, MembersOfTheFamily) {
    // Where a constructor takes a number, it selects one of two type names: HEMUNRS with 0 is
    // HEMUNRS and with 1 is ZESULRS. The speeds are the complete set to be accepted among the
    // codes tried below.
    const struct {
        std::function<XCDriverContainer*()> make;
        const wchar_t* type;
        const char* medium;
        std::vector<int> speeds;
    } cases[] = {
        {[] { return new XCDriverContainerHEMUNRS(0, new ProbeMeter()); }, L"HEMUNRS", "RS", {13, 14, 15}},
        {[] { return new XCDriverContainerHEMUNRS(1, new ProbeMeter()); }, L"ZESULRS", "RS", {13, 14, 15}},
        {[] { return new XCDriverContainerHEMUNTCP(0, new ProbeMeter()); }, L"HEMUNTCP", "UDP", {13, 14, 15}},
        {[] { return new XCDriverContainerHEMUNTCP(1, new ProbeMeter()); }, L"ZESULTCP", "UDP", {13, 14, 15}},
        {[] { return new XCDriverContainerKOVURS(new ProbeMeter()); }, L"KOVURS", "RS", {12, 13, 14, 15}},
        {[] { return new XCDriverContainerKOVUTCP(new ProbeMeter()); }, L"KOVUTCP", "UDP", {12, 13, 14, 15}},
        {[] { return new XCDriverContainerZADIXTCP(new ProbeMeter()); }, L"ZADIXTCP", "ModbusTCP", {14}},
        {[] { return new XCDriverContainerGIECRS(new ProbeMeter()); }, L"GIECRS", "RS", {12, 13, 14, 15}},
        {[] { return new XCDriverContainerGIECTCP(new ProbeMeter()); }, L"GIECTCP", "UDP", {12, 13, 14, 15}},
        {[] { return new XCDriverContainerGEPEDRS(0, new ProbeMeter()); }, L"RUMINRS", "RS", {13, 14}},
        {[] { return new XCDriverContainerGEPEDRS(1, new ProbeMeter()); }, L"VEVIRS", "RS", {13, 14}},
        {[] { return new XCDriverContainerGEPEDTCP(0, new ProbeMeter()); }, L"RUMINTCP", "TCP", {13, 14}},
        {[] { return new XCDriverContainerGEPEDTCP(1, new ProbeMeter()); }, L"VEVITCP", "TCP", {13, 14}},
        {[] { return new XCDriverContainerBABATCP(); }, L"BABATCP", "UDP", {13}},
        {[] { return new XCDriverContainerFIJUKTCP(); }, L"FIJUKTCP", "UDP", {13}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<XCDriverContainer> container(c.make());
        SCOPED_TRACE(std::string(c.type, c.type + wcslen(c.type)));
        EXPECT_STREQ(c.type, container->getType());
        // Codes outside a member's list have to be refused. For HEMUNRS with 13, 14 and 15 that
        // means 9, 11, 12 and 4097.
        for (int code : {9, 11, 12, 13, 14, 15, 4097})
            EXPECT_EQ(std::find(c.speeds.begin(), c.speeds.end(), code) != c.speeds.end(),
                      container->isBaudRateSupported(code))
                << code;
        EXPECT_FALSE(container->canSetBaudRate());
        ASSERT_EQ(1, loadContainer(*container, containerElement(c.medium, 1502)));
        // Kept for the strict members below, whose line must be the same object after a refused
        // load.
        XCDriverConnection* line = container->getConnection();
        XmlDocument saved;
        EXPECT_EQ(1, container->saveConfig(saved.createRoot(L"device")));
        EXPECT_TRUE(saved.getRoot()->childTextEquals(L"type", XCWString(c.medium).data()));
        // The GEPED members refuse any other medium and keep their line.
        const bool strict =
            std::wstring(c.type).find(L"RUMIN") == 0 || std::wstring(c.type).find(L"VEVI") == 0;
        // The medium is swapped for one the member does not take: an RS member is offered TCP, and
        // a TCP member RS.
        if (strict) {
            EXPECT_EQ(0, loadContainer(*container,
                                       containerElement(std::string(c.medium) == "RS" ? "TCP" : "RS", 1502)));
            EXPECT_EQ(line, container->getConnection());
        }
    }
}

// The ownership variant hands out the owners' own handles: the device's
// when its table has the code, otherwise the line's.
TEST(ContainerHandles, TheOwnershipVariantPassesHandlesUnchanged) {
    // A local class is enough here, as it only fills in the type name and the two speed answers
    // and leaves the handle routing to the base.
    class ProbeEx : public XCDriverContainerEx {
    public:
        ProbeEx() : XCDriverContainerEx(new ProbeMeter()) {}
        const wchar_t* getType() const override { return L"PROBEEX"; }
        bool isBaudRateSupported(int) const override { return false; }
        bool canSetBaudRate() const override { return false; }
    } container;
    ASSERT_EQ(1, loadContainer(container, containerElement("ModbusTCP", 1502)));
    // ptime starts at 1 so that the expected 0 proves it was written. That 0 is the line's own
    // code, without the container's numbering or the set upper half.
    XCDriver::VariableHandle ptime = 1, status = 0, own = 0;
    ASSERT_TRUE(container.getVariableHandle(L"PTIME", ptime));
    EXPECT_EQ(XCDriver::VariableHandle(0), ptime);
    ASSERT_TRUE(container.getVariableHandle(L"STATUS", status));
    ASSERT_TRUE(container.getDevice()->getVariableHandle(L"STATUS", own));
    EXPECT_EQ(own, status);
    // Only the device gets this status, so reading 66 through the shared name shows that the
    // device was asked.
    container.getDevice()->setStatus(XCDriver::STATUS_OTHER_MODEL);
    XCValue value;
    ASSERT_TRUE(container.getVariableValueByHandle(status, value));
    EXPECT_EQ(66.0, value.getDouble());
    VariableInfo info;
    // Handle 0 bears no sign of its owner, so it reaches the line only because the device's table
    // has no such code.
    EXPECT_TRUE(container.getVariableInfoByHandle(ptime, info));
}
