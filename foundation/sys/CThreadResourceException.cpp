#include "foundation/sys/CThreadResourceException.h"

CThreadResourceException::CThreadResourceException(const char* what)
    : m_text(std::string("Thread resource exception: Unable to create a ") + (what ? what : "") + ".") {}

const char* CThreadResourceException::getText() const {
    return m_text.c_str();
}
