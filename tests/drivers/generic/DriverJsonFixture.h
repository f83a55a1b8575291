#pragma once

#include "model/config/DriverConfigRecord.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/XCLogSystem.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Driver descriptions under the test's own host root, in the shared-data
// folder "/usr/share/telvaro/driverJson/", with the log written to the
// root's "/var/log/log.txt" so tests can read what was logged.
//
// Descriptions are cached for the whole process, so every test names its
// types after itself (type()).
class DriverJsonTest : public ::testing::Test {
protected:
    void SetUp() override {
        XCHostPath::setRoot(m_root.path());
        m_root.makeDirs("usr/share/telvaro/driverJson");
        m_root.makeDirs("var/log");
        initLogSystem(L"EMERG", L"FILE", L"/var/log/");
    }
    void TearDown() override {
        initLogSystem(L"NONE", L"CONSOLE", nullptr);
        XCHostPath::resetRoot();
    }

    // A type token unique to the running test.
    std::string type(const std::string& suffix = "") const {
        return std::string("T_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
    }

    // Writes the description of a type; a description meant to be valid
    // JSON is first checked with jq.
    void describe(const std::string& token, const std::string& json, bool validJson = true) {
        const std::string relative = "usr/share/telvaro/driverJson/" + token + ".json";
        m_root.write(relative, json);
        if (validJson) {
            const ProgramResult jq = runProgram({"/usr/bin/jq", ".", m_root.at(relative)});
            ASSERT_TRUE(jq.started);
            ASSERT_EQ(jq.exitCode, 0) << "jq refuses the fixture:\n" << json;
        }
    }

    DriverConfigRecord load(const std::string& token, bool mandatoryInfo = false) {
        return loadDriverConfigFromJson(XCWString(wide(token).c_str()), mandatoryInfo);
    }

    // The load's CoreException as (code, message); code -1 when none was
    // thrown.
    std::pair<int, std::string> loadError(const std::string& token, bool mandatoryInfo = false) {
        try {
            load(token, mandatoryInfo);
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            return {e.getCode(), e.getMessage() ? e.getMessage() : "<none>"};
        }
        return {-1, ""};
    }

    std::string logText() const { return m_root.read("var/log/log.txt"); }

    static size_t occurrences(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    static std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
    static std::string text(const XCString& s) {
        return std::string(s.data(), static_cast<size_t>(s.length()));
    }

    ScratchFolder m_root;
};

// JSON text of a described variable: every required key with a plain value
// and "Group" 1, then the changes given. A change replaces the key's value in place, or is
// appended; the value "<omit>" leaves the key out.
inline std::string variableJson(const std::vector<std::pair<std::string, std::string>>& changes = {}) {
    std::vector<std::pair<std::string, std::string>> keys = {
        {"Name", "\"V\""},          {"Balance", "\"NONE\""},
        {"Cardinal", "0"},          {"contractNumber", "0"},
        {"Factor", "\"1\""},        {"Family", "\"VOLTAGE_PN\""},
        {"Address", "0"},           {"NumReg", "1"},
        {"Type", "\"UINT16\""},     {"Phase", "\"L1\""},
        {"sample", "\"STANDARD\""}, {"Tariff", "\"NONE\""},
        {"ValueType", "\"INST\""},  {"stdType", "\"DOUBLE\""},
        {"pssUnits", "\"NONE\""},   {"sampleMode", "\"NONE\""},
        {"stdCode", "-1"},          {"decimals", "0"},
        {"titleIDS", "0"},          {"forced", "\"NO\""},
        {"refresh", "\"YES\""},     {"Group", "1"},
    };
    for (const auto& change : changes) {
        bool replaced = false;
        for (auto& key : keys)
            if (key.first == change.first) {
                key.second = change.second;
                replaced = true;
            }
        if (!replaced)
            keys.push_back(change);
    }
    std::string out = "{";
    for (const auto& key : keys) {
        if (key.second == "<omit>")
            continue;
        if (out.size() > 1)
            out += ", ";
        out += "\"" + key.first + "\": " + key.second;
    }
    return out + "}";
}

// A description with a complete "info" and the given blocks (JSON text of
// the array's elements).
inline std::string descriptionJson(const std::string& blocks, const std::string& more = "") {
    return "{\"info\": {\"driverName\": \"D\", \"driverId\": 7, \"familyType\": \"METER\", \"firstLevel\": "
           "false, "
           "\"allowAnalogView\": true, \"allowTextView\": 1},\n \"modbusBlocks\": [" +
           blocks + "]" + more + "}";
}

inline std::string blockJson(const std::string& header, const std::vector<std::string>& variables) {
    std::string out = "{" + header + (header.empty() ? "" : ", ") + "\"vars\": [";
    for (size_t i = 0; i < variables.size(); ++i)
        out += (i ? ", " : "") + variables[i];
    return out + "]}";
}
