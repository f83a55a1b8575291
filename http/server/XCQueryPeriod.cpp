/*
 * Turns the begin, end, period and groupBy children of a query's root into checked values, or
 * stops at the first bad one with a reason text. read runs the date check first, gathers the texts
 * in one pass, and only then parses the dates and weighs them against each other under the
 * caller's flags. The date check keeps no state, so the dispatcher can also run it alone ahead of
 * a service.
 */
#include "http/server/XCQueryPeriod.h"

#include <cstddef>
#include <cstdint>

#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCProcessHttpRequest.h"

namespace {

const char* const kDateForm = "DDMMYYYY[hhmmss]";

XCString quoted(const char* name, const XCString& text) {
    XCString out(name);
    out += " '";
    out += text;
    out += "'";
    return out;
}

// The groupBy words read accepts.
const char* const kGroupByWords[] = {"DAY", "WEEK", "MONTH", "3MONTH", "YEAR", "USER", "AUTO"};
const size_t kGroupByWordCount = sizeof kGroupByWords / sizeof kGroupByWords[0];

bool isGroupByWord(const XCString& text) {
    for (const char* word : kGroupByWords)
        if (text.equals(word))
            return true;
    return false;
}

// "DAY, WEEK, ... or AUTO": every word taken, for the refusal.
XCString groupByWordList() {
    XCString out;
    for (size_t i = 0; i < kGroupByWordCount; ++i) {
        // The joint is chosen before its word: at i = 6 of seven words, 6 + 1 == 7 gives "YEAR,
        // USER or AUTO".
        if (i > 0)
            out += i + 1 == kGroupByWordCount ? " or " : ", ";
        out += kGroupByWords[i];
    }
    return out;
}

} // namespace

XCQueryPeriod::XCQueryPeriod() : m_periodCode(PeriodAuto), m_groupBy("WEEK") {}

bool XCQueryPeriod::checkDateTexts(const XmlDocument& params, XCString& reason) {
    const XmlNode* root = params.getRoot();
    if (root == nullptr)
        return true;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        const XCWString& name = (*it)->getName();
        if (!name.equals(L"begin") && !name.equals(L"end"))
            continue;
        XCString text;
        wideToUtf8(text, (*it)->getText());
        // An empty text counts as not given, so it passes here and leaves its date invalid in
        // read.
        if (text.isEmpty() || isReadableDateParam(text))
            continue;
        reason = quoted(name.equals(L"begin") ? "begin" : "end", text);
        reason += " is not a date of the form ";
        reason += kDateForm;
        return false;
    }
    return true;
}

// code is written only on success, so read can pass its member directly and keep the old value on
// a refusal.
bool XCQueryPeriod::readPeriodCode(const XCString& text, int& code) {
    if (text.equals("AUTO")) {
        code = PeriodAuto;
        return true;
    }
    if (text.equals("FILE")) {
        code = PeriodFile;
        return true;
    }
    if (text.equals("ALL")) {
        code = PeriodAll;
        return true;
    }
    const char* p = text.data();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Catches both an empty text and a lone "-", which the digit loop would otherwise take as 0.
    if (*p == '\0')
        return false;
    int64_t number = 0;
    for (; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        number = number * 10 + (*p - '0');
        // Checked after each digit, so number stays far inside 64 bits however long the text is.
        if (number > 0x7fffffffLL)
            return false;
    }
    if (negative)
        number = -number;
    // Below zero only the codes -1 and -2 remain: "-2" passes as PeriodAll, "-3" is refused.
    if (number < PeriodAll)
        return false;
    code = static_cast<int>(number);
    return true;
}

bool XCQueryPeriod::read(const XmlDocument& params, int flags, XCString& reason) {
    // Past this point the dates parsed below are known to be readable or empty.
    if (!checkDateTexts(params, reason))
        return false;
    XCString beginText, endText;
    if (const XmlNode* root = params.getRoot()) {
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            const XCWString& name = (*it)->getName();
            XCString text;
            wideToUtf8(text, (*it)->getText());
            if (name.equals(L"begin")) {
                // A repeated name overwrites, so a later empty begin undoes an earlier date.
                beginText = text;
            } else if (name.equals(L"end")) {
                endText = text;
            } else if (name.equals(L"period")) {
                // Unlike a date, an empty period or groupBy is refused; one left out keeps the
                // value the object already holds.
                if (!readPeriodCode(text, m_periodCode)) {
                    reason = "The parameter 'period' is not a number of seconds (or -1, AUTO, FILE, ALL): '";
                    reason += text;
                    reason += "'";
                    return false;
                }
            } else if (name.equals(L"groupBy")) {
                if (!isGroupByWord(text)) {
                    reason = "The parameter 'groupBy' is not ";
                    reason += groupByWordList();
                    reason += ": '";
                    reason += text;
                    reason += "'";
                    return false;
                }
                m_groupBy = text;
            }
        }
    }
    // Cleared so that a second read on the same object shows no dates or refusal of the first.
    m_begin = XCDateTime();
    m_orderRefusal = XCString();
    m_end = XCDateTime();
    if (!beginText.isEmpty())
        parseDateTimeParam(beginText, m_begin, 0, 0, 0);
    if (!endText.isEmpty()) {
        if ((flags & EndAtDayEnd) != 0)
            parseDateTimeParam(endText, m_end, 23, 59, 59);
        else
            parseDateTimeParam(endText, m_end, 0, 0, 0);
    }
    // With DatesPaired, one date makes the other required, while neither passes.
    const bool paired = (flags & DatesPaired) != 0 && (m_begin.isValid() || m_end.isValid());
    if (((flags & DatesNeeded) != 0 || paired) && (!m_begin.isValid() || !m_end.isValid())) {
        reason = "The parameter '";
        reason += m_begin.isValid() ? "end" : "begin";
        reason += "' is missing (a date ";
        reason += kDateForm;
        reason += ")";
        return false;
    }
    if (!m_begin.isValid() || !m_end.isValid())
        return true;
    if (m_end < m_begin) {
        XCString refusal("The parameter 'begin' is later than 'end': ");
        refusal += quoted("begin", beginText);
        refusal += ", ";
        refusal += quoted("end", endText);
        if ((flags & EndMayPrecedeBegin) == 0) {
            reason = refusal;
            return false;
        }
        // read still succeeds here, with the dates left in their given order.
        m_orderRefusal = refusal;
    }
    // Compared after parsing, so under EndAtDayEnd a bare day given twice already differs
    // (00:00:00 and 23:59:59) and gains no extra day.
    if ((flags & EqualDatesMeanOneDay) != 0 && m_begin == m_end)
        m_end += XCTimeSpan(1, 0, 0, 0, 0, 0);
    return true;
}
