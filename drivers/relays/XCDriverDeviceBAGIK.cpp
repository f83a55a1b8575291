/*
 * Fits the BAGIK's own channel record to the shared eight-channel driver. A set-up page's request
 * arrives as a CChannelCfg, is checked and waits in m_request; the base class's polling step
 * fetches it as a ChannelWork through takeChannelWork and returns the result through
 * finishChannelWork. Besides this, the class saves the store period and applies the user's display
 * format for the leakage currents.
 */
#include "drivers/relays/XCDriverDeviceBAGIK.h"

#include <cwchar>

#include "drivers/relays/XCDriverVarsDeviceBAGIK.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"

namespace {

// No firmware condition; the set-up read's eleven steps as percent.
const XCDriverDeviceEightChannelRelay::Model kBagikModel = {395, false, true, 100.0 / 11.0, "DrvBAGIK"};

// Must copy every field, and finishChannelWork must copy them all back: a field added to
// CChannelCfg but forgotten in either place is lost without an error.
XCDriverDeviceEightChannelRelay::ChannelWork bagikWork(const XCDriverDeviceBAGIK::CChannelCfg& cfg) {
    XCDriverDeviceEightChannelRelay::ChannelWork work;
    work.channel = cfg.channel;
    work.type = cfg.type;
    work.threshold = cfg.threshold;
    work.delay = cfg.delay;
    work.delayOff = cfg.delayOff;
    work.relay = cfg.relay;
    work.reconnectionTime = cfg.reconnectionTime;
    work.reconnectionNumber = cfg.reconnectionNumber;
    work.reconnectionType = cfg.reconnectionType;
    work.workMode = cfg.workMode;
    work.hasLatch = cfg.hasLatch;
    work.relayDetection = cfg.relayDetection;
    work.userCurrent = cfg.userCurrent;
    work.userDelay = cfg.userDelay;
    return work;
}

} // namespace

XCDriverDeviceBAGIK::XCDriverDeviceBAGIK() : XCDriverDeviceBAGIK(new XCDriverVarsDeviceBAGIK()) {}

XCDriverDeviceBAGIK::XCDriverDeviceBAGIK(XCDriverVars* table)
    : XCDriverDeviceEightChannelRelay(table, kBagikModel) {}

XCDriverDeviceBAGIK::~XCDriverDeviceBAGIK() = default;

// A null element skips only savePeriod; the base class is still called and its result returned.
int XCDriverDeviceBAGIK::saveConfig(XmlNode* element) const {
    if (element) {
        XCTimeSpan period;
        getStorePeriod(period);
        element->setChildInt(L"savePeriod", period.getTotalSeconds());
    }
    return XCDriverDeviceEightChannelRelay::saveConfig(element);
}

void XCDriverDeviceBAGIK::applyUnits(const XmlNode* units) {
    // Without a units node or an AEL entry the present formats stay as they are.
    const XmlNode* entry = units ? units->findNode(L"unit?name=AEL?") : nullptr;
    if (!entry)
        return;
    XCWString text;
    // A missing factor or decimals child reads as 500, which leaves that part of the format alone.
    entry->getChildText(text, L"factor", L"500");
    const int factor = static_cast<int>(std::wcstol(text.data(), nullptr, 10));
    entry->getChildText(text, L"decimals", L"500");
    const int decimals = static_cast<int>(std::wcstol(text.data(), nullptr, 10));
    // Taken after the text is parsed, so the variables are locked only while the formats are set.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (uint32_t k = 0; k < kChannels; ++k)
        for (uint32_t group : {static_cast<uint32_t>(XCDriverVarsDeviceTITO::kLeakage),
                               static_cast<uint32_t>(XCDriverVarsDeviceTITO::kSecondLeakage)})
            if (XCVSVariable* variable = findVariableByCode(group + k))
                variable->setDisplayFormatAlias(factor, decimals);
}

// The channel is tested before the hand-off, so a number outside 1 to 8 never reaches the polling
// thread.
bool XCDriverDeviceBAGIK::requestReadChannelCfg(CChannelCfg& cfg) {
    return acceptsChannelRequests() && cfg.channel >= 1 && cfg.channel <= kChannels &&
           handOff(m_request, XCRelayChannelRequest<CChannelCfg>::kReadChannelConfig, cfg, false);
}

// Checks the values against what the last identification found; the polling thread repeats the
// check just before writing.
bool XCDriverDeviceBAGIK::requestWriteChannelCfg(CChannelCfg& cfg) {
    return acceptsChannelRequests() && acceptsChannelWrite(bagikWork(cfg)) &&
           handOff(m_request, XCRelayChannelRequest<CChannelCfg>::kWriteChannelConfig, cfg, true);
}

// Returns false and leaves work unchanged when no request is waiting.
bool XCDriverDeviceBAGIK::takeChannelWork(int& code, ChannelWork& work) {
    CChannelCfg cfg;
    if (!takeChannelRequest(code, cfg))
        return false;
    work = bagikWork(cfg);
    return true;
}

// Called for failed requests too, so that the waiting side gets its answer; ok tells the two
// apart.
void XCDriverDeviceBAGIK::finishChannelWork(const ChannelWork& work, bool ok) {
    CChannelCfg cfg(work.channel);
    cfg.type = work.type;
    cfg.threshold = work.threshold;
    cfg.delay = work.delay;
    cfg.delayOff = work.delayOff;
    cfg.relay = work.relay;
    cfg.reconnectionTime = work.reconnectionTime;
    cfg.reconnectionNumber = work.reconnectionNumber;
    cfg.reconnectionType = work.reconnectionType;
    cfg.workMode = work.workMode;
    cfg.hasLatch = work.hasLatch;
    cfg.relayDetection = work.relayDetection;
    cfg.userCurrent = work.userCurrent;
    cfg.userDelay = work.userDelay;
    finishChannelRequest(cfg, ok);
}
