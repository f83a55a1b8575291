// The layers below and beside the device families never name a device model
// in code: what is particular to a model (station-number change, line set-up
// job, radio bridge, calendar owner, parking sensor, ...) is a property of
// its registration or a virtual of its driver. The sources of those folders
// are read with their comments removed, and reported are: every string
// literal that is a model's type name (or begins with one followed by "_"
// or "."), but for the reviewed cases listed below, each with the reason it
// stays; every path into a family folder (an include of a model's header);
// every identifier that is a class or struct a family folder defines.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/framework/ModelRegistry.h"

// The calls of the device families' registrations, that of the lines and
// virtual types (which the framework itself registers) apart.
#define TELVARO_DEVICE_FAMILY(family) void registerModels##family(ModelRegistry& registry);
#include "drivers/framework/DeviceFamilies.list"
#undef TELVARO_DEVICE_FAMILY

namespace {

// The type names the device families register, less any name the framework
// registers itself (lines, converters, engines, virtual types).
std::set<std::string> familyModelNames() {
    ModelRegistry families;
    ModelRegistry framework;
#define TELVARO_DEVICE_FAMILY(family)                                                                        \
    {                                                                                                        \
        const std::string name(#family);                                                                     \
        registerModels##family(name == "Lines" || name == "Virtual" ? framework : families);                 \
    }
#include "drivers/framework/DeviceFamilies.list"
#undef TELVARO_DEVICE_FAMILY
    std::set<std::string> own;
    for (const DriverTypeRegistration& r : framework.all())
        own.insert(r.name);
    std::set<std::string> out;
    for (const DriverTypeRegistration& r : families.all())
        if (own.count(r.name) == 0)
            out.insert(r.name);
    return out;
}

void listSources(const std::string& folder, std::vector<std::string>& out) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            listSources(path, out);
            continue;
        }
        for (const char* suffix : {".cpp", ".h", ".list", ".inc"}) {
            const std::string s(suffix);
            if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
                out.push_back(path);
        }
    }
    closedir(dir);
}

// Splits a source into its string literals (with their lines) and its code:
// the text with comments, string and character literals blanked out (line
// breaks kept).
struct SplitSource {
    std::vector<std::pair<int, std::string>> literals;
    std::string code;
};

SplitSource splitSource(const std::string& text) {
    SplitSource out;
    out.code.reserve(text.size());
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            out.code += c;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            --i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i)
                if (text[i] == '\n') {
                    ++line;
                    out.code += '\n';
                }
            ++i;
        } else if (c == '\'') {
            for (++i; i < text.size() && text[i] != '\''; ++i)
                if (text[i] == '\\')
                    ++i;
            out.code += ' ';
        } else if (c == '"') {
            std::string literal;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size())
                    literal += text[i++];
                literal += text[i];
            }
            out.literals.emplace_back(line, literal);
            out.code += ' ';
        } else {
            out.code += c;
        }
    }
    return out;
}

