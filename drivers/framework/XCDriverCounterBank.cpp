#include "drivers/framework/XCDriverCounterBank.h"

#include <cmath>
#include <cwchar>

#include "datafiles/XCStdFile.h"
#include "drivers/framework/XCDriverDevice.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/Rounding.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCVSValueInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableFlow.h"

namespace {

int counterBankInt(const XmlNode* node, const wchar_t* path, const wchar_t* fallback) {
    return static_cast<int>(std::wcstol(childTextOr(node, path, fallback).data(), nullptr, 10));
}

double counterBankFactor(const XmlNode* node) {
    return node ? std::wcstod(childTextOr(node, L"factor", L"1.0").data(), nullptr) : 1.0;
}

void setVariableUnit(XCVSVariable* variable, const XCWString& unit) {
    if (XCVSValueInfo* info = variable->getValueInfo())
        info->setUnits(getUserUnitCode(unit));
}

} // namespace

XCDriverCounterBank::XCDriverCounterBank(const Layout& layout)
    : m_layout(layout), m_counters(static_cast<size_t>(layout.counters)),
      m_flows(static_cast<size_t>(layout.counters)), m_inputTexts(static_cast<size_t>(layout.inputs)) {}

XCString XCDriverCounterBank::literalText(const XCWString& own) {
    // Built here rather than by the text helpers, which take a text that
    // looks like a text element or id as one: a configured description is
    // always a literal.
    XCString utf8;
    wideToUtf8(utf8, own);
    XCString escaped;
    escapeXmlUtf8(escaped, utf8);
    XCString text("<textStr>");
    text.append(escaped);
    text.append("</textStr>");
    return text;
}

void XCDriverCounterBank::describe(XCVSVariable* variable, const XCWString& own, const char* numbered) {
    if (!variable)
        return;
    if (own.isEmpty())
        variable->setDescriptionText(numbered);
    else
        variable->setDescriptionText(literalText(own).data());
}

void XCDriverCounterBank::load(XCDriverDevice& device, const XmlNode* element) {
    for (int n = 1; n <= m_layout.counters; ++n) {
        const XmlNode* c = findNumberedNode(element, L"counters/counter?num=%d?", n);
        CounterConfig& counter = m_counters[n - 1];
        counter.description = childTextOr(c, L"description");
        counter.unit = childTextOr(c, L"unit");
        counter.factor = counterBankFactor(c);
        if (XCVSVariable* v = device.findVariableByCode(m_layout.firstCounter + n - 1)) {
            describe(v, counter.description, TextDescription().param(32065, n).c_str());
            setVariableUnit(v, counter.unit);
        }
    }
    for (int n = 1; n <= m_layout.counters; ++n) {
        const XmlNode* f = findNumberedNode(element, L"flows/flow?num=%d?", n);
        FlowConfig& flow = m_flows[n - 1];
        flow.description = childTextOr(f, L"description");
        flow.unit = childTextOr(f, L"unit");
        flow.factor = counterBankFactor(f);
        flow.time = f ? counterBankInt(f, L"time", L"60") : 60;
        flow.enabled = f && childTextOr(f, L"enabled") == XCWString(L"T");
        flow.window = f ? counterBankInt(f, L"window", L"30") : 30;
        if (flow.window < 1 || flow.window > 900)
            flow.window = 30;
        if (XCVSVariable* v = device.findVariableByCode(m_layout.firstFlow + n - 1)) {
            describe(v, flow.description, TextDescription().param(34204, n).c_str());
            setVariableUnit(v, flow.unit);
            v->setEnabled(flow.enabled);
            if (XCVSVariableFlow* rate = dynamic_cast<XCVSVariableFlow*>(v))
                rate->configure(flow.time, kCounterMaximum, kRolloverThreshold, flow.window);
        }
    }
    wchar_t inputPath[96];
    std::swprintf(inputPath, 96, L"%ls/%ls?num=%%d?", m_layout.inputList, m_layout.inputElement);
    for (int n = 1; n <= m_layout.inputs; ++n) {
        const XmlNode* input = findNumberedNode(element, inputPath, n);
        m_inputTexts[n - 1] = childTextOr(input, L"description");
        describe(device.findVariableByCode(m_layout.firstInput + n - 1), m_inputTexts[n - 1],
                 TextDescription().param(572, n).c_str());
    }
}

