#include "http/webtools/XCWebToolsResponseFormatterVarsSelectionAbstract.h"

#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpResponse.h"
#include "selections/SelectionTypeSet.h"
#include "selections/SelectionTypeWords.h"
#include "views/framework/DriverViewRequests.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

XCWString varsSelectionParam(const XmlDocument& params, const wchar_t* name, const wchar_t* defaultValue) {
    XCWString out(defaultValue);
    if (params.getRoot() != nullptr)
        params.getRoot()->getChildText(out, name, defaultValue);
    return out;
}

int varsSelectionStatus(XCProcessHttpRequest& request, int status) {
    request.getResponse()->writeHeader(status, 0);
    return request.finish();
}

} // namespace

void XCWebToolsResponseFormatterVarsSelectionAbstract::writeNoSelection(XCDriver* driver,
                                                                        const XCWString& id) {
    if (driver == nullptr) {
        request().getResponse()->writeHeader(404, 0);
        return;
    }
    // A mirrored device whose information the building has not given yet
    // (a central's first seconds) is asked of it now, as its information
    // and forcing are: until then the device is not one without variables.
    const int known = driver->isRemoteServerSilent() ? 0 : driver->readMirroredDeviceInformation(id);
    if (known == 0)
        request().getResponse()->writeErrorAnswer(
            503, XCString("The building server did not answer: its device's variables cannot be chosen now"));
    else if (driver->remoteRefusedStatus() != 0 || known == 401 || known == 403)
        request().getResponse()->writeErrorAnswer(
            403, XCProcessHttpRequest::buildingRefusalWords(
                     "choice of its device's variables",
                     driver->remoteRefusedStatus() != 0 ? driver->remoteRefusedStatus() : known));
    else if (known != 200)
        request().getResponse()->writeErrorAnswer(
            503,
            XCString("The building server's devices are being read: its device's variables cannot be chosen "
                     "now; ask again in a moment"));
    else
        request().getResponse()->writeHeader(404, 0);
}

int writeVarsSelection(XCProcessHttpRequest& request,
                       XCWebToolsResponseFormatterVarsSelectionAbstract& formatter) {
    const XmlDocument& params = request.getUriParams();
    SelectionTypeSet selection;
    if (params.getRoot() != nullptr)
        for (auto it = params.getRoot()->childrenBegin(); it != params.getRoot()->childrenEnd(); ++it)
            if ((*it)->getName().equals(L"type"))
                addSelectionTypeWord(selection, (*it)->getText().data(),
                                     SelectionRequestKind::VariableSelection);
    const XCWString id = varsSelectionParam(params, L"id", L"");
    if (id.isEmpty())
        return varsSelectionStatus(request, 400);
    // The parameters are refused before the device is looked up.
    XCDriverLayoutMetrics metrics;
    if (selection.isEmpty() ||
        !setupRequestMetrics(metrics, varsSelectionParam(params, L"cxDpi", L"76").data(),
                             varsSelectionParam(params, L"cyDpi", L"76").data(),
                             varsSelectionParam(params, L"fontHeight", L"10").data()))
        return varsSelectionStatus(request, selection.isEmpty() ? 404 : 400);
    // The device the user sees, else the answer of an unknown id.
    int result = 0;
    const XCProcessHttpRequest::HeldDevice driver = request.requireSeenDevice(id, result);
    if (!driver)
        return result;
    const unsigned long long bits = driver->getSelectionFlags().to_ullong();
    const SelectionTypeSet offered(static_cast<uint32_t>(bits & 0xffffffffull),
                                   static_cast<uint32_t>(bits >> 32));
    // A building's device the central has not read yet offers none: said
    // as the building's silence or refusal, not as a device without them.
    if (!selection.meets(offered))
        formatter.writeNoSelection(driver.get(), id);
    else
        formatter.writeSelection(driver.get(), selection, metrics, id);
    return formatter.end();
}
