#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"

#include <sched.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <set>
#include <vector>

#include "datafiles/VirtualFileLayout.h"
#include "datafiles/VirtualFileRunningTotals.h"
#include "datafiles/XCVirtualFile.h"
#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/PeriodAccumulator.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "foundation/cfgfile/ConfigFileCheck.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/FileLookup.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "formulas/FormulaProblem.h"
#include "formulas/XCEvaluator.h"
#include "formulas/virtual/CalculatedGroupText.h"
#include "formulas/virtual/CalculatedGroupTime.h"
#include "formulas/virtual/DiscriminatorGate.h"
#include "formulas/virtual/XCDriverVirtualDiscriminator.h"
#include "formulas/virtual/XCVirtualVariableCalculated.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVarsVirtualCalculatedVariables.h"
#include "model/values/RunningTotal.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableCounter.h"
#include "model/variables/XCVSVariableNames.h"
#include "model/variables/XCVariable.h"
#include "platform/XCClock.h"

namespace {

const uint32_t kCalStartLimitMs = 10000;
const int32_t kTypeDouble = 0x1008;
const int32_t kTypeWChar = 0x2002;
const int32_t kAggregationAverage = 3;
const int32_t kAggregationLast = 7;
const int32_t kAggregationDifferential = 8;
const int32_t kStoreTypeCalculated = -8;
const int kKindCounter = 9;
const int kCounterSearchMonths = 11;
const size_t kPathSize = 1024;

// The child of the auxiliary document's root named element whose child key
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

// The "forceVariable" element of the id in the forced-values document.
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

} // namespace

// ------------------------------------------------------------ construction

const XCVSFlagSet& XCDriverVirtualCalculatedVariables::mask() {
    static const XCVSFlagSet bits = [] {
        XCVSFlagSet set;
        set.set(2);
        set.set(4);
        set.set(5);
        set.set(6);
        return set;
    }();
    return bits;
}

XCDriverVirtualCalculatedVariables::XCDriverVirtualCalculatedVariables()
    : XCDriverVirtualCalculatedVariables(new XCDriverVarsVirtualCalculatedVariables(), false) {}

XCDriverVirtualCalculatedVariables::XCDriverVirtualCalculatedVariables(XCDriverVars* variables, bool zone)
    : XCDriverVirtual(variables), m_zone(zone), m_hasVariables(false), m_threadSleepMs(50), m_save(false),
      m_newData(false), m_configLoaded(false), m_countersRunning(false), m_nextFlagsMs(0), m_flagFirings(0) {
    setStorePeriod(XCTimeSpan(0, 0, 15, 0, 0, 0));
    setRevision(revisionFromText(XCWString()).data());
    setId(L"R$CAL");
    setName(L"R$CAL");
    mask();
}

XCDriverVirtualCalculatedVariables::~XCDriverVirtualCalculatedVariables() {
    stop();
}

bool XCDriverVirtualCalculatedVariables::matchesDeviceName(const wchar_t* name) const {
    return nameIsOwn(L"R$CAL", name);
}

XCVirtualVariableCalculated*
XCDriverVirtualCalculatedVariables::findCalculatedVariable(uint64_t handle) const {
    const auto it = m_calculated.find(handle);
    return it != m_calculated.end() ? it->second.get() : nullptr;
}

XCTimeSpan XCDriverVirtualCalculatedVariables::getPeriod() const {
    std::lock_guard<std::mutex> lock(m_storeMutex);
    return storePeriod();
}

XCDateTime XCDriverVirtualCalculatedVariables::getNextStoreTime() const {
    std::lock_guard<std::mutex> lock(m_storeMutex);
    return m_nextStoreTime;
}

XCWString XCDriverVirtualCalculatedVariables::forcedValuesPath() const {
    XCWString path = cfgFolder();
    path.append(getId());
    path.append(L".xcal.xaux");
    return path;
}

void XCDriverVirtualCalculatedVariables::computeThreadSleep(int variables) {
    const float share = static_cast<float>(variables) / 200.0f;
    const double factor = share < 1.0f ? static_cast<double>(share) : 1.0;
    const unsigned sleep = static_cast<unsigned>(50.0 + 950.0 * factor);
    m_threadSleepMs.store(sleep);
    const XCWString name = getName();
    logMessage(LogAlert, L"CalculatedVariablesGroup '%ls' with %d variables%ls=> thread sleep time = %dms",
               name.data(), variables, m_zone ? L" (it's a VirtualZone type) " : L" ",
               static_cast<int>(sleep));
}

XCWString XCDriverVirtualCalculatedVariables::formulaOwner(const XCVSVariable& variable) const {
    XCWString owner(m_zone ? L"zone '" : L"calculated variables group '");
    owner.append(getName());
    owner.append(L"', variable '");
    owner.append(variable.getName());
    owner.append(L"'");
    return owner;
}

// ------------------------------------------------------------ configuration