void XCDriverCounterBank::save(XmlNode* element) const {
    for (const wchar_t* list : {L"flows", L"counters", m_layout.inputList})
        element->removeChildren(list);
    XmlNode* flowList = element->addChild(L"flows");
    XmlNode* counterList = element->addChild(L"counters");
    XmlNode* inputList = element->addChild(m_layout.inputList);
    wchar_t number[64];
    for (int n = 1; n <= m_layout.counters; ++n) {
        const FlowConfig& f = m_flows[n - 1];
        XmlNode* flow = flowList->addChild(L"flow");
        flow->setChildInt(L"num", n);
        flow->setChildText(L"enabled", f.enabled ? L"T" : L"F");
        flow->setChildText(L"description", f.description);
        flow->setChildText(L"unit", f.unit);
        std::swprintf(number, 64, L"%f", f.factor);
        flow->setChildText(L"factor", number);
        flow->setChildInt(L"time", f.time);
        flow->setChildInt(L"window", f.window);
        const CounterConfig& c = m_counters[n - 1];
        XmlNode* counter = counterList->addChild(L"counter");
        counter->setChildInt(L"num", n);
        counter->setChildText(L"description", c.description);
        counter->setChildText(L"unit", c.unit);
        std::swprintf(number, 64, L"%f", c.factor);
        counter->setChildText(L"factor", number);
    }
    for (int n = 1; n <= m_layout.inputs; ++n) {
        XmlNode* input = inputList->addChild(m_layout.inputElement);
        input->setChildInt(L"num", n);
        input->setChildText(L"description", m_inputTexts[n - 1]);
    }
}

void XCDriverCounterBank::applyUnits(XCDriverDevice& device, const XmlNode* units) const {
    if (!units)
        return;
    struct Group {
        const wchar_t* path;
        uint32_t first;
    };
    for (const Group& g :
         {Group{L"unit?name=C1?", m_layout.firstCounter}, Group{L"unit?name=F1?", m_layout.firstFlow}}) {
        const XmlNode* unit = units->findNode(g.path);
        if (!unit)
            continue;
        const int32_t factor = counterBankInt(unit, L"factor", L"500");
        const int32_t decimals = counterBankInt(unit, L"decimals", L"500");
        for (int n = 0; n < m_layout.counters; ++n)
            if (XCVSVariable* v = device.findVariableByCode(g.first + static_cast<uint32_t>(n)))
                v->setDisplayFormat(factor, decimals);
    }
}

bool XCDriverCounterBank::liveFactor(uint32_t code, double& factor) const {
    const uint32_t count = static_cast<uint32_t>(m_layout.counters);
    if (code >= m_layout.firstCounter && code < m_layout.firstCounter + count) {
        factor = m_counters[code - m_layout.firstCounter].factor;
        return true;
    }
    if (code >= m_layout.firstFlow && code < m_layout.firstFlow + count) {
        factor = m_flows[code - m_layout.firstFlow].factor;
        return true;
    }
    return false;
}

bool XCDriverCounterBank::readingFactor(uint32_t code, double& factor) const {
    const uint32_t count = static_cast<uint32_t>(m_layout.counters);
    for (uint32_t first : {m_layout.firstCounterBegin, m_layout.firstCounterEnd})
        if (code >= first && code < first + count) {
            factor = m_counters[code - first].factor;
            return true;
        }
    return false;
}

bool XCDriverCounterBank::factorDecimals(uint32_t code, int32_t& decimals) const {
    const uint32_t count = static_cast<uint32_t>(m_layout.counters);
    for (uint32_t first : {m_layout.firstCounter, m_layout.firstCounterBegin, m_layout.firstCounterEnd})
        if (code >= first && code < first + count) {
            decimals = countSignificantDecimals(m_counters[code - first].factor);
            return true;
        }
    if (code >= m_layout.firstFlow && code < m_layout.firstFlow + count) {
        decimals = countSignificantDecimals(m_flows[code - m_layout.firstFlow].factor);
        return true;
    }
    return false;
}

bool XCDriverCounterBank::scaledValue(XCDriverDevice& device, XCVSVariable* variable, XCValue& out) const {
    double factor = 1.0;
    if (variable == nullptr ||
        (!liveFactor(variable->getCode(), factor) && !readingFactor(variable->getCode(), factor)))
        return false;
    CSyncLock values(&device.getDriverMutex());
    values.lock(static_cast<uint32_t>(-1));
    double raw = 0.0;
    variable->getValueDouble(raw);
    out.setDouble(raw * factor);
    return true;
}

