/*
 * Keeps a private heap copy of the message in each object, so an exception outlives the caller's
 * buffer and copies never share text.
 */
#include "foundation/sys/StdRuntimeException.h"

#include <cstring>
#include <new>

namespace {

char* copyExceptionText(const char* text) {
    if (!text)
        text = "";
    const size_t n = std::strlen(text) + 1;
    // nothrow makes a shortage of memory leave a null text instead of throwing bad_alloc while
    // another error is being reported.
    char* copy = new (std::nothrow) char[n];
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

} // namespace

StdRuntimeException::StdRuntimeException(const char* text) : m_text(copyExceptionText(text)) {}

StdRuntimeException::StdRuntimeException(const StdRuntimeException& other)
    : std::exception(other), m_text(copyExceptionText(other.m_text)) {}

StdRuntimeException& StdRuntimeException::operator=(const StdRuntimeException& other) {
    if (this != &other) {
        char* copy = copyExceptionText(other.m_text);
        // Pointers that what() gave out earlier end here.
        delete[] m_text;
        m_text = copy;
    }
    return *this;
}

StdRuntimeException::~StdRuntimeException() {
    delete[] m_text;
}

const char* StdRuntimeException::what() const noexcept {
    return m_text;
}
