/*
 * Builds small string table files from JSON, loads them and checks what each id gives. A lookup
 * tries the first table, then the fallback table, and ends with a text made from the id; only that
 * last outcome reports false. Damaged, missing, cut and empty files show which loads succeed and
 * that a failed one leaves no texts behind. The last two cases need no files: they check the id
 * text itself and the mapping between language ids, names and codes.
 */
#include "foundation/text/LanguageList.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/XCStringTableFile.h"

#include "StcFixture.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Files lie below m_root, but load() takes their path without that prefix; code that opens them
// directly has to add it.
class StringTableTest : public StcFixture {};

struct Lookup {
    int32_t id;
    bool found;
    // Expected output even when found is false, since a failed lookup writes the id text.
    const char* utf8;
};

void expectLookups(const XCStringTableFile& table, const std::vector<Lookup>& cases) {
    for (const Lookup& c : cases) {
        // A lookup that returned without writing its output would leave this text and fail the
        // comparison.
        XCString out("stale");
        EXPECT_EQ(table.getString(out, c.id), c.found) << "id " << c.id;
        EXPECT_EQ(n(out), c.utf8) << "id " << c.id;
    }
}

// The texts "gone" must not come out, because the offset or length of their record marks it as
// having no text. The empty text of 442 is a valid translation, unlike the single blank of 437,
// which sends the lookup to the fallback.
const char kFirst[] = R"({"entries": [
    {"id": 436, "text": "Enero"},
    {"id": 437, "text": " "},
    {"id": 438, "text": "gone", "offset": -1},
    {"id": 439, "text": "gone", "length": 65535},
    {"id": 440, "text": "", "offset": 100000, "length": 4},
    {"id": 441, "text": "Grüße ✓"},
    {"id": 442, "text": ""},
    {"id": 443, "text": "first wins"},
    {"id": 443, "text": "second record"},
    {"id": 65535, "text": "top id"}
]})";

const char kSecond[] = R"({"entries": [
    {"id": 436, "text": "January"},
    {"id": 437, "text": "February"},
    {"id": 438, "text": "March"},
    {"id": 439, "text": " "},
    {"id": 440, "text": "May"},
    {"id": 500, "text": "only in English"}
]})";

// The number in an id text is padded to five places with the sign counted among them, so 637 gives
// "00637" and -3 gives "-0003".
TEST_F(StringTableTest, TextsResolveAndFallBackToTheSecondTable) {
    const std::string first = make("telvaro.es.stc", kFirst);
    const std::string second = make("telvaro.en.stc", kSecond);
    XCStringTableFile table;
    ASSERT_TRUE(table.load(first.c_str(), second.c_str()));
    expectLookups(table, {
                             {436, true, "Enero"},
                             {437, true, "February"}, // one blank: not translated here
                             {438, true, "March"},    // offset -1
                             {439, true, " "},        // length 0xFFFF; the fallback's blank is kept
                             {440, true, "May"},      // offset past the end of the file
                             {441, true, "Grüße ✓"},
                             {442, true, ""},
                             {443, true, "first wins"},
                             {65535, true, "top id"},
                             {500, true, "only in English"},
                             {437 + 200, false, "IDS_00637"},
                             {0, false, "IDS_00000"},
                             {70000, false, "IDS_70000"},
                             {-3, false, "IDS_-0003"},
                         });
}

