#include "TvTestSupport.h"

#include "support/RunProgram.h"

std::string tvPeerDump(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "peer failed";
}

bool tvPeerWrite(const std::string& path, const std::string& json) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/tv_file.py", "write", path}, json);
    return r.exitCode == 0;
}
