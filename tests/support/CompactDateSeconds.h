#pragma once

#include <string>

// Seconds since the epoch of a compact date "DDMMYYYYhhmmss" (as the
// documents write dates) taken as UTC; -1 for a shorter text.
long long compactDateSeconds(const std::string& text);

// The compact date "DDMMYYYYhhmmss" of seconds since the epoch, in UTC.
std::string compactDateOf(long long seconds);
