#pragma once

#include <string>
#include <utility>
#include <vector>

// The demo's application (demo/mnt/f1/Cfg/default.xcfg) with each text of
// the list replaced (its first occurrence) by its partner; a text that is
// not in the application fails the test.
std::string demoApplication(const std::vector<std::pair<std::string, std::string>>& replacements);
