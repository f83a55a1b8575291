#pragma once

// One event of the system itself (start, stop, reload ...), handed to the
// system-event recorder, which takes ownership of it.
class SystemEvent {
public:
    virtual ~SystemEvent() = default;
    // The event's fixed name ("SYSTEM_START").
    virtual const wchar_t* getName() const = 0;
    // The event's fixed code, which the system-event files store. Codes with
    // bit 0x2000 are the engine and editor events, recorded without text.
    virtual int getCode() const = 0;
};
