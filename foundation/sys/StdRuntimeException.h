#pragma once

#include <exception>

// Reports access errors in containers and documents: an index out of
// bounds, a missing or unexpected node, a module registered twice.
class StdRuntimeException : public std::exception {
public:
    explicit StdRuntimeException(const char* text);
    StdRuntimeException(const StdRuntimeException& other);
    StdRuntimeException& operator=(const StdRuntimeException& other);
    ~StdRuntimeException() override;

    // The text; null only when the copy could not be allocated.
    const char* what() const noexcept override;

private:
    char* m_text;
};
