/*
 * Declares the XML form of the variable-information answer, which overrides the framing calls and
 * writeVar but inherits writeCapabilities from its base.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "http/webtools/XCWebToolsResponseFormatterVarInfoAbstract.h"

class XCWebToolsJsonWriter;

// The variable-information answer as XML (root "varInfo").
class XCWebToolsResponseFormatterVarInfoXml : public XCWebToolsResponseFormatterVarInfoAbstract {
public:
    explicit XCWebToolsResponseFormatterVarInfoXml(XCProcessHttpRequest* request);
    ~XCWebToolsResponseFormatterVarInfoXml();

    bool begin() override;
    void beginVarInfo() override;
    void writeVar(const XCWString& id, const XCWString& extendedId, const VariableInfo& info, bool raw,
                  bool shortMode) override;
    // Must come last, since it finishes the answer; a nonzero failed leaves the root unclosed.
    int endVarInfo(int failed) override;
    void writeElement(const char* name, const char* text) override;
};
