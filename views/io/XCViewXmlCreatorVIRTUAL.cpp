#include "views/io/XCViewXmlCreatorVIRTUAL.h"

#include <algorithm>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/ResolveTextXml.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/variables/XCVSUnits.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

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

XCViewXmlCreatorVIRTUAL::XCViewXmlCreatorVIRTUAL(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorVirtualDevice(deviceIn, metricsIn) {}

XCViewXmlCreatorVIRTUAL::~XCViewXmlCreatorVIRTUAL() = default;

int XCViewXmlCreatorVIRTUAL::createXml(XmlDocument& document, const XCWString&) {
    XmlNode* root = writeVirtualFrame(document, L"TEXT");
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    return buildVariableList(root);
}

int XCViewXmlCreatorVIRTUAL::buildVariableList(XmlNode* root) {
    // The variables offered for SCADA, STATUS and VDTTM left out.
    std::vector<ListedVariable> listed;
    for (auto it = device->variablesByNameBegin(); it != device->variablesByNameEnd(); ++it) {
        const XCWString& name = it->first;
        if (name.equals(L"STATUS") || name.equals(L"VDTTM"))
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

XCViewXmlCreatorGUSERS::XCViewXmlCreatorGUSERS(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCXmlCreatorView(deviceIn, metricsIn) {}

XCViewXmlCreatorGUSERS::~XCViewXmlCreatorGUSERS() = default;

int XCViewXmlCreatorGUSERS::createXml(XmlDocument&, const XCWString&) {
    return 0;
}
