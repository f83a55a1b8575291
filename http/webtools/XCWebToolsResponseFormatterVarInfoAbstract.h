#pragma once

#include "foundation/text/XCStringT.h"

class XCProcessHttpRequest;
struct VariableInfo;

// The shape of the variable-information answer: writeVarInfo calls these
// steps; an XML and a JSON subclass write them. The end step and the list
// of capabilities are shared. Formatters live on the stack of their entry
// point and are never deleted through this class.
class XCWebToolsResponseFormatterVarInfoAbstract {
public:
    explicit XCWebToolsResponseFormatterVarInfoAbstract(XCProcessHttpRequest* request) : m_request(request) {}

    // With notFound set a 404 head without body; then the finish. The
    // keep-alive result.
    virtual int end(int notFound);
    virtual bool begin() = 0;
    virtual void beginVarInfo() = 0;
    virtual void writeVar(const XCWString& id, const XCWString& extendedId, const VariableInfo& info,
                          bool raw, bool shortMode) = 0;
    // failed = 1: only the finish (nothing was opened).
    virtual int endVarInfo(int failed) = 0;
    // One element per capability (selection-type bit); with onlyPresent only
    // those that are set.
    virtual void writeCapabilities(const VariableInfo& info, bool onlyPresent);
    virtual void writeElement(const char* name, const char* text) = 0;

    // The control of a value entry: 0 edit field, 1 combo box, 2 radio
    // buttons, 3 date-time. A variable with an enumeration is entered with a
    // combo box, a date variable with a date-time control, any other with
    // an edit field.
    static int controlKind(const VariableInfo& info);
    // The maximum and minimum mean "no limit".
    static bool isNoMaximum(double value);
    static bool isNoMinimum(double value, bool mostNegativeToo);

protected:
    ~XCWebToolsResponseFormatterVarInfoAbstract() = default;

    XCProcessHttpRequest* m_request;
};
