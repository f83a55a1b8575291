/*
 * Walks related variables by unpacking the current variable's code, raising the field the mode
 * selects, and looking the repacked code up in the table. The initialisers set table, mode and
 * current variable together, and the operators work from that state. A null current variable is
 * the end position, so a failed lookup and a finished walk look the same to the caller.
 */
#include "model/tables/XCDriverVarsIterator.h"

#include "model/tables/XCDriverVars.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

XCDriverVarsIterator::XCDriverVarsIterator() : m_current(nullptr), m_table(nullptr), m_mode(-1) {}

XCDriverVarsIterator::XCDriverVarsIterator(XCDriverVars* table)
    : m_current(nullptr), m_table(table), m_mode(-1) {}

XCDriverVarsIterator::XCDriverVarsIterator(int32_t mode, XCDriverVars* table, XCVSVariable* current)
    : m_current(current), m_table(table), m_mode(mode) {}

void XCDriverVarsIterator::lookUp(XCDriverVars* table, int32_t mode, uint32_t code) {
    m_table = table;
    m_mode = mode;
    // A null table leaves the iterator at the end instead of being called.
    m_current = table ? table->getVariable(code) : nullptr;
}

void XCDriverVarsIterator::initByCode(XCDriverVars* table, int32_t mode, uint32_t code) {
    lookUp(table, mode, code);
}

namespace {

// Modes for which operator++ has no field to vary; the field initialisers then skip the lookup and
// stand at the end.
bool startsAtEnd(int32_t mode) {
    return mode == 0 || mode == 8 || mode == -1;
}

} // namespace

void XCDriverVarsIterator::initByFields(XCDriverVars* table, int32_t mode, int32_t family, int32_t valueType,
                                        int32_t phase, int32_t balance) {
    if (startsAtEnd(mode)) {
        m_table = table;
        m_mode = mode;
        m_current = nullptr;
        return;
    }
    // The packing order differs from this parameter list: valueType comes first and family last.
    lookUp(table, mode, packStructuredCode(valueType, phase, 0, 0, balance, 0, 0, family));
}

void XCDriverVarsIterator::initByFieldsAlt(XCDriverVars* table, int32_t mode, int32_t family, int32_t phase,
                                           int32_t balance, int32_t tariff, int32_t contractNumber,
                                           int32_t sample) {
    if (startsAtEnd(mode)) {
        m_table = table;
        m_mode = mode;
        m_current = nullptr;
        return;
    }
    lookUp(table, mode, packStructuredCode(0, phase, tariff, contractNumber, balance, sample, 0, family));
}

void XCDriverVarsIterator::initByFieldsMode7(XCDriverVars* table, int32_t family, int32_t cardinal,
                                             int32_t sample, int32_t phase, int32_t valueType) {
    // No startsAtEnd check is needed, since the mode is fixed at 7.
    lookUp(table, 7, packStructuredCode(valueType, phase, 0, 0, 0, sample, cardinal, family));
}

void XCDriverVarsIterator::initByFieldsMode7Alt(XCDriverVars* table, int32_t family, int32_t cardinal,
                                                int32_t contractNumber, int32_t sample, int32_t phase,
                                                int32_t valueType) {
    lookUp(table, 7, packStructuredCode(valueType, phase, 0, contractNumber, 0, sample, cardinal, family));
}

bool XCDriverVarsIterator::operator==(const XCDriverVarsIterator& other) const {
    if (m_table != other.m_table)
        return false;
    // Settled before the codes are read, because either pointer may be null here. The mode is not
    // compared, so two end positions of one table are equal even if their modes differ.
    if (!m_current || !other.m_current)
        return !m_current && !other.m_current;
    return m_mode == other.m_mode && m_current->getCode() == other.m_current->getCode();
}

namespace {

uint32_t pack(const VariableCodeFields& f) {
    return packStructuredCode(f.valueType, f.phase, f.tariff, f.contractNumber, f.balance, f.sample,
                              f.cardinal, f.family);
}

} // namespace

XCDriverVarsIterator& XCDriverVarsIterator::operator++() {
    if (!m_current)
        return *this;
    // The code must be read before m_current is cleared. From then on, every return without a
    // match leaves the iterator at the end.
    VariableCodeFields f = unpackVariableCode(m_current->getCode());
    m_current = nullptr;
    if (!m_table)
        return *this;

    // The field the mode varies, the largest value of its bits and how far
    // absent values are skipped (only the next value for the modes that do
    // not skip).
    int32_t* field = nullptr;
    int32_t largest = 0;
    int32_t searchLimit = 0;
    switch (m_mode) {
    case 1:
        field = &f.valueType, largest = 3, searchLimit = 3;
        break;
    case 2:
        field = &f.phase, largest = 7, searchLimit = 5;
        break;
    case 3:
        field = &f.tariff, largest = 15;
        break;
    case 4:
        field = &f.contractNumber, largest = 7;
        break;
    case 5:
        field = &f.balance, largest = 1;
        break;
    case 6:
        field = &f.sample, largest = 3;
        break;
    case 7:
        field = &f.cardinal, largest = 127;
        break;
    default:
        return *this;
    }
    const int32_t start = *field + 1;
    // Worked case for mode 2: from phase 2 the candidates are 3, 4 and 5; from phase 5 just 6 is
    // tried; from phase 7 the start is 8, above 7, so nothing is looked up.
    for (int32_t candidate = start; candidate <= largest; ++candidate) {
        // The first candidate is exempt from the limit. With searchLimit 0, as in modes 3 to 7,
        // tariff 4 tries 5 and then stops.
        if (candidate != start && candidate > searchLimit)
            break;
        *field = candidate;
        if (XCVSVariable* next = m_table->getVariable(pack(f))) {
            m_current = next;
            break;
        }
    }
    return *this;
}

XCDriverVarsIterator XCDriverVarsIterator::postIncrement() {
    XCDriverVarsIterator before(*this);
    ++*this;
    return before;
}
