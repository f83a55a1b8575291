// The upgrade of applications written by older versions: the checked
// backup, the choice of steps by stored version, the users that must still
// log in, and a whole 3.1 application against its expected tree.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include <chrono>
#include <csignal>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/EngineRootFixture.h"
#include "engine/XCEngineSupport.h"
#include "engine/XCSystemUsersSupport.h"
#include "engine/XCTelvaroSetup.h"
#include "engine/initializeLanguage.h"
#include "engine/upgrade/migrateConfig.h"
#include "foundation/xml/SmallDocuments.h"
#include "foundation/xml/XmlDocument.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/TestText.h"

namespace fs = std::filesystem;

namespace {

const std::string kCfg = "mnt/f1/Cfg/";
const std::string kUpgradeData = "mnt/f1/Data/";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

std::string upgradeSource(const std::string& relative) {
    return std::string(TELVARO_SOURCE_DIR) + "/tests/engine/upgrade/" + relative;
}

// Relative path -> bytes of every file below the folder.
std::map<std::string, std::string> readTree(const std::string& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_directory())
            continue;
        const std::string path = entry.path().string();
        const std::string relative = path.substr(folder.size() + (folder.back() == '/' ? 0 : 1));
        std::string bytes;
        FILE* file = std::fopen(path.c_str(), "rb");
        if (file != nullptr) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                bytes.append(buffer, n);
            std::fclose(file);
        }
        files[relative] = bytes;
    }
    return files;
}

const std::regex kGuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

// GUIDs that the upgrade made (those not found in the input) become
// "NEW-GUID-<n>", numbered by first appearance over the files in path
// order, so that the same new GUID in two files stays the same name.
std::map<std::string, std::string> nameNewGuids(const std::map<std::string, std::string>& files,
                                                const std::set<std::string>& known) {
    std::map<std::string, std::string> names;
    std::map<std::string, std::string> out;
    for (const auto& file : files) {
        std::string text;
        std::string rest = file.second;
        std::smatch m;
        while (std::regex_search(rest, m, kGuid)) {
            std::string guid = m.str();
            if (!known.count(guid)) {
                auto found = names.find(guid);
                if (found == names.end())
                    found = names.emplace(guid, "NEW-GUID-" + std::to_string(names.size() + 1)).first;
                guid = found->second;
            }
            text += m.prefix().str() + guid;
            rest = m.suffix().str();
        }
        out[file.first] = text + rest;
    }
    return out;
}

std::set<std::string> guidsIn(const std::map<std::string, std::string>& files) {
    std::set<std::string> guids;
    for (const auto& file : files)
        for (std::sregex_iterator it(file.second.begin(), file.second.end(), kGuid), end; it != end; ++it)
            guids.insert(it->str());
    return guids;
}

bool isXml(const std::string& bytes) {
    return bytes.compare(0, 5, "<?xml") == 0;
}

// xmllint's indented form of the document; empty when xmllint refuses it.
std::string formatted(const std::string& xml) {
    const ProgramResult r = runProgram({"/usr/bin/xmllint", "--format", "-"}, xml);
    return r.exitCode == 0 ? r.output : std::string();
}

std::string versionOf(const std::string& xcfg) {
    std::smatch m;
    return std::regex_search(xcfg, m, std::regex("<information>.*<version>([^<]*)</version>")) ? m[1].str()
                                                                                               : "?";
}

class ConfigUpgradeTest : public EngineRootFixture {
protected:
    void SetUp() override {
        EngineRootFixture::SetUp();
        fs::remove_all(root().at(kCfg));
        fs::remove_all(root().at(kUpgradeData));
        root().makeDirs(kCfg);
        root().makeDirs(kUpgradeData);
    }

    MigrateResult migrate() {
        return migrateConfig(XCWString(L"/mnt/f1/Cfg/"), XCWString(L"/mnt/f1/Data/"),
                             XCWString(L"/mnt/f1/Images/"));
    }

    void writeCfg(const std::string& name, const std::string& xml) const {
        root().write(kCfg + name, kDecl + xml);
    }

