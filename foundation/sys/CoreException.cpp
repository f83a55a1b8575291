/*
 * Gives every exception its own heap copy of the message, so the caller's buffer need not outlive
 * the throw.
 */
#include "foundation/sys/CoreException.h"

#include <cstring>
#include <new>

namespace {

char* copyText(const char* text) {
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    // A failed allocation yields null, so making the exception does not itself throw and the code
    // still arrives.
    char* copy = new (std::nothrow) char[n];
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

} // namespace

namespace Domain {
namespace CoreExceptionNS {

CoreException::CoreException(int32_t code) : m_code(code), m_message(nullptr) {}

CoreException::CoreException(int32_t code, const char* message)
    : m_code(code), m_message(copyText(message)) {}

CoreException::CoreException(const CoreException& other)
    : m_code(other.m_code), m_message(copyText(other.m_message)) {}

CoreException& CoreException::operator=(const CoreException& other) {
    if (this != &other) {
        // When this copy fails, the message becomes null while the code is still taken over.
        char* copy = copyText(other.m_message);
        delete[] m_message;
        m_message = copy;
        m_code = other.m_code;
    }
    return *this;
}

CoreException::~CoreException() {
    delete[] m_message;
}

} // namespace CoreExceptionNS
} // namespace Domain