bool XCDriverCounterBank::parseCount(const XCWString& text, uint32_t& out) {
    if (text.isEmpty())
        return false;
    uint64_t value = 0;
    for (int i = 0; i < text.length(); ++i) {
        const wchar_t c = text.data()[i];
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
        if (value > 0xFFFFFFFFull)
            return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

void XCDriverCounterBank::resetFlowCountdowns() {
    for (FlowConfig& flow : m_flows)
        flow.countdown = 10;
}

void XCDriverCounterBank::feedFlows(XCDriverDevice& device) {
    for (int n = 1; n <= m_layout.counters; ++n) {
        XCVSVariable* flow = device.findVariableByCode(m_layout.firstFlow + n - 1);
        if (!flow || !flow->getEnabled())
            continue;
        if (--m_flows[n - 1].countdown > 0)
            continue;
        m_flows[n - 1].countdown = 10;
        XCVSVariable* counter = device.findVariableByCode(m_layout.firstCounter + n - 1);
        double raw = 0.0;
        if (counter && counter->getValueStatus() != 0) {
            counter->getValueDouble(raw);
            flow->setValueDoubleAlias(raw);
        }
    }
}

bool XCDriverCounterBank::increase(double previous, double current, double& out) {
    return RunningTotal::increment(previous, current, countRollover(), out);
}

RunningTotalRollover XCDriverCounterBank::countRollover() {
    return RunningTotalRollover{kCounterMaximum, 1.0, RunningTotalRollover::kFraction};
}

void XCDriverCounterBank::readHistory(XCDriverDevice& device, HistoryRecordSet& records,
                                      const std::vector<HistoryRecordSet::Requested>& requested,
                                      XCStdFile& file, int dateIndex, const XCDateTime& from,
                                      const XCDateTime& to, const XCTimeSpan& period, int first) const {
    const double periodSeconds = static_cast<double>(period.getTotalSeconds());
    const int count = m_layout.counters;
    const uint32_t ucount = static_cast<uint32_t>(count);

    // Per counter: its column and its running total of raw counts, which
    // starts from the last count before the first record read, in this
    // file or the files of up to kRunningTotalMonthsBack (11) months before.
    std::vector<int> indexes(static_cast<size_t>(count));
    std::vector<int> codes;
    for (int n = 0; n < count; ++n) {
        indexes[n] = file.findRecordVariable(m_layout.firstCounterStoreCode + n);
        codes.push_back(m_layout.firstCounterStoreCode + n);
    }
    XCDateTime firstDate;
    if (file.readRecord(first))
        file.getRecordDate(firstDate);
    const std::vector<double> before = device.stdReadingsBefore(file, first, firstDate, codes);
    std::vector<RunningTotal> totals(static_cast<size_t>(count), RunningTotal(countRollover()));
    for (int n = 0; n < count; ++n)
        totals[n].setReference(before[n]);

    std::vector<double> current(static_cast<size_t>(count));
    for (int i = first, recordTotal = file.recordCount(); i < recordTotal; ++i) {
        // An unreadable record lacks every reading: the references stay,
        // so the next record's increase covers both.
        if (!file.readRecord(i))
            continue;
        const XCDateTime time = XCDriverDevice::historyRowTime(file, dateIndex, period);
        if (time.isValid() && to <= time)
            break;
        std::vector<double> increments(static_cast<size_t>(count), NAN);
        std::vector<double> starts(static_cast<size_t>(count), NAN);
        for (int n = 0; n < count; ++n) {
            current[n] = indexes[n] >= 0 ? file.getRecordDouble(indexes[n]) : 0.0;
            if (indexes[n] < 0)
                continue;
            if (totals[n].hasReference())
                starts[n] = totals[n].reference();
            double increment = 0.0;
            if (totals[n].next(XCDriverDevice::stdRunningTotalReading(file, indexes[n]), increment))
                increments[n] = increment;
        }
        if (time.isValid() && from <= time) {
            HistoryRecordSet::Row* row = records.findOrInsertRecord(time);
            for (size_t k = 0; row && k < requested.size(); ++k) {
                const uint32_t code = requested[k].code;
                const int cell = requested[k].cell;
                if (code >= m_layout.firstCounter && code < m_layout.firstCounter + ucount) {
                    const uint32_t n = code - m_layout.firstCounter;
                    if (!std::isnan(increments[n]))
                        row->setDouble(cell, increments[n] * m_counters[n].factor);
                } else if (code >= m_layout.firstCounterBegin && code < m_layout.firstCounterBegin + ucount) {
                    const uint32_t n = code - m_layout.firstCounterBegin;
                    if (!std::isnan(starts[n]))
                        row->setDouble(cell, starts[n] * m_counters[n].factor);
                } else if (code >= m_layout.firstCounterEnd && code < m_layout.firstCounterEnd + ucount) {
                    const uint32_t n = code - m_layout.firstCounterEnd;
                    if (indexes[n] >= 0)
                        row->setDouble(cell, current[n] * m_counters[n].factor);
                } else if (code >= m_layout.firstFlow && code < m_layout.firstFlow + ucount) {
                    // A rate over the record's own period (the file's header
                    // 310), which stays right after the save period changed.
                    const uint32_t n = code - m_layout.firstFlow;
                    if (!std::isnan(increments[n]) && periodSeconds > 0)
                        row->setDouble(cell,
                                       increments[n] * m_flows[n].factor * m_flows[n].time / periodSeconds);
                }
            }
        }
    }
}
