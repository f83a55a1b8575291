// Kills a writer of each data-file format at random moments, many times,
// and checks what it leaves behind: the system opens every file, the
// independent readers of tests/peers/ find every index entry naming a
// record of its key, and no acknowledged record is lost or replaced.
//
// The writer is a forked copy of this process. It appends in order, out of
// order and deletes periods at random, announcing each operation on a pipe
// before it starts ("A key value", "D from to") and its result after it
// ("K" acknowledged, "F" refused). The test keeps the acknowledged state;
// only the operation under way at the kill may or may not have happened.
//
// TELVARO_CRASH_KILLS sets the number of kills per format (100 by default);
// scripts/crash-run.sh runs the long version.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "StdTestSupport.h"
#include "TvTestSupport.h"
#include "datafiles/ClwFileLayout.h"
#include "datafiles/EvaFileHeader.h"
#include "datafiles/RecordRowDate.h"
#include "datafiles/StdFileLayout.h"
#include "datafiles/XCClwFile.h"
#include "datafiles/XCEvaFile.h"
#include "datafiles/XCEventFile.h"
#include "datafiles/XCEveFile.h"
#include "datafiles/XCStdFile.h"
#include "datafiles/XCTvfFile.h"
#include "datafiles/XCTvvFile.h"
#include "datafiles/XCVirtualFile.h"
#include "datafiles/VirtualFileLayout.h"
#include "foundation/codec/XCGuid.h"
#include "model/values/XCValue.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

namespace {

// Keys are minutes after 2024-03-01 00:00; they stay inside March.
constexpr int kLastKey = 40000;

// A key counts minutes from the start of March, so 1500 is 2 March 01:00. An append beyond the
// last record goes at most three minutes further, so the highest key an append can reach is 40003,
// on 28 March, still inside the month that the file names carry.
double unixOfKey(int key) {
    return XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0).toUnixTime() + 60.0 * key;
}

XCDateTime dateOfKey(int key) {
    return XCDateTime(unixOfKey(key));
}

