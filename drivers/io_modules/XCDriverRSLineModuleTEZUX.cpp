/*
 * Runs the module on the GIMAN base class, giving it a fixed variant and a variable table, and
 * adds counter factors kept in eight slots. Loading a configuration fills the slots and sets a
 * pending flag. The once-after-start step sends the slots as one XML group, drops the flag and
 * goes on to the set-up load, so factors must be loaded before that step to go out with it.
 */
#include "drivers/io_modules/XCDriverRSLineModuleTEZUX.h"

#include <cstdio>
#include <cwchar>

#include "drivers/io_modules/XCDriverVarsRSLineModuleTEZUX.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/config/loadDriverConfigFromJson.h"

namespace {

const XCDriverRSLineModuleGIMAN::Variant kTezuxVariant = {
    L"RSLINETEZUX",
    "DrvRSTEZUX",
    8,
    8,
    6,
    {XCDriverRSLineModule::kFamilyInputFilter, XCDriverRSLineModule::kFamilyCounterFactor},
    false};

} // namespace

// All factors start at 1 with nothing pending, so a module that was never configured sends no
// factors.
XCDriverRSLineModuleTEZUX::XCDriverRSLineModuleTEZUX(int station, int32_t code,
                                                     const DriverConfigRecord& description)
    : XCDriverRSLineModuleGIMAN(station, code, description, new XCDriverVarsRSLineModuleTEZUX(description),
                                kTezuxVariant),
      counterFactors{1, 1, 1, 1, 1, 1, 1, 1}, counterFactorsPending(false) {}

XCDriverRSLineModuleTEZUX::~XCDriverRSLineModuleTEZUX() = default;

int XCDriverRSLineModuleTEZUX::loadConfig(const XmlNode* entry) {
    if (!XCDriverRSLineModuleGIMAN::loadConfig(entry))
        return 0;
    // Assigned rather than or-ed: a later load that names no factor cancels a write still pending
    // from an earlier one.
    counterFactorsPending = loadCounterFactors(entry);
    return 1;
}

// Slots that the entry does not mention keep their earlier value, and of two counters with the
// same number the later one wins.
bool XCDriverRSLineModuleTEZUX::loadCounterFactors(const XmlNode* entry) {
    const XmlNode* counters = findChild(L"userCounters", entry);
    if (counters == nullptr)
        return false;
    bool found = false;
    for (auto it = counters->childrenBegin(); it != counters->childrenEnd(); ++it) {
        if (!(*it)->getName().equals(L"counter"))
            continue;
        // The configuration's number picks one of the eight factors; any
        // other number names no counter of the module.
        const int n = (*it)->getChildInt(L"num", 0);
        if (n < 1 || n > 8)
            continue;
        const XmlNode* factor = (*it)->findNode(L"factor");
        if (factor == nullptr) {
            // The reset alone does not count as found, so an entry with only factorless counters
            // triggers no write.
            counterFactors[n - 1] = 1.0;
            continue;
        }
        // Number 3 with the text "0.5" puts 0.5 into slot 2.
        counterFactors[n - 1] = std::wcstod(factor->getText().data(), nullptr);
        found = true;
    }
    return found;
}

void XCDriverRSLineModuleTEZUX::writeCounterFactorsOnce(XCDriverConnection* line) {
    if (!counterFactorsPending)
        return;
    writeCounterFactors(line);
    counterFactorsPending = false;
}

// Sends all eight slots, not just the configured ones; a factor of 0.5 travels as the text
// "0.500000".
void XCDriverRSLineModuleTEZUX::writeCounterFactors(XCDriverConnection* line) {
    XmlDocument document;
    XmlNode* root = document.createRoot(L"countersFactor");
    for (int n = 1; n <= 8; ++n) {
        XmlNode* entry = root->addChild(L"counter");
        entry->setAttribute(L"changed", L"T");
        entry->setChildInt(L"num", n);
        char text[64];
        std::snprintf(text, sizeof text, "%f", counterFactors[n - 1]);
        entry->setChildTextUtf8(L"factor", text);
    }
    applyCounterFactors(root, line, true);
}

bool XCDriverRSLineModuleTEZUX::onceAfterStart(XCDriverConnection* line) {
    // The factors go first so that the set-up loaded next is read after they were sent; only that
    // load decides the result.
    writeCounterFactorsOnce(line);
    return loadSetupOnce(line);
}

XCDriverRSLineModule* createRSLineModuleTEZUX(int station, int32_t code) {
    return new XCDriverRSLineModuleTEZUX(station, code,
                                         loadDriverConfigFromJson(XCWString(L"RSLINETEZUX"), false));
}
