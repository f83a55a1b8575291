/*
 * Builds a grid of check boxes from the driver's variables. The constructor sizes the base grid,
 * fills it phase by phase, and notes the name of every selectable variable in a parallel grid of
 * names. The row totals are made from those names, so they come last. The cells are raw pointers
 * that the destructor leaves alone; a caller that places none of them calls deleteCells.
 */
#include "views/framework/XCMatrix.h"

#include <cstdio>

#include "drivers/framework/XCDriver.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/packVariableCode.h"
#include "views/framework/XCDriverControlCheck.h"

namespace {

// The variable's flags as a selection-type set.
SelectionTypeSet matrixSelectionTypes(const VariableInfo& info) {
    // Flags 0 to 31 go to low, 32 and 33 to high: flag 33 becomes bit 1 of high.
    uint32_t low = 0;
    uint32_t high = 0;
    for (unsigned bit = 0; bit < 32; ++bit) {
        if (info.flags.test(bit))
            low |= 1u << bit;
    }
    for (unsigned bit = 32; bit < 34; ++bit) {
        if (info.flags.test(bit))
            high |= 1u << (bit - 32);
    }
    return SelectionTypeSet(low, high);
}

} // namespace

XCCheckMatrix::XCCheckMatrix(XCDriver& driver, const XCCheckSelectionContext& context,
                             const std::vector<XCMatrixKindEntry>& kinds, int codeField, bool withTotal,
                             int phaseMode, int harmonics)
    : XCMatrix<XCDriverControlCheck*>(static_cast<int>(kinds.size()) * (harmonics == 0 ? 1 : harmonics) + 1,
                                      (phaseMode == 30 ? 3 : 1) + (withTotal ? 1 : 0)) {
    const int phases = phaseMode == 30 ? 3 : 1;
    const int orders = harmonics == 0 ? 1 : harmonics;
    const int rowsOfKinds = static_cast<int>(kinds.size()) * orders;
    // The names of the selectable variables per row and phase, for the row
    // totals.
    XCMatrix<const wchar_t*> names(rowCount, columnCount);
    std::vector<XCWString> nameStore;
    // names keeps pointers into these strings, so the vector must not reallocate while it grows;
    // one place per cell is enough.
    nameStore.reserve(static_cast<size_t>(rowsOfKinds * phases));
    for (int phase = 1; phase <= phases; ++phase) {
        const int column = withTotal ? phase : phase - 1;
        XCDriverControlCheck* header = new XCDriverControlCheck();
        wchar_t caption[16];
        std::swprintf(caption, 16, L"L%d", phase);
        header->addText(caption);
        header->isMulti = true;
        put(0, column, header);
        for (size_t j = 0; j < kinds.size(); ++j) {
            for (int order = 1; order <= orders; ++order) {
                const uint32_t code =
                    packVariableCodeAlt(kinds[j].kind, codeField, phase, 0, harmonics != 0 ? order : 0, 0);
                // The code passes through int32_t, so one with its top bit set is sign-extended.
                const XCDriver::VariableHandle handle =
                    static_cast<XCDriver::VariableHandle>(static_cast<int64_t>(static_cast<int32_t>(code)));
                VariableInfo info;
                // A variable the driver lacks or has disabled leaves its cell null, so readers of
                // the grid must expect null.
                if (!driver.isVariableEnabledByHandle(handle) ||
                    !driver.getVariableInfoByHandle(handle, info))
                    continue;
                // Row 0 is the header: with 3 orders, j = 1 and order = 2 give row 5.
                const int row = static_cast<int>(j) * orders + order;
                XCDriverControlCheck* cell = new XCDriverControlCheck();
                put(row, column, cell);
                if (matrixSelectionTypes(info).meets(context.selectionTypes) && info.name) {
                    cell->addVariable(info.name);
                    header->addVariable(info.name);
                    cell->enabled = true;
                    nameStore.emplace_back(info.name);
                    names.put(row, column, nameStore.back().data());
                } else {
                    cell->enabled = false;
                }
            }
        }
    }
    if (!withTotal)
        return;
    for (int row = 1; row <= rowsOfKinds; ++row) {
        XCDriverControlCheck* total = new XCDriverControlCheck();
        total->isMulti = true;
        total->checkedImageId = context.checkedImageId;
        total->uncheckedImageId = context.uncheckedImageId;
        for (int column = 1; column < columnCount; ++column) {
            if (const wchar_t* name = names.at(row, column))
                total->addVariable(name);
        }
        // A total needs at least two variables; with a single phase it is therefore disabled.
        total->enabled = total->getVariables().size() > 1;
        put(row, 0, total);
    }
}

XCCheckMatrix::~XCCheckMatrix() = default;

// Not for cells already handed to a layout. Nulling them makes a second call harmless.
void XCCheckMatrix::deleteCells() {
    for (std::vector<XCDriverControlCheck*>& row : rows) {
        for (XCDriverControlCheck*& cell : row) {
            delete cell;
            cell = nullptr;
        }
    }
}
