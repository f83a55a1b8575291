// The layers below and beside the device families never name a device model
// in code: what is particular to a model (station-number change, line set-up
// job, radio bridge, ...) is a property of its registration. The sources of
// those folders are read with their comments removed, and every string
// literal that is a model's type name (or begins with one followed by "_"
// or ".") is reported, but for the reviewed cases listed below, each with
// the reason it stays.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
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

// The string literals of a source, comments skipped, with their lines.
std::vector<std::pair<int, std::string>> stringLiterals(const std::string& text) {
    std::vector<std::pair<int, std::string>> out;
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            --i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i)
                if (text[i] == '\n')
                    ++line;
            ++i;
        } else if (c == '\'') {
            for (++i; i < text.size() && text[i] != '\''; ++i)
                if (text[i] == '\\')
                    ++i;
        } else if (c == '"') {
            std::string literal;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size())
                    literal += text[i++];
                literal += text[i];
            }
            out.emplace_back(line, literal);
        }
    }
    return out;
}

bool namesModel(const std::string& literal, const std::set<std::string>& models) {
    for (const std::string& model : models) {
        if (literal == model)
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
    // Names that are not a model's although they are spelt like one.
    {"model/tables/VariableMnemonics.cpp", "GF", "the mnemonic of variable code 258"},
    {"http/query/XCProcessHttpRequestGetBD.cpp", "MEKES", "the word of logger kind 18 (TMEKES)"},
    {"engine/ProcessEntry.cpp", "TELVARO_TEST_WALL_CLOCK", "an environment variable named after the product"},
    // Found and not yet moved into a registration property.
    {"drivers/framework/XCDriverConnectionRSLINE.cpp", "GOJOSLINEEMBEDDED", "the module line's host device"},
    {"drivers/framework/XCTelvaroDriverLoader.cpp", "LINENOTU", "the gateway description of described types"},
    {"http/edit/XCProcessHttpRequestPutLocked.cpp", "ZELLAMPMANAGER", "the calendars' owner type"},
    {"http/query/XCProcessHttpRequestGetCalendarsQRX.cpp", "ZELLAMPMANAGER", "the calendars' owner type"},
    {"engine/XCEngineSynchronize.cpp", "ZELLAMPMANAGER", "the calendars' owner type"},
    {"http/query/XCProcessHttpRequestGetDevices.cpp", "GMODBUSfromVANTREL_",
     "a described device's image key"},
    {"http/query/XCProcessHttpRequestGetParking.cpp", "KF", "the parking sensor types"},
    {"http/query/XCProcessHttpRequestGetParking.cpp", "LUBUR", "the parking sensor types"},
    {"http/query/XCProcessHttpRequestGetParking.cpp", "DK", "the parking sensor types"},
    {"engine/TheEngineSynchronizeApplicationsComparer.cpp", "GOJOSEMBEDDED",
     "the synchronized embedded type"},
    {"formulas/virtual/ZoneStandardVariables.cpp", "BUHEK.", "a variable prefix zones accept"},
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
        for (const auto& literal : stringLiterals(text.str()))
            if (namesModel(literal.second, models) && !reviewed(file, literal.second))
                found << file << ":" << literal.first << ": \"" << literal.second << "\"\n";
    }
    EXPECT_EQ("", found.str());
}
