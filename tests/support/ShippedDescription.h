#pragma once

#include <string>

// The text of a driver description that ships with the system
// (share/driverJson/<name>.json of the source tree); empty when unreadable.
std::string shippedDriverDescription(const std::string& name);