bool XCDriverVirtualCalculatedVariables::LoadCfg(const XmlNode* element) {
    m_configLoaded = false;
    if (element == nullptr)
        return false;
    clearVariables();
    variables->createVariables();
    m_calculated.clear();
    const XmlDocument* source = element->getDocument();
    m_sourceFile =
        source != nullptr && source->getPath() != nullptr ? XCWString(source->getPath()) : XCWString();

    const XCWString id = calText(*element, L"id");
    const XCWString name = calText(*element, L"name");
    // The id names the forced-values file in the configuration folder and
    // the name the monthly data files: neither may lead out of its folder.
    if ((!id.isEmpty() && !isFolderBoundName(id)) || (!name.isEmpty() && !isFolderBoundName(name))) {
        logMessage(LogErr,
                   L"Calculated variables group '%ls' refused: its id or name may not hold '/', '\\', "
                   L"'..' or control characters!",
                   name.data());
        return false;
    }
    setId(id.data());
    XCWString driverName(L"R$CAL_");
    driverName.append(name);
    setName(driverName.data());
    setDescription(calText(*element, L"description").data());
    m_save = calFlag(*element, L"save");
    XCTimeSpan period(0, 0, 15, 0, 0, 0);
    if (m_save) {
        const XCWString minutes = calText(*element, L"savePeriod", L"15");
        const double seconds = std::floor(std::wcstod(minutes.data(), nullptr) * 60.0 + 0.5);
        if (seconds >= 1.0 && seconds <= 366.0 * 86400.0)
            period = secondsSpan(static_cast<int32_t>(seconds));
        else
            logMessage(LogErr,
                       L"Calculated variables group '%ls': savePeriod '%ls' refused, 15 minutes used!",
                       driverName.data(), minutes.data());
    }
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        setStorePeriod(period);
        m_nextStoreTime = XCDateTime();
        m_newData = false;
    }

    const XmlNode* list = element->findNode(L"variables");
    if (list == nullptr)
        return false;

    uint32_t code = 0;
    int created = 0;
    for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
        const XmlNode& item = **it;
        const XCWString variableName = calText(item, L"name");
        if (variableName.isEmpty())
            continue;
        const XCWString title = calText(item, L"title", variableName.data());
        const XCWString formula = calText(item, L"value");
        const bool text = calFlag(item, L"isText");
        const bool counter = !text && calFlag(item, L"isCounter");
        const bool forced = !counter && calFlag(item, L"isForced");
        // A variable condensed as DIFFERENTIAL is answered as the sum of its
        // increments: it is a running total whether or not it says so.
        const int32_t sampleMode = aggregationFromName(calText(item, L"sampleMode"));
        const bool incremental =
            counter || (!text && (calFlag(item, L"isIncremental") || sampleMode == kAggregationDifferential));
        const bool remember = !counter && calFlag(item, L"rememberLastValue");
        const bool evaluateEmpty = calFlag(item, L"evaluateEmptyValue", L"T");
        const XCWString emptyValue = calText(item, L"emptyValue", L"0");

        XCVSVariable* variable = nullptr;
        if (counter) {
            XCVSVariableCounter* counterVariable =
                new XCVSVariableCounter(variableName.data(), code, nullptr);
            const double maximum = std::wcstod(calText(item, L"counterMaxValue").data(), nullptr);
            counterVariable->setMaximum(maximum > 0.0 ? maximum : DBL_MAX);
            variable = counterVariable;
        } else {
            variable = new XCVSVariable(variableName.data(), code, nullptr);
            // Its stored readings are answered as their increments.
            variable->setReadsRunningTotal(incremental);
        }
        const XCWString userDescription = calText(item, L"description");
        if (!userDescription.isEmpty())
            variable->setDescription(userDescription.data());
        if (text) {
            variable->createValueInfo(kTypeWChar, kAggregationLast, 0, 0, 0, XCVSFlagSet());
        } else {
            // A counter or an incremental variable takes DIFFERENTIAL
            // whatever its "sampleMode" says (setReadsRunningTotal).
            int32_t aggregation = sampleMode;
            if (aggregation <= 0)
                aggregation = kAggregationAverage;
            variable->createValueInfo(kTypeDouble, aggregation, unitCodeFromToken(calText(item, L"units")),
                                      calInt(item, L"unitsFactor", L"0"), calInt(item, L"userDecimals", L"3"),
                                      XCVSFlagSet());
        }
        XCString titleUtf8, escaped;
        wideToUtf8(titleUtf8, title);
        escapeXmlUtf8(escaped, titleUtf8);
        XCString description("<textStr>");
        description.append(escaped);
        description.append("</textStr>");
        variable->setUseInfo(description.data(), XCVSFlagSet(), -500, 500);
        if (m_save && !text)
            variable->setStoreInfo(kStoreTypeCalculated, calInt(item, L"stdCode", L"0"));
        XCVSFlagSet flags;
        flags.set(2);
        flags.set(4);
        if (forced)
            flags.set(kFlagForceable);
        if (m_save) {
            flags.set(5);
            flags.set(6);
        }
        variable->setFlags(flags);
        if (!variables->insertVariable(variable)) {
            delete variable;
            continue;
        }
        const uint64_t handle = makeHandle(code);
        ++code;
        std::unique_ptr<XCVirtualVariableCalculated> calculated(
            new XCVirtualVariableCalculated(this, variable, formula, forced, counter, incremental, text,
                                            remember, m_save, emptyValue, evaluateEmpty));
        calculated->setId(calText(item, L"id"));
        if (text) {
            variable->setValueWText(formula);
        } else if (forced) {
            // The formula gives the first value; one that cannot work as
            // written gives none, never a made-up 0.
            const XCWString why = formulaCompileProblem(formula);
            if (why.isEmpty()) {
                XCEvaluator evaluator;
                evaluator.setExpression(formula);
                evaluator.compile();
                double first = 0.0;
                int kind = 0;
                evaluator.getPolaca().evaluateDouble(first, kind);
                variable->setValueDouble(first);
            } else {
                reportFormulaProblem(m_sourceFile, formulaOwner(*variable), formula, why,
                                     L"the variable has no value until it is forced");
            }
        }
        if (evaluateEmpty && !text) {
            const XCWString why = formulaCompileProblem(emptyValue);
            if (!why.isEmpty()) {
                XCWString owner = formulaOwner(*variable);
                owner.append(L", empty value");
                reportFormulaProblem(m_sourceFile, owner, emptyValue, why,
                                     L"no value is stored while the variable has none");
            }
        }
        const XCWString gateSetting = calText(item, L"discriminator");
        XCWString gateProblem;
        const DiscriminatorGate gate = DiscriminatorGate::fromSetting(gateSetting, gateProblem);
        if (!gate.isNone())
            calculated->setGate(gate);
        else if (!gateProblem.isEmpty())
            reportSettingProblem(m_sourceFile, formulaOwner(*variable), L"discriminator", gateSetting,
                                 gateProblem,
                                 incremental ? L"the variable is not gated: it counts every increment"
                                             : L"the variable is not gated");
        if (!m_save && gate.isCondition()) {
            XCWString note(L"discriminator '");
            note.append(gateSetting);
            note.append(L"' is the condition '");
            note.append(gate.stateReference());
            note.append(L"', whose past state is not kept: the gate is not applied when its history is "
                        L"worked out on the fly");
            reportOwnerLine(m_sourceFile, formulaOwner(*variable), note);
        }
        m_calculated[handle] = std::move(calculated);
        ++created;
    }
    computeThreadSleep(created);
    variables->applyDisplayFormats();
    m_configLoaded = true;
    return true;
}

