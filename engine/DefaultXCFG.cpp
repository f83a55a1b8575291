#include "engine/DefaultXCFG.h"

#include <mutex>

namespace {

DefaultXCFG* g_instance = nullptr;

std::mutex& saveMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

DefaultXCFG::DefaultXCFG() { g_instance = this; }

DefaultXCFG::~DefaultXCFG() {
    if (g_instance == this)
        g_instance = nullptr;
}

DefaultXCFG* DefaultXCFG::getInstance() { return g_instance; }

void DefaultXCFG::clearAll() {
    clear();
    setPath(nullptr);
}

bool DefaultXCFG::loadFile(const wchar_t* path) { return load(path); }

bool DefaultXCFG::save() {
    std::lock_guard<std::mutex> lock(saveMutex());
    return XmlDocument::save();
}
