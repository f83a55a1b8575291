#include "formulas/virtual/CalculatedGroupStateFile.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <map>

#include "datafiles/XCVirtualFile.h"
#include "foundation/cfgfile/ConfigFileCheck.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "formulas/FormulaProblem.h"
#include "formulas/virtual/CalculatedGroupRecords.h"
#include "formulas/virtual/CalculatedGroupText.h"
#include "formulas/virtual/CalculatedGroupTime.h"
#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"
#include "formulas/virtual/XCVirtualVariableCalculated.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableCounter.h"

namespace {

// The child of the state document's root named element whose child key
// holds the text; null when there is none. The text is compared, never put
// into a path.
XmlNode* findKeptElement(XmlNode* root, const wchar_t* element, const wchar_t* key, const XCWString& text) {
    if (root == nullptr)
        return nullptr;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        if (!((*it)->getName() == XCWString(element)))
            continue;
        if (calText(**it, key) == text)
            return *it;
    }
    return nullptr;
}

// The "forceVariable" element of the id in the state document.
XmlNode* findForcedElement(XmlNode* root, const XCWString& id) {
    return findKeptElement(root, L"forceVariable", L"id", id);
}

// The "counterReading" element of a counter's name: the value it held, its
// formula's reading then ("reading" absent when it had none, its next
// reading being the reference) and the newest record date of the group at
// that moment ("recordDate", Unix seconds, 0 before any record).
XmlNode* findCounterElement(XmlNode* root, const XCWString& name) {
    return findKeptElement(root, L"counterReading", L"name", name);
}

XCWString formatLastValue(double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return XCWString(buffer);
}

// A number as text that reads back as the same double.
XCWString formatExactValue(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return XCWString(buffer);
}

