#pragma once

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSVariable.h"
#include "engine/XCEngineHttpHooks.h"
#include "engine/XCTelvaroSetup.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "foundation/sys/CoreException.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/XmllintDocument.h"

#include <unistd.h>

// A variable of the code and name with the property flags, caption and
// unit given, in the table.
inline XCVSVariable* addFixtureVariable(XCDriverVars* table, uint32_t code, const wchar_t* name,
                                        std::initializer_list<int> flags, const char* description, int unit,
                                        int unitsFactor = 0) {
    XCVSVariable* v = table->addVariable(code, name, description, XCVSValue::TypeDOUBLE, 0, unit, unitsFactor,
                                         2, XCDriverVars::kNotStored, 0);
    if (v != nullptr) {
        XCVSFlagSet set;
        for (int bit : flags)
            set.set(static_cast<size_t>(bit));
        v->setFlags(set);
    }
    return v;
}

// A device of the type the test names, over the model's own (empty)
// variable table, to which the test adds its fixture variables.
class SelectionFixtureDriver : public XCDriver {
public:
    SelectionFixtureDriver(const wchar_t* type, const wchar_t* name, XCDriverVars* table)
        : XCDriver(table, KIND_ORDINARY), m_type(type) {
        setName(name);
        registerName();
        setStatus(STATUS_OK);
    }
    const wchar_t* getType() const override { return m_type; }
    int start() override { return 1; }
    int runStart() override { return 1; }
    bool isStarted() const override { return true; }
    void stop() override {}
    bool isStopped() override { return true; }

    // A variable of the code and name with the property flags given.
    XCVSVariable* add(uint32_t code, const wchar_t* name, std::initializer_list<int> flags,
                      const char* description = "<text><textStr>v</textStr></text>", int unit = 0,
                      int unitsFactor = 0) {
        return addFixtureVariable(getVariables(), code, name, flags, description, unit, unitsFactor);
    }

private:
    const wchar_t* m_type;
};

// The host root of the selection tests with the set-up that finds the
// images and type files in it. The set-up settles in its host root for the
// process, so it is made once and every suite of selections shares it:
// each suite points TELVARO_ROOT at the root while it runs (enter) and
// takes it away after (leave).
class SelectionHost {
public:
    // Null, with the reason in error, when the set-up cannot be made.
    static SelectionHost* enter(std::string& error) {
        static SelectionHost* host = nullptr;
        static std::string failure;
        if (host == nullptr && failure.empty()) {
            SelectionHost* made = new SelectionHost();
            ::setenv("TELVARO_ROOT", made->root.path().c_str(), 1);
            made->root.makeDirs("usr/share/telvaro/resources");
            const std::string types = std::string(TELVARO_SOURCE_DIR) + "/share/driverJson";
            if (::symlink(types.c_str(), made->root.at("usr/share/telvaro/driverJson").c_str()) != 0)
                failure = "no link to " + types;
            try {
                if (failure.empty())
                    made->setup = new XCTelvaroSetup();
            } catch (const Domain::CoreExceptionNS::CoreException& e) {
                failure = "set-up " + std::to_string(e.getCode()) + " " + e.getMessage();
            }
            if (failure.empty())
                host = made;
        }
        error = failure;
        if (host != nullptr)
            ::setenv("TELVARO_ROOT", host->root.path().c_str(), 1);
        return host;
    }
    static void leave() { ::unsetenv("TELVARO_ROOT"); }

    ScratchFolder root;
    XCTelvaroSetup* setup = nullptr;
};

// The request's selection types of the bits given.
inline SelectionTypeSet selectionKinds(std::initializer_list<unsigned> bits) {
    SelectionTypeSet set;
    for (unsigned bit : bits)
        set.set(bit);
    return set;
}

// A suite of selection documents: the shared host root with both check
// images, the set-up and the image loader, and the default layout metrics.
class SelectionSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        SelectionHost* shared = SelectionHost::enter(error);
        ASSERT_NE(shared, nullptr) << error;
        host = &shared->root;
        hooks = new XCEngineHttpHooks();
    }
    static void TearDownTestSuite() {
        delete hooks;
        hooks = nullptr;
        host = nullptr;
        SelectionHost::leave();
    }
    void SetUp() override {
        ASSERT_NE(host, nullptr);
        host->write("usr/share/telvaro/resources/SYSTEM-check.png", "check-image-bytes");
        host->write("usr/share/telvaro/resources/SYSTEM-uncheck.png", "uncheck-image-bytes");
        metrics.setupDefault(96, 96, 13);
    }

    static inline ScratchFolder* host = nullptr;
    static inline XCEngineHttpHooks* hooks = nullptr;
    XCDriverLayoutMetrics metrics;
};