// ------------------------------------------------------------ start, stop

int XCDriverVirtualCalculatedVariables::start() {
    return runStart();
}

int XCDriverVirtualCalculatedVariables::runStart() {
    const int state = m_control.state();
    if (state == XCWorkerControl::RUNNING || state == XCWorkerControl::STARTING)
        return 1;
    m_hasVariables = !m_calculated.empty();
    setStatus(STATUS_NOINIT);

    XmlDocument forcedValues;
    loadForcedValues(forcedValues);
    XCVSFlagSet all;
    for (auto& entry : m_calculated) {
        XCVirtualVariableCalculated& calculated = *entry.second;
        if (calculated.isPrepared())
            continue;
        XCVSFlagSet flags;
        if (calculated.prepare(flags, mask()) != 0)
            continue;
        XCVSVariable* variable = calculated.getVariable();
        // The group's variables are read by requests while it starts: they
        // are written under the variables' lock (prepare, which may read
        // them, runs without it).
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            continue;
        if (calculated.isForced()) {
            flags.set(kFlagForceable);
            const XmlNode* remembered = calculated.remembersLastValue()
                                            ? findForcedElement(forcedValues.getRoot(), calculated.getId())
                                            : nullptr;
            if (remembered != nullptr && remembered->findNode(L"lastValue") != nullptr) {
                const XCWString last = calText(*remembered, L"lastValue");
                if (calculated.isText())
                    variable->setValueWText(last);
                else
                    variable->setValueDouble(std::wcstod(last.data(), nullptr));
            }
        }
        if (m_save) {
            flags.set(2);
            flags.set(4);
            flags.set(5);
            flags.set(6);
        }
        variable->setFlags(flags);
        all |= flags;
    }
    XCVSFlagSet bound = mask();
    bound.set(kFlagForceable);
    setSelectionFlags(all & bound);

    if (m_save) {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        XCDateTime next = nowUtc();
        const XCTimeSpan period = storePeriod();
        next.truncateToPeriod(period);
        m_nextStoreTime = next + period;
    }
    loadInitialCounterValues();

    m_nextFlagsMs = 0;
    m_flagFirings = 0;
    const XCWorkerControl::StartResult result = m_control.start(&threadEntry, this, kCalStartLimitMs);
    if (result != XCWorkerControl::STARTED) {
        const XCWString name = getName();
        logMessage(LogErr, L"Calculated variables group '%ls': the thread could not be started!",
                   name.data());
        if (result == XCWorkerControl::START_TIMED_OUT) {
            m_control.requestStop();
            if (!m_control.waitStopped(kStopLimitMs))
                m_control.join(L"Calculated variables");
        }
    }
    setLastReadingTime(nowUtc());
    setStatus(m_hasVariables ? STATUS_OK : STATUS_NOINIT);
    return result == XCWorkerControl::STARTED ? 1 : 0;
}

bool XCDriverVirtualCalculatedVariables::isStarted() const {
    return m_control.state() != XCWorkerControl::STARTING;
}

bool XCDriverVirtualCalculatedVariables::isStopped() {
    const int state = m_control.state();
    return state == XCWorkerControl::IDLE || state == XCWorkerControl::STOPPED;
}

void XCDriverVirtualCalculatedVariables::stop() {
    m_control.requestStop();
    if (!m_control.waitStopped(kStopLimitMs)) {
        const XCWString name = getName();
        logMessage(LogErr, L"Calculated variables group '%ls': the thread did not stop in time!",
                   name.data());
        m_control.join(L"Calculated variables");
    }
    if (!m_configLoaded)
        return;
    std::lock_guard<std::mutex> lock(m_auxiliaryMutex);
    XmlDocument document;
    loadForcedValues(document);
    for (auto& entry : m_calculated)
        if (entry.second->isForced())
            rememberForcedValue(document, *entry.second, entry.second->remembersLastValue());
    // The counters' values and readings where the thread left them, dated
    // with the last record: a start goes on from there.
    if (m_countersRunning) {
        rememberCounterReadings(document, m_lastRecordDate);
        m_countersRunning = false;
    }
    if (!saveForcedValues(document)) {
        const XCWString path = forcedValuesPath();
        logMessage(LogErr, L"Couldn't save '%ls'!", path.data());
    }
}

void XCDriverVirtualCalculatedVariables::loadForcedValues(XmlDocument& document) const {
    const XCWString path = forcedValuesPath();
    if (!document.load(path.data()) || document.getRoot() == nullptr) {
        keepUnreadableStateFile(path);
        document.clear();
        document.createRoot(L"main");
    }
    document.setPath(path.data());
}

