/*
 * Writes the device status tree: the device descriptions, the pictures, the views and a root part
 * with the current statuses. writeXml builds it all in memory while it holds the drivers, and
 * sends it after letting them go. writeDevices must run first, because its walk decides which
 * drivers are shown and fills the groups by type, the first-level entries and the model icons that
 * the later parts read. The root part is written whatever the info flags say, so the walk also
 * runs when the descriptions are not asked for.
 */
#include "tables/XCXmlCreatorDeviceStatusTree.h"

#include <algorithm>
#include <cstdio>

#include "drivers/containers/XCDriverContainer.h"
#include "drivers/containers/XCDriverContainerGEPEDRS.h"
#include "drivers/containers/XCDriverContainerGIECRS.h"
#include "drivers/containers/XCDriverContainerHEMUNRS.h"
#include "drivers/containers/XCDriverContainerKOVURS.h"
#include "drivers/embedded/XCDriverEmbeddedDevice.h"
#include "drivers/framework/DeviceTypeProperties.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/RemoteMirrorBound.h"
#include "drivers/framework/XCCommSystem.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverConnectionParkingPLUS.h"
#include "drivers/framework/XCDriverConnectionRS.h"
#include "drivers/framework/XCDriverConnectionSimulator.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "drivers/generic/XCDriverDeviceGMODBUS.h"
#include "drivers/remote_engines/XCDriverVirtualEngine.h"
#include "drivers/tcp/XCDriverTCPDevice.h"
#include "drivers/wireless/XCDriverDeviceBRIDGELR.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "tables/XCDeviceDocumentRoom.h"
#include "tables/XCDeviceNodeIndex.h"
#include "tables/XCDeviceStatusImages.h"
#include "tables/XCHeldDrivers.h"
#include "tables/XCResponseBuffer.h"
#include "tables/XCXmlTable.h"

