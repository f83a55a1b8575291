#pragma once

#include <map>
#include <memory>
#include <vector>

#include "StoreTestSupport.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "model/values/XCValue.h"

// A record set over a list of variable codes of one driver: rows by time,
// cells by column.
class TestRecordSet : public HistoryRecordSet {
public:
    class TestRow : public Row {
    public:
        void setDouble(int cell, double value) override { cells[cell] = value; }
        void setValue(int cell, const XCValue& value) override { cells[cell] = value.getDouble(); }
        std::map<int, double> cells;
    };
    explicit TestRecordSet(std::vector<uint32_t> codes) : m_codes(std::move(codes)) {}
    XCTimeSpan getRecordPeriod() const override { return period; }
    void setRecordPeriod(const XCTimeSpan& p) override { period = p; }
    std::vector<Requested> requestedVariables(XCDriver&) override {
        std::vector<Requested> out;
        for (size_t i = 0; i < m_codes.size(); ++i)
            out.push_back({m_codes[i], static_cast<int>(i)});
        return out;
    }
    Row* findOrInsertRecord(const XCDateTime& time) override {
        std::unique_ptr<TestRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new TestRow());
        return row.get();
    }
    // The rows' times.
    std::vector<XCDateTime> times() const {
        std::vector<XCDateTime> out;
        for (const auto& r : rows)
            out.push_back(XCDateTime(static_cast<double>(r.first)));
        return out;
    }
    const TestRow* row(const XCDateTime& t) const {
        auto it = rows.find(t.toUnixSeconds());
        return it == rows.end() ? nullptr : it->second.get();
    }

    XCTimeSpan period{0, 0, 0, 2147483647, 0, 0};
    std::map<uint32_t, std::unique_ptr<TestRow>> rows;

private:
    std::vector<uint32_t> m_codes;
};

// The store model with a history reader: plain rows, or counter rows.
class HistoryModel : public StoreModel {
public:
    explicit HistoryModel(const wchar_t* name, int periodSeconds = 900, XCDriverVars* table = nullptr)
        : StoreModel(name, periodSeconds, table) {}
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override {
        XCStdFile file(true);
        if (!file.open(XCWString(path), true))
            return false;
        ++filesRead;
        if (counters)
            return fillHistoryRowsWithCodes(records, records.requestedVariables(*this), file, from, to,
                                            counterMaximum, 0.9);
        return fillHistoryRows(records, records.requestedVariables(*this), file, from, to);
    }
    // Stores one record whose period ends at the time.
    void storeAt(const XCDateTime& end, double value) {
        FakeWallClock::set(end - storePeriod());
        start();
        read(value, value);
        storeIfDue(end);
    }
    bool counters = false;
    double counterMaximum = 1000;
    int filesRead = 0;
};