void XCDriverVirtualCalculatedVariables::keepUnreadableStateFile(const XCWString& path) const {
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
    XCWString owner(m_zone ? L"zone '" : L"calculated variables group '");
    owner.append(getName());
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

bool XCDriverVirtualCalculatedVariables::saveForcedValues(XmlDocument& document) const {
    if (m_stateFileStuck.load())
        return false;
    // XmlDocument::save replaces the file through a synced temporary file.
    return document.saveAs(forcedValuesPath().data());
}

void XCDriverVirtualCalculatedVariables::rememberForcedValue(XmlDocument& document,
                                                             XCVirtualVariableCalculated& calculated,
                                                             bool remember) {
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

void XCDriverVirtualCalculatedVariables::loadInitialCounterValues() {
    struct Initial {
        const XCVirtualVariableCalculated* calculated;
        XCVSVariableCounter* counter;
        // Where the counter goes on from: a kept value and reading, or else
        // its last stored value (0 without one).
        bool kept;
        double value;
        double reading;
    };
    std::vector<Initial> counters;
    for (auto& entry : m_calculated)
        if (entry.second->isCounter())
            counters.push_back({entry.second.get(),
                                static_cast<XCVSVariableCounter*>(entry.second->getVariable()), false, 0.0,
                                0.0});
    if (counters.empty())
        return;
    // The group's data files from this month back, the newest first.
    const XCDateTime now = nowUtc();
    const auto monthFile = [this, &now](int back, XCVirtualFile& file) {
        wchar_t path[kPathSize];
        getDataFilePath(path, kPathSize, dataFileMonth(now, -back), kStdKind);
        return path[0] != L'\0' && file.open(XCWString(path), true) == 1;
    };
    // The newest file with a record, left open.
    XCDateTime lastRecord;
    XCVirtualFile newest;
    int newestBack = 0;
    for (; m_save && newestBack < kCounterSearchMonths; ++newestBack) {
        if (monthFile(newestBack, newest) && newest.lastRecordDate().isValid()) {
            lastRecord = newest.lastRecordDate();
            break;
        }
        newest.close();
    }

    std::lock_guard<std::mutex> guard(m_auxiliaryMutex);
    XmlDocument kept;
    if (m_save)
        loadForcedValues(kept);
    // A value and reading kept with the last record or after it belong to
    // the run that wrote every record: going on from them counts what the
    // formula grew by since, once. Kept before a record they did not see,
    // or for another formula, they are not used.
    std::vector<int32_t> codes;
    for (Initial& initial : counters) {
        const XmlNode* element =
            m_save ? findCounterElement(kept.getRoot(), initial.counter->getName()) : nullptr;
        double keptDate = 0.0;
        initial.kept = element != nullptr &&
                       calText(*element, L"formula") == initial.calculated->getFormula() &&
                       parseKeptNumber(calText(*element, L"recordDate"), keptDate) &&
                       keptDate >= unixSeconds(lastRecord) &&
                       parseKeptNumber(calText(*element, L"value"), initial.value);
        if (initial.kept) {
            if (element->findNode(L"reading") == nullptr ||
                !parseKeptNumber(calText(*element, L"reading"), initial.reading))
                initial.reading = XCVSVariable::kNoReading;
        } else if (initial.counter->getStoreInfo() != nullptr && lastRecord.isValid()) {
            codes.push_back(initial.counter->getStoreInfo()->getStoreCode());
        }
    }
    // The last stored value of the others: the last record that holds it
    // (a record may lack a value its formula could not give), by the
    // readers' own search back through the records and the months before.
    std::map<int32_t, double> stored;
    if (!codes.empty()) {
        const std::vector<double> last = virtualFileReadingsBefore(
            newest, newest.recordCount(), codes, kCounterSearchMonths - 1 - newestBack, [&](int back) {
                wchar_t path[kPathSize];
                getDataFilePath(path, kPathSize, dataFileMonth(now, -(newestBack + back)), kStdKind);
                return XCWString(path);
            });
        for (size_t k = 0; k < codes.size(); ++k)
            if (!std::isnan(last[k]))
                stored[codes[k]] = last[k];
    }

    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    for (const Initial& initial : counters) {
        if (initial.kept) {
            initial.counter->resume(initial.value, initial.reading);
            continue;
        }
        const XCVSStoreInfo* store = initial.counter->getStoreInfo();
        const auto found = store != nullptr ? stored.find(store->getStoreCode()) : stored.end();
        initial.counter->restart(found != stored.end() ? found->second : 0.0);
    }
    m_lastRecordDate = lastRecord;
    m_countersRunning = m_save;
}

bool XCDriverVirtualCalculatedVariables::rememberCounterReadings(XmlDocument& document,
                                                                 const XCDateTime& recordDate) {
    if (!m_save)
        return false;
    struct Kept {
        XCWString name;
        XCWString formula;
        double value;
        double reading;
    };
    std::vector<Kept> kept;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return false;
        for (auto& entry : m_calculated) {
            if (!entry.second->isCounter())
                continue;
            const XCVSVariableCounter* counter =
                static_cast<const XCVSVariableCounter*>(entry.second->getVariable());
            // A counter without a value adds its first growth to 0.
            double value = 0.0;
            if (counter->getValueStatus() != 0)
                counter->getValueDouble(value);
            kept.push_back(
                {counter->getName(), entry.second->getFormula(), value, counter->getLastReading()});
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

void XCDriverVirtualCalculatedVariables::keepCounterReadings(const XCDateTime& recordDate) {
    std::lock_guard<std::mutex> guard(m_auxiliaryMutex);
    if (!m_lastRecordDate.isValid() || m_lastRecordDate < recordDate)
        m_lastRecordDate = recordDate;
    // Counters a start has not set up hold nothing to go on from.
    if (!m_countersRunning)
        return;
    XmlDocument document;
    loadForcedValues(document);
    if (!rememberCounterReadings(document, recordDate))
        return;
    if (!saveForcedValues(document)) {
        const XCWString path = forcedValuesPath();
        logMessage(LogErr, L"Couldn't save '%ls'!", path.data());
    }
}

// ------------------------------------------------------------ the thread

void* XCDriverVirtualCalculatedVariables::threadEntry(void* self) {
    static_cast<XCDriverVirtualCalculatedVariables*>(self)->threadMain();
    return nullptr;
}

void XCDriverVirtualCalculatedVariables::threadMain() {
    if (!m_control.markRunning()) {
        m_control.markStopped();
        return;
    }
    while (!m_control.stopRequested()) {
        try {
            runCycle();
        } catch (const std::exception& e) {
            logMessage(LogErr, L"Calculated variables: %s", e.what());
        } catch (...) {
            logMessage(LogErr, L"Calculated variables: unexpected error!");
        }
        m_control.waitForStopRequest(m_threadSleepMs.load());
    }
    m_control.markStopped();
}

void XCDriverVirtualCalculatedVariables::runCycle() {
    if (isWritePending())
        applyForcedValues();
    const uint64_t nowMs = XCClock::monotonicMs();
    if (m_nextFlagsMs == 0 || nowMs >= m_nextFlagsMs) {
        recomputeFlags();
        ++m_flagFirings;
        m_nextFlagsMs = XCClock::monotonicMs() + (m_flagFirings <= 16 ? 60000u : 900000u);
    }

    std::vector<XCVirtualVariableCalculated*> evaluated;
    bool anyEvaluated = false;
    for (auto& entry : m_calculated) {
        if (m_control.stopRequested())
            break;
        if (entry.second->evaluate(mask())) {
            evaluated.push_back(entry.second.get());
            anyEvaluated = true;
        }
        sched_yield();
    }
    bool changed = false;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return;
        for (auto& entry : m_calculated) {
            if (m_control.stopRequested())
                break;
            XCVirtualVariableCalculated* calculated = entry.second.get();
            bool published = false;
            for (XCVirtualVariableCalculated* e : evaluated)
                published = published || e == calculated;
            if (published && calculated->publish())
                changed = true;
            // A formula that cannot work leaves its variable without a
            // value (a counter's start value included), never a made-up one.
            XCVSVariable* variable = calculated->getVariable();
            if (calculated->isInError() && !calculated->isText() && variable->getValueStatus() != 0)
                variable->invalidateValue();
            if (calculated->evaluatesEmptyValue()) {
                changed = true;
                anyEvaluated = true;
            }
        }
    }
    if (m_save && anyEvaluated && changed) {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        m_newData = true;
    }
    setStatus(STATUS_OK);
    setLastReadingTime(nowUtc());
}

void XCDriverVirtualCalculatedVariables::recomputeFlags() {
    XCVSFlagSet all;
    for (auto& entry : m_calculated) {
        if (m_control.stopRequested())
            return;
        if (entry.second->isInError())
            continue;
        XCVSFlagSet flags;
        entry.second->compile(flags, mask());
        all |= flags;
        sched_yield();
    }
    XCVSFlagSet bound = mask();
    bound.set(kFlagForceable);
    setSelectionFlags(all & bound);
}

void XCDriverVirtualCalculatedVariables::applyForcedValues() {
    std::vector<XCVirtualVariableCalculated*> remembered;
    bool counterForced = false;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return;
        for (auto& entry : m_calculated) {
            XCVirtualVariableCalculated& calculated = *entry.second;
            XCVSVariable* variable = calculated.getVariable();
            if (!variable->hasForcedValue())
                continue;
            if (calculated.isCounter()) {
                double forced = 0.0;
                variable->getForcedDouble(forced);
                static_cast<XCVSVariableCounter*>(variable)->restart(forced);
                counterForced = true;
            } else if (calculated.isForced() && calculated.isText()) {
                XCWString forced, current;
                variable->getForcedWText(forced);
                variable->getValueWText(current);
                if (!(forced == current)) {
                    variable->setValueWText(forced);
                    if (calculated.remembersLastValue())
                        remembered.push_back(&calculated);
                }
            } else if (calculated.isForced()) {
                double forced = 0.0, current = 0.0;
                variable->getForcedDouble(forced);
                variable->getValueDouble(current);
                // A variable without a value takes any forced one, 0 too.
                if (forced != current || variable->getValueStatus() == 0) {
                    variable->setValueDouble(forced);
                    if (calculated.remembersLastValue())
                        remembered.push_back(&calculated);
                }
            }
            variable->clearForcedValue();
        }
        setPendingWrites(false);
    }
    if (remembered.empty() && !counterForced)
        return;
    // The file is written outside the driver mutex; the values were taken
    // above and only this thread changes them. A forced counter goes on
    // from its new value: a start after a crash must not go back to a
    // value and reading kept before the force.
    std::lock_guard<std::mutex> guard(m_auxiliaryMutex);
    XmlDocument document;
    loadForcedValues(document);
    for (XCVirtualVariableCalculated* calculated : remembered)
        rememberForcedValue(document, *calculated, true);
    const bool counters =
        counterForced && m_countersRunning && rememberCounterReadings(document, m_lastRecordDate);
    if (remembered.empty() && !counters)
        return;
    if (!saveForcedValues(document)) {
        const XCWString path = forcedValuesPath();
        logMessage(LogErr, L"Couldn't save '%ls'!", path.data());
    }
}

// ------------------------------------------------------------ periodic records

void XCDriverVirtualCalculatedVariables::onSecondTick(const XCDateTime& now) {
    if (!m_hasVariables || !now.isValid())
        return;
    bool write = false;
    {
        std::lock_guard<std::mutex> lock(m_storeMutex);
        if (!m_nextStoreTime.isValid() || now < m_nextStoreTime)
            return;
        // Realigned to the period after the tick: after the wall clock
        // jumps forward the next record is due at the next boundary, not
        // once a tick until the old schedule has caught up.
        XCDateTime next = now;
        const XCTimeSpan period = storePeriod();
        next.truncateToPeriod(period);
        m_nextStoreTime = next + period;
        const XCVSFlagSet selection = getSelectionFlags();
        if (m_newData && (selection.test(5) || selection.test(6))) {
            write = true;
            m_newData = false;
        }
    }
    if (!write)
        return;
    buildSnapshot();
    writeRecord(now);
}

void XCDriverVirtualCalculatedVariables::buildSnapshot() {
    // The empty-value formulas are evaluated before the driver mutex is
    // taken: they may read this group's own variables.
    // A formula that cannot work stores no value: neither its empty value
    // nor a counter's reading, which would read back as real ones.
    std::map<uint32_t, double> emptyValues;
    std::set<uint32_t> failing;
    for (auto& entry : m_calculated) {
        XCVirtualVariableCalculated& calculated = *entry.second;
        if (calculated.isInError() && !calculated.isText()) {
            failing.insert(handleCode(entry.first));
            continue;
        }
        if (!calculated.evaluatesEmptyValue() || calculated.getVariable()->getStoreInfo() == nullptr)
            continue;
        XCEvaluator evaluator;
        evaluator.setExpression(calculated.getEmptyValueFormula());
        evaluator.setPropertyMask(4, -1);
        if (evaluator.compile() == -1)
            continue;
        XCVSValue* result = nullptr;
        int kind = 0;
        const int code = evaluator.getPolaca().evaluate(result, kind);
        std::unique_ptr<XCVSValue> owned(result);
        if (code == 0 && owned)
            emptyValues[handleCode(entry.first)] = owned->asDouble();
    }
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    storeSnapshot.clear();
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* variable = it->second;
        XCVSStoreInfo* store = variable->getStoreInfo();
        if (!variable->isEnabled() || store == nullptr)
            continue;
        bool has = false;
        double value = 0.0;
        if (failing.count(it->first) != 0) {
            // Left out: the record reads as no value for it.
        } else if (variable->getAggregateStatus()) {
            variable->getAggregateDouble(value);
            has = true;
        } else {
            // A forced variable has no value only while its first-value
            // formula cannot work and nobody forced one: no empty value.
            const XCVirtualVariableCalculated* calculated = findCalculatedVariable(makeHandle(it->first));
            const bool unforced =
                calculated != nullptr && calculated->isForced() && !variable->getValueStatus();
            const auto empty = emptyValues.find(it->first);
            if (empty != emptyValues.end() && !unforced) {
                value = empty->second;
                has = true;
            }
        }
        if (has) {
            StoreSnapshotEntry entry;
            entry.name = variable->getName();
            entry.stdCode = store->getStoreCode();
            entry.stdType = store->getStoreType();
            entry.value = value;
            storeSnapshot.push_back(entry);
        }
        if (variable->getKind() != kKindCounter)
            variable->resetAggregate();
    }
}

bool XCDriverVirtualCalculatedVariables::writeRecord(const XCDateTime& time) {
    const XCWString name = getName();
    wchar_t buffer[kPathSize];
    getDataFilePath(buffer, kPathSize, time, kStdKind);
    if (buffer[0] == L'\0')
        return false;
    const XCWString path(buffer);
    const XCTimeSpan period = getPeriod();
    XCVirtualFile file;
    if (file.open(path, false) != 1) {
        VirtualFileLayout layout(XCWString(L"1.0"));
        layout.addVariable(period.getTotalSeconds());
        layout.addNamedVariable(name);
        if (!writeVirtualFile(path, layout) || file.open(path, false) != 1) {
            logMessage(LogErr,
                       L"Calculated variables group '%ls': record of '%ls' lost, the file cannot be made!",
                       name.data(), path.data());
            return false;
        }
    }
    XCDateTime date = time;
    date.truncateToPeriod(period);
    // The counters' readings are kept first: a crash after them and before
    // the record leaves readings newer than the last record, from which a
    // start still counts every growth once; kept after the record, a crash
    // between would leave only readings the record outdates.
    keepCounterReadings(date);
    bool written = false;
    try {
        file.newRecord();
        file.setRecordDate(date.toUnixTime());
        for (const StoreSnapshotEntry& entry : storeSnapshot)
            file.addValue(entry.stdCode, entry.value);
        written = file.appendRecord();
    } catch (...) {
        written = false;
    }
    file.close();
    if (!written)
        logMessage(LogErr, L"Calculated variables group '%ls': record not written to '%ls'!", name.data(),
                   path.data());
    return written;
}

// ------------------------------------------------------------ descriptions

bool XCDriverVirtualCalculatedVariables::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverVirtual::getVariableInfoByHandle(handle, out))
        return false;
    out.storePeriodSeconds = getPeriod().getTotalSeconds();
    return true;
}

