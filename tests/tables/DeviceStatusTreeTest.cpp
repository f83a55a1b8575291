// The status pictures of the device status tree and table: the image id of
// each status in both documents, and how a line's picture in the tree sums
// up the statuses of its listed devices (lines and devices made here, in a
// communication system of their own).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../drivers/framework/FrameworkTestDrivers.h"
#include "drivers/framework/XCCommSystem.h"
#include "drivers/framework/XCDriverConnection.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "support/HttpProbe.h"
#include "tables/XCDeviceStatusImages.h"
#include "tables/XCXmlCreatorDeviceStatusTree.h"

namespace {

// Collects the pieces of the answer in body in the order they are written. Headers are accepted
// and dropped, so the body holds only the XML that the XPath checks read.
class StatusTreeCapture : public XCHttpResponse {
public:
    bool writeHeader(int, int, ...) override { return true; }
    bool write(const void* bytes, int length) override {
        // Only a positive length is appended; a negative one would turn into a huge size in the
        // cast.
        if (length > 0)
            body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    }
    std::string body;
};

// A device in a fixed status whose own check (the remote-engine hook) may
// fail.
class StatusTreeDevice : public TestDriver {
public:
    StatusTreeDevice(const wchar_t* name, const wchar_t* id, int status, bool checkOk = true,
                     bool visible = true)
        : TestDriver(name, id), m_status(status), m_checkOk(checkOk) {
        setVisible(visible);
    }
    int getStatus() override { return m_status; }
    // The text is emptied in both cases, so only the return value carries the outcome. With 0, a
    // device whose status is 1 still turns its line's picture into STATUS_OK_ERROR.
    int writeImagesStatusXml(XCString& out) override {
        out.assign("");
        return m_checkOk ? 1 : 0;
    }

private:
    int m_status;
    bool m_checkOk;
};

// A line reduced to its name, id and status. The remaining overrides return fixed values or do
// nothing, so the picture depends on this status and on the children added to the line.
class StatusTreeLine : public XCDriverConnection {
public:
    StatusTreeLine(const wchar_t* name, const wchar_t* id, int status) : m_status(status) {
        setName(name);
        setId(id);
    }
    const wchar_t* getType() const override { return L"COM_TEST"; }
    int getStatus() override { return m_status; }
    int isOpen() override { return 1; }
    void execute(XCDeviceTransaction*, bool) override {}
    int open() override { return 1; }
    void close() override {}
    int isLineReady() override { return 1; }
    void setLineParameters(int, int, int, int) override {}
    int getBaudRate() override { return 0; }
    int matchesLineConfig() override { return 0; }

private:
    int m_status;
};

// The root of the BYCONNECTION tree (info VALUES only) of the drivers.
std::string statusTreeRoot(XCCommSystem& comm, const std::vector<XCDriver*>& firstLevel) {
    // The drivers are registered only while the document is written. They are locals of the tests,
    // and the same comm serves several cases in a row, so each must be taken out again before its
    // lifetime ends.
    for (XCDriver* driver : firstLevel)
        comm.addDriver(driver, true);
    XCXmlCreatorDeviceStatusTree tree;
    tree.setOptions(1, 0, true, false, true);
    StatusTreeCapture out;
    tree.writeXml(XCHttpRequestHeader(), out);
    for (XCDriver* driver : firstLevel)
        comm.removeDriver(driver, true);
    return out.body;
}

} // namespace

// Tree and table agree on most statuses but differ for 257, 1026, 1282 and 2050, where the tree
// has a more specific picture or another name. A change to one mapping must not be copied blindly
// to the other.
TEST(DeviceStatusImages, TreeAndTableIdsOfEachStatus) {
    const struct {
        int status;
        const char* tree;
        const char* table;
    } cases[] = {
        {1, "STATUS_OK", "STATUS_OK"},
        {4, "STATUS_NOINIT", "STATUS_NOINIT"},
        {34, "STATUS_TIMEOUT", "STATUS_TIMEOUT"},
        {66, "STATUS_TIMEOUT", "STATUS_TIMEOUT"},
        {0, "STATUS_TIMEOUT", "STATUS_TIMEOUT"},
        {2, "STATUS_TIMEOUT", "STATUS_TIMEOUT"},
        {129, "STATUS_DOWNLOAD_FILE", "STATUS_DOWNLOAD_FILE"},
        {257, "STATUS_COMM_DISABLED", "STATUS_TIMEOUT"},
        {513, "STATUS_BATTERY_WARNING", "STATUS_BATTERY_WARNING"},
        {514, "STATUS_SDERROR", "STATUS_SDERROR"},
        {1026, "STATUS_WARNING", "STATUS_TIMEOUT"},
        {1282, "STATUS_OK_ERROR", "STATUS_TIMEOUT"},
        {2050, "STATUS_REFUSED", "STATUS_BADCONNECTION"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.tree, XCDeviceStatusImages::treeImageId(c.status)) << c.status;
        EXPECT_STREQ(c.table, XCDeviceStatusImages::tableImageId(c.status)) << c.status;
    }
    // The last entry and the size are checked together, so adding, removing or moving entries at
    // the end of the catalogue shows up here.
    EXPECT_STREQ("STATUS_REFUSED",
                 XCDeviceStatusImages::kCatalogue[XCDeviceStatusImages::kCatalogueSize - 1].imageId);
    EXPECT_EQ(24, XCDeviceStatusImages::kCatalogueSize);
}

