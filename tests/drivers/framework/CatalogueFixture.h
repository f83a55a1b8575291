#pragma once

#include "drivers/framework/DriverTypeEntry.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "model/config/DriverConfigFromJsonCreator.h"
#include "foundation/sys/XCLogSystem.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"
#include "support/ShippedDescription.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// A host root whose shared-data folder holds the driver descriptions that
// ship with the system (share/driverJson/ of the source tree), with the log
// written to the root's "/var/log/log.txt".
class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_root.reset(new ScratchFolder);
        XCHostPath::setRoot(m_root->path());
        m_root->makeDirs("var/log");
        for (const char* name : {"LINENOTU", "GatewaysAllowedSons"})
            m_root->write(descriptionPath(name), shipped(name));
        initLogSystem(L"EMERG", L"FILE", L"/var/log/");
        clearAllowedDriverList();
    }

    void TearDown() override {
        m_table.reset();
        clearAllowedDriverList();
        // The loader handed the description reader every type name; other
        // tests expect the reader without them.
        DriverConfigFromJsonCreator::setDriverTypeTable({});
        initLogSystem(L"NONE", L"CONSOLE", nullptr);
        XCHostPath::resetRoot();
        m_root.reset();
    }

    static std::string descriptionPath(const std::string& name) {
        return "usr/share/telvaro/driverJson/" + name + ".json";
    }

    // The shipped description of that name.
    static std::string shipped(const std::string& name) { return shippedDriverDescription(name); }

    // A filled table, the process's one.
    XCDriverTypeTable& loadTable() {
        m_table.reset();
        m_table.reset(new XCDriverTypeTable);
        m_table->load();
        return *m_table;
    }

    std::string logText() const { return m_root->read("var/log/log.txt"); }

    // Leaves a child process of a death test: removes the root (no
    // destructor runs on exit) and exits with 0 when ok.
    void exitChild(bool ok) {
        m_table.reset();
        m_root.reset();
        std::exit(ok ? 0 : 1);
    }

    static std::string str(const XCWString& s) { return std::string(s.data(), s.data() + s.length()); }

    std::unique_ptr<ScratchFolder> m_root;
    std::unique_ptr<XCDriverTypeTable> m_table;
};
