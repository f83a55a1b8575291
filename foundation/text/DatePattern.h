#pragma once

#include "foundation/text/XCStringT.h"

class XCDateTime;

// out = date written by a pattern of letters, as in "dd/MM/yyyy HH:mm".
// A run of one letter is one field: y year, M month, d day, E day of the
// week, H hour, m minute, s second. Numbers are padded with zeros to the
// run's length and never cut ("yy" gives 2024). MMM gives the first three
// characters of the regional month name, MMMM and longer the whole name;
// E to EEE the first three characters of the day name, longer runs the whole
// name. Text between apostrophes is copied as it stands; two apostrophes give
// one, inside or outside such a literal. Every other character is copied.
// Returns out.
XCWString& formatDateByPattern(XCWString& out, const XCWString& pattern, const XCDateTime& date);
