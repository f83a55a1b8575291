/*
 * Gives embedded line devices two child nodes that describe their connections. transform picks the
 * devices directly below "commSystem" and hands them one by one to addEmbeddedLineConnections,
 * which copies the device's settings and fills in fixed values. The device's own settings stay
 * where they are. The folder only decides whether the step runs, since no file is touched here.
 */
#include "engine/upgrade/XCTransformCfgTo4_19_0.h"

#include "engine/upgrade/UpgradeFiles.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

void addEmbeddedLineConnections(XmlNode& device) {
    const std::wstring id = childTextOf(device, L"id");
    const std::wstring name = childTextOf(device, L"name");
    const XmlNode* cadence = device.findNode(L"cadence");

    // The line takes over the device's id, while the RS connection below gets a new one. A device
    // named "Gate" yields "Gate_LINECOM" and "Gate_OUTCOM".
    XmlNode* line = device.addChild(L"connectionLine");
    appendTextChild(*line, L"id", id);
    appendTextChild(*line, L"name", name + L"_LINECOM");
    appendTextChild(*line, L"driver", L"COM_RS");
    appendTextChild(*line, L"port", L"2");
    appendTextChild(*line, L"baudRate", L"115200");
    if (device.findNode(L"savePeriod") != nullptr)
        appendTextChild(*line, L"savePeriod", childTextOf(device, L"savePeriod"));
    XmlNode* lineCadence = line->addChild(L"cadence");
    if (cadence != nullptr) {
        appendTextChild(*lineCadence, L"value", childTextOf(*cadence, L"value"));
        appendTextChild(*lineCadence, L"enabled", childTextOf(*cadence, L"enabled"));
        // Only a missing minimum is replaced by 10; the value and enabled texts are copied without
        // a fallback.
        appendTextChild(
            *lineCadence, L"minimum_value",
            cadence->findNode(L"minimum_value") != nullptr ? childTextOf(*cadence, L"minimum_value") : L"10");
    } else {
        appendTextChild(*lineCadence, L"value", L"10");
        appendTextChild(*lineCadence, L"enabled", L"T");
        appendTextChild(*lineCadence, L"minimum_value", L"10");
    }

    XmlNode* rs = device.addChild(L"connectionRS");
    appendTextChild(*rs, L"id", newGuidText());
    appendTextChild(*rs, L"name", name + L"_OUTCOM");
    appendTextChild(*rs, L"driver", L"COM_RS");
    appendTextChild(*rs, L"port", L"3");
    appendTextChild(*rs, L"baudRate", childTextOf(device, L"baudRate"));
    appendTextChild(*rs, L"comBaudRate", childTextOf(device, L"comBaudRate"));
    appendTextChild(*rs, L"timeOut",
                    device.findNode(L"timeOut") != nullptr ? childTextOf(device, L"timeOut") : L"0");
    // Unlike the line, which falls back to fixed cadence values, the RS connection gets no cadence
    // node when the device has none.
    if (cadence != nullptr) {
        XmlNode* rsCadence = rs->addChild(L"cadence");
        appendTextChild(*rsCadence, L"value", childTextOf(*cadence, L"value"));
        appendTextChild(*rsCadence, L"enabled", childTextOf(*cadence, L"enabled"));
    }
}

} // namespace

XCTransformCfgTo4_19_0::XCTransformCfgTo4_19_0() = default;

XCTransformCfgTo4_19_0::~XCTransformCfgTo4_19_0() = default;

int XCTransformCfgTo4_19_0::transform(XmlDocument& document) {
    if (m_cfgFolder.isEmpty() || !document.hasRoot())
        return 1;
    XmlNode* commSystem = document.getRoot()->findNode(L"commSystem");
    if (commSystem == nullptr)
        return 1;
    for (auto d = commSystem->childrenBegin(); d != commSystem->childrenEnd(); ++d) {
        XmlNode& device = **d;
        // The new nodes go below the device, not into the list being walked, so the loop's
        // iterators are not disturbed.
        if (device.getName().equals(L"device") && device.childTextEquals(L"driver", L"GOJOSLINEEMBEDDED"))
            addEmbeddedLineConnections(device);
    }
    return 1;
}
