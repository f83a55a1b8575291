#pragma once

#include <string>
#include <vector>

#include "foundation/text/XCStringT.h"

// Helpers shared by the data-file tests.
XCWString widePath(const std::string& path);
// The output of the independent reader of tests/peers/std_file.py.
std::string peerDump(const std::string& path);
// Writes a file with the independent writer; the JSON goes to its stdin.
bool peerWrite(const std::string& path, const std::string& json);
// Lines of the dump starting with the prefix.
std::vector<std::string> linesWith(const std::string& text, const std::string& prefix);
long fileSize(const std::string& path);
// A number read back from a file: NaN (a field's mark of no value) where
// NaN is expected, else within 1e-6 of the expected number.
void expectReadBack(double expected, double read);

// Values written to the thousandths kind of the STD and CLW files (0x8000)
// and the nearest thousandth each must read back as: halves away from zero,
// negative values and a carry into the whole part.
struct ThousandthsCase {
    double written;
    double read;
};
const std::vector<ThousandthsCase>& thousandthsCases();
