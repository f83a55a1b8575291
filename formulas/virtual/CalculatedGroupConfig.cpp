/*
 * Turns a group's XML element into variables and the calculated objects that work on them. load
 * empties the group first, then reads the group settings and adds one variable per usable child
 * element. For each, the settings are read once into a VariableSettings, the variable is created
 * and inserted, and its first value, empty-value formula and gate are handled before the
 * calculated object is filed under the variable's handle. A formula or gate that cannot work is
 * reported and leaves the variable in place; a refused group id or name ends the load.
 */
#include "formulas/virtual/CalculatedGroupConfig.h"

#include <cfloat>
#include <cmath>
#include <cwchar>
#include <memory>

#include "drivers/framework/DataFileNames.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/FileLookup.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "formulas/FormulaProblem.h"
#include "formulas/XCEvaluator.h"
#include "formulas/virtual/CalculatedGroupCycle.h"
#include "formulas/virtual/CalculatedGroupRecords.h"
#include "formulas/virtual/CalculatedGroupText.h"
#include "formulas/virtual/CalculatedGroupTime.h"
#include "formulas/virtual/DiscriminatorGate.h"
#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"
#include "formulas/virtual/XCVirtualVariableCalculated.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableCounter.h"
#include "model/variables/XCVSVariableNames.h"

namespace {

const int32_t kTypeDouble = 0x1008;
const int32_t kTypeWChar = 0x2002;
const int32_t kAggregationAverage = 3;
const int32_t kAggregationLast = 7;
const int32_t kAggregationDifferential = 8;
const int32_t kStoreTypeCalculated = -8;

} // namespace

CalculatedGroupConfig::CalculatedGroupConfig(XCDriverVirtualCalculatedVariables& group) : m_group(group) {}

bool CalculatedGroupConfig::load(const XmlNode* element) {
    // Stays false on each early return below and turns true only at the end, so a load that stops
    // halfway leaves the group marked as not loaded.
    m_group.m_configLoaded = false;
    if (element == nullptr)
        return false;
    // The old variables are dropped before the new element has been checked: a load refused
    // further down leaves the group empty, not with its former content.
    m_group.clearVariables();
    m_group.variables->createVariables();
    m_group.m_calculated.clear();
    const XmlDocument* source = element->getDocument();
    // Kept for the problem reports, which name the file a formula or setting comes from; empty
    // when the element's document is missing or has no path.
    m_group.m_sourceFile =
        source != nullptr && source->getPath() != nullptr ? XCWString(source->getPath()) : XCWString();
    if (!readGroup(*element))
        return false;

    const XmlNode* list = element->findNode(L"variables");
    if (list == nullptr)
        return false;

    // The code advances only for a variable that was added, so codes have no gaps: if the second
    // of three elements has no name, the third gets code 1.
    uint32_t code = 0;
    int created = 0;
    for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
        if (!addVariable(**it, code))
            continue;
        ++code;
        ++created;
    }
    // The pace of the group's thread depends on the number of variables, so it can only be set
    // once they have been counted.
    m_group.computeThreadSleep(created);
    m_group.variables->applyDisplayFormats();
    m_group.m_configLoaded = true;
    return true;
}

bool CalculatedGroupConfig::readGroup(const XmlNode& element) {
    const XCWString id = calText(element, L"id");
    const XCWString name = calText(element, L"name");
    // The id names the state file in the configuration folder and the name
    // the monthly data files: neither may lead out of its folder.
    if ((!id.isEmpty() && !isFolderBoundName(id)) || (!name.isEmpty() && !isFolderBoundName(name))) {
        logMessage(LogErr,
                   L"Calculated variables group '%ls' refused: its id or name may not hold '/', '\\', "
                   L"'..' or control characters!",
                   name.data());
        return false;
    }
    m_group.setId(id.data());
    XCWString driverName(L"R$CAL_");
    driverName.append(name);
    m_group.setName(driverName.data());
    m_group.setDescription(calText(element, L"description").data());
    m_group.m_save = calFlag(element, L"save");
    // The records get a period even when the group does not save: readSavePeriod then returns its
    // 15 minutes without looking at the setting.
    m_group.m_records->reset(readSavePeriod(element, driverName));
    return true;
}

