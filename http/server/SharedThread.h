#pragma once

#include <memory>

// The start routine of a thread that shares its object with an owner: the
// argument is a heap copy of the owner's shared pointer, which the thread
// takes over, so the object lives until both the owner and the thread have
// let go of it. The object's run() is the thread body.
template <class T> void* runSharedObject(void* arg) {
    std::unique_ptr<std::shared_ptr<T>> holder(static_cast<std::shared_ptr<T>*>(arg));
    const std::shared_ptr<T> object = std::move(*holder);
    holder.reset();
    object->run();
    return nullptr;
}
