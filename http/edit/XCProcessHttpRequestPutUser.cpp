#include "http/edit/XCProcessHttpRequestPutUser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <vector>

#include "drivers/framework/ForcedValueRange.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "events/system/SystemEventHttpDeviceForceDenied.h"
#include "events/system/SystemEventHttpDeviceForceGranted.h"
#include "formulas/XCEvaluator.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/edit/sendListenerTest.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCRequestFormulaAccess.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCValue.h"

namespace {

XCWString userQueryParam(const XmlDocument& params, const wchar_t* name) {
    XCWString out;
    if (const XmlNode* root = params.getRoot())
        root->getChildText(out, name, L"");
    return out;
}

int userOwnPort() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    return hooks != nullptr ? hooks->getHttpPort() : 0;
}

// One entry of a force request, bound and with its value.
struct UserForce {
    std::unique_ptr<XCDriverVariable> variable;
    XCValue value;
    // The variable as the request names it.
    XCWString name;
};

// The value as another server reads it back: a text as it is, a number in
// the fewest digits that give it again.
XCWString userValueText(const XCValue& value) {
    if (value.getType() != XCValue::TypeDouble)
        return XCWString(value.getWString());
    char text[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value.getDouble());
        if (std::strtod(text, nullptr) == value.getDouble())
            break;
    }
    XCWString out;
    for (const char* c = text; *c != '\0'; ++c)
        out.appendChar(static_cast<wchar_t>(*c));
    return out;
}

} // namespace

XCProcessHttpRequest* XCProcessHttpRequestPutUser::create() {
    return new XCProcessHttpRequestPutUser();
}

int XCProcessHttpRequestPutUser::process() {
    if (!isBound())
        return 0;
    const XCString& path = getPath();
    if (matchesRequest(path, "forceVariables.xml"))
        return answerForceVariables();
    if (matchesRequest(path, "acknowledge.xml"))
        return answerAcknowledge();
    if (matchesRequest(path, "listener.xml"))
        return answerListener();
    if (matchesRequest(path, "producer.xml"))
        return answerProducer();
    if (matchesRequest(path, "testListener.xml"))
        return answerTestListener();
    return XCProcessHttpRequest::process();
}

bool XCProcessHttpRequestPutUser::forcedValue(const XCWString& text, int valueType, XCValue& out) {
    XCEvaluator evaluator(text);
    XCRequestFormulaAccess access(*this);
    if (evaluator.compile() != -1) {
        evaluator.getPolaca().setReadAccess(&access);
        XCVSValue* result = nullptr;
        int kind = -1;
        const int code = evaluator.getPolaca().evaluate(result, kind);
        std::unique_ptr<XCVSValue> owned(result);
        if (code == 0 && result != nullptr) {
            if (kind == XCToken::KindText) {
                if (valueType & kNumericTypeBit)
                    return false;
                XCWString wide;
                result->toWText(wide);
                out.setWString(wide.data() != nullptr ? wide.data() : L"");
                return true;
            }
            double number = 0.0;
            result->getDouble(number);
            if (!std::isfinite(number))
                return false;
            if (kind == XCToken::KindBoolean)
                number = number != 0.0 ? 1.0 : 0.0;
            out.setDouble(number);
            return true;
        }
    }
    // A text that is no usable formula goes only into a text variable: a
    // numeric one would get a made-up number.
    if (valueType & kNumericTypeBit)
        return false;
    out.setWString(text.data() != nullptr ? text.data() : L"");
    return true;
}