namespace {

// The resource kind whose GUID changes with the devices tree.
const int kDevicesTreeGuidKind = 5;
// The bit of the info flags that asks for descriptions, pictures and views: flags of 7 (4 + 2 + 1)
// have it, flags of 5 (4 + 1) do not.
const int kTreeInfo = 2;
// What writeDeviceNode returns for a device that is OK itself while something under it errs. 3 has
// bit 2 set, which writeRoot looks for when it picks the carrier's picture.
const int kStatusOkError = 3;
const int kLinesWarning = 1026;

// Gives -1 for a driver without a type, for an unknown type and for a code at or past kTypeCodes.
// Callers index m_groups with the result, so the upper bound must stay tied to the size of that
// array.
int statusTreeTypeCode(const XCDriver* driver) {
    const wchar_t* type = driver->getType();
    if (type == nullptr || *type == 0)
        return -1;
    const int code = XCDriverTypeTable::findDriverTypeIndex(XCWString(type));
    return code >= 0 && code < XCXmlCreatorDeviceStatusTree::kTypeCodes ? code : -1;
}

XCWString statusTreeTypeToken(int code) {
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    return table != nullptr ? table->getDriverTypeText(code) : XCWString();
}

// The type token of a code in UTF-8, escaped for XML.
XCString statusTreeEscapedToken(int code) {
    XCString token, escaped;
    wideToUtf8(token, statusTreeTypeToken(code));
    escapeXmlUtf8(escaped, token);
    return escaped;
}

XCWString statusTreeDisplayNameByType(const XCWString& type) {
    const DriverSettings* settings = DriverSettings::getInstance();
    return settings != nullptr ? settings->getDriverDisplayNameByType(type) : XCWString();
}

void writeStatusTreeUtf8(XCHttpResponse& response, const XCString& text) {
    XCString escaped;
    escapeXmlUtf8(escaped, text);
    response.writeString(escaped);
}

// Compares character values, not the rules of a language: capital letters sort before small ones,
// so "Zeta" comes before "alpha". Drivers with equal names may end in either order, as std::sort
// does not keep the order they had.
bool statusTreeNameLess(const XCDriver* a, const XCDriver* b) {
    const XCWString na = a->getName(), nb = b->getName();
    return std::wstring(na.data()) < std::wstring(nb.data());
}

// The devices a driver carries in the tree: those of a line, of a TCP
// device's inner line and of a host box's lines (a device with the
// carrier's own id left out). Containers carry none here.
std::vector<XCDriver*> statusTreeChildren(XCDriver* driver) {
    // The pointers returned carry no hold of their own; both users call this while an
    // XCHeldDrivers stands, and the list must not be kept past it.
    std::vector<XCDriver*> out;
    auto addLine = [&out, driver](const XCDriverConnection* line, bool skipOwnId) {
        if (line == nullptr)
            return;
        const XCWString ownId = driver->getId();
        // A carrier may be listed on its own inner line. Without this test the walks would meet it
        // again as its own child and never end.
        for (auto it = line->childrenBegin(); it != line->childrenEnd(); ++it)
            if (!skipOwnId || !(*it)->getId().equals(ownId.data()))
                out.push_back(*it);
    };
    if (auto* line = dynamic_cast<XCDriverConnection*>(driver))
        addLine(line, false);
    else if (auto* tcp = dynamic_cast<XCDriverTCPDevice*>(driver))
        addLine(tcp->getConnection(), true);
    else if (auto* box = dynamic_cast<XCDriverEmbeddedDevice*>(driver)) {
        addLine(box->getOutComLine(), true);
        addLine(box->getZigbeeComLine(), true);
    }
    return out;
}

// The devices the tree walks from these first-level drivers, carriers
// included.
size_t statusTreeDevices(const std::vector<XCDriver*>& parents) {
    // Counts with an explicit stack, in no particular order, before visibility or access is looked
    // at: two lines with three plain devices each give 2 + 6 = 8. The figure can therefore be
    // higher than the number of devices written.
    size_t count = 0;
    std::vector<XCDriver*> pending(parents);
    while (!pending.empty()) {
        XCDriver* driver = pending.back();
        pending.pop_back();
        ++count;
        const std::vector<XCDriver*> children = statusTreeChildren(driver);
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return count;
}

} // namespace

int64_t XCXmlCreatorDeviceStatusTree::expectedBytes(bool json) {
    XCCommSystem* comm = XCCommSystem::getInstance();
    // The hold lasts only for this count. Without a communication system the list is empty and the
    // estimate is 0.
    const XCHeldDrivers held(comm != nullptr ? comm->holdParentDrivers() : std::vector<XCDriver*>());
    const int64_t devices = static_cast<int64_t>(statusTreeDevices(held.drivers()));
    // Its JSON form follows the run of devices as it comes: nothing of it is
    // converted whole.
    (void)json;
    // The same count serves for the copy and for the document. Before any tree was built, 1,500
    // devices give 1,500 * (3,072 + 1,024) = 6,144,000 bytes.
    return XCDeviceDocumentRoom::expected(XCDeviceStatusBuilders::StatusTree, devices, devices, false);
}

XCXmlCreatorDeviceStatusTree::XCXmlCreatorDeviceStatusTree()
    : m_infoFlags(7), m_view(0), m_showImages(true), m_showViews(true), m_showRoot(true),
      m_securityEnabled(false) {}

// The entries belong to this object, but the drivers they point to do not and are left alone.
XCXmlCreatorDeviceStatusTree::~XCXmlCreatorDeviceStatusTree() {
    for (SConnectionEntry* entry : m_entries)
        delete entry;
}

// Only stores the options, so it must be called before writeXml. The view is not checked here;
// writeXml turns every value other than 1 into 0.
int XCXmlCreatorDeviceStatusTree::setOptions(int infoFlags, int view, bool showImages, bool showViews,
                                             bool showRoot) {
    m_infoFlags = infoFlags;
    m_view = view;
    m_showImages = showImages;
    m_showViews = showViews;
    m_showRoot = showRoot;
    return 1;
}

bool XCXmlCreatorDeviceStatusTree::treeInfo() const {
    return (m_infoFlags & kTreeInfo) != 0;
}

int XCXmlCreatorDeviceStatusTree::writeXml(const XCHttpRequestHeader& request, XCHttpResponse& response) {
    response.writeHeader(200, request.acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                       : XCHttpResponse::FlagChunked);
    if (m_view != 1)
        m_view = 0;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    m_securityEnabled = hooks != nullptr && hooks->isSecurityEnabled();
    // Must be in place before writeDevices, since writeDeviceInfo looks each device up in it
    // without a test for null.
    m_nodes.reset(new XCDeviceNodeIndex());
    // Declared outside the block below, so that the body outlives the holds on the drivers.
    // Everything that touches a driver belongs inside that block.
    XCResponseBuffer body;
    {
        XCCommSystem* comm = XCCommSystem::getInstance();
        const XCHeldDrivers held(comm != nullptr ? comm->holdParentDrivers() : std::vector<XCDriver*>());
        const int64_t devices = static_cast<int64_t>(statusTreeDevices(held.drivers()));
        // The document's room at once: it grows without copies of itself.
        body.reserve(static_cast<size_t>(
            XCDeviceDocumentRoom::documentRoom(XCDeviceStatusBuilders::StatusTree, devices)));
        body.writeText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><statusTree><id>");
        if (hooks != nullptr)
            body.writeString(hooks->getResourceGuid(kDevicesTreeGuidKind));
        body.writeText("</id><type>");
        body.writeText(m_view == 1 ? "BYDRIVER" : "BYCONNECTION");
        body.writeText("</type>");
        // Comes before the pictures and the root, which read the groups, entries and model icons
        // collected here. Moved after them, it would leave both without devices.
        writeDevices(request, body, held.drivers());
        if (m_showImages)
            writeImages(body);
        if (m_showViews)
            writeViews(body);
        if (m_showRoot)
            writeRoot(body);
        body.writeText("</statusTree>");
        // Runs while the settings copy still stands, because its bytes are read here. Both figures
        // are divided by the count taken before filtering, the same kind of count the next
        // estimate multiplies by: 270,000 bytes for 300 devices store 901, and the next tree of
        // 300 devices reserves 270,300 / 16 * 17 = 287,181 bytes.
        XCDeviceDocumentRoom::learn(XCDeviceStatusBuilders::StatusTree, devices,
                                    static_cast<int64_t>(m_nodes->heldBytes()), devices,
                                    static_cast<int64_t>(body.size()));
    }
    // The copy of the settings is not needed to send the document.
    m_nodes.reset();
    body.sendTo(response);
    return 1;
}

// A driver without a usable type code joins no group, so it has no place in the view by driver and
// brings no type picture with it.
void XCXmlCreatorDeviceStatusTree::addToGroup(XCDriver* driver) {
    const int code = statusTreeTypeCode(driver);
    if (code >= 0)
        m_groups[code].push_back(driver);
}

void XCXmlCreatorDeviceStatusTree::writeDevices(const XCHttpRequestHeader& request, XCHttpResponse& response,
                                                const std::vector<XCDriver*>& parents) {
    if (treeInfo()) {
        response.writeText("<devices>");
        // The devices end the list, and the tree's later children (images,
        // views, root) sort after it: the JSON form follows them as they
        // come (XmlToJsonStream::beginRun).
        response.beginRun("device");
    }
    for (XCDriver* driver : parents) {
        // The entry is owned here until the driver proves to be shown; then it passes to
        // m_entries, which the destructor frees. For a driver that is left out it is deleted at
        // the end of the turn.
        std::unique_ptr<SConnectionEntry> entry(new SConnectionEntry(driver));
        if (writeDevice(request, response, driver, entry.get())) {
            m_entries.push_back(entry.release());
            addToGroup(driver);
        }
    }
    if (m_view == 1) {
        // Each type with at least one driver gets a heading device. writeRoot builds the same id
        // from the same token, which is how a client matches the heading there with its name and
        // description here.
        for (int code = 0; code < kTypeCodes; ++code) {
            if (m_groups[code].empty())
                continue;
            const XCString escapedToken = statusTreeEscapedToken(code);
            const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
            response.writeText("<device><id>NODE_BYDRIVER_");
            response.writeString(escapedToken);
            response.writeText("</id><type>NODE_BYDRIVER_");
            response.writeString(escapedToken);
            response.writeText("</type><typeDescription>");
            writeEscapedWide(response, statusTreeDisplayNameByType(statusTreeTypeToken(code)));
            response.writeText("</typeDescription><name>");
            writeEscapedWide(response, table != nullptr ? table->getDriverDisplayName(code) : XCWString());
            response.writeText("</name>");
            if (m_showImages) {
                response.writeText("<imageId>SMALL_IMAGE_");
                response.writeString(escapedToken);
                response.writeText("</imageId>");
            }
            response.writeText("<visible>T</visible><enabled>T</enabled></device>");
        }
    }
    if (treeInfo())
        response.writeText("</devices>");
}

// Children are handled before their carrier, so their elements come first in the list and the
// carrier can be judged by what was shown below it. The result says whether the driver itself is
// shown; it can be false although children were written. Only a first-level call passes an entry:
// children directly below it are recorded in the entry and in their group, while deeper ones get
// an element only.
bool XCXmlCreatorDeviceStatusTree::writeDevice(const XCHttpRequestHeader& request, XCHttpResponse& response,
                                               XCDriver* driver, SConnectionEntry* entry) {
    const XCWString type(driver->getType());
    if (isCatalogueDriverType(type)) {
        const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
        const XCWString name = driver->getName();
        // Access is checked by the device's name, and missing hooks count as a refusal. Returning
        // here, before the loop over the children, leaves out everything the device carries as
        // well.
        if (hooks == nullptr ||
            !hooks->checkResourceAccess(XCSecurityResourceKinds::KindDevice, name.data(), request, ""))
            return false;
    }
    // Visibility is tested twice on purpose. By connection, a hidden carrier takes its children
    // with it, so the walk stops here. By driver, the children stand under their own type, so they
    // are still walked and only the hidden driver is dropped further down.
    if (m_view == 0 && !driver->isVisible())
        return false;
    for (XCDriver* child : statusTreeChildren(driver)) {
        if (writeDevice(request, response, child, nullptr) && entry != nullptr) {
            entry->children.push_back(child);
            addToGroup(child);
        }
    }
    const bool isLine = dynamic_cast<XCDriverConnection*>(driver) != nullptr;
    // With security on, a line is shown only when at least one of its devices was let through. A
    // line below the first level has no entry to tell that by, so it is left out too.
    if (isLine && m_securityEnabled && (entry == nullptr || entry->children.empty()))
        return false;
    if (!driver->isVisible())
        return false;
    // Without the descriptions the driver still counts as shown, so that writeRoot gets its entry
    // and its group.
    if (!treeInfo())
        return true;
    writeDeviceElement(response, driver, isLine);
    // What the driver adds goes out unescaped, right after its own element, so it must already be
    // complete XML that fits in the list of devices.
    XCString extra;
    if (driver->writeDevicesXml(extra, m_view == 1) && !extra.isEmpty())
        response.writeString(extra);
    return true;
}

// Gives the part of the image id that follows LARGE_IMAGE_. For a generic device made from a model
// that has an icon, it also stores the icon in m_modelImages under the full id, so calling it is
// what makes writeModelImages send that picture. The key stored and the id written from the result
// must stay built alike, or the device would refer to a picture that is not there.
XCWString XCXmlCreatorDeviceStatusTree::imageKeyOf(XCDriver* driver) {
    const XCWString type(driver->getType());
    auto* generic = dynamic_cast<XCDriverDeviceGMODBUS*>(driver);
    if (generic == nullptr || generic->getCreatedFrom().isEmpty())
        return type;
    const XCWString icon = generic->getIcon100();
    if (icon.isEmpty())
        return type;
    const XCWString modelType = generic->getTypeWithOrigin();
    XCWString id(L"LARGE_IMAGE_");
    id.append(modelType);
    auto it = m_modelImages.find(std::wstring(id.data()));
    if (it == m_modelImages.end()) {
        m_modelImages[std::wstring(id.data())] = icon;
    } else if (!it->second.equals(icon.data())) {
        // One model type has one icon: the first one met is kept.
        logMessage(LogErr, L"Device '%ls': model type '%ls' met with another icon; the first one is kept",
                   driver->getName().data(), modelType.data());
    }
    return modelType;
}

void XCXmlCreatorDeviceStatusTree::writeDeviceElement(XCHttpResponse& response, XCDriver* driver,
                                                      bool isLine) {
    const XCWString type(driver->getType());
    XCWString shownType = type;
    XCWString description = statusTreeDisplayNameByType(type);
    // A generic device made from a model shows the model's type instead of its driver type. Its
    // origin text is added to the description after a space, or stands alone when there is no
    // description: "A" and "B" give "A B".
    if (auto* generic = dynamic_cast<XCDriverDeviceGMODBUS*>(driver)) {
        if (!generic->getCreatedFrom().isEmpty())
            shownType = generic->getTypeWithOrigin();
        const XCWString caption = generic->getOriginText();
        if (!caption.isEmpty()) {
            if (!description.isEmpty())
                description.append(L" ");
            description.append(caption);
        }
    }
    response.writeText("<device><id>");
    writeEscapedWide(response, driver->getId());
    response.writeText("</id><type>");
    writeEscapedWide(response, shownType);
    response.writeText("</type><typeDescription>");
    writeEscapedWide(response, description);
    response.writeText("</typeDescription><name>");
    writeEscapedWide(response, driver->getName());
    response.writeText("</name><visible>T</visible><enabled>T</enabled><canMonitor>");
    response.writeText(driver->acceptsChildren() ? "T" : "F");
    response.writeText("</canMonitor><info>");
    writeInfoText(response, description, 356);
    // Writes into the info element opened above, as does the image id after it; the element is
    // closed only once both are done.
    writeDeviceInfo(response, driver, isLine);
    if (m_showImages) {
        response.writeText("<imageId>LARGE_IMAGE_");
        writeEscapedWide(response, imageKeyOf(driver));
        response.writeText("</imageId>");
    }
    response.writeText("</info>");
    if (auto* remote = dynamic_cast<XCDriverVirtualEngine*>(driver)) {
        // It lists more devices than this server mirrors of one server;
        // listedCut when its list was read no further than its first
        // device past the bound, so that listed is only a lower bound.
        const XCDriverVirtualEngine::ListedPastBound past = remote->devicesListedPastBound();
        if (past.listed > 0) {
            // Room for the longest case: 99 characters of fixed text with the cut mark, two
            // numbers of up to 20 digits and the ending zero make 140.
            char figures[192];
            snprintf(figures, sizeof(figures),
                     "<devicesPastBound><listed>%zu</listed><mirrored>%zu</mirrored>%s</devicesPastBound>",
                     past.listed, remoteMirrorDeviceBound(), past.cut ? "<listedCut>T</listedCut>" : "");
            response.writeText(figures);
        }
        // It refuses this server's listener of its events: its events are
        // not sent here.
        if (const int refusal = remote->listenerRefusalStatus()) {
            char figure[64];
            snprintf(figure, sizeof(figure), "<listenerRefused>%d</listenerRefused>", refusal);
            response.writeText(figure);
        }
        // A remote server whose history is being copied: how many of its
        // devices with records are still behind the present, of how many.
        // Nothing once every device has caught up.
        size_t behind = 0;
        size_t devices = 0;
        remote->getHistoryCopyProgress(behind, devices);
        if (behind > 0) {
            // The fixed text takes 63 characters and the two numbers at most 20 each, 103 in all
            // besides the ending zero.
            char figures[128];
            snprintf(figures, sizeof(figures),
                     "<historyCopy><behind>%zu</behind><devices>%zu</devices></historyCopy>", behind,
                     devices);
            response.writeText(figures);
        }
        // Its devices are not read yet (a first start): the tree is to be
        // asked again soon.
        if (remote->isStatusTreePending())
            response.writeText("<treePending>T</treePending>");
    }
    response.writeText("</device>");
}

// Adds the device's own settings, read from the request's copy and not from the driver. A device
// not found there adds nothing, so its info keeps just the description. The driver's class decides
// which settings are shown, and the first class that matches wins, so the order of the tests is
// part of the result.
void XCXmlCreatorDeviceStatusTree::writeDeviceInfo(XCHttpResponse& response, XCDriver* driver, bool isLine) {
    const XmlNode* node = m_nodes->find(driver->getId());
    if (node == nullptr)
        return;
    auto text = [node](const wchar_t* name) {
        XCWString value;
        node->getChildText(value, name, L"");
        return value;
    };
    // A port setting of 3 becomes COM3; without one the text is just COM.
    auto comPort = [&text]() {
        XCWString value(L"COM");
        value.append(text(L"port"));
        return value;
    };
    if (dynamic_cast<XCDriverDeviceBRIDGELR*>(driver) != nullptr)
        writeInfoText(response, text(L"modeOP"), 37195);
    writeInfoText(response, text(L"name"), 355);
    writeInfoText(response, text(L"description"), 284);
    if (dynamic_cast<XCDriverTCPDevice*>(driver) != nullptr ||
        dynamic_cast<XCDriverContainer*>(driver) != nullptr) {
        writeInfoText(response, text(L"stNum"), 283);
        // These four containers are shown with a COM port, the other containers and the TCP
        // devices with an address and a socket.
        if (dynamic_cast<XCDriverContainerGEPEDRS*>(driver) != nullptr ||
            dynamic_cast<XCDriverContainerHEMUNRS*>(driver) != nullptr ||
            dynamic_cast<XCDriverContainerKOVURS*>(driver) != nullptr ||
            dynamic_cast<XCDriverContainerGIECRS*>(driver) != nullptr) {
            writeInfoText(response, comPort(), 370);
        } else {
            writeInfoText(response, text(L"address"), 371);
            writeInfoText(response, text(L"socket"), 370);
        }
    } else if (dynamic_cast<XCDriverEmbeddedDevice*>(driver) != nullptr) {
    } else if (dynamic_cast<XCDriverVirtualEngine*>(driver) != nullptr) {
        writeInfoText(response, text(L"address"), 771);
        writeInfoText(response, text(L"socket"), 370);
    } else if (dynamic_cast<XCDriverDevice*>(driver) != nullptr) {
        writeInfoText(response, text(L"stNum"), 283);
    } else if (dynamic_cast<XCDriverConnectionRS*>(driver) != nullptr) {
        writeInfoText(response, comPort(), 370);
    } else if (dynamic_cast<XCDriverConnectionParkingPLUS*>(driver) != nullptr) {
        writeInfoText(response, text(L"address"), 371);
    } else if (dynamic_cast<XCDriverConnectionSimulator*>(driver) != nullptr) {
    } else if (isLine) {
        writeInfoText(response, text(L"address"), 371);
        writeInfoText(response, text(L"socket"), 372);
    }
    XCWString flag;
    // A missing setting counts as T. Only the exact text T selects 711; every other value selects
    // 712. The history setting below follows the same rule and is left out for lines.
    node->getChildText(flag, L"commEnabled", L"T");
    writeInfoTextId(response, flag.equals(L"T") ? 711 : 712, 35272);
    if (!isLine) {
        node->getChildText(flag, L"historic", L"T");
        writeInfoTextId(response, flag.equals(L"T") ? 711 : 712, 32209);
    }
}

// Writes one row: the label by its text id, a colon, then the value as escaped text. With an empty
// value the label and colon stay and the value's element is left out.
void XCXmlCreatorDeviceStatusTree::writeInfoText(XCHttpResponse& response, const XCWString& value,
                                                 int labelId) {
    response.writeText("<text>");
    writeTableTextId(response, labelId);
    response.writeText("<textStr>: </textStr>");
    if (!value.isEmpty()) {
        response.writeText("<textStr>");
        writeEscapedWide(response, value);
        response.writeText("</textStr>");
    }
    response.writeText("</text>");
}

// As writeInfoText, but the value is a text id as well, so it is written the same way as the
// label.
void XCXmlCreatorDeviceStatusTree::writeInfoTextId(XCHttpResponse& response, int valueId, int labelId) {
    response.writeText("<text>");
    writeTableTextId(response, labelId);
    response.writeText("<textStr>: </textStr>");
    writeTableTextId(response, valueId);
    response.writeText("</text>");
}

// Sends the fixed pictures, then those of the types in use, those the drivers bring and the
// models' icons. The first two record their ids in m_writtenImages, so they must come before the
// drivers' pictures, which are skipped when their id is already there. Which types are in use is
// known from m_groups, filled by writeDevices.
void XCXmlCreatorDeviceStatusTree::writeImages(XCHttpResponse& response) {
    if (!treeInfo())
        return;
    for (int i = 0; i < XCDeviceStatusImages::kCatalogueSize; ++i) {
        const XCDeviceStatusImages::CatalogueEntry& entry = XCDeviceStatusImages::kCatalogue[i];
        if (XCDeviceStatusImages::writeImage(response, entry.imageId, XCWString(entry.file)))
            m_writtenImages.insert(entry.imageId);
    }
    if (XCDeviceStatusImages::writeImage(response, "LARGE_IMAGE_GF_SENSOR", XCWString(L"GF-100.png")))
        m_writtenImages.insert("LARGE_IMAGE_GF_SENSOR");
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    for (int code = 0; code < kTypeCodes; ++code) {
        if (m_groups[code].empty())
            continue;
        const XCString escapedToken = statusTreeEscapedToken(code);
        // By driver the loop runs for large = 1 and then 0, as the type headings use the small
        // picture; by connection it runs for 1 only.
        for (int large = 1; large >= (m_view == 1 ? 0 : 1); --large) {
            XCString id(large ? "LARGE_IMAGE_" : "SMALL_IMAGE_");
            id.append(escapedToken);
            const XCWString file = table != nullptr ? table->getDriverImage(code, large != 0) : XCWString();
            if (XCDeviceStatusImages::writeImage(response, id.data(), file))
                m_writtenImages.insert(std::string(id.data()));
        }
    }
    // The pictures of the drivers' own trees (remote engines), unless a
    // fixed or type image of the same id was written.
    for (int code = 0; code < kTypeCodes; ++code) {
        if (m_groups[code].empty())
            continue;
        XmlDocument images;
        for (XCDriver* driver : m_groups[code]) {
            driver->writeImagesXml(images);
            const XmlNode* root = images.getRoot();
            if (root == nullptr)
                continue;
            for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
                if (!(*it)->getName().equals(L"image"))
                    continue;
                XCString id, image64;
                (*it)->getChildTextUtf8(id, L"imageId", "");
                // The recorded ids were built from escaped tokens, so this one is escaped before
                // the lookup; a raw id with a character that XML escapes would miss its match.
                XCString escapedId;
                escapeXmlUtf8(escapedId, id);
                if (m_writtenImages.count(std::string(escapedId.data())) != 0)
                    continue;
                (*it)->getChildTextUtf8(image64, L"image64", "");
                response.writeText("<image><imageId>");
                response.writeString(escapedId);
                response.writeText("</imageId><image64>");
                writeStatusTreeUtf8(response, image64);
                response.writeText("</image64></image>");
            }
        }
    }
    writeModelImages(response);
}

