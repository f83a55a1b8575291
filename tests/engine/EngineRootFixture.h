#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/DaemonFixture.h"
#include "platform/XCHostPath.h"

// A host root holding the demo configuration, in force for the test's own
// process while the fixture lives.
class EngineRootFixture : public ::testing::Test {
protected:
    void SetUp() override { XCHostPath::setRoot(m_daemon.root().path()); }
    void TearDown() override { XCHostPath::resetRoot(); }

    const ScratchFolder& root() const { return m_daemon.root(); }
    void writeEngine(const std::string& children) {
        root().write("mnt/f1/engine.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><engine>" + children + "</engine>");
    }

    DaemonFixture m_daemon;
};