// The result of load() depends on the first file alone; a bad second file only removes the
// fallback. If the first fails or has no records, the second is not used either, so 500 is missing
// although kSecond has it. The same path given twice counts as no fallback: 437 ends as its id
// text, where a fallback's blank would have been returned as found.
TEST_F(StringTableTest, DamagedOrMissingTablesGiveTextIds) {
    const std::string good = make("good.stc", kFirst);
    const std::string second = make("second.stc", kSecond);
    // The extra key goes in right after the opening brace, so the records stay those of kSecond.
    const std::string damaged =
        make("damaged.stc", std::string(kSecond).insert(1, R"("corrupt_check": true,)"));
    const std::string empty = make("empty.stc", R"({"entries": []})");

    struct Case {
        const char* what;
        std::string first;
        std::string second;
        bool loads;
        std::vector<Lookup> lookups;
    } cases[] = {
        {"damaged first", damaged, second, false, {{436, false, "IDS_00436"}, {500, false, "IDS_00500"}}},
        {"missing first", "/lng/none.stc", second, false, {{436, false, "IDS_00436"}}},
        {"damaged second",
         good,
         damaged,
         true,
         {{436, true, "Enero"}, {437, false, "IDS_00437"}, {500, false, "IDS_00500"}}},
        {"missing second", good, "/lng/none.stc", true, {{436, true, "Enero"}, {438, false, "IDS_00438"}}},
        {"empty first", empty, second, true, {{436, false, "IDS_00436"}, {500, false, "IDS_00500"}}},
        {"second same as first", good, good, true, {{436, true, "Enero"}, {437, false, "IDS_00437"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XCStringTableFile table;
        EXPECT_EQ(table.load(c.first.c_str(), c.second.c_str()), c.loads);
        expectLookups(table, c.lookups);
    }
}

TEST_F(StringTableTest, ShortFilesAreRefused) {
    const std::string good = make("good.stc", kSecond);
    std::ifstream in(m_root + good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cut inside the count, inside the index and inside the check value.
    for (size_t keep : {size_t(1), size_t(2 + 8 * 3), size_t(2 + 8 * 6 + 1)}) {
        // With six records the index runs from byte 2 to byte 50, and the cuts keep 1, 26 and 51
        // bytes. The temporary stream closes the file at the end of this statement, before load()
        // opens it.
        std::ofstream(m_root + "/lng/short.stc", std::ios::binary) << bytes.substr(0, keep);
        XCStringTableFile table;
        EXPECT_FALSE(table.load("/lng/short.stc", nullptr)) << keep;
        expectLookups(table, {{436, false, "IDS_00436"}});
    }
}

TEST_F(StringTableTest, LoadingReplacesTheWholeTable) {
    const std::string first = make("a.stc", R"({"entries": [{"id": 1, "text": "one"}]})");
    const std::string second = make("b.stc", R"({"entries": [{"id": 2, "text": "two"}]})");
    XCStringTableFile table;
    ASSERT_TRUE(table.load(first.c_str(), second.c_str()));
    expectLookups(table, {{1, true, "one"}, {2, true, "two"}});
    ASSERT_TRUE(table.load(second.c_str(), nullptr));
    expectLookups(table, {{1, false, "IDS_00001"}, {2, true, "two"}});
    // A failed load also clears the table, and its valid second file is not used, so both ids are
    // missing afterwards.
    EXPECT_FALSE(table.load("/lng/none.stc", first.c_str()));
    expectLookups(table, {{1, false, "IDS_00001"}, {2, false, "IDS_00002"}});
}

// U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
// give 0xDE00. The UTF-8 form returns the same character unsplit.
TEST_F(StringTableTest, ProcessWideLookupsInWideAndUtf8Form) {
    const std::string first = make("telvaro.de.stc", R"({"entries": [{"id": 436, "text": "Jänner 😀"}]})");
    const std::string second = make("telvaro.en.stc", kSecond);
    ASSERT_TRUE(loadLanguageTable(first.c_str(), second.c_str()));

    XCWString wide(L"stale");
    // Characters beyond 0xFFFF come back as surrogate pairs.
    EXPECT_EQ(w(getLanguageString(436, wide)), std::wstring(L"J\u00e4nner \xD83D\xDE00"));
    EXPECT_EQ(w(getLanguageString(500)), L"only in English");
    EXPECT_EQ(w(getLanguageString(437)), L"February");
    EXPECT_EQ(w(getLanguageString(501)), L"IDS_00501");
    XCString utf8;
    EXPECT_EQ(n(getLanguageStringUtf8(436, utf8)), "Jänner 😀");
    EXPECT_EQ(n(getLanguageStringUtf8(437, utf8)), "February");
    EXPECT_EQ(n(getLanguageStringUtf8(501, utf8)), "IDS_00501");
}

// A reload may fall between the two lookups of one round, so each is judged alone: its flag and
// its text must come from the same state of the table.
TEST_F(StringTableTest, LookupsFromManyThreadsWhileTheTableIsReloaded) {
    const std::string first = make("a.stc", kFirst);
    const std::string second = make("b.stc", kSecond);
    XCStringTableFile table;
    ASSERT_TRUE(table.load(first.c_str(), second.c_str()));
    std::atomic<bool> stop{false};
    // The readers only count mismatches; the total is checked once they have all ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            // Each thread has its own output string, so the table is the only text storage they
            // share.
            XCString out;
            while (!stop.load()) {
                // Each lookup sees either the loaded table or the empty one
                // that a reload passes through, never anything else.
                const bool found = table.getString(out, 436);
                if (found ? n(out) != "Enero" : n(out) != "IDS_00436")
                    ++wrong;
                const bool fallback = table.getString(out, 500);
                if (fallback ? n(out) != "only in English" : n(out) != "IDS_00500")
                    ++wrong;
            }
        });
    // A fatal assertion would return from the test here and destroy threads that are still
    // joinable, which ends the process.
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(table.load(first.c_str(), second.c_str()));
    // This must come before the joins, or the readers would never leave their loops.
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The result is false, as for a failed lookup, and the old text is replaced.
TEST(StringTable, MissingIdTextIsTheWideTextId) {
    const struct {
        int32_t id;
        const wchar_t* text;
    } cases[] = {{5, L"IDS_00005"}, {436, L"IDS_00436"}, {65535, L"IDS_65535"}};
    for (const auto& c : cases) {
        XCWString out(L"stale");
        EXPECT_FALSE(XCStringTableFile::missingIdTextW(out, c.id));
        EXPECT_EQ(w(out), c.text);
    }
}

// Bits from 0x400 up do not change the language: 9 | 0x800 is 2057 and still gives 9, and 1050 is
// 0x41A and gives 26. 31770 is 0x7C1A and would also reduce to 26, but it has a name of its own,
// so there the whole id counts.
TEST(LanguageList, NamesAndCodes) {
    const struct {
        int32_t id;
        const char* name;
        const char* code;
    } byId[] = {
        {7, "Deutsch", "de"},   {9, "English", "en"},    {9 | 0x800, "English", "en"},
        {26, "Hrvatski", "hr"}, {31770, "Srpski", "hr"}, {1050, "Hrvatski", "hr"},
        {41, "یسراف", "fa"},    {25, "Pyccĸий", "ru"},   {18, "??", "??"},
        {0, "??", "??"},        {42, "??", "??"},        {-1, "??", "??"},
    };
    for (const auto& c : byId) {
        EXPECT_STREQ(getLanguageName(c.id), c.name) << c.id;
        EXPECT_STREQ(languageCodeFromLangId(c.id), c.code) << c.id;
    }
    // The first two letters decide, in either case, so "en-GB" gives 9 and "SR-Latn" gives 26.
    // Unknown, shorter, empty and null codes give -1.
    const struct {
        const char* code;
        int32_t id;
    } byCode[] = {{"DE", 7},  {"de", 7},       {"en-GB", 9}, {"EN", 9}, {"fa", 41}, {"hr", 26},
                  {"sr", 26}, {"SR-Latn", 26}, {"xx", -1},   {"e", -1}, {"", -1},   {nullptr, -1}};
    for (const auto& c : byCode)
        EXPECT_EQ(getLanguageIdByCode(c.code), c.id) << (c.code ? c.code : "(null)");

    // Every listed code leads back to its id.
    for (int32_t id = 1; id <= 41; ++id) {
        // This way back holds for plain ids only: 31770 gives "hr", which leads to 26.
        const char* code = languageCodeFromLangId(id);
        if (std::string(code) != "??")
            EXPECT_EQ(getLanguageIdByCode(code), id) << code;
        else
            EXPECT_STREQ(getLanguageName(id), "??") << id;
    }
}

} // namespace