// The map holds the icons themselves and not file names, so nothing is loaded here. It was filled
// while the device elements were written, and stays empty when no generic device brought an icon.
void XCXmlCreatorDeviceStatusTree::writeModelImages(XCHttpResponse& response) {
    for (const auto& entry : m_modelImages) {
        response.writeText("<image><imageId>");
        writeEscapedWide(response, XCWString(entry.first.c_str()));
        response.writeText("</imageId><image64>");
        writeEscapedWide(response, entry.second);
        response.writeText("</image64></image>");
    }
}

// Lists both ways to view the tree, whichever one this document uses. A picture that does not load
// is left out, but its view stays with its id and text.
void XCXmlCreatorDeviceStatusTree::writeViews(XCHttpResponse& response) {
    if (!treeInfo())
        return;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    static const struct {
        const char* id;
        int textId;
        const wchar_t* file;
    } kViews[] = {{"BYCONNECTION", 34077, L"SYSTEM-byconnection.png"},
                  {"BYDRIVER", 34078, L"SYSTEM-bydriver.png"}};
    response.writeText("<views>");
    for (const auto& view : kViews) {
        response.writeText("<view><id>");
        response.writeText(view.id);
        response.writeText("</id><text>");
        writeTableTextId(response, view.textId);
        response.writeText("</text>");
        XCString base64;
        if (hooks != nullptr && hooks->loadImageAsBase64(base64, XCWString(view.file))) {
            response.writeText("<image64>");
            writeStatusTreeUtf8(response, base64);
            response.writeText("</image64>");
        }
        response.writeText("</view>");
    }
    response.writeText("</views>");
}