bool XCDriverVirtualCalculatedVariables::getVariableDescription(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverVirtual::getVariableDescription(handle, out))
        return false;
    const XCVirtualVariableCalculated* calculated = findCalculatedVariable(handle);
    if (calculated == nullptr)
        return true;
    if (calculated->isText()) {
        out.minimum = 0.0;
        out.maximum = 512.0;
    } else if (calculated->isCounter()) {
        out.minimum = 0.0;
    } else if (calculated->isForced()) {
        out.minimum = -DBL_MAX;
    }
    return true;
}

// ------------------------------------------------------------ history

namespace {

// One requested variable of the group while its history is read from its
// data files or worked out from its sources' records.
struct HistoryColumn {
    int cell = 0;
    int32_t recordId = 0;
    bool incremental = false;
    // The readings of an incremental variable, with the maximum past which
    // they begin again.
    RunningTotal total{RunningTotalRollover{}};
};

// The column of a requested variable: whether it is answered as the
// increments of its readings and the maximum past which they begin again.
HistoryColumn historyColumn(int cell, XCVSVariable& variable, const XCVirtualVariableCalculated* calculated) {
    HistoryColumn column;
    column.cell = cell;
    if (calculated == nullptr)
        return column;
    column.incremental = calculated->isIncremental();
    RunningTotalRollover rollover;
    rollover.unit = 1.0 / std::pow(10.0, variable.getDecimals());
    if (calculated->isCounter())
        rollover.maximum = static_cast<XCVSVariableCounter&>(variable).getMaximum();
    else if (column.incremental)
        rollover.maximum = rollover.unit * 4294967295.0;
    column.total = RunningTotal(rollover);
    return column;
}

// The date of a record as the label of its row: whole seconds, the seconds
// cut to a multiple of 5, moved back by one period.
XCDateTime historyRowDate(double unixTime, const XCTimeSpan& span) {
    XCDateTime date;
    date.fromUnixTime(unixTime);
    if (!date.isValid())
        return date;
    date = XCDateTime(date.getYear(), date.getMonth(), date.getDay(), date.getHour(), date.getMinute(),
                      date.getSecond() / 5 * 5, 0, 0);
    return date - span;
}

// The readings of a record set's variables at each of its rows, taken from
// the rows in date order. A running total (a variable condensed as
// DIFFERENTIAL, whose rows hold its increments) reads the sum of its
// increments since the start of the calendar month of the row, 0 there:
// its absolute reading is not in the rows, and a start that does not
// depend on the period asked for gives every period the same readings;
// any other variable reads its last value, unknown before its first row.
class RunningReadings {
public:
    explicit RunningReadings(const XCLoggerInfo& info)
        : m_after(XCDateTime(), info.variableCount()), m_before(XCDateTime(), info.variableCount()) {
        for (int c = 0; c < info.variableCount(); ++c) {
            VariableInfo described;
            XCVariable* variable = info.variableAt(c);
            const bool total = variable != nullptr && variable->getInfo(described) &&
                               described.aggregation == kAggregationDifferential;
            m_total.push_back(total);
            if (total)
                m_after.setDouble(c, 0.0);
        }
    }

