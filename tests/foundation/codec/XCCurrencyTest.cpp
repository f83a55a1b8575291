/*
 * Checks how a currency object turns a code into a symbol by searching a list file below the host
 * root. The fixture gives a test its own scratch folder as that root, the test writes a list
 * there, and the lookup started by setCode is read back through getCode, getSymbol and isSet. The
 * host root is process-wide state, so it is set before a lookup and reset afterwards. The last
 * test shares one currency object between threads and checks that readers see complete values
 * while a writer switches codes.
 */
#include "foundation/codec/XCCurrency.h"

#include "platform/XCHostPath.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

class CurrencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/telvaro-currency-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        XCHostPath::setRoot(m_root);
    }
    void TearDown() override {
        XCHostPath::resetRoot();
        // rmdir removes only empty folders, so the lists go first and the folders follow from the
        // deepest up; the final "" is the scratch root itself. Results are ignored because a test
        // seldom creates all of these paths.
        for (const char* f :
             {"/usr/share/telvaro/currencies.curr", "/usr/local/share/telvaro/currencies.curr"})
            ::unlink((m_root + f).c_str());
        for (const char* d : {"/usr/share/telvaro", "/usr/local/share/telvaro", "/usr/local/share",
                              "/usr/share", "/usr/local", "/usr", ""})
            ::rmdir((m_root + d).c_str());
    }
    void writeList(const std::string& folder, const std::string& content) {
        std::string path = m_root;
        size_t start = 1;
        // Creates the folder chain one level per pass. For "/usr/share/telvaro" the slashes found
        // at 4 and 10 give /usr and /usr/share, then npos makes substr return the whole text and
        // ends the loop. A folder that exists already makes mkdir fail harmlessly, so a list can
        // be rewritten within a test.
        while (start <= folder.size()) {
            const size_t end = folder.find('/', start);
            path = m_root + folder.substr(0, end);
            ::mkdir(path.c_str(), 0755);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        std::ofstream(m_root + folder + "/currencies.curr", std::ios::binary) << content;
    }

    std::string m_root;
};

const char kList[] = "EUR\t\xE2\x82\xAC\r\n"
                     "USD\t$\n"
                     "\n"
                     "GBP \t \xC2\xA3 pound sterling\n"
                     "CHF\tFr.";

TEST_F(CurrencyTest, CodesFindTheirSymbols) {
    writeList("/usr/share/telvaro", kList);
    struct Case {
        const wchar_t* code;
        const wchar_t* expectedCode;
        const wchar_t* symbol;
    } cases[] = {
        {L"EUR", L"EUR", L"\u20AC"}, {L"USD", L"USD", L"$"},
        {L"GBP", L"GBP", L"\u00A3"}, {L"CHF", L"CHF", L"Fr."}, // last line without a line break
        {L"eur", L"", L""},                                    // codes are case-sensitive
        {L"XYZ", L"", L""},          {L"", L"", L""},
    };
    for (const auto& c : cases) {
        // Starting from a set currency shows that an unknown code clears both code and symbol
        // instead of keeping USD.
        XCCurrency currency(L"USD");
        currency.setCode(c.code);
        EXPECT_EQ(w(currency.getCode()), c.expectedCode) << c.code;
        EXPECT_EQ(w(currency.getSymbol()), c.symbol) << c.code;
        EXPECT_EQ(currency.isSet(), *c.expectedCode != 0) << c.code;
    }
}

TEST_F(CurrencyTest, TheListIsReadOnlyForANewCode) {
    writeList("/usr/share/telvaro", kList);
    XCCurrency currency(L"EUR");
    writeList("/usr/share/telvaro", "EUR\tE\n");
    // The code is unchanged, so the rewritten list is not consulted and the old symbol stays.
    // After clear() the same call is a new lookup and finds "E".
    currency.setCode(L"EUR");
    EXPECT_EQ(w(currency.getSymbol()), L"\u20AC");
    currency.clear();
    EXPECT_FALSE(currency.isSet());
    EXPECT_EQ(w(currency.getSymbol()), L"");
    currency.setCode(L"EUR");
    EXPECT_EQ(w(currency.getSymbol()), L"E");
}

TEST_F(CurrencyTest, UnreadableListsLeaveTheCurrencyCleared) {
    struct Case {
        const char* folder; // null: no list at all
        const char* content;
        const wchar_t* symbolOfUsd;
    } cases[] = {
        {nullptr, "", L""},
        {"/usr/local/share/telvaro", "USD\t$\n", L"$"},                  // the second shared-data folder
        {"/usr/share/telvaro", "EUR\t\xE2\x82\xAC\nBAD\nUSD\t$\n", L""}, // a broken line ends the search
        {"/usr/share/telvaro", "", L""},
    };
    for (const auto& c : cases) {
        // Gives each row an empty root; otherwise the /usr/local list of the second row would
        // still be there for the later rows.
        TearDown();
        SetUp();
        if (c.folder)
            writeList(c.folder, c.content);
        XCCurrency currency;
        currency.setCode(L"USD");
        EXPECT_EQ(w(currency.getSymbol()), c.symbolOfUsd) << (c.folder ? c.content : "no list");
        EXPECT_EQ(currency.isSet(), *c.symbolOfUsd != 0);
    }
}

TEST_F(CurrencyTest, ReadersNeverSeeAHalfChangedCurrency) {
    writeList("/usr/share/telvaro", kList);
    XCCurrency& currency = getCurrency();
    EXPECT_EQ(&currency, &getCurrency());
    // Set before the readers start, since an unset currency would count as bad.
    currency.setCode(L"EUR");
    std::atomic<bool> stop(false);
    std::atomic<int> bad(0);
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                const std::wstring symbol = w(currency.getSymbol());
                if (symbol != L"\u20AC" && symbol != L"$")
                    ++bad;
                if (!currency.isSet())
                    ++bad;
            }
        });
    for (int i = 0; i < 300; ++i)
        currency.setCode(i % 2 ? L"EUR" : L"USD");
    // The readers loop until this flag is set, so it must come before the joins.
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(bad.load(), 0);
    // The object from getCurrency() outlives this test, so it is not left holding EUR.
    currency.clear();
}

} // namespace
