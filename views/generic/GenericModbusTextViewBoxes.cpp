/*
 * Turns the variables of a Generic Modbus device into captioned boxes of widgets. For grouped
 * values, createBoxes asks the box layout creator for rows, which a row creator builds family by
 * family or order by order through the translator and VariableRowContext; each row is then laid
 * out, given its limits and packed into a box. Column numbers 0 to 3 tie the steps together:
 * widgets, weights and limit lookups must all count columns the same way. Digital variables take a
 * shorter path, from filtered records to pages in one box. Row widgets pass from the row to its
 * layout, so whatever needs a row's widgets by name must run before or through the raw pointers
 * kept beside the layout.
 */
#include "views/generic/GenericModbusTextViewBoxes.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "model/variables/XCVSUnits.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlForceValues.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace XCUsrGMODBUS {

namespace {

// The forced bit is a position in the set made by selectionTypesFromText, counted from the right
// end of the flags text. The column count must match the cases of selectPhaseVariable.
enum : int {
    GmodbusBoxes_kForceCaption = 34213,
    GmodbusBoxes_kForcedBit = 3,
    GmodbusBoxes_kColumns = 4,
};

const wchar_t GmodbusBoxes_kFontFace[] = L"MS Sans serif";

void gmodbusBoxesFont(XCDriverControl& widget, int style, int horizontal) {
    widget.setFont(GmodbusBoxes_kFontFace, 8.0, style, horizontal, XCDriverControlFont::Center, 0,
                   XCDriverControlFont::MaskDefault);
}

// Pads the number to five digits: 34213 gives "IDS_34213" and 7 would give "IDS_00007". The buffer
// holds 15 characters and the terminator.
XCWString gmodbusBoxesTextId(int number) {
    wchar_t buffer[16];
    std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"IDS_%05d", number);
    return XCWString(buffer);
}

} // namespace

// ------------------------------------------------------------- translator

FamilyVariableData FamilyToVariableDataTranslator::translate(const VariableModbusFamily& family) {
    // -1 stands for no order number, so the caption is the family text alone.
    return translate(family, -1);
}

FamilyVariableData FamilyToVariableDataTranslator::translate(const VariableModbusFamily& family, int order) {
    FamilyVariableData data;
    data.name = family.getName();
    // The name is copied before this test, so an invalid result still carries it; the other fields
    // keep their defaults and callers must skip the row.
    data.valid = !(family.getName().isEmpty() && family.getFamilyGroup().isEmpty());
    if (!data.valid)
        return data;
    // Starting at column 0 matters beyond the caption: createBoxes uses the index of a value
    // widget as its column number, which holds only while rows begin at 0.
    data.firstKind = 0;
    data.lastKind = 3;
    data.reserved = 0;
    data.texts.emplace_back(family.getText().data());
    // The number is a second text with a leading space, so order 3 yields the family text followed
    // by " 3".
    if (order != -1) {
        wchar_t buffer[24];
        std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L" %d", order);
        data.texts.emplace_back(buffer);
    }
    return data;
}

// ---------------------------------------------------------- digital boxes

XCDriverControl* TextViewDigitalVariablesBoxCreator::boxOf(const XCWString& caption,
                                                           VariableRecordList& records) {
    // Both the empty list and a null page layout end in null, so callers must test the result
    // before placing the box.
    if (records.empty())
        return nullptr;
    XCDriverLayout* pages = digital.buildDigitalVariables(records);
    if (pages == nullptr)
        return nullptr;
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = pages;
    box->hide = false;
    box->addText(caption.data());
    gmodbusBoxesFont(*box, XCDriverControlFont::Normal, XCDriverControlFont::Left);
    return box;
}

XCDriverControl* TextViewDigitalVariablesBoxCreator::createFamilyBox(const XCWString& caption,
                                                                     const VariableModbusFamily& family,
                                                                     const DigitalRowEntryList& entries) {
    // Entries keep their order. When no family name matches, the list stays empty and boxOf
    // answers null.
    VariableRecordList kept;
    for (const DigitalRowEntry& entry : entries)
        if (entry.family == family.getName())
            kept.push_back(entry.record);
    return boxOf(caption, kept);
}

XCDriverControl* TextViewDigitalVariablesBoxCreator::createBox(const XCWString& caption,
                                                               const DigitalRowEntryList& entries) {
    VariableRecordList kept;
    for (const DigitalRowEntry& entry : entries)
        kept.push_back(entry.record);
    return boxOf(caption, kept);
}

// ------------------------------------------------------------------- rows

