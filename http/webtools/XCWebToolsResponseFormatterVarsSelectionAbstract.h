#pragma once

#include "foundation/text/XCStringT.h"

class SelectionTypeSet;
class XCDriver;
class XCDriverLayoutMetrics;
class XCProcessHttpRequest;

// The variables-selection answer: the dialog in which a user picks
// variables of a device, built by the device model's selection builder
// through the per-type callback table. The request function reads and
// checks the request; a formatter writes the builder's document, as XML
// for the devices service or in the client's compact JSON form.
class XCWebToolsResponseFormatterVarsSelectionAbstract {
public:
    explicit XCWebToolsResponseFormatterVarsSelectionAbstract(XCProcessHttpRequest& request)
        : m_request(request) {}
    XCWebToolsResponseFormatterVarsSelectionAbstract(
        const XCWebToolsResponseFormatterVarsSelectionAbstract&) = delete;
    XCWebToolsResponseFormatterVarsSelectionAbstract&
    operator=(const XCWebToolsResponseFormatterVarsSelectionAbstract&) = delete;

    // Runs the builder of the driver's type and writes the whole answer:
    // 200 with the dialog, 404 when the builder made none.
    virtual void writeSelection(XCDriver* driver, const SelectionTypeSet& selection,
                                const XCDriverLayoutMetrics& metrics, const XCWString& id) = 0;
    // Ends the answer; the keep-alive result.
    virtual int end() = 0;
    // The answer when the builder made no dialog, or the device offers
    // none of the types asked: 503 with its words for a mirrored device
    // whose building does not answer (the dialog comes from there) or has
    // not given its devices yet, 403 with the words of the building's
    // refusal where it refuses this server's login, else 404.
    void writeNoSelection(XCDriver* driver, const XCWString& id);

protected:
    ~XCWebToolsResponseFormatterVarsSelectionAbstract() = default;
    XCProcessHttpRequest& request() { return m_request; }

private:
    XCProcessHttpRequest& m_request;
};

// Reads "id" (a device, or a variable of it: the part before the first
// "."), "type" (repeated selection-type words), "cxDpi", "cyDpi" and
// "fontHeight"; checks the device right (events-variables devices "R$EVE":
// their event's right); answers 400 without an id or with unusable
// metrics, 404 for a hidden or unknown device, no type asked for or none
// the device offers (a building's device while its building does not
// answer or refuses: in its words, as writeNoSelection says them);
// otherwise the formatter writes the dialog. The
// keep-alive result of the finished answer.
int writeVarsSelection(XCProcessHttpRequest& request,
                       XCWebToolsResponseFormatterVarsSelectionAbstract& formatter);