    // An application of that version with one thing for each step to
    // change: a discriminator file with the old extension (3.2), users in
    // the security file (4.0), a grouped OPC variable (4.04) and an embedded
    // line device (4.19.0).
    void writeMarkedApplication(const std::string& version, const std::string& program) const {
        writeCfg("default.xcfg",
                 "<main><information><program>" + program + "</program><version>" + version +
                     "</version></information><commSystem>"
                     "<device><id>O1</id><driver>OPCCLIENT</driver><name>Opc</name><variables><variable>"
                     "<group>G</group><item>I</item></variable></variables></device>"
                     "<device><id>L1</id><driver>GOJOSLINEEMBEDDED</driver><name>Line1</name></device>"
                     "</commSystem><preferences/></main>");
        writeCfg("M.XDCT", "<discriminator><id>D</id><name>N</name></discriminator>");
        writeCfg("security.xcfg",
                 "<root><security><users><user><id>1</id><name>Ana</name><password>pw</password>"
                 "</user></users></security></root>");
    }
};

} // namespace

// The steps run by the stored version, compared field by field: 4.04 is not
// below 4.04, 4.19.0 is 4.19, and 4.5 lies between 4.04 and 4.19 (read as a
// decimal number it would pass 4.19); the parking product passes a 4.0
// application through the 4.0 step again. Versions at or above the current
// one are left alone, without a backup.
TEST_F(ConfigUpgradeTest, StepsRunByStoredVersion) {
    struct Case {
        const char* version;
        const char* program;
        bool to32, to40, to404, to419;
        MigrateResult result;
    } cases[] = {
        {"3.1", "Telvaro", true, true, true, true, MigrateResult::Upgraded},
        {"", "Telvaro", true, true, true, true, MigrateResult::Upgraded},
        {"x", "Telvaro", true, true, true, true, MigrateResult::Upgraded},
        {"3.2", "Telvaro", false, true, true, true, MigrateResult::Upgraded},
        {"3.9", "Telvaro", false, true, true, true, MigrateResult::Upgraded},
        {"4", "Telvaro", false, false, true, true, MigrateResult::Upgraded},
        {"4", "Zelpark", false, true, true, true, MigrateResult::Upgraded},
        {"4", "Zelpark Scada", false, true, true, true, MigrateResult::Upgraded},
        {"4.0", "Zelpark", false, true, true, true, MigrateResult::Upgraded},
        {"4.0.7", "Zelpark", false, true, true, true, MigrateResult::Upgraded},
        {"3.10", "Telvaro", false, true, true, true, MigrateResult::Upgraded},
        {"4.1", "Telvaro", false, false, true, true, MigrateResult::Upgraded},
        {"4.03", "Telvaro", false, false, true, true, MigrateResult::Upgraded},
        {"4.04", "Telvaro", false, false, false, true, MigrateResult::Upgraded},
        {"4.04.0", "Telvaro", false, false, false, true, MigrateResult::Upgraded},
        {"4.5", "Telvaro", false, false, false, true, MigrateResult::Upgraded},
        {"4.18", "Telvaro", false, false, false, true, MigrateResult::Upgraded},
        {"4.19.0", "Telvaro", false, false, false, false, MigrateResult::Upgraded},
        {"4.28", "Telvaro", false, false, false, false, MigrateResult::Upgraded},
        {"4.100", "Telvaro", false, false, false, false, MigrateResult::Current},
        {"4.29.0", "Telvaro", false, false, false, false, MigrateResult::Current},
        {"4.30.1", "Telvaro", false, false, false, false, MigrateResult::Current},
        {"5.0.0", "Telvaro", false, false, false, false, MigrateResult::Current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("version '") + c.version + "' of " + c.program);
        fs::remove_all(root().at(kCfg));
        fs::remove_all(root().at("mnt/f1/CfgBackup"));
        writeMarkedApplication(c.version, c.program);
        const std::string before = root().read(kCfg + "default.xcfg");

        EXPECT_EQ(c.result, migrate());
        const std::string after = root().read(kCfg + "default.xcfg");
        EXPECT_EQ(!root().exists(kCfg + "M.XDCT"), c.to32);
        EXPECT_EQ(root().exists(kCfg + "users.xcfg"), c.to40);
        EXPECT_EQ(after.find("<item>G.I</item>") != std::string::npos, c.to404) << after;
        EXPECT_EQ(after.find("<connectionLine>") != std::string::npos, c.to419) << after;
        if (c.result == MigrateResult::Upgraded) {
            EXPECT_EQ("4.29.0", versionOf(after));
            EXPECT_NE(std::string::npos, after.find("<program>" + std::string(c.program) + "</program>"));
            EXPECT_SAME_TEXT(before, root().read("mnt/f1/CfgBackup/default.xcfg"));
        } else {
            EXPECT_EQ(before, after);
            EXPECT_FALSE(root().exists("mnt/f1/CfgBackup"));
        }
    }
}