XCTimeSpan CalculatedGroupConfig::readSavePeriod(const XmlNode& element, const XCWString& driverName) const {
    XCTimeSpan period(0, 0, 15, 0, 0, 0);
    if (m_group.m_save) {
        const XCWString minutes = calText(element, L"savePeriod", L"15");
        // Minutes become whole seconds, rounded to the nearest: "0.5" gives 30. Text that is no
        // number reads as 0 and "0.001" rounds to 0, so both are refused below.
        const double seconds = std::floor(std::wcstod(minutes.data(), nullptr) * 60.0 + 0.5);
        // The upper limit of 366 days is 31622400 seconds, which fits the int32_t of the cast. A
        // NaN fails both comparisons and ends in the refusal too.
        if (seconds >= 1.0 && seconds <= 366.0 * 86400.0)
            period = secondsSpan(static_cast<int32_t>(seconds));
        else
            logMessage(LogErr,
                       L"Calculated variables group '%ls': savePeriod '%ls' refused, 15 minutes used!",
                       driverName.data(), minutes.data());
    }
    return period;
}

CalculatedGroupConfig::VariableSettings CalculatedGroupConfig::readVariableSettings(const XmlNode& item) {
    VariableSettings settings;
    settings.name = calText(item, L"name");
    settings.title = calText(item, L"title", settings.name.data());
    settings.formula = calText(item, L"value");
    settings.text = calFlag(item, L"isText");
    // The kinds exclude one another in this order: text wins over counter, and counter wins over
    // forced. A text may still be forced. The lines below rely on these results, so their order
    // matters.
    settings.counter = !settings.text && calFlag(item, L"isCounter");
    settings.forced = !settings.counter && calFlag(item, L"isForced");
    // A variable condensed as DIFFERENTIAL is answered as the sum of its
    // increments: it is a running total whether or not it says so.
    settings.sampleMode = aggregationFromName(calText(item, L"sampleMode"));
    // A counter is incremental whatever else the element says, and a text never is.
    settings.incremental =
        settings.counter || (!settings.text && (calFlag(item, L"isIncremental") ||
                                                settings.sampleMode == kAggregationDifferential));
    settings.remember = !settings.counter && calFlag(item, L"rememberLastValue");
    settings.evaluateEmpty = calFlag(item, L"evaluateEmptyValue", L"T");
    settings.emptyValue = calText(item, L"emptyValue", L"0");
    return settings;
}

// Builds the variable without adding it to the group; the caller owns the returned object until it
// has been inserted. A counter gets its own class, which the cycle relies on when it restarts a
// forced counter.
XCVSVariable* CalculatedGroupConfig::createVariable(const XmlNode& item, const VariableSettings& settings,
                                                    uint32_t code) const {
    XCVSVariable* variable = nullptr;
    if (settings.counter) {
        XCVSVariableCounter* counterVariable = new XCVSVariableCounter(settings.name.data(), code, nullptr);
        const double maximum = std::wcstod(calText(item, L"counterMaxValue").data(), nullptr);
        // A maximum that is zero, negative or unreadable counts as no limit, so the counter gets
        // the largest double instead.
        counterVariable->setMaximum(maximum > 0.0 ? maximum : DBL_MAX);
        variable = counterVariable;
    } else {
        variable = new XCVSVariable(settings.name.data(), code, nullptr);
        // Its stored readings are answered as their increments.
        variable->setReadsRunningTotal(settings.incremental);
    }
    const XCWString userDescription = calText(item, L"description");
    if (!userDescription.isEmpty())
        variable->setDescription(userDescription.data());
    if (settings.text) {
        variable->createValueInfo(kTypeWChar, kAggregationLast, 0, 0, 0, XCVSFlagSet());
    } else {
        // A counter or an incremental variable takes DIFFERENTIAL
        // whatever its "sampleMode" says (setReadsRunningTotal).
        int32_t aggregation = settings.sampleMode;
        // A sample mode that yields no positive aggregation code falls back to the average.
        if (aggregation <= 0)
            aggregation = kAggregationAverage;
        variable->createValueInfo(kTypeDouble, aggregation, unitCodeFromToken(calText(item, L"units")),
                                  calInt(item, L"unitsFactor", L"0"), calInt(item, L"userDecimals", L"3"),
                                  XCVSFlagSet());
    }
    XCString titleUtf8, escaped;
    // The title is converted to UTF-8 and escaped before it is put between the tags; a "<" or "&"
    // in it would otherwise break the markup of the description.
    wideToUtf8(titleUtf8, settings.title);
    escapeXmlUtf8(escaped, titleUtf8);
    XCString description("<textStr>");
    description.append(escaped);
    description.append("</textStr>");
    variable->setUseInfo(description.data(), XCVSFlagSet(), -500, 500);
    // A text gets no store settings even in a group that saves, although flags 5 and 6 below are
    // set for it as well.
    if (m_group.m_save && !settings.text)
        variable->setStoreInfo(kStoreTypeCalculated, calInt(item, L"stdCode", L"0"));
    XCVSFlagSet flags;
    flags.set(2);
    flags.set(4);
    if (settings.forced)
        flags.set(kFlagForceable);
    if (m_group.m_save) {
        flags.set(5);
        flags.set(6);
    }
    variable->setFlags(flags);
    return variable;
}