int keyOfDate(const XCDateTime& d) {
    // Adding 0.5 before the cut to int rounds to the nearest minute, so a date stored with a small
    // loss, such as 89.9999 minutes, still gives key 90 and not 89.
    return static_cast<int>((d.toUnixTime() - unixOfKey(0)) / 60.0 + 0.5);
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// A failed script and an empty dump look the same to the callers here, which report both as a
// failed reader. A script therefore has to print something even for a file without records.
std::string peerOutput(const char* script, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/" + script};
    argv.insert(argv.end(), args.begin(), args.end());
    ProgramResult r = runProgram(argv, std::string(), 60000);
    return r.exitCode == 0 ? r.output : std::string();
}

// What a reader found: key -> value, and every disagreement it saw.
struct View {
    // The map keeps one value per key, so a repeat is visible only before the second value is
    // stored. That is why checkIndexed and the event formats test for the key first.
    std::map<int, int> records;
    std::vector<std::string> faults;
    void fault(const std::string& what) { faults.push_back(what); }
};

// One data-file format as the test drives it.
class Format {
public:
    virtual ~Format() = default;
    virtual std::string fileName() const = 0;
    virtual bool create(const std::string& path) = 0;
    virtual XCFile& file() = 0;
    virtual bool append(int key, int value) = 0;
    // Largest value the format stores unchanged.
    virtual int maxValue() const { return 30000; }
    // A successful append of a key not after the last one removes the
    // records from its key on (TVF).
    virtual bool appendCutsLater() const { return false; }
    // The format takes a second record of a date already present (EVE sorts
    // late records in, equal dates included); the writer then avoids the
    // dates present, so that a date found twice is a fault.
    virtual bool takesEqualKeys() const { return false; }
    // The system's records in its own order, each read back after a search
    // for its date.
    virtual void systemView(View& view) = 0;
    // The independent reader's records, the index checked against them.
    virtual void peerView(const std::string& path, View& view) = 0;

    bool open(const std::string& path, bool readOnly) { return file().open(widePath(path), readOnly) == 1; }
    // An empty file gives -1, so that last + 1 is a valid first key of 0.
    int lastKey() {
        const XCDateTime& d = file().lastRecordDate();
        return d.isValid() ? keyOfDate(d) : -1;
    }
    // The range is half-open, as the test's model has it: after remove(10, 12) the records 10 and
    // 11 are gone and 12 stays.
    bool remove(int from, int to) { return file().deleteRecords(dateOfKey(from), dateOfKey(to)) == 1; }
};

// Indexed formats: every entry must name a valid record of its key, the
// entries must ascend, and a valid record without an entry is a fault
// unless a later record of its key replaced it (allowRepeats).
struct PeerRecord {
    // `key` is the text compared with the index entry, and `minute` is the test's own key, under
    // which the value goes into the view. A record stays invalid until its parser says otherwise,
    // and an entry that names an invalid record is a fault.
    bool valid = false;
    std::string key;
    int minute = 0;
    int value = 0;
};

void checkIndexed(const std::map<long, PeerRecord>& records,
                  const std::vector<std::pair<std::string, long>>& entries, bool allowRepeats, View& view) {
    // Two passes check both directions. The first takes each entry to its record, fills the view
    // and collects in `named` the positions it reached. The second looks for valid records whose
    // position is not among them. It has to come last, because it reads both `named` and the view.
    std::set<long> named;
    std::string previous;
    bool first = true;
    for (const auto& e : entries) {
        auto r = records.find(e.second);
        if (r == records.end() || !r->second.valid || r->second.key != e.first) {
            view.fault("index entry " + e.first + " at " + std::to_string(e.second) +
                       " names no record of its key");
            // A bad entry is left out of the order check as well, so `previous` still holds the
            // last good key and one fault does not raise a second one at the next entry.
            continue;
        }
        if (!first && !(previous < e.first))
            view.fault("index entries out of order at " + e.first);
        first = false;
        previous = e.first;
        named.insert(e.second);
        if (view.records.count(r->second.minute))
            view.fault("two entries for minute " + std::to_string(r->second.minute));
        view.records[r->second.minute] = r->second.value;
    }
    for (const auto& r : records) {
        if (!r.second.valid || named.count(r.first))
            continue;
        // With repeats allowed, an unnamed record passes only when another record of its minute
        // has an entry. If the entry for minute 7 names position 200, an older minute 7 at
        // position 100 is accepted, but a minute 8 without any entry is not.
        if (!allowRepeats || !view.records.count(r.second.minute))
            view.fault("record at " + std::to_string(r.first) + " (minute " +
                       std::to_string(r.second.minute) + ") has no index entry");
    }
}

// Keys compare as text in the checks above: fixed-width digits keep the
// order of the numbers.
std::string padded(const std::vector<unsigned long>& parts) {
    // Twenty digits hold the largest 64-bit number. Without the zeros "9" would sort after "10".
    // Two keys compare properly only with the same number of parts, so a record's key and its
    // entry's key must be built from equally many.
    std::string out;
    char buffer[24];
    for (unsigned long p : parts) {
        std::snprintf(buffer, sizeof buffer, "%020lu", p);
        out += buffer;
    }
    return out;
}

// The independent reader's dump of an indexed format: each line that starts
// with recordTag gives a record and its position through `record` (false
// for a line to pass over), each line that starts with entryTag an index
// entry through `entry`; the index is then checked against the records.
using PeerRecordParser = std::function<bool(const std::vector<std::string>&, long&, PeerRecord&)>;
using PeerEntryParser = std::function<std::pair<std::string, long>(const std::vector<std::string>&)>;
void checkPeerIndex(const std::string& dump, const char* recordTag, const PeerRecordParser& record,
                    const char* entryTag, const PeerEntryParser& entry, bool allowRepeats, View& view) {
    // Records are filed by position, since that is what an entry names. All of them are gathered
    // before the index is looked at, so the dump may print the two kinds of line in any order.
    std::map<long, PeerRecord> records;
    std::vector<std::pair<std::string, long>> entries;
    for (const std::string& line : linesWith(dump, recordTag)) {
        long at = -1;
        PeerRecord r;
        if (record(words(line), at, r))
            records[at] = r;
    }
    for (const std::string& line : linesWith(dump, entryTag))
        entries.push_back(entry(words(line)));
    checkIndexed(records, entries, allowRepeats, view);
}

// An "entry" line of the STD and CLW readers: three keys and a position.
std::pair<std::string, long> keyedEntry(const std::vector<std::string>& w) {
    return std::make_pair(padded({std::stoul(w[1]), std::stoul(w[2]), std::stoul(w[3])}), std::stol(w[4]));
}

class StdFormat : public Format {
public:
    std::string fileName() const override { return "2024/03/Dev 03-2024.std"; }
    bool create(const std::string& path) override {
        // The key is stored twice, as the record's date and as a plain number. A record whose date
        // and number disagree has been mixed up with another one, which the date alone would not
        // show.
        StdFileLayout layout("DrvCrash", "V1", true);
        layout.addRecordVariable(2, 3100); // value
        layout.addRecordVariable(2, 3101); // key, for the independent reader
        return writeStdFile(widePath(path), layout);
    }
    XCFile& file() override { return m_file; }
    bool append(int key, int value) override {
        m_file.newRecord();
        // The date is found by its variable id; 1 and 2 are the two variables in the order
        // create() adds them.
        m_file.setRecordDouble(m_file.findRecordVariable(313), unixOfKey(key));
        m_file.setRecordDouble(1, value);
        m_file.setRecordDouble(2, key);
        return m_file.appendRecord();
    }
    void systemView(View& view) override {
        for (int i = 0; i < m_file.recordCount(); ++i) {
            XCDateTime d;
            if (!m_file.readRecord(i) || !m_file.getRecordDate(d)) {
                view.fault("record " + std::to_string(i) + " unreadable");
                continue;
            }
            const int key = keyOfDate(d);
            // Value and key are taken before the search below, which may leave another record
            // current.
            const int value = static_cast<int>(m_file.getRecordDouble(1));
            if (static_cast<int>(m_file.getRecordDouble(2)) != key)
                view.fault("record " + std::to_string(i) + " read as another record");
            // The search by date must lead back to the number the walk is at, so an index out of
            // step with the records shows here.
            if (m_file.findRecord(d, 2) != i)
                view.fault("search for minute " + std::to_string(key) + " gives another index");
            view.records[key] = value;
        }
    }
    void peerView(const std::string& path, View& view) override {
        const std::string dump = peerOutput("std_file.py", {"dump", path});
        if (dump.empty())
            return view.fault("independent reader failed");
        checkPeerIndex(
            dump, "record ",
            [](const std::vector<std::string>& w, long& at, PeerRecord& r) {
                if (w.size() < 6)
                    return false;
                at = std::stol(w[1]);
                r.valid = w[2] == "True";
                // An STD record gives a single key while keyedEntry builds three parts, so two
                // zeros fill it up; a one-part key would match no entry. The entry's other two
                // keys are thereby required to be 0.
                r.key = padded({std::stoul(w[3]), 0, 0});
                r.value = std::stoi(w[4]);
                r.minute = std::stoi(w[5]);
                return true;
            },
            "entry ", keyedEntry, false, view);
    }

private:
    XCStdFile m_file;
};

class ClwFormat : public Format {
public:
    std::string fileName() const override { return "2024/03/Meter 03-2024.cwf"; }
    bool create(const std::string& path) override {
        ClwFileLayout layout("Meter", "V1", true);
        layout.addRecordVariable(1, 3000);
        layout.addRecordVariable(1, 3001);
        layout.addRecordVariable(0, 3020);
        layout.addRecordVariable(2, 3100);
        layout.addRecordVariable(2, 3101);
        return writeClwFile(widePath(path), layout);
    }
    XCFile& file() override { return m_file; }
    bool append(int key, int value) override {
        m_file.clearRecord();
        m_file.setRecordDouble(0, unixOfKey(key));
        // Every record gets the same two keys, 1 and 0, which systemView passes back to its
        // search. The date is then what tells the records apart.
        m_file.setRecordDouble(1, 1);
        m_file.setRecordDouble(2, 0);
        m_file.setRecordDouble(3, unixOfKey(0));
        m_file.setRecordDouble(4, value);
        m_file.setRecordDouble(5, key);
        return m_file.appendRecord();
    }
    void systemView(View& view) override {
        for (int i = 0; i < m_file.recordCount(); ++i) {
            XCDateTime d;
            if (!m_file.readRecord(i) || !m_file.getRecordDate(d)) {
                view.fault("record " + std::to_string(i) + " unreadable");
                continue;
            }
            const int key = keyOfDate(d);
            if (static_cast<int>(m_file.getRecordDouble(5)) != key)
                view.fault("record " + std::to_string(i) + " read as another record");
            const int value = static_cast<int>(m_file.getRecordDouble(4));
            if (m_file.findRecord(d, 1, 0, 0) != i)
                view.fault("search for minute " + std::to_string(key) + " gives another index");
            view.records[key] = value;
        }
    }
    void peerView(const std::string& path, View& view) override {
        const std::string dump = peerOutput("clw_file.py", {"dump", path});
        if (dump.empty())
            return view.fault("independent reader failed");
        checkPeerIndex(
            dump, "record ",
            [](const std::vector<std::string>& w, long& at, PeerRecord& r) {
                if (w.size() < 9)
                    return false;
                at = std::stol(w[1]);
                r.valid = w[2] == "True";
                // Here the date and both keys go into the text, in the order keyedEntry uses. The
                // word w[6] is passed over.
                r.key = padded({std::stoul(w[3]), std::stoul(w[4]), std::stoul(w[5])});
                r.value = std::stoi(w[7]);
                r.minute = std::stoi(w[8]);
                return true;
            },
            "entry ", keyedEntry, false, view);
    }

private:
    XCClwFile m_file;
};

class VirtualFormat : public Format {
public:
    std::string fileName() const override { return "2024/03/Virt 03-2024.std"; }
    bool create(const std::string& path) override {
        VirtualFileLayout layout(L"1.0");
        layout.addVariable(900);
        layout.addNamedVariable(L"Dev1");
        return writeVirtualFile(widePath(path), layout);
    }
    XCFile& file() override { return m_file; }
    bool append(int key, int value) override {
        if (!m_file.newRecord())
            return false;
        m_file.setRecordDate(unixOfKey(key));
        m_file.addValue(1, value);
        m_file.addValue(2, key);
        return m_file.appendRecord();
    }
    void systemView(View& view) override {
        for (int i = 0; i < m_file.recordCount(); ++i) {
            XCDateTime d;
            if (!m_file.readRecord(i) || !m_file.getRecordDate(d)) {
                view.fault("record " + std::to_string(i) + " unreadable");
                continue;
            }
            const int key = keyOfDate(d);
            if (static_cast<int>(m_file.getValue(2)) != key)
                view.fault("record " + std::to_string(i) + " read as another record");
            if (m_file.findRecord(d, 2) != i)
                view.fault("search for minute " + std::to_string(key) + " gives another index");
            view.records[key] = static_cast<int>(m_file.getValue(1));
        }
    }
    void peerView(const std::string& path, View& view) override {
        const std::string dump = peerOutput("virtual_file.py", {"dump", path});
        if (dump.empty())
            return view.fault("independent reader failed");
        if (!linesWith(dump, "partial ").empty())
            view.fault("a record cut short is left in the file");
        checkPeerIndex(
            dump, "record ",
            [](const std::vector<std::string>& w, long& at, PeerRecord& r) {
                if (w.size() < 6)
                    return false;
                at = std::stol(w[1]);
                // A record cut short comes as a "partial" line, which is a fault above, so
                // whatever is listed as a record counts as valid here.
                r.valid = true;
                // The date is printed as a decimal number. The record and the entry drop the
                // fraction in the same way and both use one part, which keeps them comparable as
                // text.
                r.key = padded({static_cast<unsigned long>(std::stod(w[3]))});
                r.value = static_cast<int>(std::stod(w[4].substr(2)));
                r.minute = static_cast<int>(std::stod(w[5].substr(2)));
                return true;
            },
            "entry ",
            [](const std::vector<std::string>& w) {
                return std::make_pair(padded({static_cast<unsigned long>(std::stod(w[1]))}), std::stol(w[4]));
            },
            false, view);
    }

private:
    XCVirtualFile m_file;
};

// Minute of a TV date printed as "YYYY-MM-DD+<milliseconds of the day>".
int tvMinute(const std::string& text) {
    int y = 0, m = 0, d = 0;
    long ms = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d+%ld", &y, &m, &d, &ms) != 4)
        return -1;
    // For "2024-03-02+5400000" this gives 1440 + 90 = 1530. Year and month are parsed to prove the
    // form but don't enter the result, as the keys lie in March. Text of another form gives -1,
    // which no key equals.
    return (d - 1) * 1440 + static_cast<int>(ms / 60000);
}

// The value of "id:hex" fields as a signed 32-bit number.
int tvField(const std::vector<std::string>& w, const std::string& id) {
    // The colon is part of the comparison, so id "1" does not match a field "10:...". The cast
    // through int32_t turns FFFFFFFF into -1. A missing field gives -1 as well, which neither a
    // value (from 1) nor a key (from 0) can be.
    for (const std::string& f : w)
        if (f.compare(0, id.size() + 1, id + ":") == 0)
            return static_cast<int>(static_cast<int32_t>(std::stoul(f.substr(id.size() + 1), nullptr, 16)));
    return -1;
}

class TvvFormat : public Format {
public:
    std::string fileName() const override { return "2024/03/Dev 03-2024.tvv"; }
    bool create(const std::string& path) override {
        XCTvvFile layout(true);
        return layout.setWriterTag(9) && layout.create(widePath(path));
    }
    XCFile& file() override { return m_file; }
    bool append(int key, int value) override {
        return m_file.newRecord(dateOfKey(key), 60) && m_file.setFieldDouble(1, -5, value) &&
               m_file.setFieldDouble(2, -5, key) && m_file.appendRecord();
    }
    void systemView(View& view) override {
        XCValue v;
        for (int i = 0; i < m_file.recordCount(); ++i) {
            XCDateTime d;
            if (!m_file.readRecord(i) || !m_file.getRecordDate(d)) {
                view.fault("record " + std::to_string(i) + " unreadable");
                continue;
            }
            const int key = keyOfDate(d);
            if (!m_file.getRecordField(2, -5, v) || static_cast<int>(v.getDouble()) != key)
                view.fault("record " + std::to_string(i) + " read as another record");
            if (m_file.findRecord(d, 2) != i)
                view.fault("search for minute " + std::to_string(key) + " gives another index");
            // The search may have moved the current record, so record i is read again before its
            // value is taken. Without this the value of another record could be filed under this
            // key.
            m_file.readRecord(i);
            m_file.getRecordField(1, -5, v);
            view.records[key] = static_cast<int>(v.getDouble());
        }
    }
    void peerView(const std::string& path, View& view) override {
        const std::string dump = tvPeerDump(path);
        if (dump.empty() || dump == "peer failed")
            return view.fault("independent reader failed");
        const auto trailing = linesWith(dump, "trailing ");
        // A missing line counts as a fault too, since the number of left-over bytes is then
        // unknown.
        if (trailing.empty() || trailing[0] != "trailing 0")
            view.fault("bytes after the last record: " + (trailing.empty() ? std::string("?") : trailing[0]));
        // A record appended again for its date replaces the earlier one,
        // which stays in the file without an entry.
        checkPeerIndex(
            dump, "record ",
            [](const std::vector<std::string>& w, long& at, PeerRecord& r) {
                for (const std::string& f : w) {
                    if (f.compare(0, 3, "at=") == 0)
                        at = std::stol(f.substr(3));
                    if (f == "ok=1")
                        r.valid = true;
                }
                r.minute = tvMinute(w[1]);
                r.key = padded({static_cast<unsigned long>(r.minute)});
                r.value = tvField(w, "1");
                // A record whose stored key differs from its date is made invalid, so an index
                // entry that names it becomes a fault in checkIndexed.
                if (tvField(w, "2") != r.minute)
                    r.valid = false;
                return true;
            },
            "index ",
            [](const std::vector<std::string>& w) {
                return std::make_pair(padded({static_cast<unsigned long>(tvMinute(w[1]))}),
                                      std::stol(w[2].substr(3)));
            },
            true, view);
    }

private:
    XCTvvFile m_file;
};

// A format checked without separate index entries: the records themselves must ascend in the file.
// Its two fields are laid down in create(), where TVV names them only as records are written, and
// a late append discards what follows it.
class TvfFormat : public Format {
public:
    std::string fileName() const override { return "2024/03/Dev 03-2024.tvf"; }
    bool create(const std::string& path) override {
        XCTvfFile layout(true);
        return layout.setWriterTag(9) && layout.addField(1, -5) && layout.addField(2, -5) &&
               layout.create(widePath(path));
    }
    XCFile& file() override { return m_file; }
    bool appendCutsLater() const override { return true; }
    bool append(int key, int value) override {
        return m_file.newRecord(dateOfKey(key), 60) && m_file.setFieldDouble(1, -5, value) &&
               m_file.setFieldDouble(2, -5, key) && m_file.appendRecord();
    }
    void systemView(View& view) override {
        XCValue v;
        for (int i = 0; i < m_file.recordCount(); ++i) {
            XCDateTime d;
            if (!m_file.readRecord(i) || !m_file.getRecordDate(d)) {
                view.fault("record " + std::to_string(i) + " unreadable");
                continue;
            }
            const int key = keyOfDate(d);
            if (!m_file.getRecordField(2, -5, v) || static_cast<int>(v.getDouble()) != key)
                view.fault("record " + std::to_string(i) + " read as another record");
            m_file.getRecordField(1, -5, v);
            view.records[key] = static_cast<int>(v.getDouble());
            if (m_file.findRecord(d, 2) != i)
                view.fault("search for minute " + std::to_string(key) + " gives another index");
        }
    }
    void peerView(const std::string& path, View& view) override {
        const std::string dump = tvPeerDump(path);
        if (dump.empty() || dump == "peer failed")
            return view.fault("independent reader failed");
        int previous = -1;
        for (const std::string& line : linesWith(dump, "record ")) {
            const auto w = words(line);
            const int minute = tvMinute(w[1]);
            if (line.find(" ok=1") == std::string::npos || tvField(w, "2") != minute)
                view.fault("damaged record at minute " + std::to_string(minute));
            // Equality is refused too, so a minute that occurs twice is a fault. Starting
            // `previous` at -1 lets a first record at minute 0 pass.
            if (minute <= previous)
                view.fault("records out of order at minute " + std::to_string(minute));
            previous = minute;
            view.records[minute] = tvField(w, "1");
        }
        const auto trailing = linesWith(dump, "trailing ");
        if (trailing.empty() || trailing[0] != "trailing 0")
            view.fault("bytes after the last record");
    }

private:
    XCTvfFile m_file;
};

// EVA and EVE: records keyed by their time, the value in their code.
template <typename File, bool kEva> class EventFormat : public Format {
public:
    std::string fileName() const override {
        return kEva ? "2024/03/Dev 03-2024.eva" : "2024/03/Dev 03-2024.eve";
    }
    bool create(const std::string& path) override {
        const EvaFileHeader header("DrvCrash", "1.0", "Dev", 2000);
        // Both writers take the same header and answer 1 for success. The choice is an ordinary
        // condition, so both calls have to compile in either instance of the template.
        return (kEva ? writeEvaFile(widePath(path), header) : writeEveFile(widePath(path), header)) == 1;
    }
    XCFile& file() override { return m_file; }
    // EVE holds codes up to 255. The writer's values run from 1 to this limit and start again, so
    // after 255 comes 1.
    int maxValue() const override { return kEva ? 30000 : 255; }
    bool takesEqualKeys() const override { return !kEva; }
    bool append(int key, int value) override {
        if (!m_file.newRecord() || !m_file.setRecordTime(unixOfKey(key)))
            return false;
        m_file.setCode(value);
        return m_file.appendRecord() == 1;
    }
    void systemView(View& view) override {
        for (int i = 0; i < m_file.recordCount(); ++i) {
            XCDateTime d;
            if (!m_file.readRecord(i) || !m_file.getRecordDate(d)) {
                view.fault("record " + std::to_string(i) + " unreadable");
                continue;
            }
            XCValue code;
            m_file.getCode(code);
            const int key = keyOfDate(d);
            // Asked before the value is stored, since the map would silently keep the later of two
            // records. The writer avoids repeated minutes in EVE, so one found here was not asked
            // for.
            if (view.records.count(key))
                view.fault("minute " + std::to_string(key) + " twice");
            view.records[key] = static_cast<int>(code.getDouble());
        }
    }
    void peerView(const std::string& path, View& view) override {
        const std::string dump = peerOutput("event_file.py", {"dump", kEva ? "eva" : "eve", path});
        if (dump.empty())
            return view.fault("independent reader failed");
        if (!linesWith(dump, "tail ").empty())
            view.fault("a record cut short is left in the file");
        int previous = -1;
        for (const std::string& line : linesWith(dump, "record ")) {
            const auto w = words(line);
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
            if (w.size() < 5 || w[1] != "True" ||
                std::sscanf((w[2] + " " + w[3]).c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) !=
                    6) {
                view.fault("damaged record: " + line);
                continue;
            }
            // 5 March 10:30:00 gives 4 * 1440 + 600 + 30 = 6390. The seconds are read so that a
            // line cut short fails the count of six, but they do not enter the minute.
            const int minute = (d - 1) * 1440 + h * 60 + mi;
            if (minute <= previous)
                view.fault("records out of order or twice at minute " + std::to_string(minute));
            previous = minute;
            view.records[minute] = std::stoi(w.back());
        }
    }

private:
    File m_file;
};

// Event record files: records keyed by their time, the value in their
// annotation text, so that every kill also checks that each record still
// names its own text after deletions have moved the texts.
class SucFormat : public Format {
public:
    std::string fileName() const override { return "2024/03/Alarm 03-2024.suc"; }
    bool create(const std::string& path) override {
        return createEventFile(widePath(path), EventFileHeader("EVENTv2.70", 2000)) == 1;
    }
    XCFile& file() override { return m_file; }
    // Equal dates are appended, so the writer avoids the dates present.
    bool takesEqualKeys() const override { return true; }
    bool append(int key, int value) override {
        if (!m_file.newRecord() || !m_file.setRecordTime(unixOfKey(key)))
            return false;
        // One fixed id serves all records. Its bytes are all different, so peerView can demand the
        // exact digits and would notice bytes swapped or shifted.
        m_file.setEventId(XCGuid(0x01020304u, 0x0506, 0x0708, 9, 10, 11, 12, 13, 14, 15, 16));
        m_file.setValue(1);
        // The value is carried by the text, as in "v57". A record that points at another record's
        // text then shows a wrong value, and one that points into the middle of a text may lack
        // the v.
        m_file.setAnnotation(XCString(("v" + std::to_string(value)).c_str()));
        return m_file.appendRecord() == 1;
    }
    void systemView(View& view) override {
        for (int i = 0; i < m_file.recordCount(); ++i) {
            XCDateTime d;
            if (!m_file.readRecord(i) || !m_file.getRecordDate(d)) {
                view.fault("record " + std::to_string(i) + " unreadable");
                continue;
            }
            const std::string text = m_file.getAnnotation().data();
            const int key = keyOfDate(d);
            if (view.records.count(key))
                view.fault("minute " + std::to_string(key) + " twice");
            // The v and at least one character after it must be there. A text such as "x5" is a
            // fault and gives the minute no place in the view.
            if (text.size() < 2 || text[0] != 'v') {
                view.fault("minute " + std::to_string(key) + " has the text '" + text + "'");
                continue;
            }
            view.records[key] = std::atoi(text.c_str() + 1);
        }
    }
    void peerView(const std::string& path, View& view) override {
        const std::string dump = peerOutput("event_file.py", {"dump", "suc", path});
        if (dump.empty())
            return view.fault("independent reader failed");
        if (!linesWith(dump, "tail ").empty())
            view.fault("a record cut short is left in the file");
        int previous = -1;
        for (const std::string& line : linesWith(dump, "record ")) {
            const auto w = words(line);
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
            // The word w[7] is the text with its quotes. Four characters are the least it can
            // have, as in "v7" with both quotes counted, and the comparison covers the opening
            // quote and the v.
            if (w.size() < 8 || w[1] != "True" || w[4] != "0102030405060708090A0B0C0D0E0F10" ||
                std::sscanf((w[2] + " " + w[3]).c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) !=
                    6 ||
                w[7].size() < 4 || w[7].compare(0, 2, "\"v") != 0) {
                view.fault("damaged record or text: " + line);
                continue;
            }
            const int minute = (d - 1) * 1440 + h * 60 + mi;
            if (minute <= previous)
                view.fault("records out of order or twice at minute " + std::to_string(minute));
            previous = minute;
            // Skips the quote and the v; atoi stops at the closing quote, so "v57" gives 57.
            view.records[minute] = std::atoi(w[7].c_str() + 2);
        }
    }

private:
    XCEventFile m_file;
};

std::unique_ptr<Format> makeFormat(const std::string& name) {
    if (name == "STD")
        return std::unique_ptr<Format>(new StdFormat);
    if (name == "CLW")
        return std::unique_ptr<Format>(new ClwFormat);
    if (name == "Virtual")
        return std::unique_ptr<Format>(new VirtualFormat);
    if (name == "TVV")
        return std::unique_ptr<Format>(new TvvFormat);
    if (name == "TVF")
        return std::unique_ptr<Format>(new TvfFormat);
    if (name == "EVA")
        return std::unique_ptr<Format>(new EventFormat<XCEvaFile, true>);
    if (name == "SUC")
        return std::unique_ptr<Format>(new SucFormat);
    // Reached for "EVE" and for any name not listed above, so a new format needs its own branch as
    // well as a place in the list of test values.
    return std::unique_ptr<Format>(new EventFormat<XCEveFile, false>);
}

void say(int fd, const std::string& line) {
    const std::string text = line + "\n";
    // A short or failed write ends the child at once, since an announcement that does not arrive
    // would put the parent's picture of the file out of step. _exit skips the exit handlers and
    // the buffered output that the fork copied from the parent.
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        _exit(4);
}

// The body of the forked writer; never returns.
[[noreturn]] void runWriter(Format& format, const std::string& path, unsigned seed, int firstValue, int out) {
    if (!format.open(path, false)) {
        // This line lets the parent tell a file that cannot be opened from a writer that was
        // killed.
        say(out, "O");
        _exit(3);
    }
    std::mt19937 random(seed);
    int last = format.lastKey();
    int value = firstValue;
    std::set<int> present;
    // Only formats that take equal keys fill this set. For the others it stays empty, and the
    // check before a late append lets every key through, repeats included, to be refused or to
    // replace the old record as the format has it.
    if (format.takesEqualKeys()) {
        View view;
        format.systemView(view);
        for (const auto& r : view.records)
            present.insert(r.first);
    }
    for (;;) {
        const int pick = static_cast<int>(random() % 100);
        // Values run from 1 up to the limit and then start at 1 again; 0 is not used. Moving on at
        // every turn normally gives a repeated key a different value, so a record replaced by
        // mistake shows in the comparison.
        value = value % format.maxValue() + 1;
        if (last > kLastKey) {
            say(out, "D 0 " + std::to_string(kLastKey / 2));
            const bool ok = format.remove(0, kLastKey / 2);
            say(out, ok ? "K" : "F");
            if (ok)
                present.erase(present.begin(), present.lower_bound(kLastKey / 2));
            last = format.lastKey();
        } else if (pick < 65 || last < 0) {
            // Below the key limit, 65 of 100 draws append in order, 23 go to a key at or before
            // the last, and 12 delete. An in-order key skips 0 to 2 minutes, so gaps remain for
            // late records: after 10 comes 11, 12 or 13. An empty file also comes here, because
            // with last at -1 the modulo in the other branches would be by zero.
            const int key = last + 1 + static_cast<int>(random() % 3);
            say(out, "A " + std::to_string(key) + " " + std::to_string(value));
            const bool ok = format.append(key, value);
            say(out, ok ? "K" : "F");
            if (ok)
                last = key;
            if (ok && format.takesEqualKeys())
                present.insert(key);
        } else if (pick < 88) {
            const int key = static_cast<int>(random() % static_cast<unsigned>(last + 1));
            // A key that is passed over has not been announced yet, so the parent sees nothing of
            // this turn.
            if (present.count(key))
                continue;
            say(out, "A " + std::to_string(key) + " " + std::to_string(value));
            const bool ok = format.append(key, value);
            say(out, ok ? "K" : "F");
            if (ok && format.takesEqualKeys())
                present.insert(key);
            // Asked from the file and not carried over: a late append in TVF cuts off the end, so
            // the last key may fall back to this one.
            last = format.lastKey();
        } else {
            const int from = static_cast<int>(random() % static_cast<unsigned>(last + 1));
            const int to = from + 1 + static_cast<int>(random() % 30);
            say(out, "D " + std::to_string(from) + " " + std::to_string(to));
            const bool ok = format.remove(from, to);
            say(out, ok ? "K" : "F");
            // Matches the half-open range of the deletion: the key `to` itself stays in the set,
            // because its record stays in the file.
            if (ok)
                present.erase(present.lower_bound(from), present.lower_bound(to));
            last = format.lastKey();
        }
    }
}

// Reads one line from the descriptor, waiting at most timeoutMs for each
// piece; false at the end of the stream or on time-out.
bool readLine(int fd, std::string& pending, std::string& line, int timeoutMs) {
    for (;;) {
        // `pending` belongs to the caller because one read may bring several lines; what follows
        // the first newline waits there for the next call. A piece without a newline at the end of
        // the stream is not handed out, so a cut line counts neither as an announcement nor as a
        // result.
        const size_t nl = pending.find('\n');
        if (nl != std::string::npos) {
            line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            return true;
        }
        struct pollfd p = {fd, POLLIN, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A result of 0 means that no process holds the write end any more. The parent must
        // therefore close its own copy after the fork, or the end would show only as a time-out.
        if (n <= 0)
            return false;
        pending.append(buffer, static_cast<size_t>(n));
    }
}

// Hands each line the writer announces to handle for `steps` lines, then
// kills the writer wherever it is and hands on what it wrote before it
// died, still in the pipe; closes the pipe. False when the writer ended on
// its own before its steps were done.
bool killWriterAfter(pid_t pid, int fd, int steps, const std::function<void(const std::string&)>& handle) {
    // One `pending` serves both loops, so lines that came in together with the last counted one
    // are not lost at the kill.
    std::string pending, line;
    bool ended = false;
    for (int step = 0; step < steps && !ended; ++step) {
        if (!readLine(fd, pending, line, 60000)) {
            ended = true;
            break;
        }
        handle(line);
    }
    ::kill(pid, SIGKILL);
    // Once the writer is reaped nothing more can be written or sent, so the loop below reads a
    // finished stream to its end. An acknowledgement left in the pipe would be missing from the
    // model, and its record would be taken for one that was never acknowledged.
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (readLine(fd, pending, line, 10000))
        handle(line);
    ::close(fd);
    return !ended;
}

// Counts for the line printed at the end; no check depends on them. The number of kills during a
// step tells how often the run hit an operation half done.
struct Figures {
    int kills = 0;
    int acknowledged = 0;
    int refused = 0;
    int deletions = 0;
    int underWayAtKill = 0;
    int deletionsUnderWayAtKill = 0;
    int recordsChecked = 0;
};

class DataFileCrash : public ::testing::TestWithParam<const char*> {};

TEST_P(DataFileCrash, WriterKilledAtRandomMomentsLeavesNoWrongOrLostRecord) {
    const char* env = std::getenv("TELVARO_CRASH_KILLS");
    // A variable that is unset, not a number, zero or negative gives 100.
    const int kills = env && std::atoi(env) > 0 ? std::atoi(env) : 100;
    ScratchFolder dir;
    std::unique_ptr<Format> format = makeFormat(GetParam());
    const std::string path = dir.at(format->fileName());
    dir.makeDirs(format->fileName().substr(0, format->fileName().rfind('/')));
    // The file is created once and goes through all rounds, so each writer starts from what the
    // last kill left, and damage has a chance to build up.
    ASSERT_TRUE(format->create(path));

    std::random_device device;
    const unsigned seed = device();
    // The trace adds the seed to each failure message. It fixes the numbers drawn, while the
    // moment of the kill within a step still depends on timing.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::map<int, int> model; // the acknowledged records
    Figures figures;
    int nextValue = 0;

    for (int round = 0; round < kills; ++round) {
        int pipeFds[2];
        ASSERT_EQ(0, ::pipe(pipeFds));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            // The child works on its own copies of the format and the generator, so this random()
            // leaves the parent's sequence where it was. Going on from nextValue keeps the values
            // moving from round to round; starting each writer at 0 would write the same small
            // numbers again and could hide a replaced record.
            runWriter(*format, path, random(), nextValue, pipeFds[1]);
        }
        ::close(pipeFds[1]);

        // Let the writer run for a random number of announced steps, then
        // kill it wherever it is. Every result it wrote before it died
        // counts, also those still in the pipe at the kill.
        const int steps = 1 + static_cast<int>(random() % 60);
        // `op` keeps the announced words until the next announcement, because K and F do not
        // repeat them. It outlives the reading of the pipe, as the checks after the kill need to
        // know which step was left open.
        std::vector<std::string> op;
        bool underWay = false;
        bool ended = false;
        auto handle = [&](const std::string& text) {
            if (text == "O") {
                ended = true;
            } else if (text == "K" || text == "F") {
                underWay = false;
                if (text == "F") {
                    ++figures.refused;
                    return;
                }
                ++figures.acknowledged;
                // For an append these are the key and the value, for a deletion the two ends of
                // the range.
                const int a = std::stoi(op[1]);
                const int b = std::stoi(op[2]);
                if (op[0] == "A") {
                    // With 10, 20 and 30 in the model, an acknowledged TVF append at 20 leaves 10
                    // and the new 20.
                    if (format->appendCutsLater())
                        model.erase(model.lower_bound(a), model.end());
                    model[a] = b;
                } else {
                    ++figures.deletions;
                    model.erase(model.lower_bound(a), model.lower_bound(b));
                }
            } else {
                op = words(text);
                underWay = true;
                // Taken from the announcement, so the value counts as used even when the append is
                // refused or cut off.
                if (op[0] == "A")
                    nextValue = std::stoi(op[2]);
            }
        };
        const bool ranItsSteps = killWriterAfter(pid, pipeFds[0], steps, handle);
        // The kill is the one expected end. A writer that stopped by itself, because it could not
        // open the file or send a line, would make the round prove nothing.
        ASSERT_TRUE(ranItsSteps && !ended) << "the writer stopped on its own in round " << round;
        ++figures.kills;

        // Keys the writer may have touched without an acknowledgement read
        // here: the step under way, and those announced after it.
        std::set<int> uncertain;
        // An append that replaces the later records (TVF) is all or nothing:
        // the file holds the records before it or the records after it.
        bool eitherWhole = false;
        std::map<int, int> completed;
        const int lastRead = op.empty() ? -1 : std::stoi(op[1]);
        // An open step may have happened or not, so its keys get leeway. For an append that is one
        // key; for a deletion from 5 to 8 it is 5, 6 and 7, each of which may be gone or still
        // there.
        if (underWay) {
            ++figures.underWayAtKill;
            if (op[0] == "A") {
                uncertain.insert(lastRead);
                if (format->appendCutsLater()) {
                    eitherWhole = true;
                    completed = model;
                    completed.erase(completed.lower_bound(lastRead), completed.end());
                    completed[lastRead] = std::stoi(op[2]);
                }
            } else {
                ++figures.deletionsUnderWayAtKill;
                for (int k = lastRead; k < std::stoi(op[2]); ++k)
                    uncertain.insert(k);
            }
        }
        // For an append that cuts later records no key gets leeway: the file must match one of the
        // two states in full, and anything in between fails the loops below.
        auto isUncertain = [&](int key) { return !eitherWhole && uncertain.count(key) != 0; };

        // The restarted writer's opening repairs what the crash left.
        ASSERT_TRUE(format->open(path, false)) << "the system cannot open the file after kill " << round;
        // The repair needs an opening for writing. Closing the file and opening it again read-only
        // lets the views judge what is on disk and not what the first opening held in memory.
        format->file().close();
        for (const std::string& name : folderEntries(path.substr(0, path.rfind('/'))))
            EXPECT_EQ(std::string::npos, name.find(".tmp-"))
                << "a rewrite's temporary file is left: " << name;

        View system;
        ASSERT_TRUE(format->open(path, true));
        format->systemView(system);
        format->file().close();
        View peer;
        format->peerView(path, peer);
        // The faults are looked at before the maps are compared, since a repeat reported there may
        // have overwritten a value in them.
        ASSERT_TRUE(system.faults.empty()) << "after kill " << round << ": " << system.faults[0];
        ASSERT_TRUE(peer.faults.empty()) << "after kill " << round << ": " << peer.faults[0];
        ASSERT_EQ(peer.records, system.records)
            << "the system and the independent reader disagree after kill " << round;

        // If the file is not exactly the completed state, the model stays as it was, and the loops
        // below then demand the state before the append.
        if (eitherWhole && peer.records == completed)
            model = completed; // the append under way was done whole
        // This loop finds records lost or changed. The next one finds records that should not be
        // there, which includes deleted ones that came back.
        for (const auto& r : model) {
            // An open key is passed over with its value as well; for it, the fault checks and the
            // agreement of the two readers are what remains.
            if (isUncertain(r.first))
                continue;
            auto found = peer.records.find(r.first);
            ASSERT_TRUE(found != peer.records.end())
                << "acknowledged minute " << r.first << " lost after kill " << round;
            ASSERT_EQ(r.second, found->second)
                << "acknowledged value of minute " << r.first << " replaced after kill " << round;
        }
        for (const auto& r : peer.records)
            ASSERT_TRUE(model.count(r.first) || isUncertain(r.first))
                << "minute " << r.first << " present though never acknowledged, after kill " << round;
        // Adds up the records seen after each kill, so a record that survives ten rounds counts
        // ten times.
        figures.recordsChecked += static_cast<int>(peer.records.size());
        // What the step under way left is the state the next writer finds.
        model = peer.records;
    }
    std::printf(
        "crash figures %s: kills %d, acknowledged %d (deletions %d), refused %d, killed during a step %d "
        "(during a deletion %d), records checked %d\n",
        GetParam(), figures.kills, figures.acknowledged, figures.deletions, figures.refused,
        figures.underWayAtKill, figures.deletionsUnderWayAtKill, figures.recordsChecked);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, DataFileCrash,
                         ::testing::Values("STD", "CLW", "Virtual", "TVV", "TVF", "EVA", "EVE", "SUC"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest builds the test's name from this and accepts only
                             // letters, digits and underscores, so the name of a format has to
                             // keep to them.
                             return std::string(info.param);
                         });

} // namespace

