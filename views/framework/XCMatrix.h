#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "selections/SelectionTypeSet.h"

class XCDriver;
class XCDriverControlCheck;

// A grid of rows, each a vector of elements. The matrix does not own its
// elements: destroying it frees the rows only.
template <class T> class XCMatrix {
public:
    XCMatrix(int rows, int columns) : rowCount(rows), columnCount(columns) {
        this->rows.assign(static_cast<size_t>(rows > 0 ? rows : 0),
                          std::vector<T>(static_cast<size_t>(columns > 0 ? columns : 0), T()));
    }
    virtual ~XCMatrix() = default;

    // The cell, or a default (null) value outside the grid.
    T at(int row, int column) const {
        if (row < 0 || column < 0 || row >= rowCount || column >= columnCount)
            return T();
        return rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    }
    void put(int row, int column, T value) {
        if (row >= 0 && column >= 0 && row < rowCount && column < columnCount)
            rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = value;
    }

    std::vector<std::vector<T>> rows;
    int32_t rowCount;
    int32_t columnCount;
};

// What a selection being built gives the check-box grid: the picture ids
// of the row totals and the selection types the selection offers.
struct XCCheckSelectionContext {
    XCWString checkedImageId;
    XCWString uncheckedImageId;
    SelectionTypeSet selectionTypes;
};

// One row kind of the grid: its first word is a variable kind code.
struct XCMatrixKindEntry {
    int32_t kind;
    int32_t reserved;
};

// The grid of check boxes of a selection: one row per kind (and harmonic
// order), one column per phase, with an optional total column 0; row 0
// holds the phase headers. The cells are new widgets that the caller hands
// to layouts; the grid owns none of them.
class XCCheckMatrix : public XCMatrix<XCDriverControlCheck*> {
public:
    // phaseMode 30 gives three phases, any other value one; harmonics 0
    // gives one row per kind.
    XCCheckMatrix(XCDriver& driver, const XCCheckSelectionContext& context,
                  const std::vector<XCMatrixKindEntry>& kinds, int codeField, bool withTotal, int phaseMode,
                  int harmonics);
    ~XCCheckMatrix() override;
    // Deletes every cell; for a caller that places none of them.
    void deleteCells();
};
