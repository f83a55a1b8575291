#pragma once

#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDateTime;
class XCLoggerData;

// One column of a record set that asks for a variable's values a number of
// periods back ("GOBACK@n:device.variable").
struct GoBackEntry {
    XCWString reference;
    XCWString device;
    XCWString variable;
    int periodsBack = 1;
    int sourceColumn = -1;
    int targetColumn = -1;
};

// Loads the go-back columns of a record set: per number of periods, a
// private set reads the referenced variables over the earlier period and
// their values are copied, at the dates they were stored, into the
// requesting set. Lives for one load of the requesting set.
class XCLoggerDataBack {
public:
    XCLoggerDataBack();
    XCLoggerDataBack(const XCLoggerDataBack&) = delete;
    XCLoggerDataBack& operator=(const XCLoggerDataBack&) = delete;
    virtual ~XCLoggerDataBack();

    // Accepts "GOBACK@n:device.variable" with n (leading decimal digits)
    // above 0 and both names present.
    bool addVariable(const XCWString& reference);
    // Fills the go-back columns of the set for [from, to); always true.
    virtual bool load(XCLoggerData& set, const XCDateTime& from, const XCDateTime& to);

    void setZeroWhenMissing(bool flag) { m_zeroWhenMissing = flag; }
    bool zeroWhenMissing() const { return m_zeroWhenMissing; }
    size_t entryCount() const { return m_entries.size(); }

private:
    std::vector<std::unique_ptr<GoBackEntry>> m_entries;
    bool m_zeroWhenMissing;
};
