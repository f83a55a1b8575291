#pragma once

#include "foundation/text/XCStringTableFile.h"
#include "platform/XCHostPath.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// A temporary host root with a "/lng" folder. Tables are written there by the
// generator script (tests/peers/make_stc.py) and loaded by their system
// paths ("/lng/..."). The process-wide table is emptied afterwards.
class StcFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/telvaro-stc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        ASSERT_EQ(runProgram({"/bin/mkdir", "-p", m_root + "/lng"}).exitCode, 0);
        XCHostPath::setRoot(m_root);
    }
    void TearDown() override {
        XCStringTableFile::instance().clear();
        XCHostPath::resetRoot();
        runProgram({"/bin/rm", "-rf", m_root});
    }

    // Writes the table described by json (see make_stc.py) to /lng/<name>;
    // returns its system path.
    std::string make(const std::string& name, const std::string& json) {
        const std::string path = "/lng/" + name;
        const ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/make_stc.py", m_root + path, json});
        EXPECT_EQ(r.exitCode, 0) << "generator failed for " << name;
        return path;
    }

    std::string m_root;
};
