/*
 * Builds fixed sets of selection type bits once and hands them out by category number. The
 * constructor registers the object in a global pointer and fills the masks, instance() finds it
 * through that pointer, and getMask returns references into it. The object must be fully built
 * before the first lookup and outlive those references.
 */
#include "selections/XCTelvaroFlags.h"

#include <atomic>

#include "foundation/sys/CoreException.h"

namespace {

std::atomic<XCTelvaroFlags*> g_instance{nullptr};

// Graph kinds: STD, ARM, FO, HEVQ, DEVQ, VEVQ, XFO, XFO3, SQUARE.
const unsigned kGraphBits[] = {6, 7, 8, 9, 10, 11, 15, 16, 28};
// Kinds only tables show: TEVE, TMOV, TCLW, TLOG, TFIRE, TMEKES,
// TENGINEEVENTS, USERCHARGE, TCPLC, TOCCUPANCY, TMOVEMENTS, TCPP, TCLW102.
const unsigned kTableOnlyBits[] = {12, 13, 14, 32, 17, 18, 23, 22, 24, 25, 26, 27, 33};

} // namespace

XCTelvaroFlags::XCTelvaroFlags() {
    g_instance.store(this);
    init();
}

XCTelvaroFlags::~XCTelvaroFlags() {
    // The exchange needs a local because it overwrites this argument on failure. The pointer is
    // cleared only if it still names this object, so one built later stays registered.
    XCTelvaroFlags* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
    loggerMask.clear();
    tableMask.clear();
    graphMask.clear();
    noneMask.clear();
    allMask.clear();
}

XCTelvaroFlags& XCTelvaroFlags::instance() {
    XCTelvaroFlags* flags = g_instance.load();
    if (flags == nullptr)
        throw Domain::CoreExceptionNS::CoreException(3, "Unexpected situation detected!");
    return *flags;
}

const SelectionTypeSet& XCTelvaroFlags::getMask(uint32_t category) const {
    switch (category) {
    case 1:
        return allMask;
    case 2:
        return graphMask;
    case 3:
        return tableMask;
    case 4:
        return loggerMask;
    // Category 0 and anything above 4 get the empty set, not an error.
    default:
        return noneMask;
    }
}

void XCTelvaroFlags::init() {
    graphMask.clear();
    for (unsigned bit : kGraphBits)
        graphMask.set(bit);
    // Tables take the graph kinds too: bit 6 ends up in both masks, bit 12 in the table mask but
    // not in the graph mask.
    tableMask = graphMask;
    for (unsigned bit : kTableOnlyBits)
        tableMask.set(bit);
    loggerMask = graphMask;
    loggerMask |= tableMask;
    noneMask.clear();
    allMask = SelectionTypeSet(0xFFFFFFFFu, 3u);
}
