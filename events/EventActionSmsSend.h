#pragma once

// The modem sender of the SMS queue: sends one SMS text to one number.
class EventActionSmsSend {
public:
    virtual ~EventActionSmsSend() = default;
    // True when the text went out (number and text in UTF-8).
    virtual bool send(const char* number, const char* text) = 0;
};
