#include "http/wire/arpEntries.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/XCProcess.h"

namespace {

bool runArpProgram(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv;
    argv.push_back(kArpProgram);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const XCProcess::Result result = XCProcess::run(argv, kArpWaitMs);
    return result.started && result.exited && result.exitCode == 0;
}

int arpHexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool isDottedIpv4(const char* address) {
    if (!address)
        return false;
    const char* p = address;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (*p != '.')
                return false;
            ++p;
        }
        int digits = 0;
        int value = 0;
        while (*p >= '0' && *p <= '9' && digits < 4) {
            value = value * 10 + (*p - '0');
            ++digits;
            ++p;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return false;
    }
    return *p == 0;
}

bool normaliseMacText(const char* mac, char out[18]) {
    if (!mac)
        return false;
    int at = 0;
    for (int pair = 0; pair < 6; ++pair) {
        if (pair > 0) {
            if (mac[at] != ':' && mac[at] != '-')
                return false;
            ++at;
        }
        const int high = arpHexValue(mac[at]);
        const int low = high < 0 ? -1 : arpHexValue(mac[at + 1]);
        if (low < 0)
            return false;
        static const char kDigits[] = "0123456789ABCDEF";
        out[pair * 3] = kDigits[high];
        out[pair * 3 + 1] = kDigits[low];
        out[pair * 3 + 2] = pair < 5 ? ':' : '\0';
        at += 2;
    }
    return mac[at] == 0;
}

bool arpSet(const char* address, const char* mac) {
    char normalised[18];
    if (!isDottedIpv4(address) || !normaliseMacText(mac, normalised))
        return false;
    return runArpProgram({"-s", address, normalised});
}

bool arpSet(const uint8_t address[4], const uint8_t mac[6]) {
    if (!address || !mac)
        return false;
    char addressText[16];
    std::snprintf(addressText, sizeof addressText, "%u.%u.%u.%u", address[0], address[1], address[2],
                  address[3]);
    char macText[18];
    std::snprintf(macText, sizeof macText, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                  mac[4], mac[5]);
    return arpSet(addressText, macText);
}

bool arpDelete(const char* address) {
    if (!isDottedIpv4(address))
        return false;
    return runArpProgram({"-d", address});
}

bool arpDelete(const uint8_t address[4]) {
    if (!address)
        return false;
    char addressText[16];
    std::snprintf(addressText, sizeof addressText, "%u.%u.%u.%u", address[0], address[1], address[2],
                  address[3]);
    return arpDelete(addressText);
}
