// Every model whose records hold running totals (a meter's energy, a pulse
// count) is walked from the model registry: its files get one scenario of
// readings written where its own history reader reads them, and the reader
// must answer the growth the one running-total rule gives, however the
// period is split.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HistoryTestSupport.h"
#include "RunningTotalFeeders.h"
#include "RunningTotalReaderConfigs.h"
#include "drivers/charge_points/XCDriverDeviceMEKES.h"
#include "drivers/charge_points/XCDriverDeviceZM.h"
#include "drivers/containers/XCDriverContainer.h"
#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOS.h"
#include "drivers/energy_meters/XCDriverDeviceHEMUN.h"
#include "drivers/energy_meters/XCDriverDeviceKOVU.h"
#include "drivers/generic/XCDriverDeviceGIEC.h"
#include "drivers/indicators/XCDriverDeviceFABIX.h"
#include "drivers/io_modules/XCDriverDeviceBevux.h"
#include "drivers/io_modules/XCDriverDevicePulseConcentrator.h"
#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "drivers/panel_analysers/XCDriverDeviceTUJEK.h"
#include "drivers/panel_meters/XCDriverDeviceNIFIRMeter.h"
#include "drivers/quality_analysers/GepedHistory.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "drivers/regulators/XCDriverDeviceROPOD.h"
#include "drivers/tcp/XCDriverTCPDeviceDAFARPLUS.h"
#include "drivers/tcp/XCDriverTCPDeviceGEPEDEolico.h"
#include "drivers/tcp/XCDriverTCPDeviceVONOD.h"
#include "drivers/wireless/XCDriverDeviceLoraSensor.h"
#include "foundation/sys/XCLogSystem.h"
#include "datafiles/XCTvfFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/DriverTypeContract.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverDevice.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/VariableInfo.h"
#include "model/values/RunningTotal.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"

