#include "http/edit/XCProcessHttpRequestPutHtml5Api.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "events/system/SystemEventHttpDeviceForceDenied.h"
#include "events/system/SystemEventHttpDeviceForceGranted.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/query/XCProcessHttpRequestGetHtml5Api.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCWebToolsLoopback.h"
#include "http/wire/XCHttpResponse.h"

namespace {

const JsonValue* html5FirstMember(const JsonValue* value, const wchar_t* name) {
    if (value == nullptr || value->getKind() != JsonValue::KindObject || value->childCount() == 0)
        return nullptr;
    const JsonValue* first = *value->childrenBegin();
    return first->getName().equals(name) ? first : nullptr;
}

XCWString html5Text(const JsonValue* object, const wchar_t* name) {
    const JsonValue* member = object != nullptr ? object->findByPath(name) : nullptr;
    if (member == nullptr || member->getKind() != JsonValue::KindString)
        return XCWString();
    return member->getString();
}

// The value of a forced variable as text: integers "%d", other numbers
// "%.17g", strings as they are; anything else (true, null, objects) is no
// value.
XCWString html5ValueText(const JsonValue* value) {
    if (value == nullptr)
        return XCWString();
    wchar_t text[64];
    switch (value->getKind()) {
    case JsonValue::KindInt:
        std::swprintf(text, 64, L"%d", value->getInt());
        return XCWString(text);
    case JsonValue::KindDouble:
        if (!std::isfinite(value->getDouble()))
            return XCWString();
        std::swprintf(text, 64, L"%.17g", value->getDouble());
        return XCWString(text);
    case JsonValue::KindString:
        return value->getString();
    default:
        return XCWString();
    }
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestPutHtml5Api::create() {
    return new XCProcessHttpRequestPutHtml5Api();
}

int XCProcessHttpRequestPutHtml5Api::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "eventsAcknowledge.json"))
        return answerEventsAcknowledge();
    if (matchesRequest(path, "forceVariables.json"))
        return answerForceVariables();
    return XCProcessHttpRequest::process();
}

int XCProcessHttpRequestPutHtml5Api::putLoopback(const XCWString& path, XmlDocument& body,
                                                 const XCWString& extra) {
    if (clientHasLeft())
        return answerClientLeft("command");
    XCWString target(path);
    target += extra;
    // The XML request's body takes its own room.
    releaseBodyRoom();
    XCWebToolsLoopback loopback;
    std::string refusal;
    const int result = loopback.putXml(target.data(), body, getUser(), refusal);
    // Nothing of the answer is read: its document goes with its room.
    loopback.release(body);
    if (result != 200)
        return XCProcessHttpRequestGetHtml5Api::answerLoopbackFailure(*this, result, refusal);
    getResponse()->writeHeader(204, 0);
    return getResponse()->finish();
}

int XCProcessHttpRequestPutHtml5Api::answerEventsAcknowledge() {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    // The JSON tree and the body it was read from are gone before the XML
    // request is made: only that request's own body is held meanwhile.
    XmlDocument body;
    {
        JsonDocument json;
        if (!parseJsonBody(json))
            return answerStatus(400);
        freeBody();
        const JsonValue* ack = html5FirstMember(json.getRoot(), L"eventsAck");
        const JsonValue* ids = html5FirstMember(ack, L"ids");
        if (ids == nullptr || ids->childrenBegin() == ids->childrenEnd())
            return answerStatus(204);
        XmlNode* root = body.createRoot(L"eventsAck");
        for (auto it = ids->childrenBegin(); it != ids->childrenEnd(); ++it)
            root->addChild(L"id")->setText((*it)->getKind() == JsonValue::KindString ? (*it)->getString()
                                                                                     : XCWString());
    }
    return putLoopback(L"/services/events/acknowledge.xml", body, XCWString());
}

int XCProcessHttpRequestPutHtml5Api::answerForceVariables() {
    // The login first (a Digest client's first request, sent without the
    // body, gets its challenge); the body is read only for a user who may
    // ask.
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return finish();
    XCWString type, resource;
    std::vector<std::pair<XCWString, XCWString>> pairs;
    // The JSON tree and the body it was read from go once their texts are
    // taken, before the XML request is made.
    JsonDocument json;
    if (!parseJsonBody(json))
        return answerStatus(400);
    freeBody();
    const JsonValue* force = html5FirstMember(json.getRoot(), L"forceVariables");
    if (force != nullptr) {
        type = html5Text(force, L"type");
        resource = html5Text(force, L"resource");
        const JsonValue* variables = force->findByPath(L"variables");
        if (variables != nullptr && variables->getKind() == JsonValue::KindArray) {
            for (auto it = variables->childrenBegin(); it != variables->childrenEnd(); ++it) {
                const XCWString name = html5Text(*it, L"name");
                const XCWString value = html5ValueText(
                    (*it)->getKind() == JsonValue::KindObject ? (*it)->findByPath(L"value") : nullptr);
                if (!name.isEmpty() && !value.isEmpty())
                    pairs.emplace_back(name, value);
            }
        }
    }
    json.clear();
    if (type.isEmpty() || pairs.empty())
        return answerStatus(204);
    if (resource.isEmpty())
        return answerStatus(404);
    const wchar_t* target = nullptr;
    if (type.equals(L"DEVICE") || type.equals(L"USER")) {
        int result = 0;
        const XCWString asked = resource;
        {
            const HeldDevice driver =
                requireSeenDevice(resource, result, new SystemEventHttpDeviceForceDenied());
            if (!driver)
                return result;
            // A device is forced under its driver's name; a mirrored one
            // keeps its id, so that only its own variables are forced.
            if (type.equals(L"DEVICE") &&
                (asked.equals(driver->getName().data()) || asked.equals(driver->getId().data()) ||
                 devicePartOfId(asked).length() == asked.length()))
                resource = driver->getName();
        }
        // The forcing right is asked of the device as the request names it
        // (a profile grants it under the device's id and name alike; a
        // mirrored id asks its building's), so a refusal, and its event,
        // name only that.
        if (!requireDeviceRight(XCSecurityResourceKinds::KindDeviceForce, asked)) {
            postSystemEvent(new SystemEventHttpDeviceForceDenied(), devicePartOfId(asked));
            return finish();
        }
        postSystemEvent(new SystemEventHttpDeviceForceGranted(), resource);
        target = type.equals(L"DEVICE") ? L"/services/devices/forceVariables.xml"
                                        : L"/services/user/forceVariables.xml";
    } else if (type.equals(L"SCADA")) {
        return answerStatus(404);
    } else {
        return answerStatus(204);
    }
    XmlDocument body;
    XmlNode* root = body.createRoot(L"forceVariables");
    for (const auto& pair : pairs) {
        XmlNode* entry = root->addChild(L"forceVar");
        entry->addChild(L"forceName")->setText(pair.first);
        entry->addChild(L"forceValue")->setText(pair.second);
    }
    XCWString extra(L"?id=");
    extra += resource;
    return putLoopback(XCWString(target), body, extra);
}
