#pragma once

// Packed 32-bit time stamps of data files and device records, relative to a
// base year that the file or device gives:
//   bits 26-31 year - base year, 22-25 month, 17-21 day, 12-16 hour,
//   6-11 minute, 0-5 second. Milliseconds are not kept.
// Both forms travel as doubles: the stamp as its unsigned value, the instant
// as a Unix time.

// The Unix time (whole seconds) of the fields the stamp holds. A stamp whose
// fields make no date of XCDateTime gives the Unix time of the invalid value.
double unpackTimestamp(double stamp, int baseYear);

// The stamp of a Unix time's UTC fields. The fields are shifted into place and
// combined without masking or range checks.
double packTimestamp(double unixTime, int baseYear);
