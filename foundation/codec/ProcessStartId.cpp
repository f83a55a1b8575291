/*
 * Builds the text on the first call; static initialisation runs once even with concurrent callers,
 * and later calls return the same pointer.
 */
#include "foundation/codec/ProcessStartId.h"

#include <string>

#include "foundation/codec/XCGuid.h"

const char* processStartId() {
    static const std::string id = [] {
        char text[40];
        XCGuid::makeRandom().toText(text);
        return std::string(text);
    }();
    return id.c_str();
}
