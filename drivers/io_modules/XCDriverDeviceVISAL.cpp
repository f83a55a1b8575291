#include "drivers/io_modules/XCDriverDeviceVISAL.h"

#include <string>

#include "foundation/text/TextEncoding.h"

const wchar_t* XCDriverDeviceVISAL::getEmptyText() const {
    // The poll thread may replace the version meanwhile: each caller's
    // thread gets a copy of its own, valid until its next call.
    thread_local XCWString shown;
    utf8ToWide(shown, XCString(versionUtf8().c_str()));
    return shown.data();
}
