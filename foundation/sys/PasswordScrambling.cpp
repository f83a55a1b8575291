#include "foundation/sys/PasswordScrambling.h"

#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCStringT.h"

#include <atomic>
#include <cwchar>
#include <string>

const uint8_t kDefaultPasswordScrambleKey = 0xA7;

namespace {

std::atomic<uint8_t> g_key{kDefaultPasswordScrambleKey};

const wchar_t kWideHexDigits[] = L"0123456789ABCDEF";

int digitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// The text's length when a terminating zero lies within the capacity.
bool textLength(const wchar_t* buffer, int capacity, size_t& length) {
    if (!buffer || capacity <= 0)
        return false;
    length = ::wcsnlen(buffer, static_cast<size_t>(capacity));
    return length < static_cast<size_t>(capacity);
}

} // namespace

uint8_t getPasswordScrambleKey() {
    return g_key.load();
}

void setPasswordScrambleKey(uint8_t key) {
    g_key.store(key);
}

int scrambleToHexText(wchar_t* buffer, int capacity) {
    size_t length = 0;
    if (!textLength(buffer, capacity, length))
        return 0;
    XCWString password;
    password.assignChars(buffer, static_cast<int32_t>(length));
    XCString bytes;
    wideToUtf8(bytes, password);
    // A unit that UTF-8 cannot carry would be lost without a word.
    XCWString back;
    utf8ToWideN(back, bytes.data(), bytes.length());
    if (back != password)
        return 0;
    const size_t needed = 2 * static_cast<size_t>(bytes.length()) + 1;
    if (needed > static_cast<size_t>(capacity))
        return 0;
    const uint8_t key = getPasswordScrambleKey();
    size_t out = 0;
    for (int32_t i = 0; i < bytes.length(); ++i) {
        const uint8_t b = static_cast<uint8_t>(bytes.data()[i]) ^ key;
        buffer[out++] = kWideHexDigits[b >> 4];
        buffer[out++] = kWideHexDigits[b & 0x0F];
    }
    buffer[out] = 0;
    return 1;
}

int unscrambleHexText(wchar_t* buffer, int capacity) {
    size_t length = 0;
    if (!textLength(buffer, capacity, length))
        return 0;
    const uint8_t key = getPasswordScrambleKey();
    std::string bytes;
    for (size_t i = 0; i < length; i += 2) {
        const int high = digitValue(buffer[i]);
        if (high < 0)
            return 0;
        if (i + 1 == length)
            break; // an odd last digit is ignored
        const int low = digitValue(buffer[i + 1]);
        if (low < 0)
            return 0;
        bytes.push_back(static_cast<char>(static_cast<uint8_t>(high * 16 + low) ^ key));
    }
    XCWString password;
    utf8ToWideN(password, bytes.data(), static_cast<int32_t>(bytes.size()));
    XCString check;
    wideToUtf8(check, password);
    if (bytes.compare(0, std::string::npos, check.data(), static_cast<size_t>(check.length())) != 0) {
        // Not UTF-8: the older form, one character per byte.
        password = XCWString();
        for (char c : bytes)
            password.appendChar(static_cast<wchar_t>(static_cast<uint8_t>(c)));
    }
    // The password is never longer than its scrambled form.
    size_t out = 0;
    for (int32_t i = 0; i < password.length(); ++i)
        buffer[out++] = password.data()[i];
    buffer[out] = 0;
    return 1;
}
