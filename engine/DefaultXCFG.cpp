#include "engine/DefaultXCFG.h"

#include <mutex>

namespace {

std::mutex& saveMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

void DefaultXCFG::clearAll() {
    clear();
    setPath(nullptr);
}

bool DefaultXCFG::loadFile(const wchar_t* path) { return load(path); }

bool DefaultXCFG::save() {
    std::lock_guard<std::mutex> lock(saveMutex());
    return XmlDocument::save();
}