SelectionTypeSet selectionTypesFromText(const XCString& text) {
    const int length = text.length();
    // At most 34 characters count. A longer text is cut on the right, so its 34th character
    // becomes bit 0; an empty text gives an empty set.
    const int n = length <= 33 ? length : 34;
    SelectionTypeSet set;
    for (int k = 0; k < n; ++k) {
        const char c = text.data()[k];
        if (c == '1')
            set.set(static_cast<unsigned>(n - 1 - k));
        else if (c != '0')
            throw std::invalid_argument("selection types: a character other than 0 or 1");
    }
    return set;
}

// Used both when the widgets are made and when limits are applied, so a widget and its limits
// refer to the same variable. In column 0 a variable without phase is shown only when there is no
// L1.
VariableModbus* VariableRowContext::selectPhaseVariable(int column, const FamilyPhaseVariables& variables) {
    switch (column) {
    case 0:
        return variables.getVariableL1() != nullptr ? variables.getVariableL1() : variables.getVariableNone();
    case 1:
        return variables.getVariableL2();
    case 2:
        return variables.getVariableL3();
    case 3:
        return variables.getVariableIII();
    default:
        return nullptr;
    }
}

VariableRowControls VariableRowContext::createVariableRow(int first, int last,
                                                          const std::vector<XCDriverControl::XCText>& texts,
                                                          const FamilyPhaseVariables& variables) {
    VariableRowControls row;
    row.variables = variables;
    const XCWString units = variables.getUnits();
    XCWString unitText;
    // With a column range outside 0 to 3 the row gets no weights or values, and only its label is
    // laid out.
    if (first >= 0 && last < GmodbusBoxes_kColumns) {
        for (int column = first; column <= last; ++column) {
            VariableModbus* v = selectPhaseVariable(column, variables);
            // The weight is added even for a column without variable. Weights, values and forces
            // thus stay equally long, and a missing L2 does not shift L3 into its place.
            row.weights.push_back(1);
            if (v == nullptr) {
                row.values.emplace_back();
                row.forces.emplace_back();
                continue;
            }
            // The id is written whole, however long the names are.
            XCWString id = deviceName;
            id += L".";
            id += v->getName();
            std::unique_ptr<XCDriverControlValue> value(new XCDriverControlValue());
            gmodbusBoxesFont(*value, XCDriverControlFont::Bold, XCDriverControlFont::Right);
            // Throws on a character other than 0 or 1, which ends the building of the whole row;
            // the widget just made is freed by its unique_ptr.
            const SelectionTypeSet types = selectionTypesFromText(v->getFlags());
            // The factor passed on is the difference between the stored and the displayed one: 3
            // and 0 give 3, equal factors give 0.
            value->setVariableWithBase(id.data(), types, v->getUnitsFactor() - v->getDisplayUnitsFactor(),
                                       v->getDisplayDecimals(), 10);
            row.values.emplace_back(value.release());
            // Bit 3 is the fourth character from the right, so flags "1000" give a force widget
            // and "0111" do not. The widget addresses the same id as the value beside it.
            if (types.test(GmodbusBoxes_kForcedBit)) {
                std::unique_ptr<XCDriverControlForceValues> force(new XCDriverControlForceValues());
                force->addText(gmodbusBoxesTextId(GmodbusBoxes_kForceCaption).data());
                gmodbusBoxesFont(*force, XCDriverControlFont::Normal, XCDriverControlFont::Center);
                force->addVariable(id.data(), 0.0, false);
                row.forces.emplace_back(force.release());
            } else {
                row.forces.emplace_back();
            }
            // The first column that yields a unit text decides for the whole row; later columns
            // are asked only while the text is still empty.
            if (unitText.isEmpty())
                formatUnitText(unitText, v->getUnit(), v->getDisplayUnitsFactor());
        }
    }
    std::unique_ptr<XCDriverControlLabel> label(new XCDriverControlLabel());
    gmodbusBoxesFont(*label, XCDriverControlFont::Normal, XCDriverControlFont::Left);
    // The unit suffix shows the variables' own unit text; when they have
    // none, the row's units (a custom or family unit) rather than an empty
    // pair of parentheses.
    const XCWString shown = !unitText.isEmpty() ? unitText : units;
    XCWString suffix;
    // The text that would be shown must itself count as units. If the row's units are accepted but
    // a non-empty variable unit text is refused, no suffix appears.
    if ((application.hasUnits(units) || application.hasUnits(unitText)) && application.hasUnits(shown)) {
        suffix = L" (";
        suffix += shown;
        suffix += L")";
    }
    const Domain::GenericModbus::VariableModbusFamilyCustomInformation custom =
        variables.getCustomInformation();
    // A custom text replaces all the given texts, including an order number. The unit suffix is
    // still added after it.
    if (custom.isCustomised()) {
        label->addText(custom.getText().data());
    } else {
        for (const XCDriverControl::XCText& text : texts)
            label->addTextCopy(text);
    }
    if (!suffix.isEmpty())
        label->addText(suffix.data());
    row.label = std::move(label);
    return row;
}

