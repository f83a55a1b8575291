#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/XCEngineHttpHooks.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/sys/CoreException.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/XCHostPath.h"
#include "views/analysers/AnalyserViews.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCViewSetupSource.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"

// A view set-up source that gives every device the same document (text,
// empty: none).
class AnalyserViewSetupText : public XCViewSetupSource {
public:
    bool copyViewSetup(const XCWString&, XmlDocument& out) const override {
        out.clear();
        return !text.empty() && out.parse(text.c_str()) && out.getRoot() != nullptr;
    }
    std::string text;
};

// What an analyser view test runs on: a host root of its own holding the
// driver types, the engine's set-up and HTTP hooks, the analyser views
// registered and the test's view set-up source installed. start in SetUp,
// stop in TearDown.
class AnalyserViewEngine {
public:
    // An empty text when everything is in place, else what failed.
    std::string start(XCViewSetupSource* setups) {
        ::setenv("TELVARO_ROOT", root.path().c_str(), 1);
        XCHostPath::setRoot(root.path());
        root.makeDirs("usr/share/telvaro/resources");
        const std::string types = std::string(TELVARO_SOURCE_DIR) + "/share/driverJson";
        if (::symlink(types.c_str(), root.at("usr/share/telvaro/driverJson").c_str()) != 0)
            return "no driver types";
        try {
            setup.reset(new XCTelvaroSetup());
            hooks.reset(new XCEngineHttpHooks());
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            return "set-up " + std::to_string(e.getCode());
        }
        clearDriverTable();
        registerViewsAnalysers();
        installViewSetupSource(setups);
        return std::string();
    }
    void stop() {
        installViewSetupSource(nullptr);
        clearDriverTable();
        hooks.reset();
        setup.reset();
        ::unsetenv("TELVARO_ROOT");
        XCHostPath::resetRoot();
    }

    // Loads a language table of the entries (JSON objects {"id", "text"},
    // comma-separated) made by the table maker under the root; an empty
    // text when it was loaded, else what failed.
    std::string loadLanguage(const std::string& entries) {
        root.write("lang.json", "{\"entries\": [" + entries + "]}");
        ProgramResult made = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/make_stc.py",
                                         root.at("lang.stc"), root.read("lang.json")});
        if (made.exitCode != 0)
            return made.output;
        return loadLanguageTable("/lang.stc", nullptr) ? std::string() : "not loaded";
    }

    ScratchFolder root;
    std::unique_ptr<XCTelvaroSetup> setup;
    std::unique_ptr<XCEngineHttpHooks> hooks;
};
