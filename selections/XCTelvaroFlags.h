#pragma once

#include <cstdint>

#include "selections/SelectionTypeSet.h"

// The process-wide table of the fixed selection-type masks: which selection
// types belong to the categories graph, table, logger (graph or table), all
// and none. Request parsers widen the words LOGGER, GRAPH and TABLE into
// these masks, selection callbacks test requests against the logger mask,
// and drivers start their own sets from the empty one.
//
// The start-up sequence makes the one instance before any other thread
// starts and destroys it after they have stopped; in between the masks
// never change, so readers take no lock.
class XCTelvaroFlags {
public:
    // Registers this object as the instance and fills the masks.
    XCTelvaroFlags();
    // Unregisters it (when it is still the registered one) and empties the
    // masks.
    virtual ~XCTelvaroFlags();
    XCTelvaroFlags(const XCTelvaroFlags&) = delete;
    XCTelvaroFlags& operator=(const XCTelvaroFlags&) = delete;

    // The registered instance. Without one it throws
    // Domain::CoreExceptionNS::CoreException code 3 "Unexpected situation
    // detected!".
    static XCTelvaroFlags& instance();

    // The mask of a category: 1 all types, 2 graph types, 3 table types,
    // 4 logger types (graph and table); any other category the empty mask.
    const SelectionTypeSet& getMask(uint32_t category) const;

private:
    void init();

    SelectionTypeSet loggerMask;
    SelectionTypeSet tableMask;
    SelectionTypeSet graphMask;
    SelectionTypeSet noneMask;
    SelectionTypeSet allMask;
};
