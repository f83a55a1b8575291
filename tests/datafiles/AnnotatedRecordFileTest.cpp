/*
 * Checks the record files of system events (.eve) and events (.suc) and the .dat file that holds
 * their texts. Records go in through XCSystemEventFile and XCEventFile, and the results are
 * compared as raw bytes, as values read back and as the dump of a separate Python reader. A record
 * stores the byte offset of its text in the .dat file, 0 meaning no text, so appending and
 * deleting must keep the two files in step. Each test works in a ScratchFolder, and some damage or
 * swap files between two openings to act out a crash or a partial write.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StdTestSupport.h"
#include "datafiles/XCAnnotationFile.h"
#include "datafiles/XCEventFile.h"
#include "datafiles/XCSystemEventFile.h"
#include "foundation/codec/XCGuid.h"
#include "support/FileSizeLimit.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"

namespace {

// Fixes year and month to March 2024, so that a case states only day and time and the stamps fit
// the "03-2024" in most of the file names.
XCDateTime annotAt(int day, int h, int mi, int s = 0) {
    return XCDateTime(2024, 3, day, h, mi, s, 0, 0);
}

// The independent reader's dump of a system-event ("sev") or event record
// ("suc") file with its annotation entries.
std::string annotDump(const std::string& kind, const std::string& path) {
    // A failed run gives a text that holds none of the line words the tests look for, so it shows
    // up as missing lines and not as an empty but plausible dump.
    ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "dump", kind, path});
    return r.exitCode == 0 ? r.output : "peer failed";
}

// Fills one record and appends it: newRecord first, then the date, the other fields and
// appendRecord. False covers a refusal at any of these steps, so a caller that expects a refusal
// learns that the record was not added, not which call said no. A null text skips setAnnotation,
// while "" goes through it; both have to end as a record with offset 0.
bool appendSystemEvent(XCSystemEventFile& f, const XCDateTime& when, int code, const char* text) {
    if (!f.newRecord() || !f.setDate(when))
        return false;
    f.setCode(code);
    if (text != nullptr)
        f.setAnnotation(XCString(text));
    return f.appendRecord() != 0;
}

// Does the same for an event record, which carries a GUID and a value in place of the code. The
// date is again set before the other fields, and a refused date ends the attempt before anything
// is appended.
bool appendEventRecord(XCEventFile& f, const XCDateTime& when, const XCGuid& id, int value,
                       const char* text) {
    if (!f.newRecord() || !f.setDate(when))
        return false;
    f.setEventId(id);
    f.setValue(value);
    if (text != nullptr)
        f.setAnnotation(XCString(text));
    return f.appendRecord() != 0;
}

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The loop variable must be unsigned: a plain char of 0xC3 can be negative, and its shifted
    // value would then index before the digit table. As unsigned it gives 12 and 3, hence "C3".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Writes an event record file by hand: header with the stored year base,
// then one record per (packed stamp, value).
std::string annotEventFileBytes(unsigned storedBase, uint32_t stamp) {
    // The year base is stored high byte first, so 2000 becomes 07 D0 and 150 becomes 00 96. With
    // the ten letters, the zero byte and the check byte the header is 14 bytes long.
    std::string h = std::string("EVENTv2.70") + char(storedBase >> 8) + char(storedBase & 0xFF) + '\0';
    unsigned sum = 0;
    for (unsigned char c : h)
        sum += c;
    // The check byte is the complement of the sum of the bytes before it, so that all bytes
    // together add up to 0xFF in the low eight bits.
    h += char(~sum & 0xFF);
    std::string r;
    for (int i = 3; i >= 0; --i)
        r += char((stamp >> (8 * i)) & 0xFF);
    // After the four stamp bytes, high byte first, come 16 GUID bytes of 0x11, the value 1 and a
    // zero annotation offset. No .dat file is needed for such a record.
    r += std::string(16, '\x11') + '\x01' + std::string(4, '\0');
    // The sum starts again at zero because the record's check covers the record alone, not the
    // header.
    sum = 0;
    for (unsigned char c : r)
        sum += c;
    r += char(~sum & 0xFF);
    return h + r;
}

} // namespace

// Takes a system event file from creation to reading back. It covers the header bytes, the late
// creation of the .dat file, the rule that stamps may repeat but not go back, and the offsets that
// the records keep to their texts.
TEST(AnnotatedRecordFile, SystemEventFileIsReadByTheIndependentReader) {
    ScratchFolder dir;
    const std::string path = dir.at("Data/2024/03/systemEvents 03-2024.eve");
    ASSERT_EQ(createSystemEventFile(widePath(path), SystemEventFileHeader("SYSTEM EVENTS v2.70", 2000)), 1);
    const std::string header = dir.read("Data/2024/03/systemEvents 03-2024.eve");
    ASSERT_EQ(header.size(), 24u);
    // The name takes bytes 0 to 18; then follow a zero, the year base 07 D0 and another zero. The
    // last byte is compared with itself, so this line pins only the four before it.
    EXPECT_EQ(hexOf(header.substr(19, 5)), "0007D000" + hexOf(std::string(1, header[23])));
    EXPECT_FALSE(dir.exists("Data/2024/03/systemEvents 03-2024.dat")) << "created by the first text only";

    XCSystemEventFile f;
    ASSERT_EQ(f.open(widePath(path), false), 1);
    ASSERT_TRUE(appendSystemEvent(f, annotAt(1, 0, 0, 5), 16, nullptr));
    EXPECT_FALSE(dir.exists("Data/2024/03/systemEvents 03-2024.dat")) << "an empty text writes no entry";
    ASSERT_TRUE(appendSystemEvent(f, annotAt(1, 0, 0, 5), 0, "")) << "the same second is accepted";
    ASSERT_TRUE(appendSystemEvent(f, annotAt(31, 23, 59, 59), 4104, "Dev<1>;jo\xC3\xABl"));
    // 23:59:58 comes after 23:59:59 in the file and must be refused before its text is written.
    // Otherwise the .dat file would gain an entry that no record points to, which the entry count
    // further down would show.
    EXPECT_FALSE(appendSystemEvent(f, annotAt(31, 23, 59, 58), 46, "late")) << "one second earlier";
    ASSERT_TRUE(appendSystemEvent(f, annotAt(31, 23, 59, 59), 8196, "hello"));
    f.close();

    const std::string dump = annotDump("sev", path);
    EXPECT_EQ(linesWith(dump, "header"),
              std::vector<std::string>{"header \"SYSTEM EVENTS v2.70\" base 2000 True 24"});
    // The number before the text is its offset in the .dat file. The first entry follows the 30
    // bytes of the magic. Its text has 12 bytes, since the "ë" takes two in UTF-8, and with two
    // length bytes and a closing zero the entry takes 15, so the next one starts at 45.
    EXPECT_EQ(linesWith(dump, "record"),
              (std::vector<std::string>{"record True 2024-03-01 00:00:05 16 0 null",
                                        "record True 2024-03-01 00:00:05 0 0 null",
                                        "record True 2024-03-31 23:59:59 4104 30 \"Dev<1>;jo\\u00ebl\"",
                                        "record True 2024-03-31 23:59:59 8196 45 \"hello\""}))
        << dump;
    EXPECT_EQ(linesWith(dump, "magic"), std::vector<std::string>{"magic True"});
    EXPECT_EQ(linesWith(dump, "entry").size(), 2u) << "the refused record left no entry: " << dump;

    ASSERT_EQ(f.open(widePath(path), true), 1);
    ASSERT_EQ(f.recordCount(), 4);
    ASSERT_EQ(f.readRecord(2), 1);
    EXPECT_EQ(f.getCode(), 4104);
    EXPECT_STREQ(f.getAnnotation().data(), "Dev<1>;jo\xC3\xABl");
    EXPECT_EQ(f.getDate(), annotAt(31, 23, 59, 59));
    // Both records of 1 March lie before the date asked for, so the search in mode 1 lands on
    // index 2, the first of the two records that share 23:59:59.
    EXPECT_EQ(f.findRecord(annotAt(2, 0, 0), 1), 2);
}

// Covers two kinds of damage: bytes after the last whole record, and a whole record whose check no
// longer fits. The first must not count as a record and gives way to the next append; the second
// keeps its place and index but can't be read.
TEST(AnnotatedRecordFile, PartialTailIsReplacedAndDamagedRecordsAreInvisible) {
    ScratchFolder dir;
    const std::string rel = "systemEvents 03-2024.eve";
    const XCWString path = widePath(dir.at(rel));
    ASSERT_EQ(createSystemEventFile(path, SystemEventFileHeader("SYSTEM EVENTS v2.70", 2000)), 1);
    {
        XCSystemEventFile f;
        ASSERT_EQ(f.open(path, false), 1);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(appendSystemEvent(f, annotAt(2, 10, i), 30 + i, nullptr));
    }
    std::string bytes = dir.read(rel);
    // The header has 24 bytes and a record 12, so this is byte 5 of the record at index 2, the one
    // of 10:02.
    bytes[24 + 12 * 2 + 5] ^= 0x40; // spoils the third record's check
    dir.write(rel, bytes + "1234567");

    XCSystemEventFile reader;
    ASSERT_EQ(reader.open(path, true), 1);
    // The seven extra bytes are fewer than one record and are left out of the count, while the
    // spoiled record still counts. Indexes of later records therefore don't shift.
    EXPECT_EQ(reader.recordCount(), 5);
    EXPECT_EQ(reader.readRecord(2), 0);
    EXPECT_EQ(reader.findRecord(annotAt(2, 10, 2), 1), 3) << "the damaged record is stepped over";
    reader.close();

    XCSystemEventFile writer;
    ASSERT_EQ(writer.open(path, false), 1);
    // The new record has to start at 24 + 5 * 12 = 84, over the stray bytes. Appended behind them,
    // it would lie off the 12-byte grid on which records are found.
    ASSERT_TRUE(appendSystemEvent(writer, annotAt(2, 11, 0), 47, nullptr));
    writer.close();
    EXPECT_EQ(dir.read(rel).size(), 24u + 12 * 6) << "the stray bytes were replaced";
}

// Short year bases are mapped to full years: 13 and 79 count from 2000, 85, 150 and 199 from 1900,
// while 200 and 2000 stand as they are. The pairs 79/85 and 199/200 lie on either side of the
// points where the rule changes.
TEST(AnnotatedRecordFile, StoredYearBasesFollowTheCommonRule) {
    ScratchFolder dir;
    const struct {
        unsigned stored;
        int year;
    } cases[] = {{13, 2013}, {79, 2079}, {85, 1985}, {150, 2050}, {199, 2099}, {200, 200}, {2000, 2000}};
    for (const auto& c : cases) {
        // The stamp packs the year offset from bit 26, the month from bit 22 and the day from bit
        // 17, with the time of day below. Here that is year base + 1, month 3, day 5 at midnight,
        // so base 13 has to give 2014-03-05. The same file is written anew for each case.
        dir.write("e.suc", annotEventFileBytes(c.stored, (1u << 26) | (3u << 22) | (5u << 17)));
        XCEventFile f;
        ASSERT_EQ(f.open(widePath(dir.at("e.suc")), true), 1) << c.stored;
        EXPECT_EQ(f.getYearBase(), c.year) << c.stored;
        // For 1985 and 200 the test stops at the year base and reads no record.
        if (c.year >= 2000) {
            ASSERT_EQ(f.readRecord(0), 1);
            EXPECT_EQ(f.getDate(), XCDateTime(c.year + 1, 3, 5, 0, 0, 0, 0, 0)) << c.stored;
        }
    }
}

TEST(AnnotatedRecordFile, EventRecordsRoundTripWithTheirGuidAndAnnotations) {
    ScratchFolder dir;
    const std::string path = dir.at("Ev/2024/03/Alarm 03-2024.suc");
    ASSERT_EQ(createEventFile(widePath(path), EventFileHeader("EVENTv2.70", 2000)), 1);
    // Thirteen of the fourteen header bytes are compared: ten letters, 07 D0 and the zero. The
    // check byte is left out.
    EXPECT_EQ(hexOf(dir.read("Ev/2024/03/Alarm 03-2024.suc").substr(0, 13)), hexOf("EVENTv2.70") + "07D000");
    XCGuid id;
    id.parse(L"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    const int values[] = {1, 2, 4, 3};
    const char* texts[] = {"on: 5 > 3", "", "ack & done", "x"};
    {
        XCEventFile f;
        ASSERT_EQ(f.open(widePath(path), false), 1);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(appendEventRecord(f, annotAt(5, 8, i), id, values[i], texts[i]));
    }
    const std::string dump = annotDump("suc", path);
    // The magic of this .dat file has 16 bytes, so the first text starts there. "on: 5 > 3" has 9
    // bytes and takes 12 with its length and closing zero, which puts the next text at 28; "ack &
    // done" takes 13, which leads to 41. The empty text in between uses no space and leaves offset
    // 0.
    EXPECT_EQ(linesWith(dump, "record"),
              (std::vector<std::string>{
                  "record True 2024-03-05 08:00:00 0A1B2C3D4E5F60718293A4B5C6D7E8F9 1 16 \"on: 5 > 3\"",
                  "record True 2024-03-05 08:01:00 0A1B2C3D4E5F60718293A4B5C6D7E8F9 2 0 null",
                  "record True 2024-03-05 08:02:00 0A1B2C3D4E5F60718293A4B5C6D7E8F9 4 28 \"ack & done\"",
                  "record True 2024-03-05 08:03:00 0A1B2C3D4E5F60718293A4B5C6D7E8F9 3 41 \"x\""}))
        << dump;

    XCEventFile f;
    ASSERT_EQ(f.open(widePath(path), true), 1);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(f.readRecord(i), 1);
        EXPECT_EQ(f.getEventId(), id);
        EXPECT_EQ(f.getValue(), values[i]);
        EXPECT_STREQ(f.getAnnotation().data(), texts[i]);
    }
}

// Deletes a period from eight records, one a minute from 9:00 to 9:07, with texts at the even
// minutes. The start of the period belongs to it and the end does not: 2 to 3 removes minute 2
// alone. Texts are cut off only at the front of the .dat file, up to the first text that a kept
// record still uses, and the kept records then need new offsets.
TEST(AnnotatedRecordFile, DeletingAPeriodRemovesExactlyItAndRebasesTheTexts) {
    const struct {
        int fromMinute;
        int toMinute;      // 99: after the last record
        const char* kept;  // the minutes of the records left
        const char* texts; // the texts of the records left
        // The entries of the annotation file afterwards: the texts before
        // the first kept one go, later ones stay until their month goes.
        const char* entries;
    } cases[] = {
        {0, 4, "4 5 6 7", "t4 t6", "t4 t6"},             // up to the fifth record: the first four go
        {0, 99, "", "", "t0 t2 t4 t6"},                  // the whole month, past the last record
        {5, 99, "0 1 2 3 4", "t0 t2 t4", "t0 t2 t4 t6"}, // from the middle past the last record
        {2, 3, "0 1 3 4 5 6 7", "t0 t4 t6", "t0 t2 t4 t6"},
        {0, 3, "3 4 5 6 7", "t4 t6", "t4 t6"},
        {30, 40, "0 1 2 3 4 5 6 7", "t0 t2 t4 t6", "t0 t2 t4 t6"},
    };
    for (const auto& c : cases) {
        ScratchFolder dir;
        const std::string path = dir.at("Alarm 03-2024.suc");
        ASSERT_EQ(createEventFile(widePath(path), EventFileHeader("EVENTv2.70", 2000)), 1);
        XCGuid id = XCGuid::makeRandom();
        XCEventFile f;
        ASSERT_EQ(f.open(widePath(path), false), 1);
        for (int m = 0; m < 8; ++m) {
            const std::string text = "t" + std::to_string(m);
            ASSERT_TRUE(appendEventRecord(f, annotAt(5, 9, m), id, 1, m % 2 == 0 ? text.c_str() : nullptr));
        }
        // The 99 of the table becomes 20 March, well past the last record, to check an end that
        // matches no record.
        const XCDateTime to = c.toMinute == 99 ? annotAt(20, 0, 0) : annotAt(5, 9, c.toMinute);
        // The result is 1 even for 30 to 40, where no record falls into the period and nothing
        // changes.
        ASSERT_EQ(f.deleteRecords(annotAt(5, 9, c.fromMinute), to), 1) << c.fromMinute << "-" << c.toMinute;

        std::string kept;
        std::string entries;
        // Reads through the object that did the deletion, so its own view of records and texts
        // must already match the new files without another opening.
        for (int i = 0; i < f.recordCount(); ++i) {
            ASSERT_EQ(f.readRecord(i), 1);
            kept += (kept.empty() ? "" : " ") + std::to_string(f.getDate().getMinute());
            if (!f.getAnnotation().isEmpty())
                entries += (entries.empty() ? "" : " ") + std::string(f.getAnnotation().data());
        }
        f.close();
        EXPECT_EQ(kept, c.kept) << c.fromMinute << "-" << c.toMinute;
        EXPECT_EQ(entries, c.texts) << c.fromMinute << "-" << c.toMinute;

        // The independent reader: the first text right after the magic, and
        // the annotation file holds only the kept texts (or is unchanged when
        // no kept record has one).
        const std::string dump = annotDump("suc", path);
        std::string peerEntries;
        for (const std::string& line : linesWith(dump, "entry ")) {
            // The text runs from behind the first quote to the closing one, which ends the line;
            // the 2 takes off both quotes.
            const size_t quote = line.find('"');
            peerEntries += (peerEntries.empty() ? "" : " ") + line.substr(quote + 1, line.size() - quote - 2);
        }
        EXPECT_EQ(peerEntries, c.entries) << dump;
        // The first kept text must sit at offset 16, right behind the magic. For 0 to 4 that is
        // "t4", so the dump has to hold 16 followed by "t4" in quotes. When no kept record has a
        // text there is no offset to look for.
        if (*c.texts != 0) {
            EXPECT_NE(dump.find(" 16 \"" + std::string(c.texts).substr(0, 2) + "\""), std::string::npos)
                << dump;
        }
        EXPECT_TRUE(
            folderEntries(dir.path()).count("Alarm 03-2024.dat.r" + std::to_string(f.recordCount())) == 0);
    }
}

// Rebuilds by hand the states that a crash during deleteRecords can leave. The record file is
// replaced first and the texts second, and the new texts wait as A.dat.r2, where 2 is the number
// of records after the deletion. An opening compares that number with the records present: if they
// agree the waiting texts belong to the records, otherwise the deletion never took effect.
TEST(AnnotatedRecordFile, AnInterruptedDeletionIsFinishedOrUndoneByTheNextOpening) {
    ScratchFolder dir;
    const std::string path = dir.at("A.suc");
    ASSERT_EQ(createEventFile(widePath(path), EventFileHeader("EVENTv2.70", 2000)), 1);
    const XCGuid id = XCGuid::makeRandom();
    {
        XCEventFile f;
        ASSERT_EQ(f.open(widePath(path), false), 1);
        for (int m = 0; m < 4; ++m)
            ASSERT_TRUE(appendEventRecord(f, annotAt(5, 9, m), id, 1, ("text" + std::to_string(m)).c_str()));
    }
    // Both files are kept as they stand before and after a real deletion, so the crash states
    // below can be put together from files that the code itself wrote.
    const std::string fourRecords = dir.read("A.suc");
    const std::string fourTexts = dir.read("A.dat");
    {
        XCEventFile f;
        ASSERT_EQ(f.open(widePath(path), false), 1);
        ASSERT_EQ(f.deleteRecords(annotAt(5, 9, 0), annotAt(5, 9, 2)), 1);
    }
    const std::string twoRecords = dir.read("A.suc");
    const std::string twoTexts = dir.read("A.dat");
    // Each "textN" entry takes 8 bytes, so the .dat file goes from 16 + 4 * 8 = 48 to 32 bytes.
    ASSERT_LT(twoTexts.size(), fourTexts.size());

    // Crash after the record file was replaced, before the texts were: the
    // replacement waits under the name with the new record count.
    dir.write("A.dat", fourTexts);
    dir.write("A.dat.r2", twoTexts);
    {
        XCEventFile reader;
        ASSERT_EQ(reader.open(widePath(path), true), 1);
        ASSERT_EQ(reader.readRecord(0), 1);
        // The first kept record now points to offset 16. In the old A.dat that is "text0", so
        // getting "text2" shows that the waiting file was used.
        EXPECT_STREQ(reader.getAnnotation().data(), "text2") << "a reader takes the waiting texts";
    }
    {
        XCEventFile writer;
        ASSERT_EQ(writer.open(widePath(path), false), 1);
        ASSERT_EQ(writer.readRecord(1), 1);
        // Offset 24 holds "text1" in the old file and "text3" in the replacement, so a writer that
        // skipped the move would hand out the wrong text.
        EXPECT_STREQ(writer.getAnnotation().data(), "text3");
    }
    EXPECT_SAME_TEXT(dir.read("A.dat"), twoTexts) << "a writer finishes the move";
    EXPECT_FALSE(dir.exists("A.dat.r2"));

    // Crash before the record file was replaced: the old records and texts
    // stay together and the unused replacement goes.
    dir.write("A.suc", fourRecords);
    dir.write("A.dat", fourTexts);
    dir.write("A.dat.r2", twoTexts);
    {
        XCEventFile writer;
        ASSERT_EQ(writer.open(widePath(path), false), 1);
        // With four records the suffix 2 doesn't match. The fourth text lies at offset 40, beyond
        // the 32 bytes of the replacement, so taking that file by mistake would lose it.
        ASSERT_EQ(writer.readRecord(3), 1);
        EXPECT_STREQ(writer.getAnnotation().data(), "text3");
    }
    EXPECT_SAME_TEXT(dir.read("A.dat"), fourTexts);
    EXPECT_FALSE(dir.exists("A.dat.r2"));
    EXPECT_SAME_TEXT(dir.read("A.suc"), fourRecords);
    static_cast<void>(twoRecords);
}

// Uses XCAnnotationFile without a record file. An entry is a two-byte length, high byte first, the
// text and a zero; the length counts the text and that zero. append returns the offset of the new
// entry, or 0 if nothing was written, which can't be mistaken for an entry because the magic lies
// there.
TEST(AnnotatedRecordFile, AnnotationEntriesAndTheirLimits) {
    ScratchFolder dir;
    XCAnnotationFile a(XCAnnotationFile::EventsVariant);
    a.setPath(widePath(dir.at("x/E 01-2024.suc")), false);
    EXPECT_EQ(a.getPath(), widePath(dir.at("x/E 01-2024.dat")));
    // The dot in the folder name must not be taken for the start of an extension. A file name
    // without a dot just gets "dat" added.
    EXPECT_EQ(XCAnnotationFile::companionPath(XCWString(L"/d.x/noext")), XCWString(L"/d.x/noextdat"));

    a.setText(XCString("hello"));
    ASSERT_EQ(a.append(), 16u);
    a.setText(XCString("second"));
    ASSERT_EQ(a.append(), 24u) << "00 06, five bytes and a zero";
    EXPECT_EQ(hexOf(dir.read("x/E 01-2024.dat").substr(16, 8)), "000668656C6C6F00");
    EXPECT_STREQ(a.read(16).data(), "hello");
    // Offset 0 is what a record without text stores, so reading it gives an empty text and no
    // error.
    EXPECT_STREQ(a.read(0).data(), "");
    EXPECT_STREQ(a.read(5).data(), "") << "inside the magic";
    EXPECT_STREQ(a.read(1000).data(), "") << "past the end";
    EXPECT_STREQ(a.read(24).data(), "second");

    // Texts too long for the 16-bit length are cut before a character that
    // does not fit: "é" is two bytes, the second beyond the limit.
    const struct {
        std::string text;
        size_t stored;
    } cuts[] = {
        {std::string(65534, 'a'), 65534},
        {std::string(65535, 'b'), 65534},
        {std::string(65533, 'c') + "\xC3\xA9", 65533},
        {std::string(70000, 'd'), 65534},
    };
    for (const auto& c : cuts) {
        a.setText(XCString(c.text.c_str()));
        const uint32_t offset = a.append();
        ASSERT_NE(offset, 0u);
        EXPECT_EQ(strlen(a.read(offset).data()), c.stored);
        const std::string bytes = dir.read("x/E 01-2024.dat");
        EXPECT_EQ(bytes.size(), offset + 2 + c.stored + 1) << "the length field holds the stored text";
        EXPECT_EQ((static_cast<unsigned char>(bytes[offset]) << 8) |
                      static_cast<unsigned char>(bytes[offset + 1]),
                  static_cast<int>(c.stored + 1));
    }

    // A write that fails (full disk) leaves no part of the entry behind.
    const std::string before = dir.read("x/E 01-2024.dat");
    {
        // The entry needs 103 bytes and only 10 more fit, so the write can stop part way. What was
        // already written has to be taken back, or the next append would not start at the old end
        // of the file.
        FileSizeLimit limit(before.size() + 10);
        ASSERT_TRUE(limit.active());
        a.setText(XCString(std::string(100, 'z').c_str()));
        EXPECT_EQ(a.append(), 0u);
    }
    EXPECT_SAME_TEXT(dir.read("x/E 01-2024.dat"), before);
    a.setText(XCString("after"));
    const uint32_t next = a.append();
    EXPECT_EQ(next, before.size());
    EXPECT_STREQ(a.read(next).data(), "after");

    // Removing before the third entry leaves the magic and the later ones.
    XCAnnotationFile b(XCAnnotationFile::SystemEventsVariant);
    b.setPath(widePath(dir.at("s.eve")), false);
    uint32_t offsets[4];
    for (int i = 0; i < 4; ++i) {
        b.setText(XCString(("entry" + std::to_string(i)).c_str()));
        offsets[i] = b.append();
    }
    EXPECT_EQ(offsets[0], 30u);
    // Each entry takes 9 bytes, so the four start at 30, 39, 48 and 57. Removing what lies before
    // 48 moves "entry2" to 30 and "entry3" to 39: an offset kept from before is too high by 18.
    ASSERT_TRUE(b.removeBefore(offsets[2]));
    EXPECT_EQ(dir.read("s.dat").substr(0, 30), "SYSTEM EVENTS ANNOTATION v2.70");
    EXPECT_STREQ(b.read(30).data(), "entry2");
    EXPECT_STREQ(b.read(30 + 9).data(), "entry3");
}

// Pairs event codes and annotations with the markup that recordText builds. Where a code expects
// two parts they are split at the semicolon. For 4104 the second part comes first in the markup,
// and IDS_00910 takes its place when it is empty; other missing parts become "?". Text from the
// annotation is escaped, so "<1>" can't break the markup.
TEST(AnnotatedRecordFile, SystemEventRecordTextsGiveTheKeysOfTheirCodes) {
    const struct {
        int code;
        const char* annotation;
        const char* markup;
    } cases[] = {
        {4104, "Dev1;admin",
         "<textParams><textId>IDS_34284</textId><paramStr>admin</paramStr></textParams><textStr>: </textStr>"
         "<textParams><textId>IDS_34290</textId><paramStr>Dev1</paramStr></textParams><textStr>.</textStr>"},
        {4104, "Dev1;",
         "<textParams><textId>IDS_34284</textId><paramId>IDS_00910</paramId></textParams><textStr>: "
         "</textStr>"
         "<textParams><textId>IDS_34290</textId><paramStr>Dev1</paramStr></textParams><textStr>.</textStr>"},
        {4113, "",
         "<textParams><textId>IDS_34285</textId><paramStr>?</paramStr></textParams><textStr>: </textStr>"
         "<textParams><textId>IDS_34448</textId><paramStr>?</paramStr></textParams><textStr>.</textStr>"},
        {4114, "Alarm <1>;Anonymous",
         "<textParams><textId>IDS_39860</textId><paramStr>Alarm "
         "&lt;1&gt;</paramStr><paramId>IDS_00910</paramId>"
         "</textParams><textStr>.</textStr>"},
        {4115, "Dev.Ev;bob",
         "<textParams><textId>IDS_39866</textId><paramStr>Dev.Ev</paramStr><paramStr>bob</paramStr>"
         "</textParams><textStr>.</textStr>"},
        {4096, "",
         "<textParams><textId>IDS_34284</textId><paramId>IDS_00910</paramId></textParams>"
         "<textStr>: </textStr><textId>IDS_34286</textId><textStr>.</textStr>"},
        {28, "anything", "<textId>IDS_34287</textId>"},
        {43, "", "<textId>IDS_34287</textId>"},
        {8195, "", "<textId>IDS_34287</textId>"},
        {0, "", "<textId>IDS_34251</textId>"},
        {4, "dev&1", "<textId>IDS_34255</textId><textStr>dev&amp;1</textStr>"},
        {8196, "", "<textId>IDS_35020</textId>"},
        {45, "x", "<textId>IDS_37535</textId><textStr> IDS_37579: x</textStr>"},
        {17, "", "<textId>IDS_34268</textId><textStr>: </textStr><textStr>?</textStr>"},
        {20, "a;b",
         "<textId>IDS_34271</textId><textStr>: </textStr><textStr>a</textStr><textStr> (</textStr>"
         "<textId>IDS_34276</textId><textStr>: </textStr><textStr>b</textStr><textStr>)</textStr>"},
        {24, ";b",
         "<textId>IDS_34275</textId><textStr>: </textStr><textStr>;b</textStr><textStr> (</textStr>"
         "<textId>IDS_34276</textId><textStr>: </textStr><textStr>?</textStr><textStr>)</textStr>"},
        {27, "x", "<textId>IDS_34528</textId>"},
        {48, "", "<textId>IDS_37551</textId>"},
        {39, "", "<textStr>?</textStr>"},
        {46, "Line1", "<textId>IDS_37538</textId><textStr>Line1</textStr>"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(XCSystemEventFile::recordText(c.code, XCString(c.annotation)).data(), c.markup)
            << c.code;
}
