#pragma once

#include "foundation/codec/XCGuid.h"
#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

class XCEventDriver;

// One occurrence of an event, from its activation until it is complete.
// Copies of it go to the listener queue and to the event's queue of records
// not yet written; a copy duplicates every field.
struct XCEventInstance {
    enum Flag : int { On = 1, Off = 2, Ack = 4, Complete = 7 };

    // A new random GUID at activation; every record of the occurrence
    // carries it.
    XCGuid id;
    int flags = 0;
    // UTC; invalid until the state is reached.
    XCDateTime onDate;
    XCDateTime ackDate;
    XCDateTime offDate;
    // UTF-8: the activation annotation is kept XML-escaped, the other two as
    // plain text.
    XCString annotation;
    XCString deaAnnotation;
    XCString ackAnnotation;
    // The record file's path; set only on the copies waiting to be written.
    XCWString fileName;
    XCEventDriver* event = nullptr;
};