// The folders of drivers/ that hold device families: all but the
// framework's own and the lines'.
std::vector<std::string> familyFolders(const std::string& root) {
    std::vector<std::string> out;
    DIR* dir = opendir((root + "/drivers").c_str());
    if (dir == nullptr)
        return out;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name == "framework" || name == "lines")
            continue;
        struct stat st;
        if (stat((root + "/drivers/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            out.push_back(name);
    }
    closedir(dir);
    return out;
}

// The classes and structs the headers of the family folders define (not
// those they only declare).
std::set<std::string> familyClassNames(const std::string& root, const std::vector<std::string>& families) {
    static const std::regex definition(
        R"((?:^|\n)(?:class|struct)\s+([A-Za-z_][A-Za-z0-9_]*)(?:\s+final)?\s*[:{])");
    std::set<std::string> out;
    for (const std::string& family : families) {
        std::vector<std::string> files;
        listSources(root + "/drivers/" + family, files);
        for (const std::string& path : files) {
            if (path.size() < 2 || path.compare(path.size() - 2, 2, ".h") != 0)
                continue;
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            const std::string code = splitSource(text.str()).code;
            for (std::sregex_iterator it(code.begin(), code.end(), definition), end; it != end; ++it)
                out.insert((*it)[1].str());
        }
    }
    return out;
}

// A model's name, the name followed by "_" or "." and more, or "Drv" and the
// name (the header name of the model's data files).
bool namesModel(const std::string& literal, const std::set<std::string>& models) {
    for (const std::string& model : models) {
        if (literal == model || literal == "Drv" + model)
            return true;
        if (literal.size() > model.size() && literal.compare(0, model.size(), model) == 0 &&
            (literal[model.size()] == '_' || literal[model.size()] == '.'))
            return true;
    }
    return false;
}

// Reviewed literals that stay where they are: file, literal, why.
struct ReviewedName {
    const char* file;
    const char* literal;
    const char* reason;
};

const ReviewedName kReviewed[] = {
    // The upgrade steps rewrite configuration files written by older
    // versions: the type names are those the old files hold.
    {"engine/upgrade/XCTransformCfgTo40.cpp", "KF", "stored form of an old configuration file"},
    {"engine/upgrade/XCTransformCfgTo40.cpp", "KAROL", "stored form of an old configuration file"},
    {"engine/upgrade/XCTransformCfgTo4_19_0.cpp", "GOJOSLINEEMBEDDED",
     "stored form of an old configuration file"},
    // Event files carry the name of the driver that wrote them in their
    // header; files of the parking bay sensors number their texts apart.
    // Read back from stored files below the drivers' layer.
    {"datafiles/XCEveFile.cpp", "DrvKF", "header name of stored event files"},
    {"datafiles/XCEveFile.cpp", "DrvLUBUR", "header name of stored event files"},
    // Names that are not a model's although they are spelt like one.
    {"model/tables/VariableMnemonics.cpp", "GF", "the mnemonic of variable code 258"},
    {"http/query/XCProcessHttpRequestGetBD.cpp", "MEKES", "the word of logger kind 18 (TMEKES)"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_WALL_CLOCK", "an environment variable named after the product"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_RELOAD_HELD_WAIT_MS",
     "an environment variable named after the product"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_RELOAD_TURN_MS",
     "an environment variable named after the product"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_DIGEST_REPLAY_CAPACITY",
     "an environment variable named after the product"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_HTTP_READ_TIMEOUT_MS",
     "an environment variable named after the product"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_ANSWER_BUDGET_BYTES",
     "an environment variable named after the product"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_ANSWER_BUDGET_WAIT_MS",
     "an environment variable named after the product"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_RECORD_SLICE_CELLS",
     "an environment variable named after the product"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_RECORD_CELL_LIMIT",
     "an environment variable named after the product"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_LISTENER_RENEWAL_S",
     "an environment variable named after the product"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_MIRROR_DEVICE_BOUND",
     "an environment variable named after the product"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_UNSENT_FILE_BYTES",
     "an environment variable named after the product"},
};

bool reviewed(const std::string& file, const std::string& literal) {
    for (const ReviewedName& r : kReviewed)
        if (file == r.file && literal == r.literal)
            return true;
    return false;
}

} // namespace

TEST(ModelNamesOutsideFamilies, NoFolderBelowOrBesideTheFamiliesNamesAModelInCode) {
    const std::set<std::string> models = familyModelNames();
    // The registry really was read: the families register these.
    for (const char* known : {"BABA", "GMODBUS", "ZUJUS+", "DAFARPLUS"})
        ASSERT_EQ(1u, models.count(known)) << known;
    ASSERT_EQ(0u, models.count("COM_RS"));

    const std::string root = TELVARO_SOURCE_DIR;
    const std::vector<std::string> families = familyFolders(root);
    const std::set<std::string> classes = familyClassNames(root, families);
    // The family folders and their classes really were read.
    for (const char* known : {"XCDriverDeviceGMODBUS", "XCDriverDeviceBABA", "XCDriverVarsDeviceKF"})
        ASSERT_EQ(1u, classes.count(known)) << known;
    ASSERT_EQ(0u, classes.count("XCDriver"));

    std::vector<std::string> files;
    for (const char* folder :
         {"drivers/framework", "model", "datafiles", "http", "engine", "events", "formulas"})
        listSources(root + "/" + folder, files);
    ASSERT_GT(files.size(), 100u);
    std::ostringstream found;
    for (const std::string& path : files) {
        const std::string file = path.substr(root.size() + 1);
        // The registrations are where a type's name belongs.
        if (file.find("/registerModels") != std::string::npos)
            continue;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const SplitSource source = splitSource(text.str());
        for (const auto& literal : source.literals) {
            if (namesModel(literal.second, models) && !reviewed(file, literal.second))
                found << file << ":" << literal.first << ": \"" << literal.second << "\"\n";
            for (const std::string& family : families)
                if (literal.second.compare(0, 9 + family.size(), "drivers/" + family + "/") == 0)
                    found << file << ":" << literal.first << ": path into a family \"" << literal.second
                          << "\"\n";
        }
        const std::string& code = source.code;
        int line = 1;
        for (size_t i = 0; i < code.size();) {
            const unsigned char c = static_cast<unsigned char>(code[i]);
            if (c == '\n')
                ++line;
            if (!(std::isalpha(c) || c == '_')) {
                // A number's digits and letters belong to no identifier.
                if (std::isdigit(c))
                    while (i < code.size() &&
                           (std::isalnum(static_cast<unsigned char>(code[i])) || code[i] == '.'))
                        ++i;
                else
                    ++i;
                continue;
            }
            size_t end = i;
            while (end < code.size() &&
                   (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_'))
                ++end;
            const std::string word = code.substr(i, end - i);
            if (classes.count(word) != 0)
                found << file << ":" << line << ": family class " << word << "\n";
            i = end;
        }
    }
    EXPECT_EQ("", found.str());
}
