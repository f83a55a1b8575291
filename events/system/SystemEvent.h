#pragma once

#include "foundation/text/XCStringT.h"

// One fact about the system itself (start, stop, reload, access granted or
// refused ...), handed to the system-event recorder, which takes ownership
// of it. Each kind is a class of its own that passes its fixed code and
// name; the code is what the system-event files store and their readers
// interpret, so the codes never change. Codes with bit 0x2000 are the
// engine and editor operations, recorded without text.
class SystemEvent {
public:
    SystemEvent(int code, const wchar_t* name) : m_code(code), m_name(name) {}
    virtual ~SystemEvent() = default;
    SystemEvent(const SystemEvent&) = delete;
    SystemEvent& operator=(const SystemEvent&) = delete;

    int code() const { return m_code; }
    int getCode() const { return m_code; }
    // The kind's fixed name ("SYSTEM_START").
    const wchar_t* getName() const { return m_name.data(); }

private:
    const int m_code;
    const XCWString m_name;
};
