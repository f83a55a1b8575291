#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "FrameworkTestDrivers.h"
#include "datafiles/StdFileLayout.h"
#include "drivers/framework/XCDriverDevice.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"
#include "support/FakeWallClock.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/ShippedDescription.h"

enum : uint32_t { kCodeAverage = 200, kCodeNewQuantity = 201, kCodeNotStored = 202 };

// An averaged variable stored under record code 1, one stored under the new
// code 2074 (older code 893) and one that is not stored.
class StoreVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        addVariable(kCodeAverage, L"AVG", "average", XCVSValue::TypeDOUBLE, 3, 0, 0, 2, 0x7000, 1);
        addVariable(kCodeNewQuantity, L"NEWQ", "new code", XCVSValue::TypeDOUBLE, 7, 0, 0, 2, 0x7000, 2074);
        addVariable(kCodeNotStored, L"PLAIN", "plain", XCVSValue::TypeDOUBLE, 7, 0, 0, 2, kNotStored, -1);
        return true;
    }
};

// A device model whose new STD files hold the date, record codes 1 and 893
// (no 2074) and the store period as header item 310. Its store tick is the
// base one; a reading is given by `read`.
class StoreModel : public XCDriverDevice {
public:
    explicit StoreModel(const wchar_t* name, int periodSeconds = 900, XCDriverVars* table = nullptr)
        : XCDriverDevice(table ? table : new StoreVars()) {
        setName(name);
        setSavePeriod(XCTimeSpan(0, 0, 0, periodSeconds, 0, 0));
    }
    const wchar_t* getType() const override { return L"TESTSTORE"; }
    bool canSetBaudRate() const override { return false; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    int pollStep(XCDriverConnection*) override { return 2; }
    void onStoreTick(const XCDateTime& time) override { storeIfDue(time); }
    bool createStdFile(const XCWString& path) override {
        ++creations;
        std::string type;
        StdFileLayout layout(("Drv" + std::string("TESTSTORE")).c_str(), "Alpha", true);
        layout.addHeaderDouble(2, 310, storePeriod().getTotalSeconds());
        layout.addRecordVariable(3, 1);
        layout.addRecordVariable(3, 893);
        return writeStdFile(path, layout);
    }
    // One complete reading.
    void read(double average, double newQuantity) {
        findVariableByCode(kCodeAverage)->setValueDouble(average);
        findVariableByCode(kCodeNewQuantity)->setValueDouble(newQuantity);
        findVariableByCode(kCodeNotStored)->setValueDouble(7);
        newData = true;
    }
    void setStoreEnabledForTest(bool on) { storeEnabled = on; }
    int creations = 0;
    // Counted in the line's thread when the model polls on a line.
    std::atomic<int> stored{0};

protected:
    void onRecordStored(const XCDateTime&, const XCTimeSpan&,
                        const std::vector<StoreSnapshotEntry>&) override {
        ++stored;
    }
};

// The data folder "/Data/" of a setup object, under the host root in force
// (a line's pty root) or, without one, under a root of its own.
class DataFolder {
public:
    DataFolder() {
        m_ownRoot = !XCHostPath::hasRoot();
        if (m_ownRoot)
            XCHostPath::setRoot(scratch.path());
        root = XCHostPath::root();
        writeFile("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                  "{\"allowedDrivers\": [\"BABA\"]}");
        writeFile("usr/share/telvaro/driverJson/LINENOTU.json", shippedDriverDescription("LINENOTU"));
        setup.reset(new XCTelvaroSetup());
        setup->setDataPath(XCWString(L"/Data/"));
    }
    ~DataFolder() {
        setup.reset();
        if (m_ownRoot)
            XCHostPath::resetRoot();
    }
    // The host path of a file below the data folder.
    std::string at(const std::string& relative) const { return root + "/Data/" + relative; }
    // Writes a file below the host root, with its folders.
    void writeFile(const std::string& relative, const std::string& bytes) const {
        std::string path = root + "/" + relative;
        for (size_t at = root.size() + 1; (at = path.find('/', at)) != std::string::npos; ++at)
            ::mkdir(path.substr(0, at).c_str(), 0755);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    std::string read(const std::string& relative) const {
        std::string out;
        FILE* f = std::fopen((root + "/" + relative).c_str(), "rb");
        if (!f)
            return out;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, n);
        std::fclose(f);
        return out;
    }
    bool exists(const std::string& relative) const {
        struct stat st;
        return ::stat((root + "/" + relative).c_str(), &st) == 0;
    }

    ScratchFolder scratch;
    std::string root;
    std::unique_ptr<XCTelvaroSetup> setup;

private:
    bool m_ownRoot = false;
};

// The dump of tests/peers/std_file.py, "missing" when it fails.
inline std::string dumpStdFile(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "missing";
}

// The "record ..." lines of a dump.
inline std::vector<std::string> recordLines(const std::string& dump) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = dump.find("record ", at)) != std::string::npos) {
        size_t end = dump.find('\n', at);
        out.push_back(dump.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? dump.size() : end;
    }
    return out;
}

inline long fileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

inline double unixOf(int y, int mo, int d, int h, int mi, int s) {
    return XCDateTime(y, mo, d, h, mi, s, 0, 0).toUnixTime();
}