void XCXmlCreatorDeviceStatusTree::writeStatusImageId(XCHttpResponse& response, int status) {
    response.writeText(XCDeviceStatusImages::treeImageId(status));
}

// Writes one device of the root part and returns what its carrier should take into account: the
// device's status, or kStatusOkError when it is OK itself but its own check found something wrong
// below it. That check is made only when images are shown; otherwise the plain status is returned.
int XCXmlCreatorDeviceStatusTree::writeDeviceNode(XCHttpResponse& response, XCDriver* driver) {
    response.writeText("<device><id>");
    writeEscapedWide(response, driver->getId());
    response.writeText("</id>");
    const int status = driver->getStatus();
    int state = status;
    if (m_showImages) {
        XCString check;
        const bool allOk = driver->writeImagesStatusXml(check) != 0;
        response.writeText("<imageId>");
        if (!allOk && status == XCDriver::STATUS_OK) {
            response.writeText("STATUS_OK_ERROR");
            state = kStatusOkError;
        } else {
            writeStatusImageId(response, status);
        }
        response.writeText("</imageId>");
        // Written inside the device's element, after its image id, and unescaped, so the driver
        // must supply finished XML.
        if (!check.isEmpty())
            response.writeString(check);
    }
    response.writeText("</device>");
    return state;
}

