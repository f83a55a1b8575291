/*
 * Decides whether a request is for the text form and whether a device has validated metadata, and
 * writes the grouped text view when asked to. createXml writes the document frame, stops at the
 * status if the device has not been read, and otherwise lets buildTypesFamiliesView wire up the
 * tab creators and write the finished layout. The view object passes itself to those creators as
 * their widget factory, so the short methods at the end are called back while the tabs are being
 * built. The metadata check copies what it needs under the driver's lock and validates after
 * releasing it.
 */
#include "views/generic/TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases.h"

#include <memory>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariableModBus.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"
#include "views/framework/XCViewSetupSource.h"
#include "views/generic/GenericModbusTextViewBoxes.h"
#include "views/generic/GenericModbusTextViewTabs.h"

namespace XCUsrGMODBUS {

namespace {

// The first value selects the variables examined for metadata; the second is the flag set that
// applyLimits passes on for each variable.
enum : int { GmodbusTextView_kModbusKind = 2, GmodbusTextView_kLimitFlags = 6 };

} // namespace

// The requested type outranks the stored setup: "ANALOG" is refused and "TEXT" accepted before the
// setup is looked at. For another type, a setup with representation "Analog" gives false, while a
// missing setup, a missing representation or a different value gives true. The comparison is with
// "Analog" in exactly this spelling, unlike the type's "ANALOG".
bool isTextViewRequested(const XmlNode* viewSetup, const XCWString& type) {
    if (type.equals(L"ANALOG"))
        return false;
    if (type.equals(L"TEXT") || viewSetup == nullptr)
        return true;
    XCWString representation;
    viewSetup->getChildText(representation, L"representation", L"");
    return !representation.equals(L"Analog");
}

bool isTextViewRequested(const XCWString& driverId, const XCWString& type) {
    const XCViewSetupSource* source = viewSetupSource();
    // Must live until the final call, because viewSetup points into this document. Without a
    // source or a stored setup the pointer stays null, which counts as a text request unless the
    // type is "ANALOG".
    XmlDocument copy;
    const XmlNode* viewSetup = nullptr;
    if (source != nullptr && source->copyViewSetup(driverId, copy))
        viewSetup = copy.getRoot();
    return isTextViewRequested(viewSetup, type);
}

// Returns true at the first variable that still resolves on the driver and whose metadata the
// validator accepts. A null driver, a lock that is not obtained or a table without matching
// variables gives false.
bool hasValidatedGenericModbusMetadata(Application::GenericModbus::IMetadataValidator& validator,
                                       XCDriver* driver) {
    if (driver == nullptr)
        return false;
    // Holds values, not pointers into the variable table, so the candidates stay usable after
    // releaseUse.
    struct Candidate {
        XCWString name;
        bool digital;
        Domain::GenericModbus::VariableModBusMetaData metadata;
    };
    std::vector<Candidate> candidates;
    if (driver->acquireUse(static_cast<int>(XCDriver::kLockWaitMs))) {
        const XCDriverVars* table = driver->getVariables();
        if (table != nullptr) {
            for (const auto& entry : *table) {
                // The cast yields null for an entry of another class and for a null entry, so both
                // are skipped by the test below.
                const XCVSVariableModBus* modbus = dynamic_cast<const XCVSVariableModBus*>(entry.second);
                if (modbus != nullptr && modbus->getKind() == GmodbusTextView_kModbusKind)
                    candidates.push_back(
                        {XCWString(modbus->getName()), !modbus->isNumeric(), modbus->getMetadata()});
            }
        }
        // Released before handles are requested and the validator runs, so the lock covers only
        // the copying. It sits inside the if because it may only follow a successful acquireUse.
        driver->releaseUse();
    }
    for (const Candidate& candidate : candidates) {
        XCDriver::VariableHandle handle = 0;
        // The table may have changed since the copy was made; a name that no longer gives a handle
        // is passed over, not treated as an error.
        if (!driver->getVariableHandle(candidate.name.data(), handle))
            continue;
        VariableInfo info;
        const bool found = driver->getVariableInfoByHandle(handle, info);
        // Computed before the handle is released and returned only afterwards, so the early return
        // cannot leak a handle. The validator is not asked when the variable info was not found.
        const bool valid = found && validator.isValid(candidate.digital, candidate.metadata);
        driver->releaseVariableHandle(handle);
        if (valid)
            return true;
    }
    return false;
}

TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases::TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases(
    XCDriver* driver, const XCDriverLayoutMetrics* metrics,
    Application::GenericModbus::ApplicationGenericModbus& application,
    Application::GenericModbus::IMetadataValidator& validator,
    Application::GenericModbus::ApplicationGenericModbusLayout& layout)
    : XCViewXmlCreatorGMODBUSLegacy(driver, metrics), application(application), validator(validator),
      layout(layout) {}

TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases::~TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases() =
    default;

// Returns 0 and leaves the document untouched when the text form is not wanted, and 1 once
// something has been written, even if that is only the status.
int TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases::createXml(XmlDocument& document,
                                                                   const XCWString& type) {
    if (!isTextViewRequested(viewSetup, type))
        return 0;
    bool analog = false;
    XmlNode* root = writeDocumentFrame(document, XCWString(L"TEXT"), analog);
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    buildTypesFamiliesView(root);
    return 1;
}

// The creators are locals that refer to one another, so each is declared after those it uses and
// all of them live until the view is written.
void TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases::buildTypesFamiliesView(XmlNode* root) {
    FamilyToVariableDataTranslator translator;
    TextViewFamilyGroupVariablesBoxLayoutCreator familyGroupBoxes(device->getName(), translator, application,
                                                                  layout);
    TextViewVariablesBoxCreator variablesBoxes(familyGroupBoxes, *this);
    TextViewTabContentCreator tabContents(variablesBoxes, application, layout, *this);
    TextViewDigitalVariablesBoxCreator digitalBoxes(*this);
    TextViewTabDigitalContentCreator digitalContents(digitalBoxes, application, *this);
    // This object is passed twice, once as the general widget factory and once as the builder of
    // numeric rows.
    TextViewTabsCreator tabs(application, validator, layout, tabContents, digitalContents, *this, *this);
    std::unique_ptr<XCDriverLayout> content = tabs.createLayout(device);

    std::unique_ptr<XCDriverLayout> tabsRow(new XCDriverLayoutHorizontal(metrics));
    tabsRow->addGap(kSizeSymbol0);
    // release hands the layout to the row, which owns it from here on; the same transfer is
    // repeated at each level outwards.
    tabsRow->addOwnedLayout(content.release(), 100);
    tabsRow->addGap(kSizeSymbol0);
    std::unique_ptr<XCDriverLayout> column(new XCDriverLayoutVertical(metrics));
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(tabsRow.release(), 100);
    column->addGap(kSizeSymbol0);
    // The outermost layout lives on the stack and owns everything nested in it, so the single
    // writeXml call writes the whole tree and the end of the function frees it.
    XCDriverLayoutHorizontal view(metrics);
    view.addGap(kSizeSymbol0);
    view.addOwnedLayout(column.release(), 100);
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}

const XCDriverLayoutMetrics* TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases::getLayoutMetrics() {
    return metrics;
}

int TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases::applyLimits(std::vector<XCDriverControl*>& widgets,
                                                                     const XCWString& variableName) {
    SVariableLimitData limits;
    limits.flags = GmodbusTextView_kLimitFlags;
    limits.code = variableName;
    return applyVariableLimits(widgets, limits, XCWString());
}

XCDriverLayout* TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases::buildWeightedColumn(
    std::vector<XCDriverControl*>& items, const std::vector<int>& weights, int gapSize) {
    // The qualified name is essential: an unqualified call would find this same method and recurse
    // without end. buildLayoutsBox below does likewise.
    return XCXmlCreatorView::buildWeightedColumn(items, weights, gapSize);
}

XCDriverControl* TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases::buildLayoutsBox(
    const wchar_t* caption, std::vector<XCDriverLayout*>& layouts, bool hasLeadingShare, int leadingShare,
    bool enabled) {
    return XCXmlCreatorView::buildLayoutsBox(caption, layouts, hasLeadingShare, leadingShare, enabled);
}

XCDriverLayout*
TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases::buildNumericVariables(VariableRecordList& records) {
    // The pager is a temporary that lives only for this call, while the layout it returns goes to
    // the caller. The flag is the only difference between numeric rows (true) and digital rows
    // (false).
    return XCViewPagedRows(*this).buildPagedRows(records, true);
}

XCDriverLayout*
TextViewXmlCreatorGMODBUSWithTypesFamiliesAndPhases::buildDigitalVariables(VariableRecordList& records) {
    return XCViewPagedRows(*this).buildPagedRows(records, false);
}

} // namespace XCUsrGMODBUS
