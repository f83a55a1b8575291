#include "engine/XCTelvaroGuids.h"

namespace {
XCTelvaroGuids* g_instance = nullptr;
}

XCTelvaroGuids::XCTelvaroGuids() { g_instance = this; }

XCTelvaroGuids::~XCTelvaroGuids() {
    if (g_instance == this)
        g_instance = nullptr;
}

XCTelvaroGuids* XCTelvaroGuids::getInstance() { return g_instance; }
