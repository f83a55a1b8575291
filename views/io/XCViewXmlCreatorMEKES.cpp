#include "views/io/XCViewXmlCreatorMEKES.h"

#include <memory>
#include <vector>

#include "drivers/charge_points/XCDriverDeviceMEKES.h"
#include "drivers/framework/XCDriver.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableMnemonics.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// The value rows of a plug box: the mnemonic's magnitude and kind (-1: the
// literal code), and the caption.
struct MekesValueRow {
    int magnitude;
    int kind;
    const wchar_t* code;
    int captionId;
};

const MekesValueRow kMekesValueRows[] = {
    {34, -1, nullptr, 24502},
    {138, -1, nullptr, 24525},
    {9, 0, nullptr, 24535},
    {-1, -1, L"RESERVED", 24543},
};

enum : int {
    Mekes_kBoxCaption = 24512,
    Mekes_kFreeButton = 24544,
};

// The largest reservation a tag gives (2^40 - 1), and the end of an "on"
// range.
const double kMekesReservedEnd = 1099511627775.0;
const double kMekesOnEnd = 2147483647.0;

} // namespace

XCViewXmlCreatorMEKES::XCViewXmlCreatorMEKES(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCChargePointViewKit(d, m) {}

XCViewXmlCreatorMEKES::~XCViewXmlCreatorMEKES() = default;

int XCViewXmlCreatorMEKES::createXml(XmlDocument& document, const XCWString&) {
    XmlNode* root = writeUntypedDocumentFrame(document);
    root->setChildText(L"type", L"TEXT");
    if (writeStatusOnlyIfNotRead(root))
        return 1;
    return buildDevicePage(root);
}

XCDriverLayout* XCViewXmlCreatorMEKES::buildPlugValueRow(int row, int plug) {
    const MekesValueRow& entry = kMekesValueRows[row];
    XCWString code;
    if (entry.code != nullptr)
        code = entry.code;
    else
        buildVariableMnemonic(code, static_cast<uint32_t>(entry.magnitude), entry.kind, -1, false,
                              XCWString());
    ValueRowStyle style;
    style.labelShare = 50;
    style.valueShare = 50;
    style.leadingGap = true;
    style.timeWithoutUnit = false;
    XCDriverLayout* line = buildValueRow(plugReference(code.data(), plug), captionOf(entry.captionId), style);
    if (line != nullptr)
        line->addGap(kSizeSymbol0);
    return line;
}

XCDriverControl* XCViewXmlCreatorMEKES::buildPlugBox(int plug, bool noAuxiliary) {
    std::vector<std::unique_ptr<XCDriverLayout>> rows;
    for (int row = 0; row < 4; ++row) {
        std::unique_ptr<XCDriverLayout> line(buildPlugValueRow(row, plug));
        if (!line && row == 0)
            return nullptr;
        if (line)
            rows.push_back(std::move(line));
    }
    // The button frees this plug: its reservation and output, and the
    // switch of the pair it belongs to.
    const XCWString reserved = plugReference(L"RESERVED", plug);
    const XCWString output = plugReference(L"DO", plug);
    const XCWString onOff = plugReference(L"ONOFF", XCDriverDeviceMEKES::switchOfPlug(plug));
    if (!exists(reserved) || !exists(output) || !exists(onOff))
        return nullptr;
    std::unique_ptr<XCDriverControlForceValues> button(new XCDriverControlForceValues());
    setValueFont(*button);
    button->addText(getLanguageString(Mekes_kFreeButton).data());
    button->addVariable(reserved.data(), 0, true);
    button->addEnableCondition(reserved.data(), 1, kMekesReservedEnd);
    button->addVariable(output.data(), 0, true);
    button->addEnableCondition(output.data(), 1, 1);
    button->addVariable(onOff.data(), 0, true);
    button->addEnableCondition(onOff.data(), 1, 1);

    XCDriverLayoutVertical* left = new XCDriverLayoutVertical(metrics);
    left->addGap(kSizeSymbol0);
    left->addControl(buildImageIndicator(plugReference(L"CC", plug), 1, kMekesOnEnd, L"MEKES-cc_on.png",
                                         L"MEKES-cc_off.png"),
                     pixelsHigh(40), true);
    left->addGap(kSizeSymbol0);
    left->addControl(buildImageIndicator(plugReference(L"STATE", plug), 1, kMekesOnEnd, L"MEKES-state_on.png",
                                         L"MEKES-state_off.png"),
                     pixelsHigh(160), true);
    left->addGap(kSizeSymbol0);

    XCDriverLayoutVertical* right = new XCDriverLayoutVertical(metrics);
    right->addGap(kSizeSymbol0);
    right->addControl(buildImageIndicator(output, 1, kMekesOnEnd, L"MEKES-act_on.png", L"MEKES-act_off.png"),
                      pixelsHigh(40), true);
    right->addGap(kSizeSymbol0);
    if (!noAuxiliary) {
        right->addControl(buildImageIndicator(plugReference(L"AUX", plug), 1, kMekesOnEnd,
                                              L"MEKES-aux_on.png", L"MEKES-aux_grayed.png",
                                              L"MEKES-aux_off.png"),
                          pixelsHigh(33), true);
        right->addGap(kSizeSymbol0);
    }
    for (std::unique_ptr<XCDriverLayout>& line : rows) {
        right->addOwnedLayout(line.release(), kSizeSymbol1);
        right->addGap(kSizeSymbol0);
    }
    right->addControl(button.release(), kSizeSymbol0, true);
    right->addGap(kSizeSymbol0);

    XCDriverLayoutHorizontal* columns = new XCDriverLayoutHorizontal(metrics);
    columns->addOwnedLayout(left, 30);
    columns->addGap(kSizeSymbol0);
    columns->addOwnedLayout(right, 70);
    columns->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* inner = new XCDriverLayoutVertical(metrics);
    inner->addGap(5);
    inner->addOwnedLayout(columns, 90);
    inner->addGap(5);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = inner;
    box->hide = false;
    setCaptionFont(*box);
    box->addText(captionOf(Mekes_kBoxCaption).data());
    box->addText(L" (");
    box->addNumberText(plug, 0, false, 0, 0);
    box->addText(L")");
    return box;
}

int XCViewXmlCreatorMEKES::buildDevicePage(XmlNode* root) {
    // A charge point with a single plug has no auxiliary input.
    XCWString secondEnergy;
    buildVariableMnemonic(secondEnergy, 34, -1, -1, false, XCWString());
    const bool singlePlug = !exists(plugReference(secondEnergy.data(), 2));
    XCDriverControl* boxes[kMaxPlugs];
    for (int plug = 1; plug <= kMaxPlugs; ++plug)
        boxes[plug - 1] = buildPlugBox(plug, plug == 1 && singlePlug);
    std::vector<XCDriverLayout*> rows;
    for (int pair = 0; pair < kMaxPlugs; pair += 2) {
        XCDriverControl* first = boxes[pair];
        XCDriverControl* second = boxes[pair + 1];
        if (!first && !second)
            continue;
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        row->addGap(kSizeSymbol0);
        if (first && second) {
            row->addControl(first, 50, true);
            row->addGap(kSizeSymbol0);
            row->addControl(second, 50, true);
        } else {
            row->addGap(25);
            row->addControl(first ? first : second, 50, true);
            row->addGap(25);
        }
        row->addGap(kSizeSymbol0);
        rows.push_back(row);
    }
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    const int n = static_cast<int>(rows.size());
    if (n == 1) {
        column->addGap(25);
        column->addOwnedLayout(rows.front(), 50);
        column->addGap(25);
    } else if (n > 1) {
        const int d = 100 / n;
        const int e = 100 - n * d;
        const int f = e / 2;
        if (f > 0)
            column->addGap(f);
        for (XCDriverLayout* row : rows) {
            column->addOwnedLayout(row, d);
            column->addGap(kSizeSymbol0);
        }
        if (e - f != 0)
            column->addGap(e - f);
    }
    writeColumnPage(root, column);
    return 1;
}
