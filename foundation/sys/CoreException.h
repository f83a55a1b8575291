#pragma once

#include <cstdint>

namespace Domain {
namespace CoreExceptionNS {

// Reports fatal configuration and programming errors: a file that cannot be
// read, a data file that cannot be created, a situation that should not
// occur. Thrown by value, caught by reference; the top level of the program
// prints the message and ends the process.
class CoreException {
public:
    explicit CoreException(int32_t code);
    CoreException(int32_t code, const char* message);
    CoreException(const CoreException& other);
    CoreException& operator=(const CoreException& other);
    virtual ~CoreException();

    int32_t getCode() const { return m_code; }
    // The message, or null when the exception was made without one.
    const char* getMessage() const { return m_message; }

private:
    int32_t m_code;
    char* m_message;
};

} // namespace CoreExceptionNS
} // namespace Domain
