/*
 * Turns driver statuses into image ids and writes the pictures those ids refer to. The two mapping
 * functions give the id for the tree and for the table, while writeCatalogue sends a leading part
 * of the fixed catalogue through writeImage, one element per picture that loads. Apart from the
 * constant catalogue no state is kept here; a caller that must know which ids were written passes
 * a set to collect them.
 */
#include "tables/XCDeviceStatusImages.h"

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlEscape.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/wire/XCHttpResponse.h"

namespace XCDeviceStatusImages {

namespace {

// A status whose own bits say "OK" while something under the device errs.
const int kStatusOkError = 1282;

} // namespace

// The order matters, since writeCatalogue takes entries from the front: a new entry placed before
// the end shifts what a caller with a shorter count writes. Two ids may share one file, as the ids
// are what a document refers to.
const CatalogueEntry kCatalogue[] = {
    {L"SYSTEM-status_ok.png", "STATUS_OK"},
    {L"SYSTEM-status_noinit.png", "STATUS_NOINIT"},
    {L"SYSTEM-status_badconnection.png", "STATUS_BADCONNECTION"},
    {L"SYSTEM-status_timeout.png", "STATUS_TIMEOUT"},
    {L"SYSTEM-status_baddevice.png", "STATUS_BADDEVICE"},
    {L"SYSTEM-status_badphase.png", "STATUS_BADPHASE"},
    {L"SYSTEM-status_badversion.png", "STATUS_BADVERSION"},
    {L"SYSTEM-status_zmodem.png", "STATUS_ZMODEM"},
    {L"SYSTEM-status_zmodem.png", "STATUS_DOWNLOAD_FILE"},
    {L"SYSTEM-status_play.png", "STATUS_PLAY"},
    {L"SYSTEM-status_stop.png", "STATUS_STOP"},
    {L"SYSTEM-status_ok_warning.png", "STATUS_OK_WARNING"},
    {L"SYSTEM-status_ok_error.png", "STATUS_OK_ERROR"},
    {L"SYSTEM-status_warning.png", "STATUS_WARNING"},
    {L"SYSTEM-status_error.png", "STATUS_ERROR"},
    {L"GF-ok.png", "GFSENSOR_OK"},
    {L"GF-warning.png", "GFSENSOR_WARNING"},
    {L"GF-error.png", "GFSENSOR_ERROR"},
    {L"SYSTEM-status_sderror.png", "STATUS_SDERROR"},
    {L"SYSTEM-folder.png", "FOLDER_IMAGE"},
    {L"SYSTEM-status_fail.png", "STATUS_FAIL"},
    {L"SYSTEM-status_comm_disabled.png", "STATUS_COMM_DISABLED"},
    {L"SYSTEM-status_battery_warning.png", "STATUS_BATTERY_WARNING"},
    // A server that refuses the login of the one that mirrors it.
    {L"SYSTEM-status_badconnection.png", "STATUS_REFUSED"},
};
const int kCatalogueSize = static_cast<int>(sizeof kCatalogue / sizeof kCatalogue[0]);

const char* treeImageId(int status) {
    return status == kStatusOkError ? "STATUS_OK_ERROR" : XCDriver::statusName(status);
}

const char* tableImageId(int status) {
    if (status == XCDriver::STATUS_COMM_DISABLED || status == XCDriver::STATUS_WARNING)
        return "STATUS_TIMEOUT";
    // The table's pictures stop before the refusal's.
    if (status == XCDriver::STATUS_REFUSED)
        return "STATUS_BADCONNECTION";
    return XCDriver::statusName(status);
}

// The picture is loaded before anything is written, so a failed load leaves no half element
// behind. The id goes out as it is, so the caller must pass one already escaped for XML.
bool writeImage(XCHttpResponse& response, const char* imageId, const XCWString& file) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    XCString base64;
    if (hooks == nullptr || !hooks->loadImageAsBase64(base64, file))
        return false;
    XCString escaped;
    escapeXmlUtf8(escaped, base64);
    response.writeText("<image><imageId>");
    response.writeText(imageId);
    response.writeText("</imageId><image64>");
    response.writeString(escaped);
    response.writeText("</image64></image>");
    return true;
}

void writeCatalogue(XCHttpResponse& response, int count, std::set<std::string>* record) {
    // A count past the catalogue's end stops at its last entry, and a count of 0 or less writes
    // nothing. An id whose picture did not load is not recorded.
    for (int i = 0; i < count && i < kCatalogueSize; ++i) {
        if (writeImage(response, kCatalogue[i].imageId, XCWString(kCatalogue[i].file)) && record != nullptr)
            record->insert(kCatalogue[i].imageId);
    }
}

} // namespace XCDeviceStatusImages
