#pragma once

#include <set>
#include <string>

#include "foundation/text/XCStringT.h"

class XCHttpResponse;

// The status pictures of the device status tree and table: which image id a
// driver status shows, the fixed catalogue of status pictures, and the
// "<image>" element that carries a picture once per document (the client
// looks the pictures up by id).
namespace XCDeviceStatusImages {

// The tree's image id of a status: XCDriver::statusName, and
// "STATUS_OK_ERROR" for 1282.
const char* treeImageId(int status);
// The table's: as the tree's, but 257, 1026 and 1282 show
// "STATUS_TIMEOUT" like every other code without a picture of its own, and
// 2050 (a refused login) "STATUS_BADCONNECTION".
const char* tableImageId(int status);

// The catalogue: the tree writes all entries, the table all but the last
// two ("STATUS_BATTERY_WARNING", "STATUS_REFUSED").
struct CatalogueEntry {
    const wchar_t* file;
    const char* imageId;
};
extern const CatalogueEntry kCatalogue[];
extern const int kCatalogueSize;

// "<image><imageId>" id "</imageId><image64>" the picture in Base64
// "</image64></image>" when the picture file loads; nothing otherwise.
// True when written.
bool writeImage(XCHttpResponse& response, const char* imageId, const XCWString& file);
// The first count entries of the catalogue; with record set, each id
// written is added to it.
void writeCatalogue(XCHttpResponse& response, int count, std::set<std::string>* record);

} // namespace XCDeviceStatusImages
