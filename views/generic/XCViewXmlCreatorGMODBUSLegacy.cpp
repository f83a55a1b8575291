/*
 * Turns the Modbus variables of one device into either a tabbed text view or a view of bars and
 * value rows. Both forms start from collectVariables, which splits what collectScreenVariables
 * finds into numeric and binary records, and both hand the row building to an XCViewPagedRows made
 * on this creator. When both lists come out empty, the flag lackingScada, carried along from the
 * collection, picks the message shown instead. Layouts and controls are created with new and
 * handed on to the layout, box or page that takes them in.
 */
#include "views/generic/XCViewXmlCreatorGMODBUSLegacy.h"

#include <algorithm>
#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/ResolveTextXml.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariableModBus.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int {
    GmodbusLegacy_kModbusKind = 2,
    GmodbusLegacy_kScadaBit = 4,
    GmodbusLegacy_kNumericCaption = 34206,
    GmodbusLegacy_kBinaryCaption = 34207,
    GmodbusLegacy_kNoVariables = 34246,
    GmodbusLegacy_kNoScadaVariables = 35519,
};

} // namespace

XCViewXmlCreatorGMODBUSLegacy::XCViewXmlCreatorGMODBUSLegacy(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCXmlCreatorView(d, m) {}

XCViewXmlCreatorGMODBUSLegacy::~XCViewXmlCreatorGMODBUSLegacy() = default;

// Hands over to createModelXml of the base class; what is particular to this view sits in the
// overrides buildTextView and buildAnalogView.
int XCViewXmlCreatorGMODBUSLegacy::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

// Works in two passes: the first walks the variable table under the use permit and copies what it
// needs, the second reads each record by name once the permit is given back. The results are
// appended to out, which is not cleared here.
void XCViewXmlCreatorGMODBUSLegacy::collectScreenVariables(XCDriver* device, std::vector<ScreenVariable>& out,
                                                           bool& lackingScada) {
    // Set before the null test, so that the caller gets a defined value for a null device too.
    lackingScada = false;
    if (device == nullptr)
        return;
    // The names first, under a use permit so that the table is not rebuilt
    // meanwhile; the information is then taken by handle.
    struct Name {
        // Held by value: nothing kept here points into the table after releaseUse.
        XCWString name;
        bool numeric;
        Domain::GenericModbus::VariableModBusMetaData metadata;
    };
    std::vector<Name> names;
    // When the permit is not granted within the wait, names stays empty and lackingScada false, so
    // the view shows the same message as for a device without Modbus variables.
    if (device->acquireUse(static_cast<int>(XCDriver::kLockWaitMs))) {
        const XCDriverVars* table = device->getVariables();
        if (table != nullptr) {
            for (const auto& entry : *table) {
                // The cast gives null for an entry of another class and for a null entry, so both
                // are passed over here.
                const XCVSVariableModBus* modbus = dynamic_cast<const XCVSVariableModBus*>(entry.second);
                if (modbus == nullptr || modbus->getKind() != GmodbusLegacy_kModbusKind)
                    continue;
                // Tested after the kind, so a variable of another kind does not set lackingScada.
                // The flag is set even if other variables can be shown; it matters only when none
                // is left.
                if (!modbus->hasFlag(GmodbusLegacy_kScadaBit)) {
                    lackingScada = true;
                    continue;
                }
                names.push_back({XCWString(modbus->getName()), modbus->isNumeric(), modbus->getMetadata()});
            }
        }
        device->releaseUse();
    }
    for (const Name& name : names) {
        ScreenVariable variable;
        // A variable whose record cannot be read is left out without touching lackingScada.
        if (!XCViewPagedRows::readEntry(device, name.name, variable.record))
            continue;
        variable.numeric = name.numeric;
        variable.metadata = name.metadata;
        out.push_back(variable);
    }
}

void XCViewXmlCreatorGMODBUSLegacy::collectVariables(std::vector<Record>& numeric,
                                                     std::vector<Record>& binary, bool& lackingScada) {
    std::vector<ScreenVariable> variables;
    collectScreenVariables(device, variables, lackingScada);
    for (const ScreenVariable& variable : variables)
        (variable.numeric ? numeric : binary).push_back(variable.record);
}

void XCViewXmlCreatorGMODBUSLegacy::buildTextView(XmlNode* root) {
    XCViewPagedRows(*this).writeTextPage(root, newStatusRow(), buildTextVariablesLayout());
}

XCDriverLayout* XCViewXmlCreatorGMODBUSLegacy::buildTextVariablesLayout() {
    std::vector<Record> numeric, binary;
    bool lackingScada = false;
    collectVariables(numeric, binary, lackingScada);
    XCViewPagedRows paged(*this);
    XCDriverLayout* numericPages = paged.buildPagedRows(numeric, true);
    XCDriverLayout* binaryPages = paged.buildPagedRows(binary, false);
    // One list with pages is enough for the sheets; the message replaces them only when both are
    // null. The other entry may then be null in the table of two.
    if (numericPages != nullptr || binaryPages != nullptr) {
        const SheetLayout sheets[] = {
            {numericPages, L"GMODBUS-var_numeric.png", GmodbusLegacy_kNumericCaption},
            {binaryPages, L"GMODBUS-var_binary.png", GmodbusLegacy_kBinaryCaption},
        };
        return paged.buildFramedContent(buildSheets(sheets, 2));
    }
    return paged.buildFramedContent(buildNoVariablesMessage(lackingScada));
}

XCDriverControl* XCViewXmlCreatorGMODBUSLegacy::buildNoVariablesMessage(bool lackingScada) const {
    XCDriverControlCondition* message = new XCDriverControlCondition();
    const int id = lackingScada ? GmodbusLegacy_kNoScadaVariables : GmodbusLegacy_kNoVariables;
    XCDriverControl::XCText text(textId(id).data());
    XCDriverControl::XCText space(L" ");
    // The default condition gets four texts in this order: the message three times, then a single
    // space. The pointers spare copying the text objects.
    for (const XCDriverControl::XCText* shown : {&text, &text, &text, &space})
        message->addConditionTextFromText(message->getDefaultCondition(), *shown, L"Arial", 150.0,
                                          XCDriverControlFont::Bold, XCDriverControlFont::Center,
                                          XCDriverControlFont::Center, 200, XCDriverControlFont::MaskDefault);
    return message;
}

void XCViewXmlCreatorGMODBUSLegacy::buildAnalogView(XmlNode* root) {
    std::vector<Record> numeric, binary;
    bool lackingScada = false;
    collectVariables(numeric, binary, lackingScada);
    XCViewPagedRows paged(*this);
    // Sorted before any row is built, since addBarBoxRows and buildValueRows below take the
    // records in the order given.
    XCViewPagedRows::sortByText(numeric);
    XCViewPagedRows::sortByText(binary);
    XCDriverLayoutVertical view(metrics);
    view.addGap(kSizeSymbol0);
    view.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    paged.addBarBoxRows(view, numeric);
    // With numeric variables only, neither branch runs and the view ends after the bars.
    if (numeric.empty() && binary.empty()) {
        view.addControl(buildNoVariablesMessage(lackingScada), 100, true);
    } else if (!binary.empty()) {
        std::vector<XCDriverLayout*> rows = paged.buildValueRows(binary, false);
        XCDriverLayoutHorizontal* content = new XCDriverLayoutHorizontal(metrics);
        content->addGap(kSizeSymbol0);
        size_t perColumn = rows.size();
        // Builds one column of exactly count rows from index first. Indexes past the last row get
        // a filler, so that both columns have the same number of rows and line up.
        auto column = [&](size_t first, size_t count) {
            XCDriverLayoutVertical* c = new XCDriverLayoutVertical(metrics);
            c->addGap(50);
            for (size_t k = first; k < first + count; ++k) {
                c->addGap(kSizeSymbol0);
                c->addOwnedLayout(k < rows.size() ? rows[k] : paged.newFiller(), kSizeSymbol1);
            }
            c->addGap(kSizeSymbol0);
            c->addGap(50);
            return c;
        };
        // Up to ten rows stay in a single column of 50 between two gaps of 25; from the eleventh
        // on, two columns of 50 share the width.
        if (rows.size() <= static_cast<size_t>(kAnalogRowsPerColumn)) {
            content->addGap(25);
            content->addOwnedLayout(column(0, rows.size()), 50);
            content->addGap(25);
        } else {
            // Rounded up, so the first column takes the odd row: 13 rows give 7, the first column
            // shows rows 0 to 6 and the second 7 to 12 plus one filler.
            perColumn = (rows.size() + 1) / 2;
            content->addOwnedLayout(column(0, perColumn), 50);
            content->addGap(kSizeSymbol0);
            content->addOwnedLayout(column(perColumn, perColumn), 50);
        }
        content->addGap(kSizeSymbol0);
        XCDriverControlBox* box = new XCDriverControlBox();
        box->layout = content;
        box->hide = false;
        setCaptionFont(*box);
        box->addText(textId(GmodbusLegacy_kBinaryCaption).data());
        XCDriverLayoutHorizontal* around = new XCDriverLayoutHorizontal(metrics);
        around->addGap(kSizeSymbol0);
        around->addControl(box, 100, true);
        around->addGap(kSizeSymbol0);
        // (k + 1) rows of one font height and one standard gap each.
        const int gapMm =
            metrics ? metrics->pixelsToMillimetres(metrics->resolveGapSize(kSizeSymbol0).cx).cy : 0;
        // Follows the rows of one column, not the number of variables: with 13 rows perColumn is
        // 7, so a font height of 5 and a gap of 2 would give 8 * 7 = 56. Without metrics the gap
        // counts as 0.
        const int height = static_cast<int>(perColumn + 1) * (fontHeightMm() + gapMm);
        view.addGap(kSizeSymbol0);
        view.addOwnedLayout(around, height);
    }
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}
