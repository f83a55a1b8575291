#include "selections/XCReadChannelSetupXmlCreatorDifferential.h"

#include <cwchar>

#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlComboBox.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const int kDifferentialThresholdSteps[] = {30,   50,   100,  200,  300,  400,  500,  600,  700,  800,  900,
                                           1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000};
const int kDifferentialDelaySteps[] = {1, 2, 100, 400, 800, 1000, 3000, 5000, 10000, 60000};

// Decimals of a current in mA shown in amperes: as many as it needs.
int differentialCurrentDecimals(int milliamperes) {
    if (milliamperes % 1000 == 0)
        return 0;
    if (milliamperes % 100 == 0)
        return 1;
    if (milliamperes % 10 == 0)
        return 2;
    return 3;
}

XCWString differentialNumber(int value) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%d", value);
    return XCWString(text);
}

} // namespace

XCReadChannelSetupXmlCreatorDifferential::XCReadChannelSetupXmlCreatorDifferential(
    XCDriver* driver, const XCDriverLayoutMetrics* metrics, const RelayDifferentialModel& relayModel)
    : XCReadChannelSetupXmlCreatorRelay(driver, metrics, 8), model(relayModel) {}

XCReadChannelSetupXmlCreatorDifferential::~XCReadChannelSetupXmlCreatorDifferential() = default;

XCDriverControlBox* XCReadChannelSetupXmlCreatorDifferential::buildChannel(int channel) {
    return buildDifferentialBox(record, channel, isReconnectionEnabled());
}