void XCXmlCreatorDeviceStatusTree::writeRoot(XCHttpResponse& response) {
    response.writeText("<root>");
    if (m_view == 1) {
        for (int code = 0; code < kTypeCodes; ++code) {
            if (m_groups[code].empty())
                continue;
            const XCString escapedToken = statusTreeEscapedToken(code);
            response.writeText("<device><id>NODE_BYDRIVER_");
            response.writeString(escapedToken);
            response.writeText("</id>");
            if (m_showImages) {
                response.writeText("<imageId>SMALL_IMAGE_");
                response.writeString(escapedToken);
                response.writeText("</imageId>");
            }
            // The states returned are not used here: a type heading shows the picture of its type
            // and no status.
            for (XCDriver* driver : m_groups[code])
                writeDeviceNode(response, driver);
            response.writeText("</device>");
        }
    } else {
        // Sorts by name for display. This is the last use of the entries in the document, so the
        // order in which the drivers were walked is no longer needed.
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const SConnectionEntry* a, const SConnectionEntry* b) {
                      return statusTreeNameLess(a->driver, b->driver);
                  });
        for (SConnectionEntry* entry : m_entries) {
            std::sort(entry->children.begin(), entry->children.end(), statusTreeNameLess);
            response.writeText("<device><id>");
            writeEscapedWide(response, entry->driver->getId());
            response.writeText("</id>");
            int flags = 0;
            // Joins the children's states bit by bit, so that one child is enough to set a bit for
            // the carrier. A child returning 3 or 1282 (1024 + 256 + 2) sets bit 2; one returning
            // 257 (256 + 1) sets neither bit 2 nor bit 512.
            for (XCDriver* child : entry->children)
                flags |= writeDeviceNode(response, child);
            // With no child to judge by, the carrier's own check stands in for them, and what it
            // reports is written straight into the carrier's element.
            if (entry->children.empty()) {
                XCString check;
                flags = entry->driver->writeImagesStatusXml(check) != 0 ? 0 : kLinesWarning;
                if (!check.isEmpty())
                    response.writeString(check);
            }
            if (m_showImages) {
                const int status = entry->driver->getStatus();
                response.writeText("<imageId>");
                // The carrier's own status comes first; the joined bits matter only while it is
                // OK. Bit 2 is tested before bit 512, so an error among the children hides a
                // warning.
                if (status != XCDriver::STATUS_OK)
                    writeStatusImageId(response, status);
                else if ((flags & 2) != 0)
                    response.writeText("STATUS_OK_ERROR");
                else if ((flags & 512) != 0)
                    response.writeText("STATUS_OK_WARNING");
                else
                    response.writeText("STATUS_OK");
                response.writeText("</imageId>");
            }
            response.writeText("</device>");
        }
    }
    response.writeText("</root>");
}
