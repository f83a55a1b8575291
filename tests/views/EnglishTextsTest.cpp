#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../selections/RelayFixture.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "foundation/sys/CoreException.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCStringTableFile.h"
#include "datafiles/XCSystemEventFile.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSUseInfo.h"
#include "model/variables/XCVSVariable.h"
#include "selections/SelectionTypeSet.h"
#include "selections/XCTelvaroFlags.h"
#include "views/AnalyserViewEngine.h"
#include "views/ViewTestSupport.h"
#include "views/relays/RelayViews.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"

#define TELVARO_VIEW_GROUP(group) void registerViews##group();
#include "views/framework/ViewRegistrations.list"
#undef TELVARO_VIEW_GROUP

// The shipped English language table holds a text for every text id the
// server can name: the ids of every registered model's documents (views,
// variable selections, set-up page) and variable descriptions, and the ids
// the server's own code writes into its answers. A missing text is named
// with the model and the document (or the source file) that names it.
// Every other shipped table (a language the box offers) is held to the same
// ids, and to the English table's ids and conversions text by text.

namespace {

const std::string kLanguageFolder = std::string(TELVARO_SOURCE_DIR) + "/demo/usr/share/telvaro/lng/";
const std::string kSharedDataFolder = std::string(TELVARO_SOURCE_DIR) + "/demo/usr/share/telvaro/driverJson";
// The pictures the shared data installs.
const std::string kPictureFolder = std::string(TELVARO_SOURCE_DIR) + "/demo/usr/share/telvaro/resources";

// The engine's hooks, noting every picture a document asks for, with the
// place (model and document) that asks.
class PictureNotingHooks : public XCEngineHttpHooks {
public:
    bool loadImageAsBase64(XCString& out, const XCWString& fileName) const override {
        std::string name;
        for (int32_t i = 0; i < fileName.length(); ++i) {
            const wchar_t c = fileName.at(static_cast<uint32_t>(i));
            name += c < 128 ? static_cast<char>(c) : '?';
        }
        asked[name].insert(place);
        return XCEngineHttpHooks::loadImageAsBase64(out, fileName);
    }
    std::string place;
    mutable std::map<std::string, std::set<std::string>> asked;
};

std::string englishFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The ids and texts of a language table's source (its texts as written in
// the JSON, escapes kept), as make_stc.py reads them.
std::map<int, std::string> languageTableEntries(const std::string& code) {
    std::map<int, std::string> out;
    const std::string json = englishFileText(kLanguageFolder + "telvaro." + code + ".json");
    static const std::regex entry("\"id\":\\s*(\\d+),\\s*\"text\":\\s*\"((?:[^\"\\\\]|\\\\.)*)\"");
    for (std::sregex_iterator it(json.begin(), json.end(), entry), end; it != end; ++it)
        out[std::stoi((*it)[1])] = (*it)[2];
    return out;
}

std::map<int, std::string> englishTableEntries() {
    return languageTableEntries("en");
}

// The codes of the language tables the shared data ships ("telvaro.<code>.stc"
// of the language folder), English first: each is a language the box can
// offer, so each must hold every text.
std::vector<std::string> shippedLanguageCodes() {
    std::vector<std::string> codes = {"en"};
    DIR* dir = ::opendir(kLanguageFolder.c_str());
    if (!dir)
        return codes;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        const size_t dot = name.rfind('.');
        if (name.compare(0, 8, "telvaro.") == 0 && dot > 8 &&
            name.compare(dot, std::string::npos, ".stc") == 0 && name.substr(8, dot - 8) != "en")
            codes.push_back(name.substr(8, dot - 8));
    }
    ::closedir(dir);
    std::sort(codes.begin() + 1, codes.end());
    return codes;
}

// Every shipped table by its code (see shippedLanguageCodes).
std::map<std::string, std::map<int, std::string>> shippedTables() {
    std::map<std::string, std::map<int, std::string>> out;
    for (const std::string& code : shippedLanguageCodes())
        out[code] = languageTableEntries(code);
    return out;
}

// The conversions of a text the safe formatter fills, in order ("%d", "%s",
// "%-5.2f", "%%"): a translation that drops, adds or reorders one fills its
// parameters into the wrong places, or leaves a "%d" on the page.
std::vector<std::string> formatConversions(const std::string& text) {
    static const std::regex conversion("%[-+ #0]*[0-9]*(?:\\.[0-9]+)?(?:ll|l)?[a-zA-Z%]");
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), conversion), end; it != end; ++it)
        out.push_back(it->str());
    return out;
}

// Every "IDS_nnnnn" of a text, added to where with the place that names it.
void collectTextIds(const std::string& text, const std::string& place,
                    std::map<int, std::set<std::string>>& where) {
    for (size_t at = text.find("IDS_"); at != std::string::npos; at = text.find("IDS_", at + 4)) {
        int id = 0, digits = 0;
        while (digits < 5 && at + 4 + digits < text.size() &&
               std::isdigit(static_cast<unsigned char>(text[at + 4 + digits])))
            id = id * 10 + (text[at + 4 + digits++] - '0');
        if (digits == 5)
            where[id].insert(place);
    }
}

std::string englishWide(const wchar_t* text) {
    std::string out;
    for (const wchar_t* c = text; c && *c; ++c)
        out += *c < 128 ? static_cast<char>(*c) : '?';
    return out;
}

std::wstring englishWideName(const char* name) {
    std::wstring out;
    for (const char* c = name; c && *c; ++c)
        out += static_cast<wchar_t>(*c);
    return out;
}

// What the texts are used for: per text id, the quantities it names (as
// the leading id of a variable's description), each with the places that
// use it so.
typedef std::map<int, std::map<std::string, std::set<std::string>>> EnglishTextUses;

