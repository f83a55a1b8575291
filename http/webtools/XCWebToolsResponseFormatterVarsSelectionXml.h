#pragma once

#include "http/webtools/XCWebToolsResponseFormatterVarsSelectionAbstract.h"

// The variables-selection dialog as the builder wrote it, in XML.
class XCWebToolsResponseFormatterVarsSelectionXml final
    : public XCWebToolsResponseFormatterVarsSelectionAbstract {
public:
    explicit XCWebToolsResponseFormatterVarsSelectionXml(XCProcessHttpRequest& request)
        : XCWebToolsResponseFormatterVarsSelectionAbstract(request) {}

    void writeSelection(XCDriver* driver, const SelectionTypeSet& selection,
                        const XCDriverLayoutMetrics& metrics, const XCWString& id) override;
    int end() override;
};

// The devices service's answer: writeVarsSelection with the XML formatter.
int writeVarsSelectionXml(XCProcessHttpRequest& request);
