/*
 * Translates both ways by scanning one table; codes and rates are each unique there, so a rate
 * found, such as 19200 with code 14, converts back to itself.
 */
#include "foundation/sys/SerialSpeeds.h"

namespace {

struct Speed {
    int rate;
    int code;
};

const Speed kSpeeds[] = {
    {110, 3},   {300, 7},    {600, 8},    {1200, 9},     {2400, 11},     {4800, 12},
    {9600, 13}, {19200, 14}, {38400, 15}, {57600, 4097}, {115200, 4098},
};

} // namespace

int baudCodeToRate(int code) {
    for (const Speed& s : kSpeeds)
        if (s.code == code)
            return s.rate;
    return -1;
}

int baudRateToCode(int bitsPerSecond) {
    for (const Speed& s : kSpeeds)
        if (s.rate == bitsPerSecond)
            return s.code;
    return -1;
}
