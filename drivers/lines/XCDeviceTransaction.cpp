#include "drivers/lines/XCDeviceTransaction.h"

namespace {
const char* const kNames[] = {"NONE",        "PENDING", "ERROR", "TIMEOUT",   "BAD_CRC",
                              "BAD_REQUEST", "OK",      "BUSY",  "BAD_ANSWER"};
const wchar_t* const kNamesW[] = {L"NONE",        L"PENDING", L"ERROR", L"TIMEOUT",   L"BAD_CRC",
                                  L"BAD_REQUEST", L"OK",      L"BUSY",  L"BAD_ANSWER"};
} // namespace

const wchar_t* transactionStatusNameW(int status) {
    return (status >= 0 && status <= 8) ? kNamesW[status] : L"?";
}

const char* transactionStatusName(int status) {
    return (status >= 0 && status <= 8) ? kNames[status] : "?";
}