// The quantity a unit measures: units of one quantity are one ("A" and
// "mA", "Wh" and "varLh", "h" and "s"); a relative unit ("%", "% Vn") or
// one without a text names none (empty).
std::string englishQuantityOf(const std::string& unit) {
    static const struct {
        const char* unit;
        const char* quantity;
    } kQuantities[] = {{"V", "voltage"},    {"kV", "voltage"},     {"A", "current"},     {"mA", "current"},
                       {"W", "power"},      {"kW", "power"},       {"var", "power"},     {"varL", "power"},
                       {"varC", "power"},   {"VA", "power"},       {"Wh", "energy"},     {"kWh", "energy"},
                       {"varh", "energy"},  {"varLh", "energy"},   {"varCh", "energy"},  {"VAh", "energy"},
                       {"h", "time"},       {"s", "time"},         {"min", "time"},      {"hh,mm", "time"},
                       {"Hz", "frequency"}, {"?C", "temperature"}, {"?F", "temperature"}};
    for (const auto& q : kQuantities)
        if (unit == q.unit)
            return q.quantity;
    if (unit.empty() || unit[0] == '%' || unit.find('?') != std::string::npos)
        return std::string();
    return unit;
}

// The first "IDS_nnnnn" of a text (0: none).
int englishLeadingId(const std::string& text) {
    std::map<int, std::set<std::string>> ids;
    const size_t at = text.find("IDS_");
    if (at == std::string::npos)
        return 0;
    collectTextIds(text.substr(at, 9), "", ids);
    return ids.empty() ? 0 : ids.begin()->first;
}

// The descriptions of a table's variables: the text the table gives each
// (its use information) and any the configuration gives. The use learnt:
// the description's leading id names the quantity of the variable's unit
// (where it has one).
void englishCollectDescriptions(XCDriverVars& table, const std::string& model,
                                std::map<int, std::set<std::string>>& where,
                                EnglishTextUses* uses = nullptr) {
    for (auto it = table.codeMapBegin(); it != table.codeMapEnd(); ++it) {
        const std::string place = model + " variable " + englishWide(it->second->getName().data());
        std::string description;
        if (const XCVSUseInfo* use = it->second->getUseInfoConst())
            description = std::string(use->getText().data(), static_cast<size_t>(use->getText().length()));
        collectTextIds(description, place, where);
        if (const XCWString* configured = it->second->getDescription())
            collectTextIds(englishWide(configured->data()), place, where);
        // The texts of its enumeration's values.
        VariableInfo info;
        const bool shown = table.getVariableInfoWithRange(it->first, info);
        if (shown)
            for (const XCString& text : info.enumTexts)
                collectTextIds(std::string(text.data(), static_cast<size_t>(text.length())), place + " value",
                               where);
        if (uses == nullptr)
            continue;
        VariableInfo plain;
        const int leading = englishLeadingId(description);
        if (leading == 0 || !table.getVariableInfo(it->first, plain) || plain.unit == 0)
            continue;
        XCWString unit;
        formatUnitText(unit, plain.unit, 0);
        const std::string quantity = englishQuantityOf(englishWide(unit.data()));
        if (!quantity.empty())
            (*uses)[leading][quantity].insert(place + " (" + englishWide(unit.data()) + ")");
    }
}

class EnglishTexts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ("", engine.start(nullptr));
        // The shared data as an installation holds it (the demo's copy,
        // which the package ships), Generic Modbus's families among it:
        // without them that model draws nothing and names no text.
        const std::string types = engine.root.at("usr/share/telvaro/driverJson");
        ASSERT_EQ(0, ::unlink(types.c_str()));
        ASSERT_EQ(0, ::symlink(kSharedDataFolder.c_str(), types.c_str()));
        // The descriptions are read from there, not from what another test
        // of the program left read.
        forgetDriverDescriptions();
        // Its pictures, and hooks that note what the documents ask for.
        const std::string pictures = engine.root.at("usr/share/telvaro/resources");
        ASSERT_EQ(0, ::rmdir(pictures.c_str()));
        ASSERT_EQ(0, ::symlink(kPictureFolder.c_str(), pictures.c_str()));
        engine.hooks.reset();
        pictureHooks = new PictureNotingHooks();
        engine.hooks.reset(pictureHooks);
        ASSERT_TRUE(demoApplication.parse(
            englishFileText(std::string(TELVARO_SOURCE_DIR) + "/demo/mnt/f1/Cfg/default.xcfg").c_str()));
        clearDriverTable();