TEST_F(ConfigUpgradeTest, DocumentsThatDoNotNeedTheChain) {
    // Without "default.xcfg", or without "information", nothing happens.
    EXPECT_EQ(MigrateResult::NoDocument, migrate());
    writeCfg("default.xcfg", "<main><commSystem/></main>");
    EXPECT_EQ(MigrateResult::NoDocument, migrate());
    EXPECT_FALSE(root().exists("mnt/f1/CfgBackup"));
    // An empty "information" reads as the oldest version; the stamp gives
    // it the current version and the default program.
    writeCfg("default.xcfg", "<main><information/></main>");
    EXPECT_EQ(MigrateResult::Upgraded, migrate());
    const std::string after = root().read(kCfg + "default.xcfg");
    EXPECT_NE(std::string::npos,
              after.find("<information><version>4.29.0</version><program>Telvaro</program></information>"))
        << after;
}

// The original is copied and checked before anything changes: when the
// copy fails, the application and an older backup stay as they were and no
// half copy is left behind.
TEST_F(ConfigUpgradeTest, FailedBackupStopsTheUpgrade) {
    writeMarkedApplication("3.1", "Telvaro");
    root().write("mnt/f1/CfgBackup/default.xcfg", "the backup of an earlier upgrade");
    // A file of the folder that cannot be read.
    ASSERT_EQ(0, ::symlink(root().at("nowhere").c_str(), root().at(kCfg + "broken.xcfg").c_str()));
    const auto before = readTree(root().at(kCfg));

    EXPECT_EQ(MigrateResult::BackupFailed, migrate());
    EXPECT_EQ(before, readTree(root().at(kCfg)));
    EXPECT_EQ("the backup of an earlier upgrade", root().read("mnt/f1/CfgBackup/default.xcfg"));
    EXPECT_FALSE(root().exists("mnt/f1/CfgBackup.new"));
    EXPECT_FALSE(root().exists("mnt/f1/CfgBackup.upgrading"));

    // Once the folder can be copied, the next start upgrades it and the new
    // backup replaces the old one whole.
    ASSERT_EQ(0, ::unlink(root().at(kCfg + "broken.xcfg").c_str()));
    const auto original = readTree(root().at(kCfg));
    EXPECT_EQ(MigrateResult::Upgraded, migrate());
    EXPECT_EQ(original, readTree(root().at("mnt/f1/CfgBackup")));
    EXPECT_EQ("4.29.0", versionOf(root().read(kCfg + "default.xcfg")));
}