// Rows follow the order of the group's families. A family is passed over when its caption data is
// invalid or the layout finds no variables of the type for it, so the result can be empty.
std::vector<VariableRowControls> FamilyRowsCreator::createRows(const VariableModbusFamilyGroup& group,
                                                               const XCWString& type,
                                                               const VariableModbusList& variables) {
    std::vector<VariableRowControls> rows;
    VariableRowContext context(deviceName, application);
    for (const VariableModbusFamily& family : group.getFamilies()) {
        const FamilyVariableData data = translator.translate(family);
        if (!data.valid)
            continue;
        const FamilyPhaseVariables phases = layout.getFamilyRowByType(family, type, variables);
        if (!phases.hasVariables())
            continue;
        rows.push_back(context.createVariableRow(data.firstKind, data.lastKind, data.texts, phases));
    }
    return rows;
}

std::vector<VariableRowControls> IndexedFamilyRowsCreator::createRows(const VariableModbusFamilyGroup& group,
                                                                      const XCWString& type,
                                                                      const VariableModbusList& variables) {
    std::vector<VariableRowControls> rows;
    // Must come before front() below, which needs at least one family.
    if (group.getFamilies().empty() || variables.empty())
        return rows;
    VariableRowContext context(deviceName, application);
    const VariableModbusFamily family = group.getFamilies().front();
    // The highest order is taken over all variables passed in, whatever their family or type, so
    // the loop may try numbers that have no row. Orders 2 and 5 make it run from 1 to 5, and 1, 3
    // and 4 are skipped if they have no variables. An order below 1 never gets a row.
    int highest = 0;
    for (const VariableModbus* variable : variables)
        highest = std::max(highest, static_cast<int>(variable->getMetaData().getOrder()));
    for (int order = 1; order <= highest; ++order) {
        FamilyVariableData data = translator.translate(family, order);
        if (!data.valid)
            continue;
        const FamilyPhaseVariables phases = layout.getFamilyRowByOrderAndType(family, type, order, variables);
        if (!phases.hasVariables())
            continue;
        // Here the row is named by the first listed variable with this family and order, and that
        // text replaces both the family text and the number. If none matches, the translated texts
        // stay.
        if (!family.getShowFamilyTextName()) {
            for (const VariableModbus* variable : variables) {
                if (variable->getMetaData().getFamily() == family.getName() &&
                    variable->getMetaData().getOrder() == order) {
                    data.texts.clear();
                    data.texts.emplace_back(variable->getText().data());
                    break;
                }
            }
        }
        rows.push_back(context.createVariableRow(data.firstKind, data.lastKind, data.texts, phases));
    }
    return rows;
}

// Empties the row of its widgets but leaves row.variables, which the caller still reads
// afterwards.
std::unique_ptr<XCDriverLayout> VariableRowLayoutCreator::create(VariableRowControls& row,
                                                                 const XCDriverLayoutMetrics* metrics,
                                                                 std::vector<XCDriverControl*>& values) {
    int weightSum = 0;
    for (int weight : row.weights)
        weightSum += weight;
    const int a = row.label ? 2 : 1;
    // The label counts as two parts beside the weights. Four weights of 1 give 100 / 6 = 16 per
    // value, and the label takes the rest, 100 - 64 = 36, which absorbs the rounding. Without a
    // label the unit is 100 / 5 = 20. Since a is at least 1, the divisor is not zero even for a
    // row without weights.
    const int unit = 100 / (a + weightSum);
    std::unique_ptr<XCDriverLayout> layout(new XCDriverLayoutHorizontal(metrics));
    layout->addGap(kSizeSymbol0);
    if (row.label)
        layout->addControl(row.label.release(), 100 - weightSum * unit, true);
    const bool paired = row.values.size() == row.forces.size();
    for (size_t j = 0; j < row.weights.size(); ++j) {
        layout->addGap(kSizeSymbol1);
        const int share = unit * row.weights[j];
        XCDriverControl* value = j < row.values.size() ? row.values[j].get() : nullptr;
        // Nulls are recorded too, so that an index in values remains a column number. The pointer
        // is taken before release() hands the widget to the layout, which owns it from then on.
        values.push_back(value);
        if (value == nullptr) {
            // An empty column becomes a gap of the same share, keeping the columns of successive
            // rows aligned.
            layout->addGap(share);
        } else if (!paired || !row.forces[j]) {
            layout->addControl(row.values[j].release(), share, true);
        } else {
            // Value and force button each take half of the column, so the column's share of the
            // row is the same with or without a button.
            std::unique_ptr<XCDriverLayout> pair(new XCDriverLayoutHorizontal(metrics));
            pair->addControl(row.values[j].release(), 50, true);
            pair->addGap(kSizeSymbol0);
            pair->addControl(row.forces[j].release(), 50, true);
            std::unique_ptr<XCDriverLayout> column(new XCDriverLayoutVertical(metrics));
            column->addOwnedLayout(pair.release(), 100);
            layout->addOwnedLayout(column.release(), share);
        }
    }
    layout->addGap(kSizeSymbol0);
    return layout;
}