#define TELVARO_VIEW_GROUP(group) registerViews##group();
#include "views/framework/ViewRegistrations.list"
#undef TELVARO_VIEW_GROUP
        metrics.setupDefault(96, 96, 13);
    }
    void TearDown() override {
        drivers.clear();
        engine.stop();
        forgetDriverDescriptions();
    }

    // The documents of one model as the devices services ask for them.
    void collectModel(const DriverTypeRegistration& type, std::map<int, std::set<std::string>>& where,
                      int& documents) {
        XCDriver* driver = viewTestDriver(drivers, type.name, L"Meter");
        if (!driver)
            return;
        const std::string model = type.name;
        // A model the demo application configures (Generic Modbus: its
        // variables, with the metadata its grouped view reads) is walked as
        // configured there.
        if (const XmlNode* element = demoElementOf(demoApplication.getRoot(), englishWideName(type.name))) {
            driver->loadConfig(element);
            driver->setStatus(1);
        }
        if (XCDriverVars* own = driver->getVariables())
            englishCollectDescriptions(*own, model, where, &uses);
        // The table of every variable the model can have, made apart from the
        // driver as its table function makes it and filled as a configuration
        // that names no variable fills it.
        if (type.makeTable != nullptr) {
            const XCWString typeName(englishWideName(type.name).c_str());
            std::unique_ptr<XCDriverVars> table(type.makeTable(typeName.data()));
            if (table) {
                table->createVariables();
                englishCollectDescriptions(*table, model, where, &uses);
            }
        }
        for (const wchar_t* view : {L"TEXT", L"ANALOG", L"ADVANCED"}) {
            XmlDocument out;
            int result = 0;
            pictureHooks->place = model + " view " + englishWide(view);
            try {
                result = callViewCallback(driver, out, XCWString(view), &metrics, XCWString(), XmlDocument());
            } catch (const Domain::CoreExceptionNS::CoreException&) {
                result = kViewCallbackFailed;
            }
            if (result == 1) {
                collectTextIds(viewDocumentText(out), model + " view " + englishWide(view), where);
                ++documents;
            }
        }
        // The standard selection, the maxima and minima, and every kind at once.
        const struct {
            const char* name;
            SelectionTypeSet kinds;
        } selections[] = {{"selection", SelectionTypeSet().set(6)},
                          {"maxima/minima selection", SelectionTypeSet().set(0)},
                          {"selection of every kind", SelectionTypeSet(0xFFFFFFFFu, 3u)}};
        for (const auto& s : selections) {
            XmlDocument out;
            int result = 0;
            pictureHooks->place = model + " " + s.name;
            try {
                result = callVarsSelectionCallback(driver, out, s.kinds, &metrics, nullptr);
            } catch (const Domain::CoreExceptionNS::CoreException&) {
                result = kViewCallbackFailed;
            }
            if (result == 1) {
                collectTextIds(viewDocumentText(out), model + " " + s.name, where);
                ++documents;
            }
        }
        // The regulator's set-up page is the capacitors' set-up read from the
        // device over its line: without a line it waits out its time-out.
        if (model == "BOKOS")
            return;
        XCString setup;
        int result = 0;
        pictureHooks->place = model + " set-up page";
        try {
            result = callReadSetupCallback(driver, {}, setup, &metrics, XCWString(L"Meter"));
        } catch (const Domain::CoreExceptionNS::CoreException&) {
            result = 0;
        }
        if (result != 0 && setup.length() > 0) {
            collectTextIds(std::string(setup.data(), static_cast<size_t>(setup.length())),
                           model + " set-up page", where);
            ++documents;
        }
    }

    // The first device element below the node whose "driver" is the type.
    static const XmlNode* demoElementOf(const XmlNode* node, const std::wstring& type) {
        if (node == nullptr)
            return nullptr;
        XCWString driver;
        node->getChildText(driver, L"driver", L"");
        if (node->findNode(L"driver") != nullptr && type == driver.data())
            return node;
        for (auto it = node->childrenBegin(); it != node->childrenEnd(); ++it)
            if (const XmlNode* found = demoElementOf(*it, type))
                return found;
        return nullptr;
    }

    AnalyserViewEngine engine;
    // What the walk learnt the texts are used for.
    EnglishTextUses uses;
    // The engine's hooks (owned by the engine).
    PictureNotingHooks* pictureHooks = nullptr;
    // The variable flags the daemon keeps, which views of configured
    // variables read.
    XCTelvaroFlags flags;
    // The demo's application, as the package ships it.
    XmlDocument demoApplication;
    XCDriverLayoutMetrics metrics;
    std::vector<std::unique_ptr<XCDriver>> drivers;
};

bool englishEndsWith(const std::string& name, const char* tail) {
    const size_t n = std::strlen(tail);
    return name.size() > n && name.compare(name.size() - n, n, tail) == 0;
}

// The files below folder whose names end in one of the tails.
void englishFilesBelow(const std::string& folder, std::initializer_list<const char*> tails,
                       std::vector<std::string>& out) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            englishFilesBelow(path, tails, out);
            continue;
        }
        for (const char* tail : tails)
            if (englishEndsWith(name, tail)) {
                out.push_back(path);
                break;
            }
    }
    ::closedir(dir);
}

// The code of a source file without its comments: an id a comment names as
// an example is no id an answer carries.
std::string englishCodeOnly(const std::string& source) {
    std::string out;
    bool inString = false, lineComment = false, blockComment = false;
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        const char next = i + 1 < source.size() ? source[i + 1] : '\0';
        if (lineComment) {
            if (c == '\n') {
                lineComment = false;
                out += c;
            }
            continue;
        }
        if (blockComment) {
            if (c == '*' && next == '/') {
                blockComment = false;
                ++i;
            }
            continue;
        }
        if (inString) {
            out += c;
            if (c == '\\' && next != '\0') {
                out += next;
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '/' && next == '/') {
            lineComment = true;
            continue;
        }
        if (c == '/' && next == '*') {
            blockComment = true;
            continue;
        }
        if (c == '"' && !(i > 0 && source[i - 1] == '\''))
            inString = true;
        out += c;
    }
    return out;
}

// The ids named somewhere that a shipped table lacks, each with the places
// that name it; every shipped table is held to them, as a box offers each.
std::string englishMissingReport(const std::map<int, std::set<std::string>>& where,
                                 const std::map<std::string, std::map<int, std::string>>& tables,
                                 int& missing) {
    std::string report;
    missing = 0;
    for (const auto& id : where) {
        std::string lacking;
        for (const auto& table : tables)
            if (!table.second.count(id.first))
                lacking += (lacking.empty() ? "" : ", ") + ("telvaro." + table.first + ".json");
        if (lacking.empty())
            continue;
        ++missing;
        char name[16];
        std::snprintf(name, sizeof name, "IDS_%05d", id.first);
        report += std::string("\n  ") + name + " has no text in " + lacking + "; named by:";
        int shown = 0;
        for (const std::string& place : id.second) {
            if (++shown > 4) {
                report += " …";
                break;
            }
            report += " [" + place + "]";
        }
    }
    return report;
}

} // namespace

