#include "http/edit/XCProcessHttpRequestPutValues.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCSecurityResourceKinds.h"

XCProcessHttpRequest* XCProcessHttpRequestPutValues::create() {
    return new XCProcessHttpRequestPutValues();
}

int XCProcessHttpRequestPutValues::process() {
    if (!isBound())
        return 0;
    if (matchesRequest(getPath(), "resetValues.xml"))
        return answerResetValues();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestPutValues::answerResetValues() {
    // The login first: the body is read only for a user who may ask.
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XmlDocument body;
    if (!parseBody(body) || body.getRoot() == nullptr || !body.getRoot()->getName().equals(L"resetValues"))
        return answerStatus(400);
    const XmlNode* root = body.getRoot();
    std::vector<std::unique_ptr<XCDriverVariable>> variables;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"id"))
            continue;
        // An id that names no variable this user sees is refused as
        // unknown, naming it, and nothing is reset: a reset not made is
        // never answered as made.
        std::unique_ptr<XCDriverVariable> variable = findSeenVariable((*it)->getText());
        if (!variable) {
            XCString name;
            wideToUtf8(name, (*it)->getText());
            XCString text("No variable has the id '");
            text += name;
            text += "'";
            return answerError(404, text);
        }
        variables.push_back(std::move(variable));
    }
    // A reset changes what the device holds (counters as well as maxima and
    // minima), as a forcing does: it needs the right to force each device
    // named. One refused refuses the request, naming that device, and
    // nothing is reset.
    for (const std::unique_ptr<XCDriverVariable>& variable : variables) {
        const XCWString name = variable->getDriver()->getName();
        if (!requireRight(XCSecurityResourceKinds::KindDeviceForce,
                          name.data() != nullptr ? name.data() : L""))
            return finish();
    }
    if (clientHasLeft())
        return answerClientLeft("reset");
    // Resets a driver hands on to another server (a mirrored device's, to
    // its building) are answered as that server answers them: its refusal
    // with its words. They go first, so that a refusal leaves the others
    // unreset.
    std::vector<XCDriver*> drivers;
    for (const std::unique_ptr<XCDriverVariable>& variable : variables)
        if (std::find(drivers.begin(), drivers.end(), variable->getDriver()) == drivers.end())
            drivers.push_back(variable->getDriver());
    std::vector<XCDriver*> forwarded;
    for (XCDriver* driver : drivers) {
        std::vector<XCDriver::VariableHandle> handles;
        for (const std::unique_ptr<XCDriverVariable>& variable : variables)
            if (variable->getDriver() == driver)
                handles.push_back(variable->getHandle());
        XCString words;
        const int status = driver->forwardResets(handles, words);
        if (status < 0)
            continue;
        if (status < 200 || status >= 300)
            return answerForwarded(status, words, "reset", "reset");
        forwarded.push_back(driver);
    }
    for (const std::unique_ptr<XCDriverVariable>& variable : variables)
        if (std::find(forwarded.begin(), forwarded.end(), variable->getDriver()) == forwarded.end())
            variable->getDriver()->resetVariable(variable->getHandle());
    return answerStatus(204);
}
