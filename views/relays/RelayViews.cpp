#include "views/relays/RelayViews.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>

#include "drivers/framework/XCDriverTypeTable.h"
#include "selections/XCReadChannelSetupXmlCreatorBAGIK.h"
#include "selections/XCReadChannelSetupXmlCreatorRALON.h"
#include "selections/XCReadChannelSetupXmlCreatorTITO.h"
#include "selections/XCSupportVariablesBAGIK.h"
#include "selections/XCSupportVariablesRALON.h"
#include "selections/XCSupportVariablesTITO.h"
#include "views/framework/DriverTable.h"

namespace {

template <class Support> int relayDeviceState(XCDriver* driver, XCString& out) {
    Support support;
    return support.writeDeviceState(driver, out);
}

template <class Reader>
int relayReadSetup(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                   const XCDriverLayoutMetrics* metrics) {
    int channel = 0;
    if (!relaySetupChannel(params, channel))
        return 0;
    Reader reader(driver, metrics);
    return reader.createXml(out, channel);
}

void relayRegister(const wchar_t* type, ReadSetupCallback setup, DeviceStateCallback state) {
    const int32_t code = XCDriverTypeTable::findDriverTypeIndex(XCWString(type));
    if (code <= 0)
        return;
    registerReadSetupCallback(static_cast<unsigned>(code), setup);
    registerDeviceStateCallback(static_cast<unsigned>(code), state);
}

} // namespace

bool relaySetupChannel(const std::vector<XCWString>& params, int& channel) {
    for (const XCWString& param : params) {
        if (std::wcsncmp(param.data(), L"ch=", 3) != 0)
            continue;
        const wchar_t* p = param.data() + 3;
        while (std::iswspace(static_cast<wint_t>(*p)))
            ++p;
        bool negative = false;
        if (*p == L'+' || *p == L'-')
            negative = *p++ == L'-';
        // Saturates instead of overflowing: any such number is out of range.
        long long value = 0;
        for (; *p >= L'0' && *p <= L'9'; ++p)
            if (value < INT_MAX)
                value = value * 10 + (*p - L'0');
        if (value > INT_MAX)
            value = INT_MAX;
        channel = static_cast<int>(negative ? -value : value);
        return true;
    }
    return false;
}

int readSetupCallbackRALON(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString&) {
    return relayReadSetup<XCReadChannelSetupXmlCreatorRALON>(driver, params, out, metrics);
}

int readSetupCallbackTITO(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                          const XCDriverLayoutMetrics* metrics, const XCWString&) {
    return relayReadSetup<XCReadChannelSetupXmlCreatorTITO>(driver, params, out, metrics);
}

int readSetupCallbackBAGIK(XCDriver* driver, const std::vector<XCWString>& params, XCString& out,
                           const XCDriverLayoutMetrics* metrics, const XCWString&) {
    return relayReadSetup<XCReadChannelSetupXmlCreatorBAGIK>(driver, params, out, metrics);
}

int deviceStateCallbackRALON(XCDriver* driver, XCString& out) {
    return relayDeviceState<XCSupportVariablesRALON>(driver, out);
}

int deviceStateCallbackTITO(XCDriver* driver, XCString& out) {
    return relayDeviceState<XCSupportVariablesTITO>(driver, out);
}

int deviceStateCallbackBAGIK(XCDriver* driver, XCString& out) {
    return relayDeviceState<XCSupportVariablesBAGIK>(driver, out);
}

void registerViewsRelays() {
    relayRegister(L"RALON", &readSetupCallbackRALON, &deviceStateCallbackRALON);
    relayRegister(L"TITO", &readSetupCallbackTITO, &deviceStateCallbackTITO);
    relayRegister(L"BAGIK", &readSetupCallbackBAGIK, &deviceStateCallbackBAGIK);
}