    // Moves past the row, the first of its month with newMonth; before()
    // holds the readings before it (the running totals at 0 for a new
    // month).
    void advance(const LoggerDataRecord& row, bool newMonth) {
        for (int c = 0; newMonth && c < static_cast<int>(m_total.size()); ++c)
            if (m_total[c])
                m_after.setDouble(c, 0.0);
        m_before.cells = m_after.cells;
        for (int c = 0; c < static_cast<int>(m_total.size()); ++c) {
            const LoggerDataRecord::Cell* cell = row.cell(c);
            if (cell == nullptr || !cell->isSet)
                continue;
            if (!m_total[c]) {
                m_after.setValue(c, cell->value);
                continue;
            }
            const double increment = PeriodAccumulator::numberOf(cell->value);
            if (!std::isnan(increment))
                m_after.setDouble(c, m_after.cell(c)->value.getDouble() + increment);
        }
    }
    const LoggerDataRecord& after() const { return m_after; }
    const LoggerDataRecord& before() const { return m_before; }
    // Every column had a reading before the row.
    bool knownBefore(const std::vector<int>& columns) const {
        for (int column : columns)
            if (!m_before.hasValue(column))
                return false;
        return true;
    }

private:
    std::vector<bool> m_total;
    LoggerDataRecord m_after;
    LoggerDataRecord m_before;
};

// The discriminator that gates a counter's increments, held in `held`: null
// with true for no gate, false for a gate whose past states cannot be
// found (a counter whose gate is missing counts nothing, live or not).
bool pastGateOf(const XCVirtualVariableCalculated& calculated, XCDriverVirtualDiscriminator*& gate,
                std::vector<XCDriver*>& held) {
    gate = nullptr;
    if (calculated.getGate().isNone())
        return calculated.getConditionReference().isEmpty();
    XCDriver* driver = findDriver(calculated.getGate().driverName());
    if (driver == nullptr)
        return false;
    held.push_back(driver);
    gate = dynamic_cast<XCDriverVirtualDiscriminator*>(driver);
    return gate != nullptr;
}

// Any of the columns is set in the row.
bool anyCellSet(const LoggerDataRecord& row, const std::vector<int>& columns) {
    for (int column : columns)
        if (row.hasValue(column))
            return true;
    return false;
}

} // namespace