int XCProcessHttpRequestPutUser::answerForceVariables() {
    const XCWString id = userQueryParam(getUriParams(), L"id");
    if (id.isEmpty())
        return answerStatus(404);
    int result = 0;
    if (!requireSeenDevice(id, result, new SystemEventHttpDeviceForceDenied()))
        return result;
    // Forcing needs its own right on a device the user sees; the refusal
    // names the id as asked. It is asked before the body is read.
    if (!requireDeviceRight(XCSecurityResourceKinds::KindDeviceForce, id)) {
        postSystemEvent(new SystemEventHttpDeviceForceDenied(), devicePartOfId(id));
        return finish();
    }
    XmlDocument body;
    if (!parseBody(body) || body.getRoot() == nullptr || !body.getRoot()->getName().equals(L"forceVariables"))
        return answerStatus(400);
    postSystemEvent(new SystemEventHttpDeviceForceGranted(), id);

    // Every entry is bound and evaluated before the first force, so that a
    // value that cannot be forced refuses the whole request and nothing is
    // half done.
    std::vector<UserForce> forces;
    const XmlNode* root = body.getRoot();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"forceVar"))
            continue;
        XCWString name, valueText;
        (*it)->getChildText(name, L"forceName", L"");
        (*it)->getChildText(valueText, L"forceValue", L"");
        const int32_t length = name.length();
        if (length >= 2 && name.at(0) == L'[' && name.at(static_cast<uint32_t>(length - 1)) == L']') {
            XCWString inner;
            inner.assignSubstring(name, 1, length - 2);
            name = inner;
        }
        if (valueText.isEmpty())
            continue;
        // A variable of another device, an unknown one or one this user may
        // not see or force is refused, naming it, and nothing is written.
        XCWString head, tail;
        splitAtDot(name, head, tail, false);
        XCWString prefix = id;
        prefix += L".";
        const bool ofDevice =
            head.equals(id.data()) ||
            (name.length() > prefix.length() &&
             std::wcsncmp(name.data(), prefix.data(), static_cast<size_t>(prefix.length())) == 0);
        UserForce force;
        if (ofDevice)
            force.variable = findSeenVariable(name);
        if (!force.variable)
            return answerNotForceable(id, name);
        // The device the reference binds to is the one forced: its own
        // right decides, whatever the prefixes of the text name.
        const XCWString bound = force.variable->getDriver()->getName();
        if (!hasRight(XCSecurityResourceKinds::KindDeviceForce, bound.data() != nullptr ? bound.data() : L""))
            return answerNotForceable(id, name);
        VariableInfo info;
        force.variable->getInfo(info);
        if (!forcedValue(valueText, info.type, force.value))
            return answerError(400, "The value cannot be forced into ", name);
        XCString range;
        if (!forcedValueFits(*force.variable, force.value, range))
            return answerError(400, forcingRefusalText(name, force.value, range));
        force.name = name;
        forces.push_back(std::move(force));
    }
    if (clientHasLeft())
        return answerClientLeft("forcing");
    // Values a driver hands on to another server at once (a mirrored
    // device's, to its building) are answered as that server answers them:
    // its refusal with its words, and nothing of them stays queued. They go
    // first, so that a refusal leaves the others unforced.
    std::vector<XCDriver*> drivers;
    for (const UserForce& force : forces)
        if (std::find(drivers.begin(), drivers.end(), force.variable->getDriver()) == drivers.end())
            drivers.push_back(force.variable->getDriver());
    // A failure after others were taken (another building's, another
    // device's of the same) says what it left forced and what not.
    std::vector<XCDriver*> forwarded;
    std::vector<XCWString> made;
    for (XCDriver* driver : drivers) {
        std::vector<std::pair<XCWString, XCWString>> values;
        for (const UserForce& force : forces)
            if (force.variable->getDriver() == driver)
                values.emplace_back(force.name, userValueText(force.value));
        XCString words;
        std::vector<XCWString> part;
        const int status = driver->forwardForcedValues(values, words, part);
        if (status < 0)
            continue;
        made.insert(made.end(), part.begin(), part.end());
        if (status < 200 || status >= 300) {
            std::vector<XCWString> notMade;
            for (const UserForce& force : forces)
                if (std::find(made.begin(), made.end(), force.name) == made.end())
                    notMade.push_back(force.name);
            return answerForwarded(status, words, "forcing", "forced", made, notMade);
        }
        forwarded.push_back(driver);
    }
    for (UserForce& force : forces) {
        if (std::find(forwarded.begin(), forwarded.end(), force.variable->getDriver()) != forwarded.end())
            continue;
        if (force.variable->isBound())
            force.variable->getDriver()->forceVariableByHandle(force.variable->getHandle(), force.value);
    }
    return answerStatus(204);
}

int XCProcessHttpRequestPutUser::answerAcknowledge() {
    return answerEventsAcknowledge();
}

int XCProcessHttpRequestPutUser::answerListener() {
    return answerListenerRequest("/services/user/producer.xml?test=T", true);
}

int XCProcessHttpRequestPutUser::answerProducer() {
    return answerProducerRequest();
}

int XCProcessHttpRequestPutUser::answerTestListener() {
    // The test connects where the body says: the right that sets listeners.
    if (!requireRight(XCSecurityResourceKinds::KindEdition, L"EDITION"))
        return finish();
    XmlDocument body;
    if (!parseBody(body))
        return answerStatus(400);
    return answerStatus(sendListenerTest(body, "/services/user/testProducer.xml", false, userOwnPort()));
}