namespace {

// The aggregation by which the records service calls a variable
// differential (varInfo's sample mode): its records hold the readings of a
// running total, and a history reader answers their increments.
const int32_t kDifferentialAggregation = 8;

struct RunningTotalVariable {
    uint32_t code = 0;
    int32_t storeCode = -1;
    std::string name;
    // The store type: the file and the field layout its records are in,
    // which decide the reader and how it reads the value.
    int32_t storeType = 0;
    // The variable the reader answers the growth as: the total itself, or
    // one answered as the increase of the stored total.
    uint32_t answered = 0;
};

// The enabled, stored variables of the device's table that are read as
// running totals.
std::vector<RunningTotalVariable> runningTotalVariables(XCDriver& driver) {
    std::vector<RunningTotalVariable> out;
    XCDriverVars* table = driver.getVariables();
    if (table == nullptr)
        return out;
    for (auto it = table->codeMapBegin(); it != table->codeMapEnd(); ++it) {
        XCVSVariable* variable = it->second;
        const XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        if (store == nullptr || store->getStoreCode() < 0 || !variable->getEnabled())
            continue;
        VariableInfo info;
        if (!table->getVariableInfo(it->first, info) || info.aggregation != kDifferentialAggregation)
            continue;
        out.push_back({it->first, store->getStoreCode(),
                       DriverTypeContract::contractText(variable->getName()), store->getStoreType(),
                       it->first});
    }
    return out;
}

// Variables answered as the increase of another, stored running total that
// is not itself read as one: the model, the total written and the variable
// answered.
struct IncreaseOfTotal {
    const char* model;
    const wchar_t* total;
    const wchar_t* increase;
};

const std::vector<IncreaseOfTotal>& increasesOfTotals() {
    static const std::vector<IncreaseOfTotal> table = {
        {"BEVUX", L"CT1", L"CT1INC"},
    };
    return table;
}

// The model's variables of increasesOfTotals, as running totals written
// under their total and answered under the increase.
std::vector<RunningTotalVariable> increaseVariables(const std::string& model, XCDriver& driver) {
    std::vector<RunningTotalVariable> out;
    for (const IncreaseOfTotal& entry : increasesOfTotals()) {
        if (model != entry.model)
            continue;
        XCVSVariable* total = driver.findVariable(entry.total);
        XCVSVariable* increase = driver.findVariable(entry.increase);
        const XCVSStoreInfo* store = total ? total->getStoreInfo() : nullptr;
        if (store == nullptr || increase == nullptr || store->getStoreCode() < 0) {
            out.push_back({});
            continue;
        }
        out.push_back({total->getCode(), store->getStoreCode(),
                       DriverTypeContract::contractText(increase->getName()), store->getStoreType(),
                       increase->getCode()});
    }
    return out;
}

// One variable of each store type: every reader path the model has.
std::vector<RunningTotalVariable> onePerReaderPath(const std::vector<RunningTotalVariable>& totals) {
    std::vector<RunningTotalVariable> out;
    std::set<int32_t> types;
    for (const RunningTotalVariable& variable : totals)
        if (types.insert(variable.storeType).second)
            out.push_back(variable);
    return out;
}

// One record of the scenario: the end of its period and the reading it
// holds (NaN: the record lacks the value).
struct ScenarioRecord {
    XCDateTime end;
    double reading;
};

// How the check feeds one reader: which devices it serves (found from what
// the walk sees of the device: its class, its file kind), the model's
// roll-over maxima and unit scaling for a variable, and the writer of the
// records into the files the reader reads. A reader shared by a family is
// one feeder.
struct RunningTotalFeeder {
    const char* reader;
    std::function<bool(XCDriverDevice&)> serves;
    // Where the variable's total wraps, in the unit the records are written
    // in (empty: the model never wraps it, a fall is a reset).
    std::function<std::vector<RunningTotalRollover>(XCDriverDevice&, const RunningTotalVariable&)> rollovers;
    // What one unit of growth of the written readings is in the reader's
    // answer.
    std::function<double(XCDriverDevice&, const RunningTotalVariable&)> scale;
    // Writes the records; an empty text, or why they could not be written.
    std::function<std::string(XCDriverDevice&, const RunningTotalVariable&,
                              const std::vector<ScenarioRecord>&)>
        write;
};

// Whether the variable's value is a floating number, which can be one that
// is not a number.
bool holdsNumbersThatAreNot(XCDriverDevice& device, const RunningTotalVariable& variable) {
    VariableInfo info;
    return device.getVariables()->getVariableInfo(variable.code, info) &&
           (info.type == XCVSValue::TypeFLOAT || info.type == XCVSValue::TypeDOUBLE);
}

// The device's own store: the records as the device writes them itself,
// in the files and layout of its own store (STD, TVF or TVV by its file
// kind). A missing reading is a value that is not a number, which the store
// writes as the field's no-value mark.
std::string writeThroughOwnStore(XCDriverDevice& device, const RunningTotalVariable& variable,
                                 const std::vector<ScenarioRecord>& records) {
    XCVSVariable* target = device.findVariableByCode(variable.code);
    if (target == nullptr)
        return "the variable is not in the device's table";
    for (const ScenarioRecord& record : records) {
        // An integer variable cannot hold a missing reading: the device
        // keeps none then, and its record repeats the reading before.
        if (std::isnan(record.reading) && !holdsNumbersThatAreNot(device, variable))
            target->reset();
        else
            target->setValueDouble(record.reading);
        const std::string failed = runningtotalconfigs::storeOneRecord(device, record.end);
        if (!failed.empty())
            return failed;
    }
    return "";
}

// The ZESUL's load-curve channels: records of the meter's curve into the
// TVF files, in the layout the meter's download creates them with. A
// missing reading is a NaN, which the field keeps as its no-value mark.
std::string writeCurveChannel(XCDriverDeviceHEMUN& meter, const RunningTotalVariable& variable,
                              const std::vector<ScenarioRecord>& records) {
    const int periodSeconds = static_cast<int>(meter.storePeriod().getTotalSeconds());
    for (const ScenarioRecord& record : records) {
        wchar_t path[1024];
        path[0] = 0;
        meter.getDataFilePath(path, 1024, dataFileMonth(record.end, 0), kTvfKind);
        XCTvfFile file;
        if (path[0] == 0 ||
            (file.open(XCWString(path), false) != 1 &&
             (!meter.createCurveFile(XCWString(path)) || file.open(XCWString(path), false) != 1)))
            return "its curve file does not open";
        if (!file.newRecord(record.end, periodSeconds) ||
            !file.setFieldDouble(variable.storeCode, variable.storeType, record.reading) ||
            !file.appendRecord())
            return "its curve file takes no record";
    }
    return "";
}

// Whether the variable is filled by one of the meter's curve channels.
bool isCurveChannel(XCDriverDeviceHEMUN& meter, const RunningTotalVariable& variable) {
    for (int k = 0; k < 8; ++k)
        if (meter.getCurveChannel(k).variableCode == static_cast<int32_t>(variable.code))
            return true;
    return false;
}

// A HEMUN meter's billing files through its own store; a ZESUL's curve
// channels into its curve files.
std::string writeHemunFiles(XCDriverDevice& device, const RunningTotalVariable& variable,
                            const std::vector<ScenarioRecord>& records) {
    auto& meter = dynamic_cast<XCDriverDeviceHEMUN&>(device);
    if (isCurveChannel(meter, variable))
        return writeCurveChannel(meter, variable, records);
    return writeThroughOwnStore(device, variable, records);
}

// Readers a model has only once its device learnt something from the
// device itself: a ZESUL's curve channels, which its meter reports (here
// the six energy totals, the meter's channels 1..6).
void reachEveryReader(XCDriverDevice& device) {
    if (auto* meter = dynamic_cast<XCDriverDeviceHEMUN*>(&device))
        if (meter->isPremium()) {
            const int channels[8] = {1, 2, 3, 4, 5, 6, 0, 0};
            meter->takeCurveChannels(channels);
        }
}

std::vector<RunningTotalRollover> neverWraps(XCDriverDevice&, const RunningTotalVariable&) {
    return {};
}
double asWritten(XCDriverDevice&, const RunningTotalVariable&) {
    return 1.0;
}

// The billing meters' counters wrap where the model says.
std::vector<RunningTotalRollover> billingMeterWraps(XCDriverDevice&, const RunningTotalVariable&) {
    return {XCDriverDeviceBillingMeter::counterRollover()};
}

// The scenario as the downloaded files' writers take it.
std::vector<runningtotalfeeders::Reading> readingsOf(const std::vector<ScenarioRecord>& records) {
    std::vector<runningtotalfeeders::Reading> out;
    for (const ScenarioRecord& record : records)
        out.push_back({record.end, record.reading});
    return out;
}

// What one count of the analyser's downloaded column is in its reader's
// answer, as the file last written scales it (the scale is asked after the
// records are written).
double gepedWrittenScale = 1.0;

template <typename Reader> bool isA(XCDriverDevice& device) {
    return dynamic_cast<Reader*>(&device) != nullptr;
}

// The feeders, one per reader, looked up in order: the first that serves a
// device feeds it (a family's own reader before the family's base reader).
const std::vector<RunningTotalFeeder>& feeders() {
    static const std::vector<RunningTotalFeeder> table = {
        {"XCDriverDeviceTUJEK::queryHistory (TVF)", isA<XCDriverDeviceTUJEK>, neverWraps, asWritten,
         writeThroughOwnStore},
        {"XCDriverDeviceROPOD::queryHistory (STD)", isA<XCDriverDeviceROPOD>, neverWraps, asWritten,
         writeThroughOwnStore},
        {"XCDriverDeviceNIFIRMeter::readHistoryFile (STD)", isA<XCDriverDeviceNIFIRMeter>, neverWraps,
         asWritten, writeThroughOwnStore},
        {"XCDriverDeviceFABIX::readHistoryFile (TVF/TVV)", isA<XCDriverDeviceFABIX>, neverWraps, asWritten,
         writeThroughOwnStore},
        {"XCDriverDeviceAnalyser::readHistoryFile (STD)", isA<XCDriverDeviceAnalyser>, neverWraps, asWritten,
         writeThroughOwnStore},
        {"XCDriverDevicePulseConcentrator::readHistoryFile (TVF)", isA<XCDriverDevicePulseConcentrator>,
         neverWraps, asWritten, writeThroughOwnStore},
        {"XCDriverDeviceDETI::readHistoryFile (TVF)", isA<XCDriverDeviceLoraSensor>, neverWraps, asWritten,
         writeThroughOwnStore},
        {"XCDriverTCPDeviceVONOD::readHistoryFile (STD)", isA<XCDriverTCPDeviceVONOD>, neverWraps, asWritten,
         writeThroughOwnStore},
        {"XCDriverCounterBank (STD)",
         [](XCDriverDevice& d) {
             return isA<XCDriverEmbeddedDeviceGOJOS>(d) || isA<XCDriverTCPDeviceDAFARPLUS>(d);
         },
         neverWraps, asWritten, writeThroughOwnStore},
        {"XCDriverDeviceMEKES::readHistoryFile (STD)", isA<XCDriverDeviceMEKES>, neverWraps, asWritten,
         writeThroughOwnStore},
        {"XCDriverDeviceZM::queryHistory (STD)", isA<XCDriverDeviceZM>, neverWraps, asWritten,
         writeThroughOwnStore},
        {"XCDriverDeviceKOVU::queryHistory (billing meter files)", isA<XCDriverDeviceKOVU>, billingMeterWraps,
         asWritten, writeThroughOwnStore},
        {"XCDriverDeviceHEMUN::queryHistory (HEMUN files)", isA<XCDriverDeviceHEMUN>, billingMeterWraps,
         asWritten, writeHemunFiles},
        {"XCDriverDeviceBevux::readHistoryFile (STD)", isA<XCDriverDeviceBevux>, neverWraps, asWritten,
         writeThroughOwnStore},
        {"XCDriverDeviceGIEC::queryHistory (downloaded load curve)", isA<XCDriverDeviceGIEC>,
         billingMeterWraps, asWritten,
         [](XCDriverDevice& d, const RunningTotalVariable& v, const std::vector<ScenarioRecord>& records) {
             return runningtotalfeeders::writeGiecDownloads(d, v.code, d.storePeriod(), readingsOf(records));
         }},
        {"XCDriverRSLineModule::readHistoryFile (STD)", isA<XCDriverRSLineModule>,
         [](XCDriverDevice& d, const RunningTotalVariable& v) {
             return runningtotalconfigs::configuredRollovers(d, v.code);
         },
         asWritten, writeThroughOwnStore},
        {"XCDriverDeviceGMODBUS::readHistoryFile (VIRTUAL)", isA<XCDriverDeviceGMODBUS>,
         [](XCDriverDevice& d, const RunningTotalVariable& v) {
             return runningtotalconfigs::configuredRollovers(d, v.code);
         },
         asWritten,
         [](XCDriverDevice& d, const RunningTotalVariable& v, const std::vector<ScenarioRecord>& records) {
             return runningtotalconfigs::writeBesideOtherValues(d, v.code, records);
         }},
        {"GepedHistory (downloaded analyser files)",
         [](XCDriverDevice& d) {
             return isA<XCDriverDeviceGEPED>(d) || isA<XCDriverTCPDeviceGEPEDEolico>(d);
         },
         [](XCDriverDevice&, const RunningTotalVariable&) {
             return std::vector<RunningTotalRollover>{gepedCounterRollover()};
         },
         [](XCDriverDevice&, const RunningTotalVariable&) { return gepedWrittenScale; },
         [](XCDriverDevice& d, const RunningTotalVariable& v, const std::vector<ScenarioRecord>& records) {
             return runningtotalfeeders::writeGepedDownloads(d, v.code, d.storePeriod(), readingsOf(records),
                                                             gepedWrittenScale);
         }},
    };
    return table;
}

// The scenario over one variable whose total wraps at `rollovers` (the
// first one; none: no wrap): a first reading, rises, a record lacking the
// value between two that hold it, the last record of the first month
// lacking it, the second month's records, a wrap from the roll-over band
// over the maximum, and a reset (a fall from the middle).
std::vector<ScenarioRecord> scenario(const XCTimeSpan& period,
                                     const std::vector<RunningTotalRollover>& rollovers) {
    std::vector<ScenarioRecord> out;
    const XCDateTime january(2026, 1, 20, 10, 0, 0, 0, 0);
    const XCDateTime february(2026, 2, 10, 10, 0, 0, 0, 0);
    const std::vector<double> first = {100, 150, NAN, 230, 260, NAN};
    std::vector<double> second = {300, 340};
    if (!rollovers.empty()) {
        const RunningTotalRollover& r = rollovers.front();
        const double band = r.maximum * (1.0 + r.fraction) / 2.0;
        second.push_back(std::floor(band / r.unit) * r.unit);
        second.push_back(5 * r.unit);
    }
    for (double value : {60.0, 20.0, 45.0, 80.0})
        second.push_back(value);
    for (size_t i = 0; i < first.size(); ++i)
        out.push_back(
            {january + XCTimeSpan(0, 0, 0, static_cast<int32_t>(i * period.getTotalSeconds()), 0, 0),
             first[i]});
    for (size_t i = 0; i < second.size(); ++i)
        out.push_back(
            {february + XCTimeSpan(0, 0, 0, static_cast<int32_t>(i * period.getTotalSeconds()), 0, 0),
             second[i]});
    return out;
}

// The growth of the readings by the one rule.
double growthOf(const std::vector<ScenarioRecord>& records,
                const std::vector<RunningTotalRollover>& rollovers) {
    RunningTotal total(rollovers);
    double sum = 0.0;
    for (const ScenarioRecord& record : records) {
        double increment = 0.0;
        if (total.next(record.reading, increment))
            sum += increment;
    }
    return sum;
}

// The reader's answer for the variable over [from, to): the sum of its
// rows' increments; NaN when the reader fails.
double answered(XCDriverDevice& device, const RunningTotalVariable& variable, const XCDateTime& from,
                const XCDateTime& to) {
    TestRecordSet records({variable.answered});
    if (!device.queryHistory(records, from, to))
        return NAN;
    double sum = 0.0;
    if (getenv("RT_DEBUG")) {
        printf("DEBUG query %u..%u:", from.toUnixSeconds(), to.toUnixSeconds());
        for (const auto& row : records.rows)
            for (auto& c : row.second->cells)
                printf(" %u/%d=%g", row.first, c.first, c.second);
        printf("\n");
    }
    for (const auto& row : records.rows) {
        auto cell = row.second->cells.find(0);
        if (cell != row.second->cells.end() && !std::isnan(cell->second))
            sum += cell->second;
    }
    return sum;
}

struct ModelDevice {
    std::unique_ptr<XCDriver> driver;
    XCDriverDevice* device = nullptr;
};

// The model's device, built and configured as the contract walk does.
ModelDevice makeDevice(const DriverTypeRegistration& type) {
    ModelDevice out;
    // A model whose running totals only its configuration gives is made as
    // its user has it.
    if (runningtotalconfigs::makeConfigured(type, out.driver, out.device))
        return out;
    const DriverTypeRegistration::FactorySlot& slot = type.device.present ? type.device : type.firstLevel;
    if (!slot.present || !slot.create)
        return out;
    out.driver.reset(slot.create(slot.variant));
    if (!out.driver)
        return out;
    XmlDocument input;
    XmlNode* element = input.createRoot(L"driver");
    DriverTypeContract::fillContractConfigFor(element, type, slot);
    if (out.driver->loadConfig(element) != 1)
        return out;
    out.device = dynamic_cast<XCDriverDevice*>(out.driver.get());
    if (XCDriverContainer* container = dynamic_cast<XCDriverContainer*>(out.driver.get()))
        out.device = container->getDevice();
    return out;
}

// Two sums of the same growth: close enough that a single count lost or
// made up next to a reading near a trillion (a pulse module's maximum)
// still shows.
bool same(double a, double b) {
    return std::fabs(a - b) <= 1e-6 + 1e-12 * std::fabs(b);
}

std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// Checks the reader of one of the model's running totals over the
// scenario; each fault is one message naming the model, its reader and the
// variable.
void checkVariable(const std::string& name, const RunningTotalFeeder& feeder, XCDriverDevice& device,
                   const RunningTotalVariable& variable, std::vector<std::string>& failures) {
    const XCTimeSpan period = device.storePeriod();
    const std::string at = "model " + name + " (" + feeder.reader + "), " + variable.name + ": ";
    const std::vector<RunningTotalRollover> rollovers = feeder.rollovers(device, variable);
    const std::vector<ScenarioRecord> records = scenario(period, rollovers);
    const std::string unwritten = feeder.write(device, variable, records);
    if (!unwritten.empty()) {
        failures.push_back(at + "its running total is read from files this check cannot write (" + unwritten +
                           ")");
        return;
    }
    const double expected = growthOf(records, rollovers) * feeder.scale(device, variable);
    // Rows are dated at the start of their record's period.
    const XCDateTime first = records.front().end - period;
    const XCDateTime last = records.back().end;
    const double whole = answered(device, variable, first, last);
    if (std::isnan(whole) || !same(whole, expected)) {
        failures.push_back(at + "[first,last) answers " + number(whole) + ", the readings grew by " +
                           number(expected));
        return;
    }
    for (const ScenarioRecord& record : records) {
        const XCDateTime b = record.end - period;
        const double before = answered(device, variable, first, b);
        const double after = answered(device, variable, b, last);
        if (std::isnan(before) || std::isnan(after) || !same(before + after, whole))
            failures.push_back(at + "split at " + std::to_string(b.toUnixSeconds()) + ": " + number(before) +
                               " + " + number(after) + " is not the whole " + number(whole));
    }
}

// Reader paths whose answer is still open: the check runs them, and their
// faults are listed as left with the reason, not as failures; one that
// passes fails, to be taken off the list. Model, variable, reason.
struct OpenPath {
    const char* model;
    const char* variable;
    const char* reason;
};

const std::vector<OpenPath>& openPaths() {
    static const std::vector<OpenPath> table = {
        {"KOVU", "EXCC1T1",
         "the excesses over the contracted powers are read from WATT columns its own store "
         "does not write"},
        {"KOVURS", "EXCC1T1", "as KOVU"},
        {"KOVUTCP", "EXCC1T1", "as KOVU"},
        {"GIEC", "EXCC1T1",
         "the excesses over the contracted powers come from the billing closings it downloads, which "
         "this check does not write (its load curve it does)"},
        {"GIECRS", "EXCC1T1", "as GIEC"},
        {"GIECTCP", "EXCC1T1", "as GIEC"},
    };
    return table;
}

const OpenPath* openPath(const std::string& model, const std::string& variable) {
    for (const OpenPath& path : openPaths())
        if (model == path.model && variable == path.variable)
            return &path;
    return nullptr;
}

// The first feeder that serves the device; none: null.
const RunningTotalFeeder* feederOf(XCDriverDevice& device) {
    for (const RunningTotalFeeder& candidate : feeders())
        if (candidate.serves(device))
            return &candidate;
    return nullptr;
}

// The model's device under a scratch host root of its own, the store's
// data folder below it, and the running totals of each of its reader paths.
struct ModelUnderTest {
    ScratchFolder root;
    struct RootReset {
        explicit RootReset(const std::string& path) { XCHostPath::setRoot(path); }
        ~RootReset() { XCHostPath::resetRoot(); }
    } reset{root.path()};
    DataFolder data;
    ModelDevice made;
    std::vector<RunningTotalVariable> totals;
    // Whether the model's table lacks a variable increasesOfTotals names.
    bool increaseMissing = false;

