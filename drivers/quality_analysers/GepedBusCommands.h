#pragma once

#include <cstdint>

#include "drivers/lines/XCZelBusTransaction.h"
#include "foundation/time/XCDateTime.h"

class XCDriverConnection;
class XCDriverVars;
class XmlNode;

// The commands of the maker's ASCII bus that both GEPED drivers (serial and
// TCP) send: "$", the two-digit station, a four-character password, the
// command text. Every answer is read only inside its text (between the
// station and the check characters): a field that does not lie there, or
// that holds no hexadecimal or decimal digits where they belong, makes the
// exchange a failed try. Passwords are never logged.
namespace GepedBus {

// One exchange on the line, up to tries times until the status is OK.
bool exchange(XCDriverConnection* line, XCZelBusTransaction& t, int station, const char* password,
              const char* command, int expectedLength, bool ack, int tries = 1);

// The number of characters of the answer's text (received minus the three
// of the frame's start and the three of its end), 0 when there is none.
int textEnd(const XCZelBusTransaction& t);
// The unsigned value of digits hexadecimal digits at position at of the
// answer; false when they do not lie in the text or are no upper-case
// hexadecimal digits.
bool hexAt(const XCZelBusTransaction& t, int at, int digits, uint32_t& out);
// The same for decimal digits.
bool decimalAt(const XCZelBusTransaction& t, int at, int digits, int& out);
// A date of calendar fields that exist as they are (no day past the month's
// end, no hour past 23 ...): the date; otherwise the invalid value.
XCDateTime exactDate(int year, int month, int day, int hour, int minute, int second);

// "PAS" with the fixed password field "8461", up to three tries: the eight
// hex pairs at positions 3, 6, ... 24 into the two four-character passwords
// (each NUL-terminated). On failure both keep their value.
bool readPasswords(XCDriverConnection* line, int station, char readPassword[5], char writePassword[5]);
// "WCL" with the fields of the date-time as they are, up to three tries.
bool setClock(XCDriverConnection* line, int station, const char* writePassword, const XCDateTime& time);

// The bytes of the "TAR" answer: 4, or 5 for the TCP analyser.
struct TarBytes {
    uint8_t byte[5] = {0, 0, 0, 0, 0};
};
// "TAR" up to tries times; true with an answer of more than 12 characters
// that holds count bytes.
bool readTar(XCDriverConnection* line, int station, const char* readPassword, int tries, int count,
             TarBytes& out);
// The harmonic order of the TAR harmonic code (byte 0 bits 0-1).
int maxArmonicOf(const TarBytes& tar);

// The time mode and the clock set to UTC: "WUT1" when the device is not in
// UTC mode yet (outcome ignored), the records D and A set to the dummy text
// when they differ from it, then "RCL": a clock off by 31 seconds or more,
// an invalid date or no answer sets it to the current UTC time. False when
// a record read fails.
bool keepUtcClock(XCDriverConnection* line, int station, const char* readPassword, const char* writePassword,
                  bool deviceInUtc);

// The decoded "VPS" answer.
struct VpsAnswer {
    XCDateTime deviceTime; // invalid when the analyser's date is no date
    int32_t voltage[3], current[3], active[3], inductive[3], capacitive[3], powerFactor[3];
    int32_t frequency, apparent;
    uint32_t voltageDistortion[3], currentDistortion[3];
    int32_t extra[5];
    int ev, ea, ep, ed, eda, ef, ex, ee, evn, ean;
    uint32_t counters[9];
    int32_t energyWhole[6], energyThousandths[6];
    int32_t neutralVoltage, neutralCurrent;
    // The digital inputs: present only when the answer holds them whole.
    bool hasInputs;
    int inputCount;
    uint32_t inputMask;
};
// The "VPS" answer is good when its status is OK and more than 469
// characters arrived; false as well when a field is malformed.
bool decodeVps(const XCZelBusTransaction& t, VpsAnswer& out);
// Stores the values by name into the table (under the driver's mutex):
// voltages into VI and the phase-to-phase variables when enabled, currents,
// powers and power factors split by the sign of the active power,
// distortion, frequency, apparent power, energies, the five flicker-derived
// values and, with neutral, VNI and ANI.
void storeVps(XCDriverVars& table, const VpsAnswer& a, bool neutral);
// DI1 .. DIn from the mask when the answer holds 1 to 20 inputs.
void storeInputs(XCDriverVars& table, const VpsAnswer& a);
// True when the analyser's clock needs setting: an invalid date, or (with
// compare) one more than 30 seconds away from now.
bool clockNeedsSetting(const VpsAnswer& a, const XCDateTime& now, bool compare);

// The display format of the unit entries of the units element
// ("unit?name=V?" ...; "factor" and "decimals", 500 when missing); the
// serial table also has VNI and ANI (neutral).
void applyUnits(XCDriverVars& table, const XmlNode* units, bool neutral);

} // namespace GepedBus
