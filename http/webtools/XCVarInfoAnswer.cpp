#include "http/webtools/XCVarInfoAnswer.h"

#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCWebToolsResponseFormatterVarInfoJson.h"
#include "http/webtools/XCWebToolsResponseFormatterVarInfoXml.h"
#include "model/tables/VariableInfo.h"

int writeVarInfo(XCProcessHttpRequest* request, XCWebToolsResponseFormatterVarInfoAbstract* formatter) {
    if (!request->requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return formatter->endVarInfo(1);
    std::vector<XCWString> ids, vars;
    bool raw = false, shortMode = false;
    const XmlNode* root = request->getUriParams().getRoot();
    if (root != nullptr) {
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            const XCWString& name = (*it)->getName();
            const XCWString& text = (*it)->getText();
            if (name.equals(L"id")) {
                // A device's name may hold a dot (the events variables
                // device of an event named with one): the whole id is
                // looked for before its part before the first dot.
                if (request->findSeenDevice(text) || request->findSeenDevice(devicePartOfId(text)))
                    ids.push_back(text);
            } else if (name.equals(L"var")) {
                // A variable without a device, or one this user may not
                // see, names nothing and is dropped.
                if (request->findSeenVariable(text))
                    vars.push_back(text);
            } else if (name.equals(L"mode")) {
                raw = text.equals(L"raw");
            } else if (name.equals(L"shortMode")) {
                shortMode = text.equals(L"T") || text.equals(L"t");
            }
        }
    }
    // Ids that name no device the user may see are passed over when the
    // request names such a device (by an id or a variable); a request whose
    // ids name none, and that names no such variable, is refused.
    int result = 0;
    if (vars.empty() && !request->requireSeen(L"id", XCProcessHttpRequest::ListedDevices,
                                              XCProcessHttpRequest::AnyOne, result))
        return result;
    // Every device's names are had before the answer begins: one that
    // cannot be listed now is answered as such, not left out.
    std::vector<XCProcessHttpRequest::ListedDevice> devices;
    if (!request->listSeenDevices(ids, devices, result))
        return result;
    formatter->begin();
    formatter->beginVarInfo();
    for (const XCProcessHttpRequest::ListedDevice& listed : devices) {
        XCDriver* driver = listed.device.get();
        const XCWString& id = listed.owner;
        const XCWString deviceName = driver->getName();
        for (const XCWString& variableName : *listed.names) {
            XCDriver::VariableHandle handle = 0;
            if (!driver->getVariableHandle(variableName.data(), handle))
                continue;
            VariableInfo info;
            XCWString qualified;
            joinDotted(deviceName, variableName, qualified);
            if (driver->getVariableDescription(handle, info) &&
                driver->isOwnerOfQualifiedName(qualified, &id))
                formatter->writeVar(variableName, qualified, info, raw, shortMode);
            driver->releaseVariableHandle(handle);
        }
    }
    for (const XCWString& var : vars) {
        XCWString device, variable;
        splitAtDot(var, device, variable, false);
        const XCProcessHttpRequest::HeldDevice hold = request->findSeenDevice(device);
        XCDriver* driver = hold.get();
        XCDriver::VariableHandle handle = 0;
        if (driver == nullptr || !driver->getVariableHandle(variable.data(), handle))
            continue;
        VariableInfo info;
        if (driver->getVariableDescription(handle, info))
            formatter->writeVar(var, var, info, raw, shortMode);
        driver->releaseVariableHandle(handle);
    }
    return formatter->endVarInfo(0);
}

int writeVarInfoXml(XCProcessHttpRequest* request) {
    XCWebToolsResponseFormatterVarInfoXml formatter(request);
    return writeVarInfo(request, &formatter);
}

int writeVarInfoJson(XCProcessHttpRequest* request) {
    XCWebToolsResponseFormatterVarInfoJson formatter(request);
    return writeVarInfo(request, &formatter);
}
