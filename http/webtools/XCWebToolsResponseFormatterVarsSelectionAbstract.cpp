#include "http/webtools/XCWebToolsResponseFormatterVarsSelectionAbstract.h"

#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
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
    XCWString device = id;
    const int32_t dot = id.find(L".");
    if (dot >= 0)
        device.assignLeft(id, dot);
    bool allowed;
    if (device.find(L"R$EVE") == 0) {
        // The events-variables device of an event: the right of the event,
        // named after "R$EVE" and its separator.
        XCWString event;
        if (device.length() > 6)
            event.assignTail(device, 6);
        allowed = request.checkAccess(XCSecurityResourceKinds::KindEventVariables, event.data());
    } else {
        allowed = request.checkAccess(XCSecurityResourceKinds::KindDevice, device.data());
    }
    if (!allowed)
        return request.finish();
    // A hidden device is refused as an unknown one, so that every refusal
    // carries a status.
    if (!isDriverVisible(device) || selection.isEmpty())
        return varsSelectionStatus(request, 404);
    XCDriverLayoutMetrics metrics;
    if (!setupRequestMetrics(metrics, varsSelectionParam(params, L"cxDpi", L"76").data(),
                             varsSelectionParam(params, L"cyDpi", L"76").data(),
                             varsSelectionParam(params, L"fontHeight", L"10").data()))
        return varsSelectionStatus(request, 400);
    XCDriver* driver = findDriver(device);
    if (driver == nullptr) {
        request.getResponse()->writeHeader(404, 0);
        return formatter.end();
    }
    const unsigned long long bits = driver->getSelectionFlags().to_ullong();
    const SelectionTypeSet offered(static_cast<uint32_t>(bits & 0xffffffffull),
                                   static_cast<uint32_t>(bits >> 32));
    if (!driver->isVisible() || !selection.meets(offered))
        request.getResponse()->writeHeader(404, 0);
    else
        formatter.writeSelection(driver, selection, metrics, id);
    releaseDriver(driver);
    return formatter.end();
}