// ------------------------------------------------------ family group boxes

std::vector<FamilyGroupRowsBox> TextViewFamilyGroupVariablesBoxLayoutCreator::create(
    const VariableModbusFamilyGroup& group, const XCWString& type, const VariableModbusList& variables,
    const XCDriverLayoutMetrics* metrics) {
    // At least 1, because the value is the divisor of the modulo below.
    const int maxRows = std::max(1, layout.getMaxRowsPerBox(group, type));
    std::vector<VariableRowControls> rows;
    // A group with its own tab is listed by order number of its first family; any other group gets
    // one row per family.
    if (layout.hasFamilyGroupTab(group)) {
        IndexedFamilyRowsCreator creator(deviceName, translator, application, layout);
        rows = creator.createRows(group, type, variables);
    } else {
        FamilyRowsCreator creator(deviceName, translator, application, layout);
        rows = creator.createRows(group, type, variables);
    }
    const XCWString caption = group.getText();
    std::vector<FamilyGroupRowsBox> boxes;
    if (rows.empty()) {
        // A box without rows: the column keeps an empty place for it.
        boxes.emplace_back();
        boxes.back().caption = caption;
        return boxes;
    }
    VariableRowLayoutCreator rowLayout;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Opens a box at every multiple of maxRows: 7 rows with a maximum of 3 give boxes of 3, 3
        // and 1. Index 0 also matches, so boxes.back() exists when the first row is added.
        if (i % static_cast<size_t>(maxRows) == 0) {
            boxes.emplace_back();
            boxes.back().caption = caption;
        }
        FamilyGroupRow row;
        row.layout = rowLayout.create(rows[i], metrics, row.values);
        row.variables = rows[i].variables;
        boxes.back().rows.push_back(std::move(row));
    }
    return boxes;
}

std::vector<VariablesBox> TextViewVariablesBoxCreator::createBoxes(const VariableModbusFamilyGroup& group,
                                                                   const XCWString& type,
                                                                   const VariableModbusList& variables) {
    const XCDriverLayoutMetrics* metrics = creator.getLayoutMetrics();
    std::vector<FamilyGroupRowsBox> rowBoxes = boxLayout.create(group, type, variables, metrics);
    std::vector<VariablesBox> out;
    for (FamilyGroupRowsBox& rowBox : rowBoxes) {
        // Starts true and is cleared by the first row that lacks a value without phase. A box
        // without rows therefore counts as phaseless.
        bool phaseless = true;
        for (FamilyGroupRow& row : rowBox.rows) {
            // Each value widget gets the limits configured for its own
            // variable.
            for (size_t column = 0; column < row.values.size(); ++column) {
                VariableModbus* v =
                    VariableRowContext::selectPhaseVariable(static_cast<int>(column), row.variables);
                // Either side can be null: the widget for an empty column, the variable for a
                // phase the family lacks. The variable's bare name is passed here, without the
                // device prefix used in the widget's id.
                if (row.values[column] != nullptr && v != nullptr) {
                    std::vector<XCDriverControl*> widgets{row.values[column]};
                    creator.applyLimits(widgets, v->getName());
                }
            }
            if (!row.variables.hasVariableWithoutPhase())
                phaseless = false;
        }
        // Releasing the row layouts comes after the limits, since the widget pointers used above
        // belong to those layouts. From here the raw pointers go to buildLayoutsBox, which is
        // called even when the list is empty.
        std::vector<XCDriverLayout*> layouts;
        for (FamilyGroupRow& row : rowBox.rows)
            if (row.layout)
                layouts.push_back(row.layout.release());
        VariablesBox box;
        box.box.reset(creator.buildLayoutsBox(rowBox.caption.data(), layouts, false, 0, true));
        box.phaseless = phaseless;
        out.push_back(std::move(box));
    }
    return out;
}

} // namespace XCUsrGMODBUS
