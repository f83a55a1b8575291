/*
 * Exercises the building of an index next to a discriminator document, the listing of names from
 * it, the lookups by title and the search for a file's owner, all on real files in a scratch
 * folder. An index takes the source's name plus "i", and listing names reads that index, building
 * it first when it is absent. The order of calls within a test therefore matters: what one call
 * leaves on disk is what the next one reads. Results are preset to leftover values, so that a call
 * which fails to clear or to preserve its output shows up.
 */
#include "foundation/xml/DiscriminatorIndex.h"
#include "foundation/text/ViewFileSearch.h"

#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The entries differ on purpose. One name is a prefix of another, one holds an entity that must
// come out as "&", and the third hour has a second id after its other children, so removal cannot
// stop at the first match. A single price makes the count of what is kept exactly 1.
const char kSlots[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<discriminator><type>SLOTS</type><hourTypes>"
                      "<hour><id>1</id><name>Peak</name><color>FF0000</color><price>0.2</price></hour>"
                      "<hour><id>2</id><name>Pe</name><color>00FF00</color></hour>"
                      "<hour><id>3</id><name>Off &amp; night</name><color>0000FF</color><id>4</id></hour>"
                      "</hourTypes><calendar><day>1</day></calendar></discriminator>";

// The inner type, VALUE, sits below exp and must not be confused with the root's own type. One exp
// has content and the other is empty; both have to be gone from the index.
const char kConditions[] =
    "<discriminator><type>CONDITIONS</type><conditions>"
    "<condition><name>Hot</name><exp><type>VALUE</type></exp><note>n</note></condition>"
    "<condition><name>Cold</name><exp/></condition>"
    "</conditions></discriminator>";

// googletest constructs a new fixture object for each test, so every test starts from the sources
// written in SetUp and an index built in one test is not carried over by the fixture's members.
class Discriminators : public ::testing::Test {
protected:
    void SetUp() override {
        // Folder and file name are passed as two separate texts, so the separator is supplied
        // here.
        folder = xw(scratch.path() + "/");
        scratch.write("Plant.Tariffs.xdct", kSlots);
        scratch.write("Plant.Weather.xdct", kConditions);
        // A document with no type at all is still indexed by the list it holds, whereas the next
        // one has a similar list but a type of another value and is refused.
        scratch.write("Plant.Untyped.xdct",
                      "<d><hourTypes><hour><name>A</name><id>1</id></hour></hourTypes></d>");
        scratch.write("Plant.Odd.xdct",
                      "<d><type>OTHER</type><hourTypes><hour><name>A</name></hour></hourTypes></d>");
        // Here the type is a known one but the list is absent; the next document has a known type
        // but its root is left open.
        scratch.write("Plant.Empty.xdct", "<d><type>CONDITIONS</type></d>");
        scratch.write("Plant.Broken.xdct", "<d><type>SLOTS</type>");
    }

    // Returns the listed names as standard strings, which googletest can compare and print. The
    // list goes in with a "stale" entry, so an implementation that appended instead of replacing
    // would be noticed, on failure as well as on success.
    std::vector<std::wstring> names(const wchar_t* file, bool* result = nullptr) {
        std::vector<XCWString> list{XCWString(L"stale")};
        const bool ok = listDiscriminatorNames(folder, XCWString(file), list);
        if (result)
            *result = ok;
        std::vector<std::wstring> out;
        for (const XCWString& n : list)
            out.emplace_back(n.data());
        return out;
    }

    ScratchFolder scratch;
    XCWString folder;
};

TEST_F(Discriminators, IndexKeepsTheListWithoutTheClientlessPartsAndIsValidXml) {
    struct Case {
        const char* file;
        const char* kept;    // xpath count that must stay
        const char* removed; // xpath count that must be 0
        const char* entries;
    } cases[] = {
        {"Plant.Tariffs.xdct", "count(/hourTypes/hour/price)", "count(//id|//color)", "3"},
        {"Plant.Weather.xdct", "count(/conditions/condition/note)", "count(//exp)", "2"},
        {"Plant.Untyped.xdct", "count(/hourTypes/hour/name)", "count(//id)", "1"},
    };
    for (const auto& c : cases) {
        // A fatal check, since the xmllint calls below need the index file.
        ASSERT_TRUE(buildDiscriminatorIndex(folder, xw(c.file))) << c.file;
        const std::string index = scratch.at(std::string(c.file) + "i");
        const ProgramResult lint = runProgram({"/usr/bin/xmllint", "--noout", index});
        EXPECT_EQ(lint.exitCode, 0) << c.file;
        EXPECT_EQ(runProgram({"/usr/bin/xmllint", "--xpath", c.kept, index}).output, "1\n") << c.file;
        EXPECT_EQ(runProgram({"/usr/bin/xmllint", "--xpath", c.removed, index}).output, "0\n") << c.file;
        // Counting the children of the root shows that the list element itself has become the
        // root: 3 hours, 2 conditions and 1 hour for the three documents.
        EXPECT_EQ(runProgram({"/usr/bin/xmllint", "--xpath", "count(/*/*)", index}).output,
                  std::string(c.entries) + "\n")
            << c.file;
    }
}

TEST_F(Discriminators, DocumentsWithoutAnIndexableListWriteNothing) {
    const char* files[] = {"Plant.Odd.xdct", "Plant.Empty.xdct", "Plant.Broken.xdct", "Plant.Missing.xdct"};
    for (const char* file : files) {
        EXPECT_FALSE(buildDiscriminatorIndex(folder, xw(file))) << file;
        EXPECT_FALSE(scratch.exists(std::string(file) + "i")) << file;
        // Starts as true, so the false expected below has to come from the call.
        bool ok = true;
        EXPECT_TRUE(names(wide(std::string(file)).c_str(), &ok).empty()) << file;
        EXPECT_FALSE(ok) << file;
    }
}

TEST_F(Discriminators, AnIndexThatCannotBeSavedIsReportedAsFailure) {
    // A folder occupies the index's name, so the sources are fine and it is the writing that
    // fails.
    scratch.makeDirs("Plant.Tariffs.xdcti");
    EXPECT_FALSE(buildDiscriminatorIndex(folder, XCWString(L"Plant.Tariffs.xdct")));
}

TEST_F(Discriminators, ListNamesBuildsAMissingIndexOnce) {
    bool ok = false;
    const std::vector<std::wstring> slots = {L"Peak", L"Pe", L"Off & night"};
    // The name works with and without its extension; this first call also builds the index.
    EXPECT_EQ(names(L"Plant.Tariffs", &ok), slots);
    EXPECT_TRUE(ok);
    ASSERT_TRUE(scratch.exists("Plant.Tariffs.xdcti"));
    EXPECT_EQ(names(L"Plant.Tariffs.xdct"), slots);

    // The index is what is read once it exists.
    scratch.write("Plant.Tariffs.xdcti", "<hourTypes><hour><name>FromIndex</name></hour><hour/></hourTypes>");
    // The source still holds three names, so this result proves that nothing was rebuilt. An hour
    // without a name gives an empty entry instead of being dropped.
    EXPECT_EQ(names(L"Plant.Tariffs"), (std::vector<std::wstring>{L"FromIndex", L""}));

    std::vector<XCWString> list;
    EXPECT_TRUE(listDiscriminatorNamesOf(folder, XCWString(L"Plant.Weather"), list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0].data(), L"Hot");
    EXPECT_STREQ(list[1].data(), L"Cold");
    // The base name always gets the extension.
    EXPECT_FALSE(listDiscriminatorNamesOf(folder, XCWString(L"Plant.Weather.xdct"), list));
    // The list held two names before the failed call, so failure empties it.
    EXPECT_TRUE(list.empty());
}

TEST_F(Discriminators, FindFileAndHasName) {
    XCWString title(L"previous");
    // The title is the file name without its extension, prefix included; a miss clears the
    // previous text.
    findDiscriminatorFile(folder, XCWString(L"Tariffs"), title);
    EXPECT_STREQ(title.data(), L"Plant.Tariffs");
    findDiscriminatorFile(folder, XCWString(L"Nothing"), title);
    EXPECT_STREQ(title.data(), L"");

    // The last five characters of a reference are not part of the title: "Tariffs#0001" looks for
    // "Tariffs" and "Weather00000" for "Weather".
    struct Case {
        const wchar_t* reference;
        const wchar_t* name;
        bool has;
    } cases[] = {
        {L"Tariffs#0001", L"Peak", true},
        {L"Tariffs#0001", L"Off & night", true},
        {L"Tariffs#0001", L"Night", false},
        {L"Weather00000", L"Cold", true},
        {L"Weather00000", L"Peak", false},
        {L"Tar", L"Peak", false}, // shorter than five characters
        {L"Nothing#0001", L"Peak", false},
        // Names that would change the meaning of the lookups find nothing:
        {L"Tariffs#0001", L"Pe?/name?", false}, // would find the slot "Pe"
        {L"*#0001", L"Peak", false},
        {L"Tar?ffs#0001", L"Peak", false},
        {L"../x/Tariffs#0001", L"Peak", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(discriminatorHasName(folder, XCWString(c.reference), XCWString(c.name)), c.has)
            << c.reference << " " << c.name;
    EXPECT_TRUE(scratch.exists("Plant.Weather.xdcti")); // built on the way
}

TEST_F(Discriminators, FileNamesOutsideTheFolderAreRefused) {
    scratch.write("sub/Inner.xdct", kSlots);
    XCWString sub(wide(scratch.path() + "/sub/").c_str());
    // Proves that the document can be indexed from its own folder, so the refusals below are due
    // to the file name alone. It also leaves an index there that a listing could otherwise read.
    ASSERT_TRUE(buildDiscriminatorIndex(sub, XCWString(L"Inner.xdct")));
    const wchar_t* files[] = {L"sub/Inner.xdct", L"../sub/Inner.xdct", L"", L".."};
    for (const wchar_t* file : files) {
        EXPECT_FALSE(buildDiscriminatorIndex(folder, XCWString(file))) << file;
        EXPECT_TRUE(names(file).empty()) << file;
    }
}

TEST(ViewFileSearch, FindsTheOwnerOfTheFirstMatch) {
    ScratchFolder scratch;
    scratch.write("Plant.north.XSTY", "");
    scratch.write("Plant.north.XSCN", "");
    // The owner is all that stands before the searched name, dots included, hence "Other.part" for
    // "south".
    scratch.write("Other.part.south.XRPT", "");
    scratch.write("Plant.lower.xsty", "");
    scratch.makeDirs("Dir.east.XSCN");
    const XCWString folder(wide(scratch.path() + "/").c_str());

    // Lets the three finders, which share one signature, run through a single table.
    typedef bool (*Finder)(const XCWString&, const XCWString&, XCWString&);
    struct Case {
        Finder find;
        const wchar_t* name;
        bool found;
        const wchar_t* out;
    } cases[] = {
        {findXstyFile, L"north", true, L"Plant"},           {findXscnFile, L"north", true, L"Plant"},
        {findXrptFile, L"north", false, L"unchanged"},      {findXrptFile, L"south", true, L"Other.part"},
        {findXstyFile, L"lower", false, L"unchanged"}, // the extension is matched in capitals
        {findXscnFile, L"east", false, L"unchanged"},  // directories are not files
        {findXstyFile, L"*", false, L"unchanged"},     // would match Plant.north.XSTY
        {findXstyFile, L"nort?", false, L"unchanged"},      {findXstyFile, L"[n]orth", false, L"unchanged"},
        {findXscnFile, L"x/../north", false, L"unchanged"},
    };
    for (const auto& c : cases) {
        // Unlike findDiscriminatorFile, these finders leave the output as it was when nothing
        // matches.
        XCWString out(L"unchanged");
        EXPECT_EQ(c.find(folder, XCWString(c.name), out), c.found) << c.name;
        EXPECT_STREQ(out.data(), c.out) << c.name;
    }
}

} // namespace
