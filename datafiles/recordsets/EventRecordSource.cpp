/*
 * Keeps one process-wide event directory behind a mutex and forwards lookups to it.
 */
#include "datafiles/recordsets/EventRecordSource.h"

#include <mutex>

namespace {

std::mutex g_eventDirectoryMutex;
std::shared_ptr<EventRecordDirectory> g_eventDirectory;

} // namespace

void installEventRecordDirectory(std::shared_ptr<EventRecordDirectory> directory) {
    std::lock_guard<std::mutex> lock(g_eventDirectoryMutex);
    g_eventDirectory = std::move(directory);
}

std::shared_ptr<EventRecordSource> findEventRecordSource(const XCGuid& id) {
    std::shared_ptr<EventRecordDirectory> directory;
    {
        // Only the pointer is copied under the lock; the copy keeps the directory alive during the
        // search if another is installed meanwhile.
        std::lock_guard<std::mutex> lock(g_eventDirectoryMutex);
        directory = g_eventDirectory;
    }
    return directory ? directory->findEventById(id) : nullptr;
}
