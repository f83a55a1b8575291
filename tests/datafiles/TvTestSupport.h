#pragma once

#include <string>

// The output of the independent TVF/TVV reader of tests/peers/tv_file.py.
std::string tvPeerDump(const std::string& path);
// Writes a TVF or TVV file with the independent writer; JSON on its stdin.
bool tvPeerWrite(const std::string& path, const std::string& json);
