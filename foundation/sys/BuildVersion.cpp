#include "foundation/sys/BuildVersion.h"

// The build gives this one file its version, so that a new version
// compiles it alone.
#ifndef TELVARO_BUILD_VERSION
#error "TELVARO_BUILD_VERSION is defined by the build (CMakeLists.txt)"
#endif

#define TELVARO_WIDEN_TEXT(text) L##text
#define TELVARO_WIDE(text) TELVARO_WIDEN_TEXT(text)

const char* buildVersion() {
    return TELVARO_BUILD_VERSION;
}

const wchar_t* buildVersionWide() {
    return TELVARO_WIDE(TELVARO_BUILD_VERSION);
}