// Every registered model, made as the registry makes it (no configuration
// beyond its name), asked for its views, its selections and its set-up page,
// and every variable of its table for its description: every text id they
// name has an English text, and every picture they name is installed with
// the shared data (a picture that is missing leaves its lamp or image
// empty, and a condition shown only by it says nothing). One walk serves
// both, as it is the costly part.
TEST_F(EnglishTexts, EveryTextIdAndPictureOfEveryRegisteredModelIsShipped) {
    const std::map<int, std::string> table = englishTableEntries();
    ASSERT_FALSE(table.empty());
    std::map<int, std::set<std::string>> where;
    int models = 0, documents = 0;
    for (const DriverTypeRegistration& type : modelRegistry().all()) {
        const size_t before = drivers.size();
        collectModel(type, where, documents);
        if (drivers.size() > before)
            ++models;
    }
    int missing = 0;
    const std::string report = englishMissingReport(where, shippedTables(), missing);
    std::printf("EnglishTexts: %d models, %d documents, %zu text ids, %d without a text\n", models, documents,
                where.size(), missing);
    EXPECT_GT(models, 100);
    EXPECT_EQ(0, missing) << report;

    std::string pictures;
    int notInstalled = 0;
    for (const auto& picture : pictureHooks->asked) {
        struct stat st {};
        if (::stat((kPictureFolder + "/" + picture.first).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_size > 0)
            continue;
        ++notInstalled;
        pictures += "\n  " + picture.first + " is not installed (scripts/make-pictures.py); named by:";
        int shown = 0;
        for (const std::string& place : picture.second) {
            if (++shown > 3) {
                pictures += " …";
                break;
            }
            pictures += " [" + place + "]";
        }
    }
    std::printf("EnglishTexts: %zu pictures named, %d not installed\n", pictureHooks->asked.size(),
                notInstalled);
    EXPECT_GT(pictureHooks->asked.size(), 10u);
    EXPECT_EQ(0, notInstalled) << pictures;

    // The same words name one quantity: a text whose ids caption
    // variables of two quantities (a time and a current, a power and a
    // current) says something untrue of one of them.
    const std::map<std::string, const char*> excused = {
        {"Maximum", "a word that qualifies the quantity the description names beside it"},
        {"Minimum", "a word that qualifies the quantity the description names beside it"},
        {"Frequency", "the quality analysers describe their voltage thresholds (V1INFT ...) with the "
                      "frequency's text; left to the owner of those tables"},
    };
    std::map<std::string, std::map<std::string, std::set<std::string>>> byText;
    for (const auto& id : uses)
        for (const auto& quantity : id.second)
            for (const std::string& place : quantity.second)
                byText[table.count(id.first) ? table.at(id.first) : std::to_string(id.first)][quantity.first]
                    .insert(std::to_string(id.first) + " " + place);
    std::string disagreeing;
    for (const auto& text : byText) {
        const bool disagrees = text.second.size() > 1;
        const auto reason = excused.find(text.first);
        if (reason != excused.end()) {
            EXPECT_TRUE(disagrees) << "\"" << text.first << "\" now names one quantity: take it out of the "
                                   << "excused texts (" << reason->second << ")";
            continue;
        }
        if (!disagrees)
            continue;
        disagreeing += "\n  \"" + text.first + "\" names";
        for (const auto& quantity : text.second)
            disagreeing += " " + quantity.first + " [" + *quantity.second.begin() + "]";
    }
    EXPECT_EQ("", disagreeing) << "texts whose uses disagree (the same words for two quantities):";
}

// Whether a function of this name takes a text id as its (first or second)
// integer argument: the text-id writers and look-ups of the code base.
bool englishTakesTextId(const std::string& name) {
    static const char* const kNames[] = {"id",
                                         "param",
                                         "newList",
                                         "newCaptionLabel",
                                         "languageNumber",
                                         "captionOf",
                                         "textIdString",
                                         "relayTextId",
                                         "huzixId",
                                         "lijisText",
                                         "huzixText",
                                         "finidTextId",
                                         "engineTextId",
                                         "commsystemTextId",
                                         "editorLanguageText",
                                         "gmodbusLayoutTextId",
                                         "formatLanguageText",
                                         "finidFormatted",
                                         "TextIdPart"};
    for (const char* n : kNames)
        if (name == n)
            return true;
    static const char* const kParts[] = {
        "TextId",          "textId",    "StringId",        "LanguageString", "LanguageText", "LanguageLabel",
        "LanguageCaption", "CaptionId", "NumberedCaption", "TitleId",        "MessageId",    "ReadSetupRoot"};
    for (const char* part : kParts)
        if (name.find(part) != std::string::npos)
            return true;
    return false;
}

// The integers (3 to 5 digits) after a "?" or a ":" of a choice in the
// argument list that begins at from, up to its closing parenthesis.
void englishCollectChoices(const std::string& code, size_t from, const std::string& place,
                           std::map<int, std::set<std::string>>& where) {
    int depth = 0;
    for (size_t at = from; at < code.size() && at < from + 400; ++at) {
        const char c = code[at];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth-- == 0)
                return;
        } else if ((c == '?' || c == ':') && (at + 1 >= code.size() || code[at + 1] != ':') &&
                   (at == 0 || code[at - 1] != ':')) {
            size_t begin = at + 1;
            while (begin < code.size() && code[begin] == ' ')
                ++begin;
            size_t end = begin;
            while (end < code.size() && std::isdigit(static_cast<unsigned char>(code[end])))
                ++end;
            const bool alone = end == code.size() || !(std::isalnum(static_cast<unsigned char>(code[end])) ||
                                                       code[end] == '_' || code[end] == '.');
            if (end - begin >= 3 && end - begin <= 5 && alone)
                where[std::stoi(code.substr(begin, end - begin))].insert(place);
        }
    }
}

