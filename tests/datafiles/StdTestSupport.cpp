#include "StdTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

#include "foundation/text/TextEncoding.h"
#include "support/RunProgram.h"

XCWString widePath(const std::string& path) {
    XCWString out;
    utf8ToWide(out, XCString(path.c_str()));
    return out;
}

std::string peerDump(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "peer failed";
}

bool peerWrite(const std::string& path, const std::string& json) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json);
    return r.exitCode == 0;
}

std::vector<std::string> linesWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

long fileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

const std::vector<ThousandthsCase>& thousandthsCases() {
    static const std::vector<ThousandthsCase> cases = {
        {1234.56, 1234.56},
        {-1234.56, -1234.56},
        {0.0005, 0.001},
        {-0.0005, -0.001},
        {0.0004, 0},
        {-1.9995, -2},
        {1.9995, 2},
        {999999.999, 999999.999},
        {999999.9995, 1e6},
        {-2147483.6475, -2147483.648},
        {123456.789, 123456.789},
        {0.3, 0.3},
    };
    return cases;
}

void expectReadBack(double expected, double read) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(read)) << read;
    else
        EXPECT_NEAR(expected, read, 1e-6);
}
