#include "views/io/XCViewXmlCreatorVirtualDevice.h"

#include <algorithm>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "model/variables/XCVSUnits.h"
#include "foundation/xml/ResolveTextXml.h"

namespace {

// Escapes the plain text of a kind-1 text, and the "textStr" parts of a
// text fragment, for a caption the client draws as HTML.
void escapeCaptionText(XCDriverControl::XCText& text) {
    XCWString escaped;
    if (text.kind == XCDriverControl::XCText::String) {
        escapeXml(escaped, text.text);
        text.text = escaped;
        return;
    }
    if (text.kind != XCDriverControl::XCText::Xml || !text.xml || !text.xml->getRoot())
        return;
    XmlNode* root = text.xml->getRoot();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"textStr"))
            continue;
        escapeXml(escaped, (*it)->getText());
        (*it)->setText(escaped);
    }
}

// A listed variable with its caption's display text, resolved once.
struct ListedVariable {
    VariableInfo info;
    XCWString name;
    XCWString caption;
};

// Display texts compared character code by character code.
bool compareVariableInfoByDescription(const ListedVariable& a, const ListedVariable& b) {
    return a.caption < b.caption;
}

} // namespace

XCViewXmlCreatorVirtualDevice::XCViewXmlCreatorVirtualDevice(XCDriver* deviceIn,
                                                             const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorVirtualDevice::~XCViewXmlCreatorVirtualDevice() = default;

XmlNode* XCViewXmlCreatorVirtualDevice::writeVirtualFrame(XmlDocument& document, const wchar_t* type) {
    XmlNode* root = document.createRoot(L"varsViewer");
    wchar_t guid[256];
    device->getChangeGuid().toTextW(guid, sizeof(guid) / sizeof(guid[0]));
    root->setChildText(L"id", XCWString(guid));
    XCWString prefix, rest;
    splitVariablePrefix(device->getName(), prefix, rest);
    root->setChildText(L"device", rest);
    root->setChildText(L"type", XCWString(type));
    return root;
}

bool XCViewXmlCreatorVirtualDevice::readScadaVariable(const wchar_t* name, VariableInfo& info) {
    XCDriver::VariableHandle handle = 0;
    if (!device->getVariableHandle(name, handle))
        return false;
    const bool read = device->getVariableInfoByHandle(handle, info);
    device->releaseVariableHandle(handle);
    return read && info.flags.test(4);
}

XCWString XCViewXmlCreatorVirtualDevice::reference(const wchar_t* name) const {
    XCWString out = device->getName();
    out += L".";
    out += name;
    return out;
}

void XCViewXmlCreatorVirtualDevice::writeStateImages(XmlNode* root, const wchar_t* prefix) {
    XCWString* const ids[] = {&m_grayedImage, &m_redImage, &m_greenImage};
    const wchar_t* const suffixes[] = {L"-status_grayed.png", L"-status_red.png", L"-status_green.png"};
    for (int i = 0; i < 3; ++i) {
        XCWString file(prefix);
        file += suffixes[i];
        *ids[i] = writeDocumentImage(root, file.data());
    }
}

XCDriverControl* XCViewXmlCreatorVirtualDevice::newStateCondition(const XCWString& ref, int oneTooltip,
                                                                  int zeroTooltip) const {
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    auto show = [&](double value, const XCWString& image, int tooltip) {
        XCDriverControlCondition::SDisplay* display = condition->addConditionImage(
            condition->addCondition(ref.data(), value, value), image.data(), nullptr,
            XCDriverControlFont::Center, XCDriverControlFont::Center, true, true);
        if (display)
            condition->addDisplayTooltip(display, textId(tooltip).data());
    };
    show(1.0, m_greenImage, oneTooltip);
    show(0.0, m_grayedImage, zeroTooltip);
    return condition;
}

XCDriverControlValue* XCViewXmlCreatorVirtualDevice::newCentredValue(const XCWString& ref,
                                                                     const VariableInfo& info,
                                                                     const wchar_t* pattern) const {
    XCDriverControlValue* value = new XCDriverControlValue();
    value->setVariable(ref.data(), selectionMaskOf(info), info.unitsFactor - info.displayUnitsFactor,
                       info.displayDecimals, false);
    if (pattern)
        value->setPattern(pattern);
    setCentredValueFont(*value);
    return value;
}

XCDriverControl* XCViewXmlCreatorVirtualDevice::newHtmlCaption(const VariableInfo& info,
                                                               const wchar_t* tail) const {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    label->addText(L"<html><p align=\"center\"> ");
    escapeCaptionText(*label->addTextFromXml(info.description));
    if (tail)
        label->addText(tail);
    setCentredFont(*label);
    return label;
}

bool XCViewXmlCreatorVirtualDevice::isListFrameVariable(const XCWString& name) {
    return name.equals(L"STATUS") || name.equals(L"VDTTM");
}

int XCViewXmlCreatorVirtualDevice::buildVariableList(XmlNode* root) {
    // The variables offered for SCADA, STATUS and VDTTM left out.
    std::vector<ListedVariable> listed;
    for (auto it = device->variablesByNameBegin(); it != device->variablesByNameEnd(); ++it) {
        const XCWString& name = it->first;
        if (isListFrameVariable(name))
            continue;
        ListedVariable entry;
        if (!readScadaVariable(name.data(), entry.info))
            continue;
        entry.name = name;
        resolveTextXml(entry.info.description, entry.caption);
        listed.push_back(entry);
    }
    // Captions in character-code order; equal captions keep the order of
    // the names.
    std::stable_sort(listed.begin(), listed.end(), &compareVariableInfoByDescription);

    std::vector<XCDriverLayout*> rows;
    for (const ListedVariable& entry : listed) {
        const XCWString ref = reference(entry.name.data());
        XCDriverControlValue* value = new XCDriverControlValue();
        value->setVariable(ref.data(), selectionMaskOf(entry.info),
                           entry.info.unitsFactor - entry.info.displayUnitsFactor, entry.info.displayDecimals,
                           false);
        setValueFont(*value);
        SVariableLimitData limits;
        limits.code = entry.name;
        limits.flags = 6;
        std::vector<XCDriverControl*> zoned = {value};
        applyVariableLimits(zoned, limits, XCWString());

        XCDriverControlLabel* label = new XCDriverControlLabel();
        label->addTextFromXml(entry.info.description);
        XCWString unit;
        formatUnitText(unit, entry.info.unit, entry.info.displayUnitsFactor);
        if (!unit.isEmpty()) {
            label->addText(L" (");
            label->addText(unit.data());
            label->addText(L")");
        }
        setCaptionFont(*label);

        XCDriverLayout* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(20);
        row->addControl(label, 40, true);
        row->addGap(kSizeSymbol0);
        row->addControl(value, 20, true);
        row->addGap(20);
        rows.push_back(row);
    }

    XCDriverLayoutVertical page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    if (rows.empty()) {
        page.addControl(newNoVariablesNotice(34502), 100, true);
    } else {
        // The rows spread evenly: n + 1 equal gaps around them, the
        // remainder split before and after.
        const int m = static_cast<int>(rows.size()) + 1;
        const int c = 100 / m;
        const int r = 100 - m * c;
        const int d = r / 2;
        if (d > 0)
            page.addGap(d);
        for (XCDriverLayout* row : rows) {
            page.addGap(c);
            page.addGap(kSizeSymbol0);
            page.addOwnedLayout(row, kSizeSymbol1);
        }
        page.addGap(c);
        if (r - d > 0)
            page.addGap(r - d);
    }
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
    return 1;
}
