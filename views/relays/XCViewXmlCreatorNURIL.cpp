#include "views/relays/XCViewXmlCreatorNURIL.h"

#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/TextIds.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

typedef XCDriverControlFont F;

// horizontal[gap S0, left 50, gap S0, right 50, gap S0].
XCDriverLayoutHorizontal* nurilPair(const XCDriverLayoutMetrics* metrics, XCDriverControl* left,
                                    XCDriverControl* right) {
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(left, 50, true);
    row->addGap(kSizeSymbol0);
    row->addControl(right, 50, true);
    row->addGap(kSizeSymbol0);
    return row;
}

} // namespace

XCViewXmlCreatorNURIL::XCViewXmlCreatorNURIL(XCDriver* driver, const XCDriverLayoutMetrics* layoutMetrics)
    : XCRelayViewKit(driver, layoutMetrics), m_offImageHeight(0) {}

XCViewXmlCreatorNURIL::~XCViewXmlCreatorNURIL() = default;

XCViewXmlCreatorNURIL::Spacing XCViewXmlCreatorNURIL::spacing(int rows, bool withLamp) {
    Spacing s;
    s.k = rows + 1 + (withLamp ? 1 : 0);
    s.g = 100 / s.k;
    s.r = 100 - s.k * s.g;
    s.h = s.r / 2;
    return s;
}

void XCViewXmlCreatorNURIL::writeImages(XmlNode* root) {
    m_offImage = writeDocumentImage(root, L"NURIL-status_off.png");
    m_offImageHeight = m_offImage.isEmpty() ? 0 : metrics->pixelsToMillimetres(66).cy;
}

XCDriverLayoutHorizontal* XCViewXmlCreatorNURIL::buildStateRow(int captionId) {
    const XCWString state = reference(L"ST");
    if (!leakageDisplay(state).exists)
        return nullptr;
    XCDriverControl* label = newLabel({textId(captionId)}, 0, F::Left);
    XCDriverControlCondition* condition = new XCDriverControlCondition();
    const int texts[][2] = {{0, 32179}, {1, 32240}, {2, 32241}, {4, 32242}, {8, 32243}, {10, 32244}};
    for (const auto& t : texts)
        condition->addConditionTextFromStrings(condition->addCondition(state.data(), t[0], t[0]),
                                               {textId(t[1])}, L"MS sans serif", 8.0, F::Bold, F::Right,
                                               F::Center, 0, 60);
    condition->addConditionTextFromStrings(condition->getDefaultCondition(), {XCWString(L"???")},
                                           L"MS sans serif", 8.0, F::Bold, F::Right, F::Center, 0, 60);
    return nurilPair(metrics, label, condition);
}

XCDriverLayoutHorizontal* XCViewXmlCreatorNURIL::buildValueRow(const wchar_t* code, int captionId,
                                                               bool seconds) {
    const XCWString id = reference(code);
    const LeakageDisplay display = leakageDisplay(id);
    if (!display.exists)
        return nullptr;
    XCDriverControlValue* value = new XCDriverControlValue();
    value->setVariable(id.data(), SelectionTypeSet(), display.factor, display.decimals, false);
    relayFont(*value, F::Bold, F::Right);
    XCDriverControl* label = seconds ? newLabel({textId(captionId), XCWString(L" (s)")}, 0, F::Left)
                                     : newLabel({textId(captionId)}, 0, F::Left);
    return nurilPair(metrics, label, value);
}

XCDriverLayoutHorizontal* XCViewXmlCreatorNURIL::buildLedRow() {
    const XCWString state = reference(L"ST");
    XCDriverControlCondition* lamp = new XCDriverControlCondition();
    lamp->addConditionImage(lamp->addCondition(state.data(), 0, 0), nullptr, L"NURIL-status_on.png",
                            F::Center, F::Center, true, true);
    for (int value : {1, 2, 4, 8, 10})
        lamp->addConditionImage(lamp->addCondition(state.data(), value, value), m_offImage.data(), nullptr,
                                F::Center, F::Center, true, true);
    lamp->addConditionImage(lamp->getDefaultCondition(), nullptr, L"NURIL-status_grayed.png", F::Center,
                            F::Center, true, true);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(lamp, 100, true);
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayoutHorizontal* XCViewXmlCreatorNURIL::buildCommandRow() {
    const XCWString state = reference(L"ST");
    XCDriverControlForceValues* buttons[2];
    const int commands[2][2] = {{24544, 16}, {kDisconnectCommandTextId, 17}};
    for (int i = 0; i < 2; ++i) {
        buttons[i] = new XCDriverControlForceValues();
        buttons[i]->addText(textId(commands[i][0]).data());
        relayFont(*buttons[i], F::Normal, F::Left);
        buttons[i]->addVariable(state.data(), commands[i][1], true);
    }
    return nurilPair(metrics, buttons[0], buttons[1]);
}

void XCViewXmlCreatorNURIL::buildChannelsPage(XmlNode* root) {
    buildStatePage(root);
}

void XCViewXmlCreatorNURIL::buildStatePage(XmlNode* root) {
    std::vector<XCDriverLayoutHorizontal*> rows;
    XCDriverLayoutHorizontal* state = buildStateRow(24557);
    const struct {
        const wchar_t* code;
        int captionId;
    } readings[] = {{L"RC", 32236}, {L"RN", 32144}, {L"RT", 32237}};
    if (state != nullptr)
        rows.push_back(state);
    for (const auto& reading : readings)
        if (XCDriverLayoutHorizontal* row =
                buildValueRow(reading.code, reading.captionId, reading.code[1] == L'T'))
            rows.push_back(row);
    XCDriverLayoutHorizontal* lamp = state != nullptr ? buildLedRow() : nullptr;
    XCDriverLayoutHorizontal* commands = state != nullptr ? buildCommandRow() : nullptr;
    const Spacing s = spacing(static_cast<int>(rows.size()), lamp != nullptr);

    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    if (s.h != 0)
        column->addGap(s.h);
    for (XCDriverLayoutHorizontal* row : rows) {
        column->addGap(s.g);
        column->addOwnedLayout(row, kSizeSymbol1);
    }
    column->addGap(s.g);
    if (lamp != nullptr) {
        column->addOwnedLayout(lamp, m_offImageHeight);
        column->addGap(s.g);
    }
    if (s.r - s.h != 0)
        column->addGap(s.r - s.h);
    if (commands != nullptr) {
        column->addOwnedLayout(commands, kSizeSymbol0);
        column->addGap(kSizeSymbol0);
    }
    XCDriverControlBox* box = newBox(XCWString(), column);

    XCDriverLayoutHorizontal* centre = new XCDriverLayoutHorizontal(metrics);
    centre->addGap(kSizeSymbol0);
    centre->addGap(15);
    centre->addControl(box, 70, true);
    centre->addGap(15);
    centre->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* page = new XCDriverLayoutVertical(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    page->addGap(kSizeSymbol0);
    page->addGap(25);
    page->addOwnedLayout(centre, 50);
    page->addGap(25);
    page->addGap(kSizeSymbol0);
    writeColumnPage(root, page);
}
