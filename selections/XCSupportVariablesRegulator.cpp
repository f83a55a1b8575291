/*
 * Supplies three regulator models with their status images by pairing one shared class with a
 * constant table per model. attach checks the driver and takes a starting size from the font;
 * writeStatusImages then loads the files, keeps their ids and enlarges the cell where needed. Ids
 * and sizes are therefore final only after both calls, in that order.
 */
#include "selections/XCSupportVariablesRegulator.h"

#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "drivers/regulators/XCDriverDeviceROPOD.h"
#include "drivers/regulators/XCDriverDeviceVEBOX.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

// One plain function per device class, so that its address fits the accepts pointer; a class
// derived from Device passes too.
template <class Device> bool regulatorIs(XCDriver* driver) {
    return dynamic_cast<Device*>(driver) != nullptr;
}

const XCSupportVariablesRegulator::Model kBokosImages = {
    &regulatorIs<XCDriverDeviceBOKOS>,
    {L"BOKOS-status_grayed.png", L"BOKOS-status_red.png", L"BOKOS-status_green.png"},
    19,
};
const XCSupportVariablesRegulator::Model kVeboxImages = {
    &regulatorIs<XCDriverDeviceVEBOX>,
    {L"VEBOX-status_grayed.png", L"VEBOX-status_red.png", L"VEBOX-status_green.png"},
    19,
};
const XCSupportVariablesRegulator::Model kRopodImages = {
    &regulatorIs<XCDriverDeviceROPOD>,
    {L"VEBOX-status_grayed.png", L"VEBOX-status_red.png", L"VEBOX-status_green.png"},
    19,
};

} // namespace

// The table is held by reference and must outlive the object, as the constants above do.
XCSupportVariablesRegulator::XCSupportVariablesRegulator(const Model& own)
    : model(own), driver(nullptr), imageWidth(0), imageHeight(0), metrics(nullptr) {}

XCSupportVariablesRegulator::~XCSupportVariablesRegulator() = default;

XCSupportVariablesBOKOS::XCSupportVariablesBOKOS() : XCSupportVariablesRegulator(kBokosImages) {}
XCSupportVariablesVEBOX::XCSupportVariablesVEBOX() : XCSupportVariablesRegulator(kVeboxImages) {}
XCSupportVariablesROPOD::XCSupportVariablesROPOD() : XCSupportVariablesRegulator(kRopodImages) {}

int XCSupportVariablesRegulator::attach(XCDriver* d, const XCDriverLayoutMetrics* m) {
    if (d == nullptr || !model.accepts(d))
        return 0;
    driver = d;
    metrics = m;
    // Without metrics the sizes stay as they were, 0 on a new object.
    if (metrics != nullptr) {
        const int font = metrics->resolveItemSize(kSizeSymbol1).cy;
        imageWidth = metrics->pixelsToMillimetres(font).cy;
        imageHeight = imageWidth;
    }
    return 1;
}

int XCSupportVariablesRegulator::writeStatusImages(XmlNode* parent) {
    // Same order as model.files, since index i pairs a file with its id.
    XCWString* ids[3] = {&grayedImageId, &redImageId, &greenImageId};
    for (int i = 0; i < 3; ++i) {
        *ids[i] = XCSelectionDocument::writeImage(parent, model.files[i]);
        if (ids[i]->isEmpty() || metrics == nullptr)
            continue;
        // Sizes are negative millimetre values: the smaller is the larger.
        const int width = metrics->pixelsToMillimetres(model.pixels + 2).cx;
        const int height = metrics->pixelsToMillimetres(model.pixels + 2).cy;
        // With made-up values, a cell of -400 and an image of -550 give -550, so the cell grows;
        // an image of -300 leaves it alone.
        if (width < imageWidth)
            imageWidth = width;
        if (height < imageHeight)
            imageHeight = height;
    }
    return 1;
}