// Pre-4.0 users move to the users document under the name the users
// loader reads; repeated names become unique, and the security file refers
// to the new ids, so every user is found again with its password.
TEST_F(ConfigUpgradeTest, UsersKeepTheirLogins) {
    writeCfg("default.xcfg", "<main><information><version>3.1</version></information><commSystem/></main>");
    writeCfg(
        "security.xcfg",
        "<root><security><users>"
        "<user><id>1</id><name>Ana</name><password>p1</password><profiles><profile><name>Op</name></profile>"
        "</profiles></user>"
        "<user><id>2</id><name>Ana</name><password>p2</password></user>"
        "<user><id>3</id><name>Bo</name><password>p3</password></user>"
        "<user><id>4</id><name>Ana</name><password>p4</password><completeName>Ana Four</completeName></user>"
        "</users></security></root>");
    ASSERT_EQ(MigrateResult::Upgraded, migrate());

    XmlDocument catalogue;
    buildUsersParametersXml(catalogue);
    XCSystemUsersSupport users;
    ASSERT_TRUE(users.load(XCWString(L"/mnt/f1/Cfg/"), catalogue.getRoot()));
    EXPECT_EQ(4, users.getUserCount());
    const std::string security = root().read(kCfg + "security.xcfg");
    struct Expected {
        const wchar_t* name;
        const wchar_t* password;
    } expected[] = {{L"Ana", L"p1"}, {L"Ana01", L"p2"}, {L"Bo", L"p3"}, {L"Ana02", L"p4"}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.name, e.name + std::wcslen(e.name)));
        const XCSystemUser* user = nullptr;
        ASSERT_TRUE(users.findUserByName(XCWString(e.name), user));
        EXPECT_EQ(std::wstring(e.password), w(user->getPassword()));
        char id[40];
        user->getId().toText(id);
        EXPECT_NE(std::string::npos, security.find(std::string("<id>") + id + "</id>")) << security;
    }
    XCWString fullName;
    const XCSystemUser* fourth = nullptr;
    ASSERT_TRUE(users.findUserByName(XCWString(L"Ana02"), fourth));
    EXPECT_TRUE(fourth->getParam("NAME", 0, fullName));
    EXPECT_EQ(L"Ana Four", w(fullName));
    // Names and passwords left the security file; profiles stayed.
    EXPECT_EQ(std::string::npos, security.find("<password>")) << security;
    EXPECT_NE(std::string::npos, security.find("<profiles><profile><name>Op</name></profile></profiles>"))
        << security;
}

// The users step needs a security file and does nothing, not even to the
// security file, when a users document exists already.
TEST_F(ConfigUpgradeTest, UsersStepOnlyWithoutUsersDocument) {
    const std::string security = kDecl + "<root><security><users><user><id>1</id><name>Ana</name>"
                                         "<password>p</password></user></users></security></root>";
    // The start-screen step saves the users document it reads.
    const std::string users = kDecl + "<usersBD><users></users></usersBD>";
    for (bool withUsersFile : {true, false}) {
        SCOPED_TRACE(withUsersFile);
        fs::remove_all(root().at(kCfg));
        writeCfg("default.xcfg",
                 "<main><information><version>3.1</version></information><commSystem/></main>");
        root().write(kCfg + "security.xcfg", security);
        if (withUsersFile)
            root().write(kCfg + "users.xcfg", users);
        ASSERT_EQ(MigrateResult::Upgraded, migrate());
        if (withUsersFile) {
            EXPECT_SAME_TEXT(security, root().read(kCfg + "security.xcfg"));
            EXPECT_SAME_TEXT(users, root().read(kCfg + "users.xcfg"));
        } else {
            EXPECT_NE(std::string::npos, root().read(kCfg + "users.xcfg").find("<name>Ana</name>"));
        }
    }
    fs::remove_all(root().at(kCfg));
    writeCfg("default.xcfg", "<main><information><version>3.1</version></information><commSystem/></main>");
    ASSERT_EQ(MigrateResult::Upgraded, migrate());
    EXPECT_FALSE(root().exists(kCfg + "users.xcfg"));
}