// Every integer literal (3 to 5 digits) the code hands to a text-id function
// as its first argument, or as its second after a plain name ("response, 922").
void collectCodeTextIds(const std::string& code, const std::string& place,
                        std::map<int, std::set<std::string>>& where) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t open = code.find('('); open != std::string::npos; open = code.find('(', open + 1)) {
        size_t begin = open;
        while (begin > 0 && word(code[begin - 1]))
            --begin;
        if (begin == open || !englishTakesTextId(code.substr(begin, open - begin)))
            continue;
        // A choice between ids in the argument ("c ? 32215 : 32216").
        englishCollectChoices(code, open + 1, place, where);
        size_t at = open + 1;
        auto skipBlanks = [&] {
            while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at])))
                ++at;
        };
        // An integer of 3 to 5 digits at "at", taken; false for anything else.
        auto takeNumber = [&] {
            size_t end = at;
            while (end < code.size() && std::isdigit(static_cast<unsigned char>(code[end])))
                ++end;
            if (end - at < 3 || end - at > 5 || (end < code.size() && (word(code[end]) || code[end] == '.')))
                return false;
            where[std::stoi(code.substr(at, end - at))].insert(place);
            at = end;
            return true;
        };
        skipBlanks();
        // A text id a function of the kind answers ("int secondMessageId()
        // const override { return 32207; }").
        if (at < code.size() && code[at] == ')') {
            const size_t brace = code.find('{', at);
            const size_t first =
                brace == std::string::npos ? brace : code.find_first_not_of(" \t\n", brace + 1);
            if (brace < at + 40 && first != std::string::npos && code.compare(first, 7, "return ") == 0) {
                at = first + 7;
                takeNumber();
            }
            continue;
        }
        // A plain name before the id ("response, 922"), or up to two before a
        // list of ids ("document, driver, {326, 32897}").
        int names = 0;
        for (; names < 2 && at < code.size() &&
               (std::isalpha(static_cast<unsigned char>(code[at])) || code[at] == '_');
             ++names) {
            const size_t start = at;
            while (at < code.size() &&
                   (word(code[at]) || code[at] == '.' || code[at] == '>' || code[at] == '-'))
                ++at;
            skipBlanks();
            if (at >= code.size() || code[at] != ',') {
                at = start;
                break;
            }
            ++at;
            skipBlanks();
        }
        if (at < code.size() && code[at] == '{') {
            // A list of ids: every integer item.
            ++at;
            for (skipBlanks(); at < code.size() && code[at] != '}'; skipBlanks()) {
                if (!takeNumber())
                    while (at < code.size() && code[at] != ',' && code[at] != '}')
                        ++at;
                skipBlanks();
                if (at < code.size() && code[at] == ',')
                    ++at;
            }
            continue;
        }
        if (names < 2)
            takeNumber();
    }
}

// The top-level arguments of the call or declaration whose "(" is at open,
// as offsets of their first and past-last characters, blanks trimmed; empty
// when its ")" is not found within a few hundred characters.
std::vector<std::pair<size_t, size_t>> englishArguments(const std::string& code, size_t open) {
    std::vector<std::pair<size_t, size_t>> arguments;
    int depth = 0;
    size_t start = open + 1;
    auto add = [&](size_t end) {
        size_t b = start, e = end;
        while (b < e && std::isspace(static_cast<unsigned char>(code[b])))
            ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(code[e - 1])))
            --e;
        if (b < e || !arguments.empty())
            arguments.emplace_back(b, e);
    };
    for (size_t at = open + 1; at < code.size() && at < open + 400; ++at) {
        const char c = code[at];
        if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if (c == ')' || c == '}' || c == ']') {
            if (depth-- == 0) {
                add(at);
                return arguments;
            }
        } else if (c == ',' && depth == 0) {
            add(at);
            start = at + 1;
        }
    }
    return {};
}

// The name of the function whose "(" is at open ("" when none).
std::string englishCalledName(const std::string& code, size_t open) {
    size_t begin = open;
    while (begin > 0 && (std::isalnum(static_cast<unsigned char>(code[begin - 1])) || code[begin - 1] == '_'))
        --begin;
    return code.substr(begin, open - begin);
}

// The functions whose declaration names an integer text-id parameter
// ("int tooltipId", "int captionTextId"), with that parameter's place: a
// call may hand its id there as a bare number after arguments of any kind
// ("newLabel({relayTextId(32991)}, 33004, F::Left)"), which the writers'
// and look-ups' names alone do not show.
void collectTextIdParameters(const std::string& code, std::map<std::string, std::set<size_t>>& parameters) {
    static const std::regex parameter("(?:const\\s+)?int\\s+(\\w*(?:[tT]ext|[tT]ooltip|[cC]aption|[tT]itle|"
                                      "[mM]essage|[lL]abel)\\w*Id)(?:\\s*=.*)?");
    for (size_t open = code.find('('); open != std::string::npos; open = code.find('(', open + 1)) {
        const std::string name = englishCalledName(code, open);
        if (name.empty())
            continue;
        const std::vector<std::pair<size_t, size_t>> arguments = englishArguments(code, open);
        for (size_t k = 0; k < arguments.size(); ++k) {
            const std::string argument =
                code.substr(arguments[k].first, arguments[k].second - arguments[k].first);
            if (argument.find("Id") != std::string::npos && std::regex_match(argument, parameter))
                parameters[name].insert(k);
        }
    }
}

