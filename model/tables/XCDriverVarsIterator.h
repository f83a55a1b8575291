#pragma once

#include <cstdint>

class XCDriverVars;
class XCVSVariable;

// A cursor over one family of related variables of a table: advancing
// changes one field of the current structured code and looks the new code
// up. The mode says which field:
//   1 valueType: the next present of valueType + 1 (always tried) up to 3;
//   2 phase: the next present of phase + 1 (always tried) up to 5;
//   3 tariff, 4 contractNumber, 5 balance, 6 sample, 7 cardinal: the next
//     value only;
//   any other mode: advancing ends the iteration.
// A field that would pass the largest value of its bits ends the iteration
// instead of wrapping to 0. The iterator stays valid while the variable it
// stands on is in the table.
class XCDriverVarsIterator {
public:
    // No table, no current variable, mode -1.
    XCDriverVarsIterator();
    // The end position of a table.
    explicit XCDriverVarsIterator(XCDriverVars* table);
    XCDriverVarsIterator(int32_t mode, XCDriverVars* table, XCVSVariable* current);
    XCDriverVarsIterator(const XCDriverVarsIterator& other) = default;
    XCDriverVarsIterator& operator=(const XCDriverVarsIterator& other) = default;

    // Stands on the variable of the code (none when absent).
    void initByCode(XCDriverVars* table, int32_t mode, uint32_t code);
    // Stands on the structured code of the fields, every other field 0; the
    // modes 0, 8 and -1 start at the end.
    void initByFields(XCDriverVars* table, int32_t mode, int32_t family, int32_t valueType, int32_t phase,
                      int32_t balance);
    void initByFieldsAlt(XCDriverVars* table, int32_t mode, int32_t family, int32_t phase, int32_t balance,
                         int32_t tariff, int32_t contractNumber, int32_t sample);
    // Mode 7 (cardinal), always looked up.
    void initByFieldsMode7(XCDriverVars* table, int32_t family, int32_t cardinal, int32_t sample,
                           int32_t phase, int32_t valueType);
    void initByFieldsMode7Alt(XCDriverVars* table, int32_t family, int32_t cardinal, int32_t contractNumber,
                              int32_t sample, int32_t phase, int32_t valueType);

    // The current variable, null at the end.
    XCVSVariable* operator*() const { return m_current; }
    // Same table, and both at the end or both on the same code in the same
    // mode.
    bool operator==(const XCDriverVarsIterator& other) const;
    bool operator!=(const XCDriverVarsIterator& other) const { return !(*this == other); }
    // Advances; nothing at the end.
    XCDriverVarsIterator& operator++();
    // Advances and gives the position before.
    XCDriverVarsIterator postIncrement();
    void setMode(int32_t mode) { m_mode = mode; }
    int32_t getMode() const { return m_mode; }

private:
    void lookUp(XCDriverVars* table, int32_t mode, uint32_t code);

    XCVSVariable* m_current;
    XCDriverVars* m_table;
    int32_t m_mode;
};