// The number of the whole text; false for an empty, partial or non-finite
// one.
bool parseKeptNumber(const XCWString& text, double& out) {
    if (text.isEmpty())
        return false;
    wchar_t* end = nullptr;
    const double value = std::wcstod(text.data(), &end);
    if (end == text.data() || end == nullptr || *end != L'\0' || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Where a counter goes on from at a start: a kept value and reading, or
// else its last stored value (0 without one).
struct InitialCounter {
    const XCVirtualVariableCalculated* calculated;
    XCVSVariableCounter* counter;
    bool kept;
    double value;
    double reading;
};

// A value and reading kept with the last record or after it belong to the
// run that wrote every record: going on from them counts what the formula
// grew by since, once. Kept before a record they did not see, or for
// another formula, they are not used.
bool takeKeptReading(const XmlNode* root, const XCDateTime& lastRecord, InitialCounter& initial) {
    const XmlNode* element = findCounterElement(const_cast<XmlNode*>(root), initial.counter->getName());
    double keptDate = 0.0;
    initial.kept = element != nullptr && calText(*element, L"formula") == initial.calculated->getFormula() &&
                   parseKeptNumber(calText(*element, L"recordDate"), keptDate) &&
                   keptDate >= unixSeconds(lastRecord) &&
                   parseKeptNumber(calText(*element, L"value"), initial.value);
    if (initial.kept) {
        if (element->findNode(L"reading") == nullptr ||
            !parseKeptNumber(calText(*element, L"reading"), initial.reading))
            initial.reading = XCVSVariable::kNoReading;
    }
    return initial.kept;
}

} // namespace

CalculatedGroupStateFile::CalculatedGroupStateFile(XCDriverVirtualCalculatedVariables& group)
    : m_group(group) {}

XCWString CalculatedGroupStateFile::stateFilePath() const {
    XCWString path = cfgFolder();
    path.append(m_group.getId());
    path.append(L".xcal.xaux");
    return path;
}

const XmlNode* CalculatedGroupStateFile::rememberedValue(const XmlDocument& document, const XCWString& id) {
    return findForcedElement(const_cast<XmlNode*>(document.getRoot()), id);
}

void CalculatedGroupStateFile::keepOnStop() {
    std::lock_guard<std::mutex> lock(m_stateFileMutex);
    XmlDocument document;
    loadStateFile(document);
    for (auto& entry : m_group.m_calculated)
        if (entry.second->isForced())
            rememberForcedValue(document, *entry.second, entry.second->remembersLastValue());
    // The counters' values and readings where the thread left them, dated
    // with the last record: a start goes on from there.
    if (m_countersRunning) {
        rememberCounterReadings(document, m_lastRecordDate);
        m_countersRunning = false;
    }
    saveOrReport(document);
}

void CalculatedGroupStateFile::keepForcedValues(const std::vector<XCVirtualVariableCalculated*>& remembered,
                                                bool counterForced) {
    std::lock_guard<std::mutex> guard(m_stateFileMutex);
    XmlDocument document;
    loadStateFile(document);
    for (XCVirtualVariableCalculated* calculated : remembered)
        rememberForcedValue(document, *calculated, true);
    const bool counters =
        counterForced && m_countersRunning && rememberCounterReadings(document, m_lastRecordDate);
    if (remembered.empty() && !counters)
        return;
    saveOrReport(document);
}

void CalculatedGroupStateFile::saveOrReport(XmlDocument& document) const {
    if (!saveStateFile(document)) {
        const XCWString path = stateFilePath();
        logMessage(LogErr, L"Couldn't save '%ls'!", path.data());
    }
}

void CalculatedGroupStateFile::loadStateFile(XmlDocument& document) const {
    const XCWString path = stateFilePath();
    if (!document.load(path.data()) || document.getRoot() == nullptr) {
        keepUnreadableStateFile(path);
        document.clear();
        document.createRoot(L"main");
    }
    document.setPath(path.data());
}

void CalculatedGroupStateFile::keepUnreadableStateFile(const XCWString& path) const {
    // A file that is there but cannot be read (empty, cut short, not XML)
    // may still hold what someone wants back: it is moved aside, never
    // written over, and the group goes on as without the file. One that
    // cannot be moved is left alone, and no save replaces it.
    if (m_stateFileStuck.load())
        return;
    const XCString reason = unusableFileReason(path);
    if (reason.isEmpty())
        return;
    // The reason reads "<file>: <why>"; the line names the file first.
    XCString shownPath;
    wideToUtf8(shownPath, path);
    XCString shownWhy(reason);
    if (reason.find((shownPath + ": ").data()) == 0)
        shownWhy.assignTail(reason, shownPath.length() + 2);
    XCWString why;
    utf8ToWide(why, shownWhy);
    XCWString owner(m_group.m_zone ? L"zone '" : L"calculated variables group '");
    owner.append(m_group.getName());
    owner.append(L"'");
    XCWString line(L"its state file cannot be read (");
    line.append(why);
    XCWString keptAs;
    if (moveFileAsideW(path, L".unreadable", keptAs)) {
        line.append(L"): it is kept as '");
        line.append(keptAs);
        line.append(L"', and its forced values and counters start as without it");
    } else {
        m_stateFileStuck.store(true);
        line.append(L") nor moved aside: it is left as it is and not written, and its forced values and "
                    L"counters start as without it");
    }
    reportOwnerLine(path, owner, line);
}

bool CalculatedGroupStateFile::saveStateFile(XmlDocument& document) const {
    if (m_stateFileStuck.load())
        return false;
    // XmlDocument::save replaces the file through a synced temporary file.
    return document.saveAs(stateFilePath().data());
}

void CalculatedGroupStateFile::rememberForcedValue(XmlDocument& document,
                                                   XCVirtualVariableCalculated& calculated, bool remember) {
    XmlNode* root = document.getRoot();
    if (root == nullptr)
        root = document.createRoot(L"main");
    XmlNode* element = findForcedElement(root, calculated.getId());
    if (!remember) {
        if (element != nullptr)
            root->removeChild(element);
        return;
    }
    if (element == nullptr) {
        element = root->addChild(L"forceVariable");
        element->setChildText(L"id", calculated.getId());
    }
    XCVSVariable* variable = calculated.getVariable();
    if (calculated.isText()) {
        XCWString text;
        variable->getValueWText(text);
        element->setChildText(L"lastValue", text);
    } else {
        double value = 0.0;
        variable->getValueDouble(value);
        element->setChildText(L"lastValue", formatLastValue(value));
    }
}

void CalculatedGroupStateFile::loadInitialCounterValues() {
    std::vector<InitialCounter> counters;
    for (auto& entry : m_group.m_calculated)
        if (entry.second->isCounter())
            counters.push_back({entry.second.get(),
                                static_cast<XCVSVariableCounter*>(entry.second->getVariable()), false, 0.0,
                                0.0});
    if (counters.empty())
        return;
    const bool save = m_group.m_save;
    // The group's newest data file with a record, left open.
    const XCDateTime now = nowUtc();
    CalculatedGroupRecords::NewestFile newest;
    if (save)
        m_group.m_records->findNewestRecord(now, newest);
    const XCDateTime lastRecord = newest.lastRecord;

    std::lock_guard<std::mutex> guard(m_stateFileMutex);
    XmlDocument kept;
    if (save)
        loadStateFile(kept);
    std::vector<int32_t> codes;
    for (InitialCounter& initial : counters) {
        if (save && takeKeptReading(kept.getRoot(), lastRecord, initial))
            continue;
        if (initial.counter->getStoreInfo() != nullptr && lastRecord.isValid())
            codes.push_back(initial.counter->getStoreInfo()->getStoreCode());
    }
    const std::map<int32_t, double> stored = m_group.m_records->lastStoredValues(now, newest, codes);

    CSyncLock lock(&m_group.driverMutex);
    if (!m_group.lockOrReport(lock, L"variable"))
        return;
    for (const InitialCounter& initial : counters) {
        if (initial.kept) {
            initial.counter->resume(initial.value, initial.reading);
            continue;
        }
        const XCVSStoreInfo* store = initial.counter->getStoreInfo();
        const auto found = store != nullptr ? stored.find(store->getStoreCode()) : stored.end();
        initial.counter->restart(found != stored.end() ? found->second : 0.0);
    }
    m_lastRecordDate = lastRecord;
    m_countersRunning = save;
}

bool CalculatedGroupStateFile::rememberCounterReadings(XmlDocument& document, const XCDateTime& recordDate) {
    if (!m_group.m_save)
        return false;
    struct Kept {
        XCWString name;
        XCWString formula;
        double value;
        double reading;
        bool hasValue;
    };
    std::vector<Kept> kept;
    {
        CSyncLock lock(&m_group.driverMutex);
        if (!m_group.lockOrReport(lock, L"variable"))
            return false;
        for (auto& entry : m_group.m_calculated) {
            if (!entry.second->isCounter())
                continue;
            const XCVSVariableCounter* counter =
                static_cast<const XCVSVariableCounter*>(entry.second->getVariable());
            double value = 0.0;
            const bool hasValue = counter->getValueStatus() != 0;
            if (hasValue)
                counter->getValueDouble(value);
            kept.push_back(
                {counter->getName(), entry.second->getFormula(), value, counter->getLastReading(), hasValue});
        }
    }
    if (kept.empty())
        return false;
    XmlNode* root = document.getRoot();
    if (root == nullptr)
        root = document.createRoot(L"main");
    if (root == nullptr)
        return false;
    for (const Kept& counter : kept) {
        XmlNode* element = findCounterElement(root, counter.name);
        if (!counter.hasValue) {
            // A counter whose formula could not work in this run (a device
            // it names gone, out of reach, or not loaded) computed nothing:
            // its kept value and reading stay as they were, dated with this
            // record, so that it goes on from them once its formula works
            // again; one never kept is not written.
            if (element != nullptr)
                element->setChildText(L"recordDate", formatExactValue(unixSeconds(recordDate)));
            continue;
        }
        if (element != nullptr)
            root->removeChild(element);
        element = root->addChild(L"counterReading");
        if (element == nullptr)
            return false;
        element->setChildText(L"name", counter.name);
        element->setChildText(L"formula", counter.formula);
        element->setChildText(L"recordDate", formatExactValue(unixSeconds(recordDate)));
        element->setChildText(L"value", formatExactValue(counter.value));
        if (counter.reading != XCVSVariable::kNoReading)
            element->setChildText(L"reading", formatExactValue(counter.reading));
    }
    return true;
}

void CalculatedGroupStateFile::keepCounterReadings(const XCDateTime& recordDate) {
    std::lock_guard<std::mutex> guard(m_stateFileMutex);
    if (!m_lastRecordDate.isValid() || m_lastRecordDate < recordDate)
        m_lastRecordDate = recordDate;
    // Counters a start has not set up hold nothing to go on from.
    if (!m_countersRunning)
        return;
    XmlDocument document;
    loadStateFile(document);
    if (!rememberCounterReadings(document, recordDate))
        return;
    saveOrReport(document);
}
