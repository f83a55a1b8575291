/*
 * Reads the demo's configuration through a cat process and edits only the copy in memory.
 */
#include "DemoApplication.h"

#include <gtest/gtest.h>

#include "support/RunProgram.h"

std::string demoApplication(const std::vector<std::pair<std::string, std::string>>& replacements) {
    std::string text =
        runProgram({"/bin/cat", std::string(TELVARO_SOURCE_DIR) + "/demo/mnt/f1/Cfg/default.xcfg"}).output;
    // Pairs apply in order, each searching from the start of the text the earlier ones left.
    for (const auto& r : replacements) {
        const size_t at = text.find(r.first);
        if (at == std::string::npos)
            ADD_FAILURE() << "not in the demo application: " << r.first;
        else
            text.replace(at, r.first.size(), r.second);
    }
    return text;
}
