#pragma once

#include <string>

// Seconds since the epoch of a compact date "DDMMYYYYhhmmss" (as the
// documents write dates) taken as UTC; -1 for a shorter text.
long long compactDateSeconds(const std::string& text);
