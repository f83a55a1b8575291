#include "platform/XCHostPath.h"

#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_rootMutex;
bool g_rootKnown = false;
std::string g_root;

std::string normaliseRoot(const std::string& text) {
    std::string r = text;
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    if (r == "/")
        r.clear();
    return r;
}

std::string currentRoot() {
    std::lock_guard<std::mutex> lock(g_rootMutex);
    if (!g_rootKnown) {
        const char* env = std::getenv("TELVARO_ROOT");
        g_root = normaliseRoot(env ? env : "");
        g_rootKnown = true;
    }
    return g_root;
}

} // namespace

std::string XCHostPath::root() {
    return currentRoot();
}

bool XCHostPath::hasRoot() {
    return !currentRoot().empty();
}

std::string XCHostPath::map(const std::string& systemPath) {
    const std::string r = currentRoot();
    if (r.empty() || systemPath.empty() || systemPath[0] != '/')
        return systemPath;
    if (systemPath.compare(0, r.size(), r) == 0 &&
        (systemPath.size() == r.size() || systemPath[r.size()] == '/'))
        return systemPath;
    return r + systemPath;
}

std::string XCHostPath::map(const char* systemPath) {
    return map(std::string(systemPath ? systemPath : ""));
}

void XCHostPath::setRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(g_rootMutex);
    g_root = normaliseRoot(root);
    g_rootKnown = true;
}

void XCHostPath::resetRoot() {
    std::lock_guard<std::mutex> lock(g_rootMutex);
    g_rootKnown = false;
    g_root.clear();
}
