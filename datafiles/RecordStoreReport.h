#pragma once

#include "foundation/text/XCStringT.h"
#include "foundation/time/XCDateTime.h"

class XCFile;

// The outcome of every record store, told through the data-stop lines: a
// record that could not be stored names its cause once (the data folder's
// volume and the reason, so that a full or read-only card is one line
// whatever the number of devices); a record stored after that by one that
// met the fault (the same device into the same series of files, its later
// months included, or anything into the same file) ends it for all of
// them, while a record stored by anything else on the volume ends nothing:
// one bad file beside good devices is one line while it lasts. A driver
// that stores for others (a radio manager, one file per sensor) is a
// holder per file series: a good sensor's store never ends a bad one's
// fault.
//
// The store rule of every writer: a record is dated after the last record
// its owner stored. After the wall clock went back, the owner holds its
// records until the clock has passed that record's period, so that no
// record lands among later-dated ones and no period's increments are
// counted twice; the hold is told when it begins, again every hour of the
// wall clock while it lasts, and its end with the next record.

// A record of the holder (a device, a group) not stored at the path (a
// system path); error is the errno of the failure, 0 when unknown.
void reportRecordNotStored(const XCWString& holder, const XCWString& path, int error);
// A record of the holder stored at the path.
void reportRecordStored(const XCWString& holder, const XCWString& path);

// The holder holds a record dated `stamp`, because its last stored record
// is dated `last` (the clock went back). Told once for all holders when it
// begins, then again once the clock has moved an hour from the record last
// told, for as long as it lasts.
void reportRecordHeld(const XCWString& holder, const XCDateTime& stamp, const XCDateTime& last);

// The pace of telling a hold again, in seconds of the wall clock.
constexpr long kHoldRetellSeconds = 3600;

// The hold as the system status tells it: how many devices and groups hold
// their records, and the latest stored record among them that the clock
// has to pass (invalid when none is known, only a file's later records).
struct RecordsHeldState {
    int holders = 0;
    XCDateTime until;
};
RecordsHeldState recordsHeldState();

// Whether a record dated `stamp` must be held rather than appended to the
// open file: the file's last record is dated after it, so the record would
// go into the file's middle. (A record of the last one's own date is the
// file's to refuse or replace.)
bool recordPrecedesFileEnd(XCFile& file, const XCDateTime& stamp);

// The volume of a system path that its store faults are keyed by: the
// folder its file system is mounted at ("/mnt/f1" for the card's
// "/mnt/f1/Data/2026/03/x.std"), "/" when that is the system's own.
XCWString storeVolumeOf(const XCWString& path);

// "2026-03-29 01:00:00 UTC".
XCWString recordDateText(const XCDateTime& date);