bool XCDriverVirtualCalculatedVariables::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                                      const XCDateTime& to) {
    if (!m_save)
        return computeOnTheFly(records, from, to);
    if (!from.isValid() || !to.isValid())
        return false;
    const XCTimeSpan period = getPeriod();
    if (spanShorter(period, records.getRecordPeriod()))
        records.setRecordPeriod(period);
    bool any = false;
    const XCDateTime last = to + period;
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && !(last < month);
         month = dataFileMonth(month, 1)) {
        wchar_t path[kPathSize];
        getDataFilePath(path, kPathSize, month, kStdKind);
        if (path[0] != L'\0' && readHistoryFile(records, from, to, path))
            any = true;
    }
    return any;
}

bool XCDriverVirtualCalculatedVariables::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                                         const XCDateTime& to, const wchar_t* path) {
    if (path == nullptr)
        return false;
    XCVirtualFile file;
    if (file.open(XCWString(path), true) != 1)
        return false;
    const XCTimeSpan span = file.dataVersion() != 0 ? secondsSpan(file.dataVersion()) : getPeriod();
    const XCDateTime first = file.firstRecordDate();
    const XCDateTime last = file.lastRecordDate();
    if (first.isValid() && last.isValid() && ((to + span) < first || last < (from + span)))
        return true;
    // The index search answers -1 "at or after" a date before its first
    // entry; "at or before" then answers the first entry. Records before
    // "from" are skipped below, so starting early is harmless.
    int start = file.findRecord(from + span, 2);
    if (start < 0)
        start = file.findRecord(from + span, 1);
    if (start < 0)
        return true;

    std::vector<HistoryColumn> columns;
    for (const HistoryRecordSet::Requested& requested : records.requestedVariables(*this)) {
        XCVSVariable* variable = findVariableByCode(requested.code);
        XCVSStoreInfo* store = variable != nullptr ? variable->getStoreInfo() : nullptr;
        if (store == nullptr)
            continue;
        HistoryColumn column =
            historyColumn(requested.cell, *variable, findCalculatedVariable(makeHandle(requested.code)));
        column.recordId = store->getStoreCode();
        columns.push_back(column);
    }
    if (columns.empty())
        return true;

    // The reading of each incremental column before the first record read:
    // the last one that holds it, in this file or the month before's.
    std::vector<int32_t> totalIds;
    for (const HistoryColumn& column : columns)
        if (column.incremental)
            totalIds.push_back(column.recordId);
    XCDateTime firstDate;
    if (!totalIds.empty() && file.readRecord(start))
        firstDate = historyRowDate(file.recordDateValue(), span) + span;
    const std::vector<double> before = virtualFileReadingsBefore(file, start, totalIds, 1, [&](int back) {
        wchar_t path[kPathSize];
        path[0] = L'\0';
        if (firstDate.isValid())
            getDataFilePath(path, kPathSize, dataFileMonth(firstDate, -back), kStdKind);
        return XCWString(path);
    });
    size_t found = 0;
    for (HistoryColumn& column : columns)
        if (column.incremental)
            column.total.setReference(before[found++]);

    const int count = file.recordCount();
    for (int i = start; i < count; ++i) {
        if (!file.readRecord(i))
            continue;
        const XCDateTime date = historyRowDate(file.recordDateValue(), span);
        if (!date.isValid())
            continue;
        if (!(date < to))
            break;
        // A record before the period only moves the readings on. Rows
        // beyond the set's cell limit are refused: stop reading.
        HistoryRecordSet::Row* row = nullptr;
        if (!(date < from)) {
            row = records.findOrInsertRecord(date);
            if (row == nullptr)
                break;
        }
        for (HistoryColumn& column : columns) {
            const double reading = virtualFileReading(file, column.recordId);
            double cell = 0.0;
            if (!column.incremental) {
                if (row != nullptr && !std::isnan(reading))
                    row->setDouble(column.cell, reading);
            } else if (column.total.next(reading, cell) && row != nullptr) {
                row->setDouble(column.cell, cell);
            }
        }
    }
    return true;
}

