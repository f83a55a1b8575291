#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;
class XCDeviceNodeIndex;
class XCHttpRequestHeader;
class XCHttpResponse;

// The devices service's "statusTree.xml": every device of the communication
// system described once, and a tree that arranges them by the line they
// hang on ("BYCONNECTION") or by their type ("BYDRIVER"), with a status
// picture per node. One builder serves one request.
//
// The first-level drivers are copied with a hold on each for the time the
// document is built (into memory, then sent), so that a reload meanwhile
// deletes none of the drivers the walk reads; a line's children go with it.
// The walk holds no lock the poll threads take and keeps its processor as
// long as the system gives it: a walk that gave the processor away after
// each device waited for every other runnable thread once per device, so
// that on a busy machine a tree of 1,500 devices took seconds of waiting
// for a tenth of a second of work.
//
// What a tree holds while it is built (its copy of the devices' settings,
// XCDeviceNodeIndex, and its document) counts for the answer its thread
// serves (XCAnswerMemory); each tree built keeps what it held per device
// (XCDeviceDocumentRoom), so that the next one knows beforehand what it
// will hold (expectedBytes) and takes room for its document at once.
class XCXmlCreatorDeviceStatusTree {
public:
    enum { kTypeCodes = 251 };

    struct SConnectionEntry {
        explicit SConnectionEntry(XCDriver* d) : driver(d) {}
        XCDriver* driver;
        std::vector<XCDriver*> children;
    };

    XCXmlCreatorDeviceStatusTree();
    virtual ~XCXmlCreatorDeviceStatusTree();
    XCXmlCreatorDeviceStatusTree(const XCXmlCreatorDeviceStatusTree&) = delete;
    XCXmlCreatorDeviceStatusTree& operator=(const XCXmlCreatorDeviceStatusTree&) = delete;

    // Info flags (2 TREEINFO: devices, images and views), view (0
    // BYCONNECTION, 1 BYDRIVER; any other value 0) and the show options; 1.
    int setOptions(int infoFlags, int view, bool showImages, bool showViews, bool showRoot);
    // Writes the whole answer, head included; 1.
    int writeXml(const XCHttpRequestHeader& request, XCHttpResponse& response);
    // What the next tree's answer will hold at its most: the devices there
    // are now at what the last tree built held per device (its copy of the
    // settings and its document), and in the JSON form, where the
    // document's text is converted whole once built, that text and its
    // conversion (XmlToJsonStream) when they hold more.
    static int64_t expectedBytes(bool json);

private:
    void writeDevices(const XCHttpRequestHeader& request, XCHttpResponse& response,
                      const std::vector<XCDriver*>& parents);
    bool writeDevice(const XCHttpRequestHeader& request, XCHttpResponse& response, XCDriver* driver,
                     SConnectionEntry* entry);
    void writeDeviceElement(XCHttpResponse& response, XCDriver* driver, bool isLine);
    void writeDeviceInfo(XCHttpResponse& response, XCDriver* driver, bool isLine);
    void writeImages(XCHttpResponse& response);
    void writeModelImages(XCHttpResponse& response);
    void writeViews(XCHttpResponse& response);
    void writeRoot(XCHttpResponse& response);
    // A device node of the root; its state value (the status, or 3 when
    // its own check failed while it is OK).
    int writeDeviceNode(XCHttpResponse& response, XCDriver* driver);
    void writeStatusImageId(XCHttpResponse& response, int status);
    void writeInfoText(XCHttpResponse& response, const XCWString& value, int labelId);
    void writeInfoTextId(XCHttpResponse& response, int valueId, int labelId);
    void addToGroup(XCDriver* driver);
    // The image key and the type of a device (Generic Modbus models carry
    // their model type).
    XCWString imageKeyOf(XCDriver* driver);
    bool treeInfo() const;

    int m_infoFlags;
    int m_view;
    bool m_showImages;
    bool m_showViews;
    bool m_showRoot;
    std::vector<SConnectionEntry*> m_entries;
    std::vector<XCDriver*> m_groups[kTypeCodes];
    std::map<std::wstring, XCWString> m_modelImages;
    // The ids of the fixed and type images written.
    std::set<std::string> m_writtenImages;
    std::unique_ptr<XCDeviceNodeIndex> m_nodes;
    bool m_securityEnabled;
};