XCDriverControlBox*
XCReadChannelSetupXmlCreatorDifferential::buildDifferentialBox(const RelayDifferentialChannel& cfg,
                                                               int channel, bool reconnection) {
    const int factor = cfg.type == 1 ? 1 : 10;
    XCDriverControlDependency::Entry* entry = dependencies.addDependency();
    const bool relayMode = model.workModes && cfg.workMode == 1;

    XCDriverControlLabel* typeLabel = newLabel({cfg.type == 1   ? textId(32184)
                                                : cfg.type == 2 ? textId(32185)
                                                                : XCWString(L"???")});
    XCDriverControlLabel* typeCaption = newLabel({textId(32140)});
    // The lists give thresholds in amperes and delays in seconds: their
    // captions say so.
    XCDriverControlLabel* thresholdCaption = newLabel({textId(32141), XCWString(L" (A)")});
    XCDriverControlLabel* delayCaption = newLabel({textId(32139), XCWString(L" (s)")});
    XCDriverControlLabel* relayLabel = newLabel({cfg.relay == 0   ? textId(32131)
                                                 : cfg.relay == 1 ? textId(32132)
                                                                  : XCWString(L"???")});
    XCDriverControlLabel* relayCaption = newLabel({textId(32142)});

    // Thresholds of the channel's range, the 30 mA step disabling the
    // delay code 1, then the relay's free threshold when it is in range.
    const XCWString thresholdId = listId(channel, L"threshold");
    XCDriverControlComboBox* thresholds = newList(32141, thresholdId);
    for (int step : kDifferentialThresholdSteps) {
        const int current = step * factor;
        thresholds->addOptionWithNumberText(current, current / 1000.0, differentialCurrentDecimals(current),
                                            nullptr, current == cfg.threshold);
    }
    dependencies.addFrom(entry, thresholdId.data(), optionValueText(30).data(), true);
    if (cfg.userCurrent >= 30 * factor && cfg.userCurrent <= 6000 * factor) {
        XCDriverControlComboBox::SOption* free =
            thresholds->addNumberOption(cfg.userCurrent, nullptr, cfg.userCurrent == cfg.threshold);
        thresholds->addOptionText(free, textId(32159).data());
        thresholds->addOptionText(free, L" (");
        thresholds->addOptionNumberText(free, cfg.userCurrent / 1000.0,
                                        differentialCurrentDecimals(cfg.userCurrent), false, 0, 0);
        thresholds->addOptionText(free, L" A)");
    }

    const XCWString delayId = listId(channel, L"delay");
    XCDriverControlComboBox* delays = newList(32139, delayId);
    const int delaySteps = !model.workModes ? 9 : relayMode ? 9 : 8;
    for (int i = 0; i < delaySteps; ++i) {
        const int delay = kDifferentialDelaySteps[i];
        if (i == 0)
            delays->addOptionWithTexts(1, {textId(32171)}, nullptr, cfg.delay == 1);
        else if (i == 1)
            delays->addOptionWithTexts(2, {textId(32148)}, nullptr, cfg.delay == 2);
        else
            delays->addOptionWithNumberText(delay, delay / 1000.0, i <= 4 ? 1 : 0, nullptr,
                                            delay == cfg.delay);
    }
    dependencies.addTo(entry, delayId.data(), optionValueText(1).data(), false);
    if (cfg.userDelay > 0) {
        XCDriverControlComboBox::SOption* free =
            delays->addNumberOption(cfg.userDelay, nullptr, cfg.userDelay == cfg.delay);
        delays->addOptionText(free, textId(32159).data());
        delays->addOptionText(free, L" (");
        delays->addOptionNumberText(free, cfg.userDelay / 1000.0, -3, false, 0, 0);
        delays->addOptionText(free, L" s)");
    }

    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    const bool showReconnection = reconnection && !relayMode;
    auto reconnectionTypeLabel = [&] {
        return newLabel({cfg.reconnectionType == 0   ? textId(714)
                         : cfg.reconnectionType == 1 ? textId(32146)
                                                     : XCWString(L"???")});
    };

    if (!model.workModes) {
        XCDriverLayoutVertical* left = new XCDriverLayoutVertical(metrics);
        left->addGap(kSizeSymbol0);
        left->addGap(20);
        left->addControl(typeCaption, kSizeSymbol1, true);
        left->addGap(kSizeSymbol6);
        left->addControl(typeLabel, kSizeSymbol1, true);
        left->addGap(20);
        left->addControl(thresholdCaption, kSizeSymbol1, true);
        left->addGap(kSizeSymbol6);
        left->addControl(thresholds, kSizeSymbol5, true);
        left->addGap(20);
        left->addControl(delayCaption, kSizeSymbol1, true);
        left->addGap(kSizeSymbol6);
        left->addControl(delays, kSizeSymbol5, true);
        left->addGap(20);
        left->addControl(relayCaption, kSizeSymbol1, true);
        left->addGap(kSizeSymbol6);
        left->addControl(relayLabel, kSizeSymbol1, true);
        left->addGap(20);
        left->addGap(kSizeSymbol0);
        row->addGap(kSizeSymbol0);
        row->addOwnedLayout(left, showReconnection ? 50 : 100);
        row->addGap(kSizeSymbol0);
        if (showReconnection) {
            const int fontHeight = fontHeightMillimetres();
            XCDriverLayoutVertical* right = new XCDriverLayoutVertical(metrics);
            right->addGap(kSizeSymbol0);
            right->addGap(20);
            right->addGap(fontHeight);
            right->addGap(kSizeSymbol6);
            right->addGap(fontHeight);
            right->addGap(20);
            right->addControl(newLabel({textId(32144)}), kSizeSymbol1, true);
            right->addGap(kSizeSymbol6);
            right->addControl(newLabel({differentialNumber(cfg.reconnectionNumber)}), kSizeSymbol5, true);
            right->addGap(20);
            right->addControl(newLabel({textId(32143)}), kSizeSymbol1, true);
            right->addGap(kSizeSymbol6);
            right->addControl(newLabel({differentialNumber(cfg.reconnectionTime)}), kSizeSymbol5, true);
            right->addGap(20);
            right->addControl(newLabel({textId(32145)}), kSizeSymbol1, true);
            right->addGap(kSizeSymbol6);
            right->addControl(reconnectionTypeLabel(), kSizeSymbol1, true);
            right->addGap(20);
            right->addGap(kSizeSymbol0);
            row->addOwnedLayout(right, 50);
            row->addGap(kSizeSymbol0);
        }
    } else {
        XCDriverLayoutVertical* columnA = new XCDriverLayoutVertical(metrics);
        XCDriverLayoutVertical* columnB = new XCDriverLayoutVertical(metrics);
        XCDriverControlLabel* workModeLabel = newLabel({cfg.workMode == 0   ? textId(32212)
                                                        : cfg.workMode == 1 ? textId(32213)
                                                                            : XCWString(L"???")});
        XCDriverControlLabel* workModeCaption = newLabel({textId(32197)});
        const int share = relayMode ? 20 : 25;
        auto pair = [&](XCDriverLayoutVertical* column, XCDriverControl* caption, XCDriverControl* value) {
            column->addCaptionedControl(value, caption, kSizeSymbol2, 2);
            column->addGap(share);
        };
        columnA->addGap(kSizeSymbol0);
        columnA->addGap(share);
        columnB->addGap(kSizeSymbol0);
        columnB->addGap(share);
        if (!relayMode) {
            pair(columnA, typeCaption, typeLabel);
            pair(columnA, workModeCaption, workModeLabel);
            pair(columnA, relayCaption, relayLabel);
            pair(columnB, thresholdCaption, thresholds);
            pair(columnB, delayCaption, delays);
            columnB->addGap(pairHeightMillimetres());
            columnB->addGap(share);
        } else {
            pair(columnA, typeCaption, typeLabel);
            pair(columnA, relayCaption, relayLabel);
            pair(columnA, newLabel({textId(32214)}), newLabel({textId(cfg.hasLatch == 0 ? 32215 : 32216)}));
            pair(columnA, newLabel({textId(32220)}),
                 newLabel({textId(cfg.relayDetection == 0 ? 32221 : 32222)}));
            XCDriverControlComboBox* offDelays = newList(32223, listId(channel, L"delayOff"));
            for (int i = 2; i < 9; ++i) {
                const int delay = kDifferentialDelaySteps[i];
                offDelays->addOptionWithNumberText(delay, delay / 1000.0, delay <= 800 ? 1 : 0, nullptr,
                                                   delay == cfg.delayOff);
            }
            pair(columnB, workModeCaption, workModeLabel);
            pair(columnB, thresholdCaption, thresholds);
            pair(columnB, delayCaption, delays);
            pair(columnB, newLabel({textId(32223), XCWString(L" (s)")}), offDelays);
        }
        columnA->addGap(kSizeSymbol0);
        columnB->addGap(kSizeSymbol0);
        row->addGap(kSizeSymbol0);
        if (showReconnection) {
            XCDriverLayoutVertical* columnC = new XCDriverLayoutVertical(metrics);
            columnC->addGap(kSizeSymbol0);
            columnC->addGap(share);
            pair(columnC, newLabel({textId(32144)}), newLabel({differentialNumber(cfg.reconnectionNumber)}));
            pair(columnC, newLabel({textId(32143)}), newLabel({differentialNumber(cfg.reconnectionTime)}));
            pair(columnC, newLabel({textId(32145)}), reconnectionTypeLabel());
            columnC->addGap(kSizeSymbol0);
            row->addOwnedLayout(columnA, 33);
            row->addGap(kSizeSymbol0);
            row->addOwnedLayout(columnB, 34);
            row->addGap(kSizeSymbol0);
            row->addOwnedLayout(columnC, 33);
        } else {
            row->addOwnedLayout(columnA, 50);
            row->addGap(kSizeSymbol0);
            row->addOwnedLayout(columnB, 50);
        }
        row->addGap(kSizeSymbol0);
    }
    XCDriverControlBox* box = new XCDriverControlBox();
    setStandardFont(box);
    addChannelCaption(box, cfg.channel);
    box->layout = row;
    return box;
}

XCDriverLayout* XCReadChannelSetupXmlCreatorDifferential::wrapChannelBox(XCDriverControlBox* box) {
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(box, 100, true);
    row->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* outer = new XCDriverLayoutVertical(metrics);
    outer->addGap(kSizeSymbol0);
    outer->addOwnedLayout(row, 100);
    outer->addGap(kSizeSymbol0);
    return outer;
}