// With the line at status 1, a listed device in error, by status 34 or a failed check, gives
// STATUS_OK_ERROR and outweighs a warning such as 513, which alone gives STATUS_OK_WARNING.
// Statuses 257 and 65 change nothing, nor does an invisible device. A line that is itself not OK,
// such as 34, keeps its own picture whatever its devices report.
TEST(DeviceStatusTree, ALinePictureSumsUpItsListedDevices) {
    struct Child {
        int status;
        bool checkOk;
        bool visible;
    };
    const struct {
        int lineStatus;
        std::vector<Child> children;
        const char* picture;
    } cases[] = {
        {1, {{34, true, true}, {513, true, true}}, "STATUS_OK_ERROR"},
        {1, {{513, true, true}, {1, true, true}}, "STATUS_OK_WARNING"},
        {1, {{257, true, true}, {65, true, true}}, "STATUS_OK"},
        {1, {{1, false, true}}, "STATUS_OK_ERROR"},
        {1, {{34, true, false}}, "STATUS_OK"},
        {34, {{1, true, true}}, "STATUS_TIMEOUT"},
        {1, {}, "STATUS_OK"},
    };
    XCCommSystem comm;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        StatusTreeLine line(L"Line", L"L1", cases[i].lineStatus);
        // The line is given plain pointers to the devices. Holding each device through its own
        // pointer keeps those addresses fixed while the vector grows.
        std::vector<std::unique_ptr<StatusTreeDevice>> children;
        for (const Child& child : cases[i].children) {
            // The id is taken from the size before the device is added, so the devices are named
            // D1, D2 and so on.
            const std::wstring id = L"D" + std::to_wstring(children.size() + 1);
            children.emplace_back(
                new StatusTreeDevice(id.c_str(), id.c_str(), child.status, child.checkOk, child.visible));
            line.addChild(children.back().get());
        }
        const std::string xml = statusTreeRoot(comm, {&line});
        // The device directly under root is the line; its own devices are nested one level deeper,
        // which the count below relies on.
        EXPECT_EQ(cases[i].picture, xmlXpath(xml, "string(/statusTree/root/device/imageId)")) << xml;
        // An invisible device is not listed under its line.
        size_t visible = 0;
        for (const Child& child : cases[i].children)
            visible += child.visible ? 1 : 0;
        EXPECT_EQ(std::to_string(visible), xmlXpath(xml, "count(/statusTree/root/device/device)"));
    }
}

// Upper case sorts before lower case: B, a, b gives LU, LA, LB, where an order that ignores case
// would put a first. The lines and devices are added out of order, so the insertion order cannot
// pass by chance.
TEST(DeviceStatusTree, LinesAndTheirDevicesSortedByName) {
    XCCommSystem comm;
    StatusTreeLine b(L"b", L"LB", 1), a(L"a", L"LA", 1), upper(L"B", L"LU", 1);
    StatusTreeDevice second(L"y", L"D2", 1), first(L"x", L"D1", 1);
    b.addChild(&second);
    b.addChild(&first);
    const std::string xml = statusTreeRoot(comm, {&b, &a, &upper});
    EXPECT_EQ("LU LA LB",
              xmlXpath(xml, "concat(/statusTree/root/device[1]/id, ' ', /statusTree/root/device[2]/id, "
                            "' ', /statusTree/root/device[3]/id)"));
    // The third line is b, the only one with devices. They were added as y then x, and sorting by
    // name puts x, with id D1, first.
    EXPECT_EQ("D1 D2", xmlXpath(xml, "concat(/statusTree/root/device[3]/device[1]/id, ' ', "
                                     "/statusTree/root/device[3]/device[2]/id)"));
    // Without the tree information: no devices section, no images.
    EXPECT_EQ("0", xmlXpath(xml, "count(/statusTree/devices | //image | /statusTree/views)"));
}
