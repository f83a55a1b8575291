/*
 * Expands a compact row layout into table variables, block by block, row by row and number by
 * number. Each pass derives the name, description, table code and record code of one variable from
 * the block index and the row, then adds the variable and sets its flags. The block prefix is
 * formed in transducerVariableName alone.
 */
#include "drivers/panel_meters/TransducerModuleTable.h"

#include "drivers/framework/DataFileKinds.h"

#include <cstdio>
#include <cwchar>

#include "foundation/text/XCStringT.h"
#include "model/tables/BuilderParts.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int32_t kTransducerModuleText = 34868;

} // namespace

void transducerVariableName(wchar_t* out, size_t size, uint32_t block, const wchar_t* name) {
    if (block == 0)
        std::swprintf(out, size, L"%ls", name);
    else
        std::swprintf(out, size, L"M%02u%ls", block, name);
}

void addTransducerBlocks(XCDriverVars& table, const TransducerBlocks& layout) {
    // The user unit is looked up once, before any variable is added.
    const int32_t celsius = getUserUnitCode(XCWString(L"\u00B0C"));
    for (uint32_t b = 0; b < layout.blocks; ++b) {
        for (size_t r = 0; r < layout.rowCount; ++r) {
            const TransducerRow& row = layout.rows[r];
            for (uint32_t i = 0; i < row.count; ++i) {
                const uint32_t offset = row.offset + i;
                const int32_t number = static_cast<int32_t>(i + 1);
                wchar_t name[32];
                // A row of one keeps its bare name. In longer rows the number goes on before the
                // block prefix: AI with i = 4 in block 3 becomes AI5, then M03AI5.
                if (row.count > 1) {
                    wchar_t numbered[24];
                    std::swprintf(numbered, 24, L"%ls%d", row.name, number);
                    transducerVariableName(name, 32, b, numbered);
                } else {
                    transducerVariableName(name, 32, b, row.name);
                }
                TextDescription text;
                if (row.text == TransducerParam) {
                    text.param(row.textId, number);
                } else {
                    text.id(row.textId);
                    if (row.text == TransducerNumbered) {
                        char digits[16];
                        std::snprintf(digits, sizeof digits, "%d", number);
                        text.spaced(digits);
                    }
                }
                if (row.moduleSuffix && b > 0)
                    text.text(" ").param(kTransducerModuleText, static_cast<int32_t>(b));
                const int32_t stdType = row.stored ? 0 : XCDriverVars::kNotStored;
                // Stored rows need offsets below storedPerBlock, or their record codes would run
                // into the next block's. With storedPerBlock 10 and 32 blocks, block 31 and offset
                // 2 give 10 x 31 + 2 + 1 = 313, which the check below turns into 10 x 32 + 1 =
                // 321.
                int32_t stdCode =
                    row.stored ? static_cast<int32_t>(layout.storedPerBlock * b + offset + 1) : 0;
                // 313 is the record date's code: the variable the blocks
                // would store under it takes the first code after them.
                if (stdCode == kDateVariable)
                    stdCode = static_cast<int32_t>(layout.storedPerBlock * layout.blocks + 1);
                XCVSVariable* v = table.addVariable(
                    layout.codesPerBlock * b + offset, name, text.c_str(), row.type, row.aggregation,
                    row.unit == kTransducerCelsius ? celsius : row.unit, 0, row.decimals, stdType, stdCode);
                // A variable the table does not add is passed over, and the rest of the layout is
                // still built.
                if (!v)
                    continue;
                if (row.stored)
                    v->setFlagBits(2, 4, 5, 6, -1);
                else
                    v->setFlagBits(2, 4, -1);
            }
        }
    }
}