// The integer literals (3 to 5 digits) a call hands to a text-id parameter
// of its function as collectTextIdParameters found them.
void collectTextIdArguments(const std::string& code, const std::string& place,
                            const std::map<std::string, std::set<size_t>>& parameters,
                            std::map<int, std::set<std::string>>& where) {
    for (size_t open = code.find('('); open != std::string::npos; open = code.find('(', open + 1)) {
        const auto found = parameters.find(englishCalledName(code, open));
        if (found == parameters.end())
            continue;
        const std::vector<std::pair<size_t, size_t>> arguments = englishArguments(code, open);
        for (size_t k : found->second) {
            if (k >= arguments.size())
                continue;
            const std::string argument =
                code.substr(arguments[k].first, arguments[k].second - arguments[k].first);
            if (argument.size() >= 3 && argument.size() <= 5 &&
                std::all_of(argument.begin(), argument.end(),
                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                where[std::stoi(argument)].insert(place);
        }
    }
}

// The matches of a pattern that begins with a word (a \b and a word
// character first) over code, as std::sregex_iterator finds them: the
// pattern is tried only at the start of each word the filter takes (no
// match of such a pattern starts within a word), and the next match only
// from the end of the one before. The same matches as a search from every
// character, in a small part of the time: the standard library's regex
// engine is slow to try a position, the more so unoptimised under the
// sanitizers, where the search of the whole code base took half a minute.
// Each match is handed on with the offset of its end.
void englishMatchesAtWords(const std::string& code, const std::regex& pattern,
                           const std::function<bool(std::string_view)>& wordFits,
                           const std::function<void(const std::smatch&, size_t)>& found) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    size_t next = 0;
    for (size_t at = 0; at < code.size();) {
        if (!word(code[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < code.size() && word(code[end]))
            ++end;
        std::smatch m;
        const auto flags =
            at == 0 ? std::regex_constants::match_continuous
                    : std::regex_constants::match_continuous | std::regex_constants::match_prev_avail;
        if (at >= next && wordFits(std::string_view(code).substr(at, end - at)) &&
            std::regex_search(code.begin() + static_cast<std::ptrdiff_t>(at), code.end(), m, pattern,
                              flags)) {
            next = at + static_cast<size_t>(m.length(0));
            found(m, next);
        }
        at = end;
    }
}

// The ids the server's own code writes into its answers or resolves itself:
// "IDS_nnnnn" in the code of every library folder, and the numbers the code
// gives its text-id writers and look-ups (messages, statuses, events, table
// and graph headers, set-up pages, tasks).
TEST(EnglishTextsOfTheServer, EveryIdTheCodeWritesHasAnEnglishText) {
    std::vector<std::string> files;
    for (const char* folder : {"foundation", "model", "datafiles", "drivers", "events", "formulas", "http",
                               "views", "selections", "tables", "graphs", "engine"})
        englishFilesBelow(std::string(TELVARO_SOURCE_DIR) + "/" + folder, {".cpp", ".h"}, files);
    ASSERT_GT(files.size(), 100u);
    std::map<int, std::set<std::string>> where;
    std::vector<std::string> codes;
    std::map<std::string, std::set<size_t>> textIdParameters;
    for (const std::string& file : files) {
        codes.push_back(englishCodeOnly(englishFileText(file)));
        collectTextIdParameters(codes.back(), textIdParameters);
    }
    for (size_t f = 0; f < files.size(); ++f) {
        const std::string& file = files[f];
        const std::string& code = codes[f];
        const std::string place = file.substr(std::string(TELVARO_SOURCE_DIR).size() + 1);
        collectTextIds(code, place, where);
        collectCodeTextIds(code, place, where);
        collectTextIdArguments(code, place, textIdParameters, where);
        // A text id kept in a named constant or enumerator
        // ("const int kEventsGroupText = 32680;", "kChannelTextId = 32147").
        static const std::regex named("\\bk(?!Max)\\w*(?:Text|TextId)\\s*=\\s*(\\d{3,5})\\b");
        englishMatchesAtWords(
            code, named,
            [](std::string_view w) { return w[0] == 'k' && w.find("Text") != std::string_view::npos; },
            [&](const std::smatch& m, size_t) { where[std::stoi(m[1].str())].insert(place); });
        // The set-up pages' lists and captions: a list captioned by its
        // last argument ("wrapList(list, L\"s\", 32888)"), a table of
        // captions ("const int captions[3] = {32144, 32959, 32960};"), and
        // the ids a caption function answers ("int babaDemandCaption(int
        // code) { switch ... return 237; ... }").
        // (The patterns are asked only of the files that name the words.)
        static const std::regex wrapped("\\bwrapList\\([^;()]*,\\s*(\\d{3,5})\\s*\\)");
        if (code.find("wrapList(") != std::string::npos)
            for (std::sregex_iterator it(code.begin(), code.end(), wrapped), end; it != end; ++it)
                where[std::stoi((*it)[1].str())].insert(place);
        if (code.find("aption") == std::string::npos)
            continue;
        static const std::regex captionTable("\\b\\w*[cC]aptions?\\w*\\s*\\[\\d*\\]\\s*=\\s*\\{([^}]*)\\}");
        static const std::regex number("\\b(\\d{3,5})\\b");
        englishMatchesAtWords(
            code, captionTable,
            [](std::string_view w) {
                return w.find("Caption") != std::string_view::npos ||
                       w.find("caption") != std::string_view::npos;
            },
            [&](const std::smatch& m, size_t) {
                const std::string items = m[1].str();
                for (std::sregex_iterator n(items.begin(), items.end(), number), none; n != none; ++n)
                    where[std::stoi((*n)[1].str())].insert(place);
            });
        static const std::regex captionFunction("\\bint \\w*Caption\\s*\\([^)]*\\)\\s*\\{");
        static const std::regex returned("\\breturn\\s+(\\d{3,5})\\s*;");
        englishMatchesAtWords(
            code, captionFunction, [](std::string_view w) { return w == "int"; },
            [&](const std::smatch&, size_t from) {
                const size_t to = code.find("\n}", from);
                const std::string body =
                    code.substr(from, to == std::string::npos ? std::string::npos : to - from);
                for (std::sregex_iterator n(body.begin(), body.end(), returned), none; n != none; ++n)
                    where[std::stoi((*n)[1].str())].insert(place);
            });
    }
    // The text of every system event code the file's records can hold, with
    // and without its annotation.
    for (int code = 0; code < 8300; ++code)
        for (const char* annotation : {"", "a;b", "a;anonymous"})
            collectTextIds(XCSystemEventFile::recordText(code, XCString(annotation)).data(),
                           "system event " + std::to_string(code), where);
    int missing = 0;
    const std::string report = englishMissingReport(where, shippedTables(), missing);
    std::printf("EnglishTextsOfTheServer: %zu files, %zu text ids, %d without a text\n", files.size(),
                where.size(), missing);
    EXPECT_EQ(0, missing) << report;
}

// The view and selection documents the tests keep of configured models
// (their golden files, which the views and selections tests hold to what the
// code writes): the ids a model names once its configuration gives it
// variables, boxes and groups.
TEST(EnglishTextsOfTheServer, EveryIdOfTheKeptDocumentsHasAnEnglishText) {
    std::vector<std::string> files;
    for (const char* folder : {"tests/views/golden", "tests/selections/golden"})
        englishFilesBelow(std::string(TELVARO_SOURCE_DIR) + "/" + folder, {".xml"}, files);
    ASSERT_GT(files.size(), 100u);
    std::map<int, std::set<std::string>> where;
    for (const std::string& file : files)
        collectTextIds(englishFileText(file), file.substr(std::string(TELVARO_SOURCE_DIR).size() + 1), where);
    int missing = 0;
    const std::string report = englishMissingReport(where, shippedTables(), missing);
    std::printf("EnglishTextsOfTheServer: %zu kept documents, %zu text ids, %d without a text\n",
                files.size(), where.size(), missing);
    EXPECT_EQ(0, missing) << report;
}

// The ids of a ".stc" table as its index lists them (make_stc.py's layout:
// a big-endian count, then an id, an offset and a length per entry).
std::set<int> stcTableIds(const std::string& bytes) {
    std::set<int> ids;
    const auto byte = [&bytes](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    if (bytes.size() < 2)
        return ids;
    const size_t count = (byte(0) << 8) | byte(1);
    for (size_t i = 0; i < count && 2 + 8 * i + 8 <= bytes.size(); ++i)
        ids.insert((byte(2 + 8 * i) << 8) | byte(3 + 8 * i));
    return ids;
}

// A list of ids for a failure's message: the first 20, then how many in
// all (a table without its texts lacks them all).
std::string idListText(const std::vector<int>& ids) {
    std::string out;
    for (size_t i = 0; i < ids.size() && i < 20; ++i)
        out += " " + std::to_string(ids[i]);
    if (ids.size() > 20)
        out += " ... (" + std::to_string(ids.size()) + " in all)";
    return out;
}

// A leakage relay's bar carries two marks, its trip threshold and its
// pre-alarm, which its tooltip names line by line beside their figures:
// in every shipped table the two lines' words differ, so that a user who
// reads "= 30 mA" and "= 18 mA" knows which mark is which.
TEST(EnglishTextsOfTheRelays, TheBarsTooltipNamesTheThresholdAndThePreAlarmApart) {
    XCTelvaroFlags flags;
    XCDriverLayoutMetrics metrics;
    metrics.setupDefault(76, 76, 10);
    clearDriverTable();
    registerViewsRelays();
    FixtureBAGIK bagik(L"B1");
    XCRelayChannelStates& channels = bagik.channelStates();
    for (int n = 1; n <= 8; ++n) {
        channels.setChannel(n, 1, false, false);
        channels.setChannelProtection(n, 30, false);
    }
    channels.setPreAlarmIndex(2);
    XmlDocument out;
    ASSERT_EQ(1,
              viewXmlCallbackBAGIK(&bagik, out, XCWString(L""), &metrics, XCWString(L"B1"), XmlDocument()));
    const std::string xml = viewDocumentText(out);
    clearDriverTable();
    const std::string tooltip = "(//bar)[1]/tooltip/text/";
    // Its lines: "<HTML>", a name, " = ", a figure, " ", a unit, "<BR>", a
    // name, " = ", a figure ...
    ASSERT_EQ("<BR>", viewXpath(xml, "string(" + tooltip + "*[7])")) << xml;
    const std::string names[2] = {viewXpath(xml, "string(" + tooltip + "*[2][self::textId])"),
                                  viewXpath(xml, "string(" + tooltip + "*[8][self::textId])")};
    for (const std::string& name : names)
        ASSERT_EQ(0u, name.rfind("IDS_", 0)) << xml;
    for (const auto& table : shippedTables()) {
        SCOPED_TRACE("telvaro." + table.first + ".json");
        std::string words[2];
        for (int i = 0; i < 2; ++i) {
            const auto found = table.second.find(std::stoi(names[i].substr(4)));
            ASSERT_NE(table.second.end(), found) << names[i];
            words[i] = found->second;
        }
        EXPECT_NE(words[0], words[1]) << names[0] << " and " << names[1] << " name the two marks alike";
    }
}

// Every shipped .stc is the table its .json source gives: the same ids both
// ways (an id left in the .stc once its text left the source is a text no
// one keeps), every text of the source comes back from the loaded table as
// it is written there, and none is blank. A table beside the English one
// (a language the box offers) has a source, holds the English table's ids,
// no more and no fewer, and fills the same conversions in the same order.
TEST_F(EnglishTexts, TheShippedTableHoldsEveryTextOfItsSource) {
    const std::map<int, std::string> english = englishTableEntries();
    ASSERT_FALSE(english.empty());
    const std::vector<std::string> codes = shippedLanguageCodes();
    // The table is the process's own: the views of the tests after this one
    // are drawn without it, as each expects.
    struct Emptied {
        ~Emptied() { XCStringTableFile::instance().clear(); }
    } emptied;
    for (const std::string& code : codes) {
        SCOPED_TRACE("telvaro." + code + ".stc");
        const std::string source = "telvaro." + code + ".json", shipped = "telvaro." + code + ".stc";
        const std::map<int, std::string> entries = languageTableEntries(code);
        EXPECT_FALSE(entries.empty()) << shipped << " is shipped without its source " << source;
        const std::string stc = englishFileText(kLanguageFolder + shipped);
        std::set<int> sourceIds;
        for (const auto& e : entries)
            sourceIds.insert(e.first);
        const std::set<int> tableIds = stcTableIds(stc);
        std::vector<int> onlyInTable, onlyInSource;
        for (int id : tableIds)
            if (!sourceIds.count(id))
                onlyInTable.push_back(id);
        for (int id : sourceIds)
            if (!tableIds.count(id))
                onlyInSource.push_back(id);
        EXPECT_EQ("", idListText(onlyInTable)) << "ids of " << shipped << " that " << source
                                               << " lacks (make it anew with tests/peers/make_stc.py)";
        EXPECT_EQ("", idListText(onlyInSource)) << "ids of " << source << " that " << shipped << " lacks";
        if (code != "en") {
            std::vector<int> notInEnglish, notTranslated;
            std::string conversions;
            int differ = 0;
            for (const auto& e : entries)
                if (!english.count(e.first))
                    notInEnglish.push_back(e.first);
                else if (formatConversions(e.second) != formatConversions(english.at(e.first)) &&
                         ++differ <= 5)
                    conversions += "\n  " + std::to_string(e.first) + ": \"" + english.at(e.first) +
                                   "\" / \"" + e.second + "\"";
            for (const auto& e : english)
                if (!entries.count(e.first))
                    notTranslated.push_back(e.first);
            EXPECT_EQ("", idListText(notTranslated)) << "ids of telvaro.en.json without a text in " << source;
            EXPECT_EQ("", idListText(notInEnglish)) << "ids of " << source << " that telvaro.en.json lacks";
            EXPECT_EQ(0, differ) << "texts of " << source
                                 << " whose conversions (%d, %s ...) are not the English text's, in order:"
                                 << conversions;
        }
        engine.root.write(shipped, stc);
        ASSERT_TRUE(loadLanguageTable(("/" + shipped).c_str(), nullptr));
        int differing = 0;
        std::string report;
        for (const auto& e : entries) {
            // The source's JSON escapes, for the texts that hold any.
            std::string text;
            for (size_t i = 0; i < e.second.size(); ++i) {
                if (e.second[i] == '\\' && i + 1 < e.second.size()) {
                    ++i;
                    text += e.second[i] == 'n' ? '\n' : e.second[i];
                } else {
                    text += e.second[i];
                }
            }
            // A blank text would draw a blank label.
            EXPECT_NE(std::string::npos, text.find_first_not_of(" \t\n")) << e.first << " has a blank text";
            XCString loaded;
            getLanguageStringUtf8(e.first, loaded);
            if (std::string(loaded.data(), static_cast<size_t>(loaded.length())) != text && ++differing <= 5)
                report += "\n  " + std::to_string(e.first) + ": " + text;
        }
        EXPECT_EQ(0, differing) << shipped << " is not made from " << source
                                << " (tests/peers/make_stc.py):" << report;
    }
    EXPECT_GE(codes.size(), 2u) << "the Spanish table, which the engine falls back to, is shipped";
}

// Every device type the shipped program file names is named by a text id
// that every shipped table holds, so that each box shows the type in its
// language; so is every type whose registration gives a default name (the
// Generic Modbus types), whose default words are the program's English
// ones and would otherwise be shown on every box. The English table gives
// a default-named type its default words, as an English box showed them.
TEST_F(EnglishTexts, EveryNamedDeviceTypeHasItsNameInEveryTable) {
    std::map<int, int> named; // by code: the text id of its name
    std::map<int, std::set<std::string>> where;
    const std::string program =
        englishFileText(std::string(TELVARO_SOURCE_DIR) + "/demo/usr/share/telvaro/program.xcfg");
    static const std::regex driver("<driver>\\s*<id>([^<]+)</id>\\s*<name>([^<]*)</name>");
    static const std::regex textId("IDS_(\\d{1,5})");
    for (std::sregex_iterator it(program.begin(), program.end(), driver), end; it != end; ++it) {
        const std::string type = (*it)[1].str(), name = (*it)[2].str();
        const int code =
            XCDriverTypeTable::findDriverTypeIndex(XCWString(std::wstring(type.begin(), type.end()).c_str()));
        EXPECT_GE(code, 0) << "program.xcfg names the unknown type " << type;
        std::smatch id;
        if (!std::regex_match(name, id, textId)) {
            ADD_FAILURE() << "program.xcfg names " << type << " \"" << name
                          << "\", words every box shows as they are, not a text id";
            continue;
        }
        named[code] = std::stoi(id[1].str());
        where[named[code]].insert("program.xcfg: " + type);
    }
    EXPECT_FALSE(named.empty()) << "the program file names no driver";
    int missing = 0;
    const std::string report = englishMissingReport(where, shippedTables(), missing);
    EXPECT_EQ(0, missing) << report;
    const std::map<int, std::string> english = englishTableEntries();
    int defaults = 0;
    for (const DriverTypeRegistration& type : modelRegistry().all()) {
        if (type.displayNameDefault == nullptr || type.code == DriverTypeRegistration::kNoCode)
            continue;
        ++defaults;
        const auto id = named.find(type.code);
        if (id == named.end()) {
            ADD_FAILURE() << "program.xcfg does not name " << type.name
                          << ", which every box then shows by its English default words";
            continue;
        }
        XCString utf8;
        wideToUtf8(utf8, XCWString(type.displayNameDefault));
        const auto text = english.find(id->second);
        EXPECT_TRUE(text != english.end() && text->second == utf8.data())
            << type.name << ": the English text of IDS_" << id->second << " is not \"" << utf8.data() << "\"";
    }
    EXPECT_GT(defaults, 0) << "no registration gives a default name";
}
