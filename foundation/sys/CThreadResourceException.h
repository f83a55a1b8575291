#pragma once

#include <string>

// Thrown when a lock or semaphore cannot be created. It deliberately derives
// from nothing: handlers of standard exceptions let it pass, and the
// process's top-level catch-all ends the process.
class CThreadResourceException {
public:
    // The text reads "Thread resource exception: Unable to create a <what>."
    explicit CThreadResourceException(const char* what);

    const char* getText() const;

private:
    std::string m_text;
};