inline std::string selectionText(const XmlDocument& document) {
    XCString out;
    document.toString(out, false);
    return std::string(out.data(), static_cast<size_t>(out.length()));
}

// The document's text, which xmllint must accept.
inline std::string selectionCheckedText(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    const std::string xml(text.data(), static_cast<size_t>(text.length()));
    EXPECT_TRUE(xmllintAccepts(xml)) << xml;
    return xml;
}

// The standard selection of the creator for the driver, checked by
// xmllint; the creator answers 1.
template <class Creator, class Driver>
std::string selectionDocument(Driver& driver, const XCDriverLayoutMetrics& metrics,
                              const SelectionTypeSet& request) {
    XmlDocument out;
    EXPECT_EQ(1, Creator(&driver, &metrics).build(out, request));
    return selectionCheckedText(out);
}

// The maximum/minimum selection of the creator, likewise.
template <class Creator, class Driver>
std::string selectionMaxMinDocument(Driver& driver, const XCDriverLayoutMetrics& metrics) {
    XmlDocument out;
    EXPECT_EQ(1, Creator(&driver, &metrics).build(out));
    return selectionCheckedText(out);
}

// GUIDs and Base64 images change with every request: the golden form holds
// placeholders instead.
inline std::string selectionNormalised(const std::string& xml) {
    static const std::regex guid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    static const std::regex image("<image64>[^<]*</image64>");
    std::string out = std::regex_replace(xml, guid, "GUID");
    out = std::regex_replace(out, image, "<image64>BASE64</image64>");
    // One element a line, indented by xmllint, so that a difference reads
    // as a line.
    ProgramResult formatted = runProgram({"/usr/bin/xmllint", "--format", "-"}, out);
    return formatted.exitCode == 0 ? formatted.output : "<not well-formed>\n" + out;
}

// xmllint accepts the document.
inline bool selectionWellFormed(const std::string& xml) {
    return xmllintAccepts(xml);
}

// xmllint --xpath on a document: the text of the expression's result.
inline std::string selectionXpath(const std::string& xml, const std::string& expression) {
    return xmlXpath(xml, expression);
}

// Compares the normalised document with tests/selections/golden/<name>.xml.
// With TELVARO_UPDATE_GOLDEN set the file is written instead (to be read
// and checked by hand before it is committed).
inline void expectSelectionGolden(const std::string& xml, const std::string& name) {
    const std::string path = std::string(TELVARO_SOURCE_DIR) + "/tests/selections/golden/" + name + ".xml";
    const std::string actual = selectionNormalised(xml);
    if (std::getenv("TELVARO_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing golden file " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    // The first line that differs, rather than two whole documents.
    std::istringstream a(actual);
    std::istringstream e(expected.str());
    std::string lineA;
    std::string lineE;
    int line = 1;
    for (;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreE = static_cast<bool>(std::getline(e, lineE));
        if (!moreA && !moreE)
            return;
        if (moreA != moreE || lineA != lineE) {
            ADD_FAILURE() << "golden file " << name << " differs at line " << line << ": expected \""
                          << (moreE ? lineE : "<end>") << "\", got \"" << (moreA ? lineA : "<end>") << "\"";
            return;
        }
    }
}

// The captions of the sheets of the tab at the path, blank-separated: a
// text id as its number ("825"), one with a parameter as "622(1)", a
// caption of several texts as they stand with their text ids as numbers
// ("181 / 25010").
inline std::string selectionSheetCaptions(const std::string& xml, const std::string& tab) {
    static const std::regex textId("IDS_0*");
    const int n = std::atoi(selectionXpath(xml, "count(" + tab + "/sheet)").c_str());
    std::string out;
    for (int i = 1; i <= n; ++i) {
        const std::string text = tab + "/sheet[" + std::to_string(i) + "]/text";
        std::string caption = selectionXpath(xml, "string(" + text + ")");
        if (selectionXpath(xml, "count(" + text + "/textParams)") != "0")
            caption = selectionXpath(xml, "concat(" + text + "/textParams/textId,'('," + text +
                                              "/textParams/paramInteger,')')");
        out += (i > 1 ? " " : "") + std::regex_replace(caption, textId, "");
    }
    return out;
}
