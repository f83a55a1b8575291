#pragma once

#include <cstdint>
#include <memory>

#include "http/webtools/XCWebToolsResponseFormatterVarInfoAbstract.h"

class XCWebToolsJsonWriter;

// The variable-information answer as JSON text written straight to the response.
class XCWebToolsResponseFormatterVarInfoJson : public XCWebToolsResponseFormatterVarInfoAbstract {
public:
    explicit XCWebToolsResponseFormatterVarInfoJson(XCProcessHttpRequest* request);
    ~XCWebToolsResponseFormatterVarInfoJson();

    bool begin() override;
    void beginVarInfo() override;
    void writeVar(const XCWString& id, const XCWString& extendedId, const VariableInfo& info, bool raw,
                  bool shortMode) override;
    int endVarInfo(int failed) override;
    void writeElement(const char* name, const char* text) override;
    void writeCapabilities(const VariableInfo& info, bool onlyPresent) override;

    // The raw title description as a "title" member; false, nothing
    // written, when it does not parse or holds no element.
    bool writeTitleJson(const char* description);

private:
    std::unique_ptr<XCWebToolsJsonWriter> m_writer;
    uint8_t m_inCapabilities;
    uint8_t m_capabilityWritten;
    uint8_t m_varWritten;
};