    ModelUnderTest(const DriverTypeRegistration& type, const std::string& name) {
        // The models' side files (a charge point's or a meter's ".xaux") go
        // to the configuration folder under the root too.
        data.setup->setCfgPath(XCWString(L"/Cfg/"));
        made = makeDevice(type);
        if (made.device == nullptr)
            return;
        reachEveryReader(*made.device);
        totals = onePerReaderPath(runningTotalVariables(*made.device));
        for (const RunningTotalVariable& increase : increaseVariables(name, *made.device)) {
            if (increase.name.empty())
                increaseMissing = true;
            else
                totals.push_back(increase);
        }
        if (made.device->storePeriod().getTotalSeconds() <= 0)
            made.device->setSavePeriod(XCTimeSpan(0, 0, 0, 900, 0, 0));
    }
};

// Checks every reader path of the model, one running total of each, each
// on a device and files of its own.
void checkModel(const DriverTypeRegistration& type, std::set<std::string>& exercised,
                std::vector<std::string>& left, std::vector<std::string>& failures) {
    const std::string name(type.name ? type.name : "");
    if (getenv("RT_DEBUG") && name != getenv("RT_DEBUG"))
        return;
    size_t paths = 0;
    {
        ModelUnderTest model(type, name);
        if (model.increaseMissing)
            failures.push_back("model " + name +
                               ": a variable answered as the increase of its running total " +
                               "is not in its table");
        if (model.made.device == nullptr || model.totals.empty())
            return;
        const RunningTotalFeeder* feeder = feederOf(*model.made.device);
        if (feeder == nullptr) {
            failures.push_back("model " + name + ": its running totals are read by a reader this check has " +
                               "no feeder for");
            return;
        }
        paths = model.totals.size();
    }
    for (size_t k = 0; k < paths; ++k) {
        ModelUnderTest model(type, name);
        const RunningTotalFeeder* feeder = feederOf(*model.made.device);
        const RunningTotalVariable& variable = model.totals.at(k);
        exercised.insert(std::string(feeder->reader) + ": " + name + " " + variable.name);
        const OpenPath* open = openPath(name, variable.name);
        std::vector<std::string> found;
        checkVariable(name, *feeder, *model.made.device, variable, open ? found : failures);
        if (open != nullptr && found.empty())
            failures.push_back("model " + name + ", " + variable.name +
                               ": its reader now answers the growth; take it off openPaths()");
        for (const std::string& fault : found)
            left.push_back(fault + " (open: " + open->reason + ")");
    }
}

class RunningTotalReadersTest : public ::testing::Test {};

// Every registered model with running totals: its reader answers the growth
// of the readings written in its own files, and the sum of the parts for
// every split of the period.
TEST_F(RunningTotalReadersTest, EveryModelsReaderAnswersTheGrowthOfItsRunningTotals) {
    // The readers' messages (files not found while looking back) stay out
    // of the output.
    initLogSystem(L"NONE", L"CONSOLE", nullptr);
    std::set<std::string> exercised;
    std::vector<std::string> open;
    std::vector<std::string> failures;
    for (const DriverTypeRegistration& type : modelRegistry().all())
        checkModel(type, exercised, open, failures);
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    std::string list;
    for (const std::string& model : exercised)
        list += "  " + model + "\n";
    std::printf("Readers and models exercised:\n%s", list.c_str());
    list.clear();
    for (const std::string& path : open)
        list += "  " + path + "\n";
    std::printf("Paths left open:\n%s", list.c_str());
    EXPECT_FALSE(exercised.empty());
}

} // namespace
