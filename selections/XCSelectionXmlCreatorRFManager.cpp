/*
 * Lays out a sensor manager's variable selection as a table and writes it as XML. build stores the
 * request's mask, writes the root and the check images, copies the sensor names and then stacks
 * one header row and one row per sensor on a page. Header and rows walk the same field array with
 * the same column width, which keeps each caption above its boxes. The header tests the first
 * sensor's variables, so it needs the mask; the rows make their boxes without it.
 */
#include "selections/XCSelectionXmlCreatorRFManager.h"

#include "drivers/wireless/XCDriverDeviceRFManager.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/LanguageTable.h"
#include "model/variables/XCVSUnits.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionSmallDevices.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// One reading column: name is the last part of the variable's reference, textId the caption in the
// header row.
struct RfManagerSelectionField {
    const wchar_t* name;
    int textId;
};

// The readings of a sensor, in column order.
const RfManagerSelectionField kRfManagerSelectionFields[] = {
    {L"RSSI", 39742}, {L"BAT", 34780}, {L"TEMP", 32750}, {L"HUM", 35624}};

// The name column and the four reading columns, 20 each, add up to 100; another reading changes
// that sum.
enum : int { kRfManagerNameTextId = 355, kRfManagerColumnWidth = 20 };

XCDriverControlLabel* rfManagerLabel(const XCWString& text, int horizontalAlign) {
    XCDriverControlLabel* label = new XCDriverControlLabel();
    XCSelectionSmallDevices::setCaptionFont(label, horizontalAlign);
    label->addText(text.data());
    return label;
}

// Joins the three parts with dots: device "RF1", sensor "Hall" and field "TEMP" give
// "RF1.Hall.TEMP". The parts are taken as they are, so an empty one leaves two dots together or
// one at an end.
XCWString rfManagerReference(const XCWString& device, const XCWString& sensor, const wchar_t* field) {
    XCWString reference(device);
    reference += L".";
    reference += sensor;
    reference += L".";
    reference += field;
    return reference;
}

} // namespace

XCSelectionXmlCreatorRFManager::XCSelectionXmlCreatorRFManager(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m) {}

XCSelectionXmlCreatorRFManager::~XCSelectionXmlCreatorRFManager() = default;

// Relies on build having tested the driver's type, as the cast is used unchecked. If the lock is
// not obtained within kLockWaitMs the list is empty, which build treats like a manager without
// sensors: a page without header or rows.
std::vector<XCWString> XCSelectionXmlCreatorRFManager::sensorNames() const {
    std::vector<XCWString> names;
    auto* manager = dynamic_cast<XCDriverDeviceRFManager*>(driver);
    CSyncLock lock(&manager->getDriverMutex());
    if (!lock.lock(XCDriver::kLockWaitMs))
        return names;
    for (size_t i = 0; i < manager->sensorCount(); ++i)
        names.push_back(manager->sensorAt(i).name);
    return names;
}

// Needs the mask from build, because the offer is created from it. The returned layout passes to
// the caller.
XCDriverLayoutHorizontal* XCSelectionXmlCreatorRFManager::buildHeader(const XCWString& firstSensor) {
    XCSelectionOffer offer(driver, mask);
    XCDriverLayoutHorizontal* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addControl(rfManagerLabel(getLanguageString(kRfManagerNameTextId), XCDriverControlFont::Left),
                       kRfManagerColumnWidth, true);
    for (const RfManagerSelectionField& field : kRfManagerSelectionFields) {
        // The unit is the first sensor's; every sensor has the same.
        XCWString text(L"?");
        // Only Missing keeps the question mark, so the column stays in place even when the first
        // sensor lacks the variable.
        if (offer.test(rfManagerReference(offer.deviceName(), firstSensor, field.name)) !=
            XCSelectionOffer::Missing) {
            text = getLanguageString(field.textId);
            XCWString unit;
            // The one offer serves all four fields, so info has to be read before the next field
            // is tested.
            formatUnitText(unit, offer.info().unit, offer.info().displayUnitsFactor);
            // A unit "V" turns the caption "Battery" into "Battery (V)"; without a unit no empty
            // brackets appear.
            if (!unit.isEmpty()) {
                text += L" (";
                text += unit;
                text += L")";
            }
        }
        header->addControl(rfManagerLabel(text, XCDriverControlFont::Right), kRfManagerColumnWidth, true);
    }
    header->addGap(kSizeSymbol0);
    return header;
}

XCDriverLayoutHorizontal* XCSelectionXmlCreatorRFManager::buildSensorRow(const XCWString& sensor) {
    const XCWString device = driver->getName();
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(rfManagerLabel(sensor, XCDriverControlFont::Left), kRfManagerColumnWidth, true);
    for (const RfManagerSelectionField& field : kRfManagerSelectionFields) {
        XCDriverControlCheck* check = XCSelectionChecks::cell(rfManagerReference(device, sensor, field.name));
        // Right alignment matches the reading captions of the header, so boxes and captions share
        // an edge.
        check->horizontalAlign = XCDriverControlFont::Right;
        check->verticalAlign = XCDriverControlFont::Center;
        row->addControl(check, kRfManagerColumnWidth, true);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

int XCSelectionXmlCreatorRFManager::build(XmlDocument& document, const SelectionTypeSet& request) {
    // Another kind of driver is refused before the document is touched; sensorNames depends on
    // this test.
    if (dynamic_cast<XCDriverDeviceRFManager*>(driver) == nullptr)
        return 0;
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    const XCSelectionCheckImages images = XCSelectionDocument::writeCheckImages(root);
    checkImageId = images.checkId;
    uncheckImageId = images.uncheckId;
    const std::vector<XCWString> sensors = sensorNames();
    // The page lives on the stack and takes over the row layouts, so it must be written before the
    // method returns.
    XCDriverLayoutVertical page(metrics);
    page.addGap(50);
    // front needs at least one name; without sensors there is no header row either.
    if (!sensors.empty()) {
        page.addGap(kSizeSymbol0);
        page.addOwnedLayout(buildHeader(sensors.front()), kSizeSymbol1);
    }
    for (const XCWString& sensor : sensors) {
        page.addGap(kSizeSymbol0);
        page.addOwnedLayout(buildSensorRow(sensor), kSizeSymbol1);
    }
    // Closes the series of gaps: each row brings the one above it. Two sensors make three rows
    // with the header, and thus four of these gaps.
    page.addGap(kSizeSymbol0);
    page.addGap(50);
    page.writeXml(root);
    return 1;
}