bool XCDriverVirtualCalculatedVariables::computeOnTheFly(HistoryRecordSet& records, const XCDateTime& from,
                                                         const XCDateTime& to) {
    if (!from.isValid() || !to.isValid())
        return false;
    struct Computed {
        XCVirtualVariableCalculated* calculated;
        std::vector<XCWString> references;
        // The columns of the references in the sources' set.
        std::vector<int> columns;
        HistoryColumn column;
        // The gate of a counter: a discriminator's hour or day type, whose
        // state at a row's start decides whether its increment counts.
        XCDriverVirtualDiscriminator* gate = nullptr;
    };
    // The discriminators found for the gates, handed back at the end.
    struct HeldDrivers {
        std::vector<XCDriver*> drivers;
        ~HeldDrivers() {
            for (XCDriver* driver : drivers)
                releaseDriver(driver);
        }
    } held;
    std::vector<Computed> computed;
    std::vector<Computed> constants;
    const XCLoggerData* target = dynamic_cast<const XCLoggerData*>(&records);
    XCLoggerInfo sources;
    sources.setZeroWhenMissing(target != nullptr && target->info().zeroWhenMissing());
    for (const HistoryRecordSet::Requested& requested : records.requestedVariables(*this)) {
        XCVirtualVariableCalculated* calculated = findCalculatedVariable(makeHandle(requested.code));
        if (calculated == nullptr)
            continue;
        Computed entry;
        entry.calculated = calculated;
        entry.column = historyColumn(requested.cell, *calculated->getVariable(), calculated);
        if (calculated->isForced() || calculated->hasNoReferences()) {
            constants.push_back(entry);
            continue;
        }
        if (calculated->isInError())
            continue;
        XCEvaluator evaluator;
        evaluator.setExpression(calculated->getFormula());
        if (evaluator.compile() == -1)
            continue;
        std::vector<XCToken> references;
        evaluator.getPolaca().listVariableReferences(references);
        for (const XCToken& reference : references) {
            entry.references.push_back(reference.getText());
            if (sources.indexOfVariable(reference.getText()) < 0)
                sources.addVariable(reference.getText());
        }
        if (entry.column.incremental && !calculated->getGate().isCondition() &&
            !pastGateOf(*calculated, entry.gate, held.drivers))
            continue;
        computed.push_back(entry);
    }

    XCLoggerData buffer;
    if (target != nullptr)
        buffer.setCellLimit(target->cellLimit());
    if (sources.variableCount() > 0 && !computed.empty()) {
        buffer.setInfo(sources);
        for (Computed& entry : computed)
            for (const XCWString& reference : entry.references)
                entry.columns.push_back(buffer.info().indexOfVariable(reference));
        // The sources are read from a day before the month of `from`: the
        // readings before the period's first row are the sources' own
        // (the last value of a source that is not a running total, the
        // month's sum of increments of one that is), so the first row
        // grows like any other and every split of a period answers the
        // same.
        buffer.setPeriod(dataFileMonth(from, 0) - XCTimeSpan(1, 0, 0, 0, 0, 0), to);
        LoggerDataRecordList* list = buffer.recordsForPeriod(XCTimeSpan());
        if (list != nullptr && list->size() > 0) {
            const XCTimeSpan base = buffer.getRecordPeriod();
            if (base.getTotalSeconds() > 0) {
                {
                    std::lock_guard<std::mutex> lock(m_storeMutex);
                    setStorePeriod(base);
                }
                if (spanShorter(base, records.getRecordPeriod()))
                    records.setRecordPeriod(base);
            }
            // A variable answered as its increments takes, at each of its
            // sources' rows, the growth of its formula over the sources'
            // readings since the row before, by the rule its stored records
            // follow; the readings of a running total are its increments
            // summed. Any other variable is its formula over the row. Rows
            // before `from` only move the readings on.
            RunningReadings readings(buffer.info());
            int month = -1;
            for (LoggerDataRecord& source : *list) {
                const int rowMonth = source.date.getYear() * 12 + source.date.getMonth();
                const bool newMonth = rowMonth != month;
                month = rowMonth;
                readings.advance(source, newMonth);
                HistoryRecordSet::Row* row = nullptr;
                if (!(source.date < from)) {
                    row = records.findOrInsertRecord(source.date);
                    if (row == nullptr)
                        break;
                }
                for (Computed& entry : computed) {
                    HistoryColumn& column = entry.column;
                    double x = 0.0;
                    if (!column.incremental) {
                        if (row != nullptr && entry.calculated->evaluateAt(&source, buffer, x))
                            row->setDouble(column.cell, x);
                        continue;
                    }
                    // A month's first reading grows from the formula over
                    // the readings before it when each of them was known;
                    // else it only begins.
                    if (newMonth) {
                        double start = 0.0;
                        if (readings.knownBefore(entry.columns) &&
                            entry.calculated->evaluateAt(&readings.before(), buffer, start))
                            column.total.setReference(start);
                        else
                            column.total.forget();
                    }
                    // A row none of its sources recorded adds nothing.
                    if (!anyCellSet(source, entry.columns) ||
                        !entry.calculated->evaluateAt(&readings.after(), buffer, x))
                        continue;
                    double cell = 0.0;
                    if (column.total.next(x, cell) && row != nullptr &&
                        (entry.gate == nullptr ||
                         entry.gate->pastState(entry.calculated->getGate().item(),
                                               XCDateTime::utcToLocal(source.date)) == 1))
                        row->setDouble(column.cell, cell);
                }
            }
        }
    }

    if (!constants.empty()) {
        const XCTimeSpan step(0, 0, 1, 0, 0, 0);
        const XCDateTime now = nowUtc();
        const XCDateTime end = to < now ? to : now;
        if (spanShorter(step, records.getRecordPeriod()))
            records.setRecordPeriod(step);
        for (Computed& entry : constants) {
            XCVSVariable* variable = entry.calculated->getVariable();
            double value = 0.0;
            bool known = false;
            {
                CSyncLock lock(&driverMutex);
                if (lockOrReport(lock, L"variable") && variable->getValueStatus()) {
                    variable->getValueDouble(value);
                    known = true;
                }
            }
            if (!known && !entry.calculated->evaluateAt(nullptr, buffer, value))
                continue;
            // Bounded by the set's cell limit: a full set refuses the row.
            for (XCDateTime t = from; t < end; t += step) {
                HistoryRecordSet::Row* row = records.findOrInsertRecord(t);
                if (row == nullptr)
                    break;
                row->setDouble(entry.column.cell, value);
            }
        }
    }
    return true;
}
