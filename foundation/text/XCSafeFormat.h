#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"

// The one formatter for formats that come from data: language tables,
// configuration, devices and remote engines. Such a format is never handed to
// the C library's printf family; this class reads it itself and fills only
// the conversions it knows with parameters of the matching kind, so no format
// can read or write memory it was not given.
//
// Accepted conversions, each with optional flags ("-", "+", " ", "#", "0"),
// a decimal width and a "." precision (each at most 1024):
//   %d %i          an integer parameter, signed
//   %u %x %X       an integer parameter, unsigned: a negative value from
//                  -2^31 up is taken modulo 2^32, as a C int would be, and a
//                  smaller one modulo 2^64; with an "l" or "ll" length
//                  always modulo 2^64
//   %f %e %g       a double parameter ("l" allowed and ignored)
//   %s %ls         a text parameter (always wide text); the precision
//                  keeps at most that many characters, the width pads with
//                  blanks (on the right with "-")
//   %%             one "%", no parameter
// Numbers are written as the C library writes them in the C locale.
//
// Every conversion that ends in a letter takes the next parameter in order.
// What the formatter does not fill is copied into the result exactly as it
// stands in the format, and formatting goes on after it:
//   - a conversion with a letter it does not accept (%n, %p, %c, %q ...) or
//     a width or precision above 1024: copied, and its parameter is skipped;
//   - a conversion whose parameter has another kind ("%s" given an integer):
//     copied, and its parameter is skipped;
//   - a conversion with no parameter left: copied;
//   - a "%" not followed by a conversion letter ("%", "%5%", "%*d"): the
//     "%" with the flags, width and precision read so far is copied, and
//     reading goes on at the character that ended it.
// Parameters left over are ignored.
class XCSafeFormat {
public:
    // One parameter: an integer, a double or a wide text.
    struct Param {
        enum Kind { Integer, Double, Text };

        Kind kind = Integer;
        int64_t integer = 0;
        double number = 0.0;
        XCWString text;

        static Param ofInteger(int64_t value);
        static Param ofDouble(double value);
        static Param ofText(const XCWString& value);
        static Param ofText(const wchar_t* value);
    };
    typedef std::vector<Param> Params;

    enum : int32_t { MaxWidth = 1024 };

    // Appends the format, with its conversions filled from params, to out.
    // Zero units inside the format are copied like other characters.
    static void append(XCWString& out, const XCWString& format, const Params& params);
    // The same for count units from p.
    static void append(XCWString& out, const wchar_t* p, int32_t count, const Params& params);

    // The format with its conversions filled.
    static XCWString format(const XCWString& format, const Params& params);
};
