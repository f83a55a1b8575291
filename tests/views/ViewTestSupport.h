#pragma once

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpResponse.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "support/HttpProbe.h"
#include "views/framework/DriverTable.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "support/RunProgram.h"

// A response that keeps the body bytes it is given.
class ViewCapturedResponse : public XCHttpResponse {
public:
    bool write(const void* bytes, int length) override {
        if (length > 0)
            body.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        return true;
    }
    std::string body;
};

// Both forms of one writer, each inside a "doc" element: the DOM form
// serialised by the document, the text form as streamed.
struct ViewBothForms {
    std::string dom;
    std::string text;
};

template <class DomWriter, class TextWriter>
ViewBothForms viewBothForms(DomWriter domWriter, TextWriter textWriter) {
    ViewBothForms out;
    XmlDocument document;
    XmlNode* root = document.createRoot(L"doc");
    domWriter(root);
    XCString serialised;
    document.toString(serialised, false);
    out.dom.assign(serialised.data(), static_cast<size_t>(serialised.length()));
    ViewCapturedResponse response;
    textWriter(response);
    out.text = "<doc>" + response.body + "</doc>";
    return out;
}

// xmllint as the independent reader: the canonical form of a document, or
// "<not well-formed>" when xmllint refuses it.
inline std::string viewCanonical(const std::string& xml) {
    ProgramResult result = runProgram({"/usr/bin/xmllint", "--c14n", "-"}, xml);
    if (!result.started)
        return "<xmllint did not start>";
    if (result.exitCode != 0)
        return "<not well-formed>";
    return result.output;
}

// xmllint --xpath on a document: the text of the expression's result.
inline std::string viewXpath(const std::string& xml, const std::string& expression) {
    return xmlXpath(xml, expression);
}

// The document as UTF-8 text.
inline std::string viewDocumentText(const XmlDocument& document) {
    XCString text;
    document.toString(text, false);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

// The number of nodes at path.
inline int viewCount(const std::string& xml, const std::string& path) {
    return std::atoi(viewXpath(xml, "count(" + path + ")").c_str());
}

// The sized items of the element at path, "name:size" each separated by
// blanks; with millimetresAsDash the millimetre sizes (negative) read "-":
// "gap:- box:24".
inline std::string viewItems(const std::string& xml, const std::string& path,
                             bool millimetresAsDash = false) {
    const int n = viewCount(xml, path + "/*[size]");
    std::string out;
    for (int i = 1; i <= n; ++i) {
        const std::string item = path + "/*[size][" + std::to_string(i) + "]";
        std::string size = viewXpath(xml, "string(" + item + "/size)");
        if (millimetresAsDash && !size.empty() && size[0] == '-')
            size = "-";
        out += (out.empty() ? "" : " ") + viewXpath(xml, "name(" + item + ")") + ":" + size;
    }
    return out;
}

// Disables the variables of the driver whose names the predicate picks.
template <class Pick> void viewDisableVariables(XCDriver* driver, const Pick& pick) {
    XCDriverVars* table = driver->getVariables();
    for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it)
        if (pick(std::wstring(it->second->getName().data())))
            it->second->setEnabled(false);
}

// The sized items with the millimetre sizes as "-".
inline std::string viewItemSizes(const std::string& xml, const std::string& path) {
    return viewItems(xml, path, true);
}

// The golden form of a view document: GUIDs (the change id, image ids) and
// image bytes replaced by placeholders, one element a line.
inline std::string viewGoldenForm(const std::string& xml) {
    static const std::regex guid(
        "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    static const std::regex image("<image64>[^<]*</image64>");
    std::string out = std::regex_replace(xml, guid, "GUID");
    out = std::regex_replace(out, image, "<image64>BASE64</image64>");
    ProgramResult formatted = runProgram({"/usr/bin/xmllint", "--format", "-"}, out);
    return formatted.exitCode == 0 ? formatted.output : "<not well-formed>\n" + out;
}

// Compares the golden form with tests/views/golden/<name>; with
// TELVARO_UPDATE_GOLDEN set the file is written instead (to be read and
// checked before it is committed). A difference leaves the answer in the
// test's temporary folder.
inline void expectViewGolden(const std::string& name, const std::string& xml) {
    // Whatever the model, a command button says what it does: never the
    // word of a state ("Connected", "Disconnected"), which its lamps show.
    EXPECT_EQ("0", viewXpath(xml, "count(//forceValues[text/textId='IDS_32179' or "
                                  "text/textId='IDS_32180'])"))
        << name << ": a command button worded as a state";
    const std::string path = std::string(TELVARO_SOURCE_DIR) + "/tests/views/golden/" + name;
    const std::string actual = viewGoldenForm(xml);
    if (std::getenv("TELVARO_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path);
    std::stringstream golden;
    golden << in.rdbuf();
    if (actual != golden.str()) {
        const std::string kept = ::testing::TempDir() + name;
        std::ofstream(kept) << actual;
        ADD_FAILURE() << name << " differs; the answer is in " << kept;
    }
}

// The view document of the driver through its type's view callback, as
// text; the callback must write it (1) and xmllint must read it.
inline std::string viewDocumentOf(XCDriver* driver, const wchar_t* type,
                                  const XCDriverLayoutMetrics& metrics) {
    XmlDocument out;
    EXPECT_EQ(1, callViewCallback(driver, out, XCWString(type), &metrics, XCWString(), XmlDocument()));
    XCString text;
    out.toString(text, false);
    const std::string xml(text.data(), static_cast<size_t>(text.length()));
    EXPECT_NE("<not well-formed>", viewCanonical(xml)) << xml;
    return xml;
}

// A driver of the registered type as the registry makes it (its device
// form, else its first-level form), kept in owned, named and registered
// under name and read once (status 1); null when the type has no factory.
inline XCDriver* viewTestDriver(std::vector<std::unique_ptr<XCDriver>>& owned, const char* type,
                                const wchar_t* name) {
    const DriverTypeRegistration* registration = modelRegistry().byName(type);
    if (!registration)
        return nullptr;
    const DriverTypeRegistration::FactorySlot& slot =
        registration->device.create ? registration->device : registration->firstLevel;
    XCDriver* driver = slot.create ? slot.create(slot.variant) : nullptr;
    if (!driver)
        return nullptr;
    owned.emplace_back(driver);
    driver->setName(name);
    driver->setId(name);
    driver->registerName();
    driver->setStatus(1);
    return driver;
}