namespace {

// A month file whose holder's period changes within the month, as the store
// writes it: each record's period kept beside the file (when it changed)
// before the record goes in, records appended in date order.
class PeriodChangingFile {
public:
    // Both file objects are members, and this flag sends open, append and the readers to one of
    // them; the other is not opened in that test.
    explicit PeriodChangingFile(bool std) : m_std(std) {}
    bool create(const std::string& path) {
        if (m_std) {
            StdFileLayout layout("DrvCrash", "V1", true);
            // 900 seconds is the period the file starts out with. The STD branches ask getPeriod()
            // for it and the Virtual ones pass it as a constant, so a change has to reach all of
            // these places.
            layout.addHeaderDouble(0, 310, 900);
            layout.addRecordVariable(2, 3101);
            return writeStdFile(widePath(path), layout);
        }
        VirtualFileLayout layout(L"1.0");
        layout.addVariable(900);
        layout.addNamedVariable(L"Dev1");
        return writeVirtualFile(widePath(path), layout);
    }
    bool open(const std::string& path, bool readOnly) {
        // The cast gives both arms the type XCFile&; two sibling classes have no common type that
        // the conditional operator could choose by itself.
        return (m_std ? static_cast<XCFile&>(m_stdFile) : m_virtualFile).open(widePath(path), readOnly) == 1;
    }
    void close() {
        m_stdFile.close();
        m_virtualFile.close();
    }
    bool append(const std::string& path, int key, int periodSeconds) {
        const XCDateTime stamp = dateOfKey(key);
        const XCTimeSpan period(0, 0, 0, periodSeconds, 0, 0);
        if (m_std) {
            // A kill between this call and the append leaves a period that no record uses. In the
            // opposite order it could leave a record that reads with the period of the one before
            // it.
            m_stdFile.periodRuns().keepFor(m_stdFile, widePath(path), m_stdFile.getPeriod(), stamp, period,
                                           L"Dev1");
            m_stdFile.newRecord();
            m_stdFile.setRecordDouble(m_stdFile.findRecordVariable(313), stamp.toUnixTime());
            m_stdFile.setRecordDouble(m_stdFile.findRecordVariable(3101), key);
            return m_stdFile.appendRecord();
        }
        m_virtualFile.periodRuns().keepFor(m_virtualFile, widePath(path), XCTimeSpan(0, 0, 0, 900, 0, 0),
                                           stamp, period, L"Dev1");
        if (!m_virtualFile.newRecord())
            return false;
        m_virtualFile.setRecordDate(stamp.toUnixTime());
        m_virtualFile.addValue(2, key);
        return m_virtualFile.appendRecord();
    }
    int lastKey() {
        XCFile& file = m_std ? static_cast<XCFile&>(m_stdFile) : m_virtualFile;
        const XCDateTime& d = file.lastRecordDate();
        return d.isValid() ? keyOfDate(d) : -1;
    }
    // Each record's key and its row, as the readers date it.
    std::vector<std::pair<int, XCDateTime>> rows() {
        // A record that does not read is left out without a report here; the comparison of sizes
        // in the test then fails.
        std::vector<std::pair<int, XCDateTime>> out;
        // A record carries the time at which its period ends. recordRowDate works out where its
        // row begins from that time, the kept periods and the period the file started with.
        if (m_std) {
            for (int i = 0; i < m_stdFile.recordCount(); ++i)
                if (m_stdFile.readRecord(i))
                    out.emplace_back(
                        static_cast<int>(m_stdFile.getRecordDouble(m_stdFile.findRecordVariable(3101))),
                        recordRowDate(m_stdFile.getRecordDouble(m_stdFile.findRecordVariable(313)),
                                      m_stdFile.periodRuns(), m_stdFile.getPeriod()));
            return out;
        }
        for (int i = 0; i < m_virtualFile.recordCount(); ++i)
            if (m_virtualFile.readRecord(i))
                out.emplace_back(static_cast<int>(m_virtualFile.getValue(2)),
                                 recordRowDate(m_virtualFile.recordDateValue(), m_virtualFile.periodRuns(),
                                               XCTimeSpan(0, 0, 0, 900, 0, 0)));
        return out;
    }

private:
    bool m_std;
    XCStdFile m_stdFile;
    XCVirtualFile m_virtualFile;
};

class PeriodChangeCrash : public ::testing::TestWithParam<const char*> {};

// The writer appends a record per period, its period changing at random
// moments, and is killed anywhere; every record it acknowledged, and the one
// under way if it went in, reads at the start of the period it was stored
// for (never before the end of the record before it).
TEST_P(PeriodChangeCrash, WriterKilledAtRandomMomentsLeavesEveryRecordAtItsOwnPeriod) {
    const char* env = std::getenv("TELVARO_CRASH_KILLS");
    const int kills = env && std::atoi(env) > 0 ? std::atoi(env) : 100;
    ScratchFolder dir;
    dir.makeDirs("2024/03");
    const std::string path = dir.at("2024/03/Dev 03-2024.std");
    PeriodChangingFile format(std::string(GetParam()) == "STD");
    ASSERT_TRUE(format.create(path));
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const int periods[] = {60, 120, 300, 900};
    std::map<int, int> model; // key -> the period it was stored with
    // The last announced period, kept across rounds so that the next writer goes on with it even
    // if that append did not get through.
    int period = 900;
    for (int round = 0; round < kills; ++round) {
        int pipeFds[2];
        ASSERT_EQ(0, ::pipe(pipeFds));
        const unsigned writerSeed = random();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            if (!format.open(path, false))
                _exit(3);
            std::mt19937 picks(writerSeed);
            int last = format.lastKey();
            int current = period;
            for (;;) {
                // One turn in four draws a period, and the draw may give the one already in use,
                // so runs of equal periods occur between the changes.
                if (picks() % 4 == 0)
                    current = periods[picks() % 4];
                // The next record closes the next period of the wall
                // clock's grid, as the store tick stamps it.
                const int step = current / 60;
                // Goes to the first multiple of the period after `last`. With 17 and five minutes,
                // 22 / 5 * 5 = 20, and from 20 it goes on to 25. An empty file, with last at -1,
                // starts at 0.
                const int key = (last + step) / step * step;
                if (key > kLastKey)
                    _exit(5);
                say(pipeFds[1], "A " + std::to_string(key) + " " + std::to_string(current));
                const bool ok = format.append(path, key, current);
                say(pipeFds[1], ok ? "K" : "F");
                if (ok)
                    last = key;
            }
        }
        ::close(pipeFds[1]);
        const int steps = 1 + static_cast<int>(random() % 60);
        std::vector<std::string> op;
        bool underWay = false;
        auto handle = [&](const std::string& text) {
            if (text == "K" || text == "F") {
                underWay = false;
                // An acknowledged record enters the model with the period it was announced with;
                // one left open is judged from the file after the kill.
                if (text == "K")
                    model[std::stoi(op[1])] = std::stoi(op[2]);
            } else {
                op = words(text);
                underWay = true;
                period = std::stoi(op[2]);
            }
        };
        killWriterAfter(pid, pipeFds[0], steps, handle);

        ASSERT_TRUE(format.open(path, false)) << "the system cannot open the file after kill " << round;
        format.close();
        ASSERT_TRUE(format.open(path, true));
        const std::vector<std::pair<int, XCDateTime>> rows = format.rows();
        format.close();
        // The record under way went in or did not; in either case what is
        // in the file is what the next writer finds.
        if (underWay) {
            // Keys rise with each append, so an open record can only be the last row. If the last
            // row has another key, the append did not get in and the model stays as it was.
            const int key = std::stoi(op[1]);
            if (!rows.empty() && rows.back().first == key)
                model[key] = std::stoi(op[2]);
        }
        // Equal sizes keep rows[i] below within its bounds, and a difference shows records lost,
        // unreadable, doubled or never acknowledged.
        ASSERT_EQ(model.size(), rows.size()) << "after kill " << round;
        int previous = -1;
        size_t i = 0;
        for (const auto& record : model) {
            ASSERT_EQ(record.first, rows[i].first) << "after kill " << round;
            // The row begins one period before the closing time, but not before the previous
            // record ends. After a record at minute 14, a change to fifteen minutes gives key 15,
            // and 15 - 15 = 0 is raised to 14.
            double row = unixOfKey(record.first) - record.second;
            if (previous >= 0)
                row = std::max(row, unixOfKey(previous));
            EXPECT_EQ(XCDateTime(row), rows[i].second)
                << "minute " << record.first << " of " << record.second << " s after kill " << round;
            previous = record.first;
            ++i;
        }
        for (const std::string& name : folderEntries(dir.at("2024/03")))
            EXPECT_EQ(std::string::npos, name.find(".tmp-"))
                << "a replacement's temporary file is left: " << name;
    }
}

// The test compares the name with "STD" and takes the Virtual branch for anything else.
INSTANTIATE_TEST_SUITE_P(MonthFiles, PeriodChangeCrash, ::testing::Values("STD", "Virtual"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
