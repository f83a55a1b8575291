#pragma once

#include <string>

#include "StoreTestSupport.h"
#include "datafiles/VirtualFileLayout.h"

enum : uint32_t { kCodeCount = 300, kCodeLevel = 301 };
// Record codes (field ids) and field types of the two typed variables.
enum : int32_t { kCountField = 10, kLevelField = 11, kSigned32 = -1, kDouble = -8 };

// A counter kept as a signed 32-bit field and a level kept as a double.
class TypedVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        addVariable(kCodeCount, L"COUNT", "count", XCVSValue::TypeDOUBLE, 7, 0, 0, 0, kSigned32, kCountField);
        addVariable(kCodeLevel, L"LEVEL", "level", XCVSValue::TypeDOUBLE, 7, 0, 0, 2, kDouble, kLevelField);
        return true;
    }
};

// A model keeping VIRTUAL, TVF and TVV files of the typed variables.
class TypedModel : public StoreModel {
public:
    explicit TypedModel(const wchar_t* name, int periodSeconds = 900)
        : StoreModel(name, periodSeconds, new TypedVars()) {}
    bool createVirtualFile(const XCWString& path) override {
        ++creations;
        if (!virtualFiles)
            return false;
        VirtualFileLayout layout(XCWString(L"1.0"));
        layout.addVariable(static_cast<int32_t>(storePeriod().getTotalSeconds()));
        layout.addNamedVariable(getName());
        return writeVirtualFile(path, layout);
    }
    // One complete reading, and the snapshot of it.
    void readTyped(double count, double level) {
        findVariableByCode(kCodeCount)->setValueDouble(count);
        findVariableByCode(kCodeLevel)->setValueDouble(level);
        newData = true;
        prepareStoreRecord();
    }
    bool virtualFiles = true;
};

// The output of a peer reader, "missing" when it fails.
inline std::string runPeer(const char* script, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"/usr/bin/python3", std::string(TELVARO_PEERS_DIR "/") + script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ProgramResult r = runProgram(command);
    return r.exitCode == 0 ? r.output : "missing";
}
