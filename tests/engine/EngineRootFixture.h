#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/DaemonFixture.h"
#include "engine/XCEngineSupport.h"
#include "foundation/text/XCStringTableFile.h"
#include "platform/XCHostPath.h"

// A host root holding the demo configuration, in force for the test's own
// process while the fixture lives.
class EngineRootFixture : public ::testing::Test {
protected:
    void SetUp() override { XCHostPath::setRoot(m_daemon.root().path()); }
    // The language table is the process's own: an engine that loaded its
    // root's table leaves none behind for the next test of the program.
    void TearDown() override {
        XCStringTableFile::instance().clear();
        XCHostPath::resetRoot();
    }

    const ScratchFolder& root() const { return m_daemon.root(); }
    void writeEngine(const std::string& children) {
        root().write("mnt/f1/engine.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><engine>" + children + "</engine>");
    }

    // Starts the engine's HTTP server on the fixture's port. The port was
    // free when it was chosen; should another process take it meanwhile,
    // the engine file moves to a new free port and the engine rereads it,
    // as the daemon tests' own start does.
    bool startHttpServer(XCEngineSupport& engine, int threads) {
        for (int attempt = 0;; ++attempt) {
            if (engine.startHttpServer(threads))
                return true;
            if (attempt == 2 || !m_daemon.moveToFreePort() || !engine.loadEngineCfg())
                return false;
        }
    }

    DaemonFixture m_daemon;
};
