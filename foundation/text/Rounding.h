#pragma once

#include <cstdint>

// The system's rounding rules.

// Rounds to a whole number with halves toward zero: 2.5 gives 2, -2.5 gives
// -2, 2.51 gives 3. (Deliberately not named round: the C library's round
// takes halves away from zero and every other user in the process expects
// that.)
double roundHalfTowardZero(double x);

// The same rule as an int; values beyond the int range saturate at its
// bounds and NaN gives 0.
int32_t roundToInt(double x);

// Rounds up in magnitude to `decimals` places: any fraction moves away from
// zero (1.21 at one place gives 1.3, -1.21 gives -1.3). Decimals -1 rounds to
// a whole number without scaling.
double roundAwayFromZero(double x, int32_t decimals);

// Rounds to `decimals` places with halves toward plus infinity (2.5 gives 3,
// -2.5 gives -2). Decimals -1 returns x unchanged.
double roundHalfUp(double x, int32_t decimals);

// The position (1 to 6) of the last non-zero decimal of x printed with six
// decimals; 0 when there is none.
int32_t countSignificantDecimals(double x);

// value brought down to a multiple of period; a quotient within one
// millionth below the next whole number counts as that number. A period of
// exactly 31 stands for the calendar month: value is read as Unix seconds and
// becomes the start of its UTC month. A period of 0 or less, or a value that
// is no date-time for the month period, leaves value unchanged.
double alignToPeriodStart(double value, double period);
