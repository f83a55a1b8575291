#include "StdTestSupport.h"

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
