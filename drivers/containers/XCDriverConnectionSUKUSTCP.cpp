#include "drivers/containers/XCDriverConnectionSUKUSTCP.h"

#include "drivers/containers/XCDriverContainerSUKUSTCP.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/lines/converters/XCLELUNPlus.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const int kSukusUnit = 255;
const int kSukusAddress = 61440;
const int kSukusGateway = 61456;
const int kSukusNetmask = 61472;
const int kSukusMac = 61488;

void sukusPercent(XCHttpTaskProgress* progress, double value) {
    if (progress != nullptr)
        progress->setPercentDone(value);
}

} // namespace

XCDriverConnectionSUKUSTCP::XCDriverConnectionSUKUSTCP() {}

XCDriverConnectionSUKUSTCP::~XCDriverConnectionSUKUSTCP() {}

XCDriverContainer* XCDriverConnectionSUKUSTCP::ownContainer(XCDriver* target) const {
    return dynamic_cast<XCDriverContainerSUKUSTCP*>(target);
}

int XCDriverConnectionSUKUSTCP::readConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                    XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    XCDriverConnection* bus = line != nullptr ? line : this;
    sukusPercent(progress, 0);
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    const struct {
        int first;
        const wchar_t* key;
        double done;
    } steps[] = {
        {kSukusAddress, L"address", 25}, {kSukusGateway, L"gateway", 50}, {kSukusNetmask, L"netmask", 75}};
    for (const auto& step : steps) {
        XCModBusTransaction transaction;
        if (!readRegisters(transaction, bus, kSukusUnit, step.first, 2, 4))
            return REQUEST_NO_ANSWER;
        sukusPercent(progress, step.done);
        root->setChildText(step.key, dottedAddress(transaction.getRegister(step.first),
                                                   transaction.getRegister(step.first + 1)));
    }
    sukusPercent(progress, 100);
    return REQUEST_DONE;
}

int XCDriverConnectionSUKUSTCP::writeConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                     XmlDocument* document) {
    if (document == nullptr || document->getRoot() == nullptr)
        return REQUEST_NO_ANSWER;
    XCDriverConnection* bus = line != nullptr ? line : this;
    sukusPercent(progress, 0);
    XCModBusTransaction transaction;
    if (!readRegisters(transaction, bus, kSukusUnit, kSukusMac, 3, 4))
        return REQUEST_NO_ANSWER;
    sukusPercent(progress, 25);
    uint8_t mac[6];
    for (int i = 0; i < 3; ++i) {
        const int word = transaction.getRegister(kSukusMac + i);
        mac[2 * i] = static_cast<uint8_t>(word >> 8);
        mac[2 * i + 1] = static_cast<uint8_t>(word & 0xFF);
    }
    XmlNode* root = document->getRoot();
    const XCWString macText = XCDriverConnectionOwnEthernet::macText(mac);
    root->setChildText(L"mac", macText);
    sukusPercent(progress, 50);
    XCWString newAddress, netmask, gateway, scratch;
    root->getChildText(newAddress, L"address", L"");
    root->getChildText(netmask, L"netmask", L"");
    root->getChildText(gateway, L"gateway", L"");
    if (!XCLELUNPlus::sendNetworkSetup(macText.data(), newAddress.data(), scratch, netmask.data(),
                                       gateway.data(), L"0.0.0.0", L"0.0.0.0"))
        return REQUEST_NO_ANSWER;
    sukusPercent(progress, 75);
    sleepMs(static_cast<uint32_t>(settleMs()));
    sukusPercent(progress, 100);
    return REQUEST_DONE;
}