// A whole 3.1 application, upgraded as the daemon does at start-up (engine
// file, language, then the upgrade), matches the expected tree file by file
// (new GUIDs named by first appearance); every XML file passes xmllint and
// the backup holds the original. UPDATE_UPGRADE_GOLDEN=1 rewrites the
// expected tree from the result, for review.
TEST_F(ConfigUpgradeTest, Application31MatchesExpectedTree) {
    fs::copy(upgradeSource("app31/Cfg"), root().at(kCfg), fs::copy_options::recursive);
    fs::copy(upgradeSource("app31/Data"), root().at(kUpgradeData), fs::copy_options::recursive);
    root().write("mnt/f1/CfgBackup/stale.xcfg", "left from an earlier upgrade");
    const auto original = readTree(root().at(kCfg));
    const std::set<std::string> known = guidsIn(original);

    XCEngineSupport engine;
    ASSERT_TRUE(engine.loadEngineCfg());
    ASSERT_TRUE(initializeLanguage(XCTelvaroSetup::getInstance()->getLanguagePath()));
    ASSERT_EQ(MigrateResult::Upgraded, migrateConfig());

    EXPECT_EQ(original, readTree(root().at("mnt/f1/CfgBackup")));

    std::map<std::string, std::string> result;
    for (const auto& file : readTree(root().at(kCfg)))
        result["Cfg/" + file.first] = file.second;
    for (const auto& file : readTree(root().at(kUpgradeData)))
        result["Data/" + file.first] = file.second;
    result = nameNewGuids(result, known);

    const std::string golden = upgradeSource("golden31");
    if (std::getenv("UPDATE_UPGRADE_GOLDEN") != nullptr) {
        fs::remove_all(golden);
        for (const auto& file : result) {
            const std::string path = golden + "/" + file.first;
            fs::create_directories(fs::path(path).parent_path());
            FILE* out = std::fopen(path.c_str(), "wb");
            ASSERT_NE(nullptr, out);
            const std::string text = isXml(file.second) ? formatted(file.second) : file.second;
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
    }

    const auto expected = readTree(golden);
    std::set<std::string> resultNames, expectedNames;
    for (const auto& file : result)
        resultNames.insert(file.first);
    for (const auto& file : expected)
        expectedNames.insert(file.first);
    EXPECT_EQ(expectedNames, resultNames);
    for (const auto& file : result) {
        SCOPED_TRACE(file.first);
        auto want = expected.find(file.first);
        if (want == expected.end())
            continue;
        if (isXml(file.second)) {
            const std::string got = formatted(file.second);
            EXPECT_FALSE(got.empty()) << "xmllint refuses " << file.second;
            EXPECT_EQ(formatted(want->second), got);
        } else {
            EXPECT_EQ(want->second, file.second);
        }
    }
}

// The upgrade writes many files: killed at any moment and started again,
// it ends with the same tree as an upgrade that ran through, and the backup
// holds the original throughout.
TEST_F(ConfigUpgradeTest, UpgradeKilledAtAnyMomentEndsAsOneThatRanThrough) {
    auto install = [this] {
        for (const char* folder : {"mnt/f1/Cfg", "mnt/f1/Data", "mnt/f1/CfgBackup", "mnt/f1/CfgBackup.new"})
            fs::remove_all(root().at(folder));
        fs::remove(root().at("mnt/f1/CfgBackup.upgrading"));
        fs::copy(upgradeSource("app31/Cfg"), root().at(kCfg), fs::copy_options::recursive);
        fs::copy(upgradeSource("app31/Data"), root().at(kUpgradeData), fs::copy_options::recursive);
    };
    auto upgradedTree = [this](const std::set<std::string>& known) {
        std::map<std::string, std::string> tree;
        for (const auto& file : readTree(root().at(kCfg)))
            tree["Cfg/" + file.first] = file.second;
        for (const auto& file : readTree(root().at(kUpgradeData)))
            tree["Data/" + file.first] = file.second;
        return nameNewGuids(tree, known);
    };

    install();
    const auto original = readTree(root().at(kCfg));
    const std::set<std::string> known = guidsIn(original);
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(MigrateResult::Upgraded, migrate());
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin)
            .count();
    const auto reference = upgradedTree(known);

    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, 2 * static_cast<long>(took) + 2000);
    for (int round = 0; round < 30; ++round) {
        install();
        const long waitUs = delay(random);
        SCOPED_TRACE("killed after " + std::to_string(waitUs) + " us");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            migrate();
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));

        const MigrateResult again = migrate();
        EXPECT_TRUE(again == MigrateResult::Upgraded || again == MigrateResult::Current);
        EXPECT_EQ(reference, upgradedTree(known));
        EXPECT_EQ(original, readTree(root().at("mnt/f1/CfgBackup")));
        EXPECT_FALSE(root().exists("mnt/f1/CfgBackup.upgrading"));
        EXPECT_FALSE(root().exists("mnt/f1/CfgBackup.new"));
        if (HasFailure())
            break;
    }
}
