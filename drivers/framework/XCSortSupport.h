#pragma once

// Orderings of wide names for the sorted name lists of the query services.
class XCSortSupport {
public:
    virtual ~XCSortSupport();

    // True when a sorts before b once both are lowered with towlower.
    static bool lessNoCase(const wchar_t* a, const wchar_t* b);
    // True when a sorts before b by wide-character value.
    static bool less(const wchar_t* a, const wchar_t* b);

private:
    XCSortSupport() = delete;
};
