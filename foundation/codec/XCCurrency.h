#pragma once

#include <mutex>

#include "foundation/text/XCStringT.h"

// The process-wide currency: a code such as "EUR" and its symbol, looked up
// in the list file "currencies.curr" of the shared-data folder (one
// currency per line: the code, a tab, the symbol, both UTF-8 and free of
// blanks).
//
// The engine sets it at start-up and on reconfiguration while other threads
// read it, so every access takes the object's lock.
class XCCurrency {
public:
    XCCurrency();
    explicit XCCurrency(const XCWString& code);
    virtual ~XCCurrency();

    XCCurrency(const XCCurrency&) = delete;
    XCCurrency& operator=(const XCCurrency&) = delete;

    XCWString getCode() const;
    XCWString getSymbol() const;
    // True when a code is set.
    bool isSet() const;
    // Code and symbol become empty.
    void clear();

    // A code equal to the current one changes nothing; an empty code clears.
    // Otherwise the code and its symbol are taken from the list file; a code
    // that is not listed, or a list file that cannot be read, leaves the
    // currency cleared.
    void setCode(const XCWString& code);

private:
    void clearUnlocked();

    mutable std::mutex m_lock;
    XCWString m_code;
    XCWString m_symbol;
};

// The process-wide currency.
XCCurrency& getCurrency();