// Creates, inserts and then completes one variable. A false result leaves nothing behind and tells
// load not to use up the code.
bool CalculatedGroupConfig::addVariable(const XmlNode& item, uint32_t code) {
    const VariableSettings settings = readVariableSettings(item);
    if (settings.name.isEmpty())
        return false;
    XCVSVariable* variable = createVariable(item, settings, code);
    if (!m_group.variables->insertVariable(variable)) {
        // A variable that was not inserted still belongs to this method and has to be deleted
        // here. Once inserted, it is used below but no longer freed here.
        delete variable;
        return false;
    }
    const uint64_t handle = XCDriver::makeHandle(code);
    std::unique_ptr<XCVirtualVariableCalculated> calculated(new XCVirtualVariableCalculated(
        &m_group, variable, settings.formula, settings.forced, settings.counter, settings.incremental,
        settings.text, settings.remember, m_group.m_save, settings.emptyValue, settings.evaluateEmpty));
    calculated->setId(calText(item, L"id"));
    setFirstValue(settings, *variable);
    checkEmptyValue(settings, *variable);
    readGate(item, settings, *calculated, *variable);
    // The move comes last because the calls above still reach the object through this pointer,
    // which is null afterwards.
    m_group.m_calculated[handle] = std::move(calculated);
    return true;
}

void CalculatedGroupConfig::setFirstValue(const VariableSettings& settings, XCVSVariable& variable) const {
    if (settings.text) {
        // The "value" of a text variable is the text itself: it is neither checked nor compiled as
        // a formula, even when the variable is forced.
        variable.setValueWText(settings.formula);
    } else if (settings.forced) {
        // The formula gives the first value; one that cannot work as
        // written gives none, never a made-up 0.
        const XCWString why = formulaCompileProblem(settings.formula);
        if (why.isEmpty()) {
            // Reached only when the check found no problem, so the formula is compiled and
            // evaluated once here, for the starting value. Later values of a forced variable come
            // from what is forced.
            XCEvaluator evaluator;
            evaluator.setExpression(settings.formula);
            evaluator.compile();
            double first = 0.0;
            int kind = 0;
            evaluator.getPolaca().evaluateDouble(first, kind);
            variable.setValueDouble(first);
        } else {
            reportFormulaProblem(m_group.m_sourceFile, m_group.formulaOwner(variable), settings.formula, why,
                                 L"the variable has no value until it is forced");
        }
    }
}

void CalculatedGroupConfig::checkEmptyValue(const VariableSettings& settings,
                                            const XCVSVariable& variable) const {
    // The empty-value formula matters only for a numeric variable that evaluates it; for others a
    // faulty one is not reported.
    if (!settings.evaluateEmpty || settings.text)
        return;
    const XCWString why = formulaCompileProblem(settings.emptyValue);
    if (!why.isEmpty()) {
        XCWString owner = m_group.formulaOwner(variable);
        owner.append(L", empty value");
        reportFormulaProblem(m_group.m_sourceFile, owner, settings.emptyValue, why,
                             L"no value is stored while the variable has none");
    }
}

void CalculatedGroupConfig::readGate(const XmlNode& item, const VariableSettings& settings,
                                     XCVirtualVariableCalculated& calculated,
                                     const XCVSVariable& variable) const {
    const XCWString gateSetting = calText(item, L"discriminator");
    XCWString gateProblem;
    // There are three outcomes: a usable gate, no gate and no problem (the variable runs ungated),
    // or no gate with a problem text, which makes the variable refuse to give a value.
    const DiscriminatorGate gate = DiscriminatorGate::fromSetting(gateSetting, gateProblem);
    if (!gate.isNone()) {
        calculated.setGate(gate);
    } else if (!gateProblem.isEmpty()) {
        // Taken as ungated, every gate of a split would count every
        // increment: the parts would add up to more than their total.
        calculated.refuseGate();
        reportSettingProblem(m_group.m_sourceFile, m_group.formulaOwner(variable), L"discriminator",
                             gateSetting, gateProblem, L"the variable has no value until its gate can work");
    }
    // This only writes a note. The gate set above stays in force for the running values; the note
    // concerns history in a group that does not save its values.
    if (!m_group.m_save && gate.isCondition()) {
        XCWString note(L"discriminator '");
        note.append(gateSetting);
        note.append(L"' is the condition '");
        note.append(gate.stateReference());
        note.append(L"', whose past state is not kept: the gate is not applied when its history is "
                    L"worked out on the fly");
        reportOwnerLine(m_group.m_sourceFile, m_group.formulaOwner(variable), note);
    }
}
