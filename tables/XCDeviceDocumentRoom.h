#pragma once

#include <cstdint>

#include "http/query/XCDeviceStatusBuilders.h"

// What a document of the devices service (the status tree, the status
// table) holds while it is built, learnt from the last one of its kind, so
// that the next one claims its room in the budget of answers in flight
// before it is built (XCParkedAnswer::claimRoom) and takes room for its
// document at once. Such a document holds a copy of the whole site's
// settings (XCDeviceNodeIndex), in proportion to the devices there are,
// and its document, in proportion to the devices it shows; each is kept
// per device of the last one built. Before any was, a site of 1,500 meters
// gives the figures: 2.3 KB of settings copied per device, 0.9 KB of tree
// and 0.4 KB of table per device shown (kFirstCopyPerDevice and the
// others, rounded up).
class XCDeviceDocumentRoom {
public:
    using Document = XCDeviceStatusBuilders::Document;

    static const int64_t kFirstCopyPerDevice = 3072;
    static const int64_t kFirstTreePerDevice = 1024;
    static const int64_t kFirstTablePerDevice = 512;

    // What the next one will hold at its most: its copy for `devices`
    // devices and its document for `shown` of them; where the document's
    // text is converted whole once built (convertedWhole: the JSON form of
    // a document without a run of items, XmlToJsonStream), that text and
    // its conversion when they hold more.
    static int64_t expected(Document document, int64_t devices, int64_t shown, bool convertedWhole);
    // The room to take at once for a document showing that many devices:
    // as long as the last one's per device, and a little more (0: none
    // built yet).
    static int64_t documentRoom(Document document, int64_t shown);
    // What the one just built held: its copy for `devices`, its document
    // for `shown` (nothing is learnt from a document showing none).
    static void learn(Document document, int64_t devices, int64_t copyBytes, int64_t shown,
                      int64_t documentBytes);
};
