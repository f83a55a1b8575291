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
        out.push_back(
            {it->first, store->getStoreCode(), DriverTypeContract::contractText(variable->getName())});
    }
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
        try {
            device.prepareStoreRecord();
            device.writeStdRecord(record.end);
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            return std::string("its store throws: ") + (e.getMessage() ? e.getMessage() : "?");
        }
    }
    return "";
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
        {"XCDriverDeviceAnalyser::readHistoryFile (STD)", isA<XCDriverDeviceAnalyser>, neverWraps, asWritten,
         writeThroughOwnStore},
        {"XCDriverDeviceFABIX::readHistoryFile (TVF/TVV)", isA<XCDriverDeviceFABIX>, neverWraps, asWritten,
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
         asWritten, writeThroughOwnStore},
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
    TestRecordSet records({variable.code});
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

// Checks the model's reader over the scenario; each fault is one message
// naming the model, its reader and the variable.
void checkModel(const DriverTypeRegistration& type, std::set<std::string>& exercised,
                std::vector<std::string>& failures) {
    const std::string name(type.name ? type.name : "");
    if (getenv("RT_DEBUG") && name != getenv("RT_DEBUG"))
        return;
    // A device of its own under a scratch host root: the store's data
    // folder below it.
    ScratchFolder root;
    XCHostPath::setRoot(root.path());
    struct RootReset {
        ~RootReset() { XCHostPath::resetRoot(); }
    } reset;
    DataFolder data;
    // The models' side files (a charge point's or a meter's ".xaux") go to
    // the configuration folder under the root too.
    data.setup->setCfgPath(XCWString(L"/Cfg/"));
    ModelDevice made = makeDevice(type);
    if (made.device == nullptr)
        return;
    const std::vector<RunningTotalVariable> totals = runningTotalVariables(*made.device);
    if (totals.empty())
        return;
    const RunningTotalFeeder* feeder = nullptr;
    for (const RunningTotalFeeder& candidate : feeders())
        if (candidate.serves(*made.device)) {
            feeder = &candidate;
            break;
        }
    if (feeder == nullptr) {
        failures.push_back("model " + name + ": its running totals are read by a reader this check has no " +
                           "feeder for");
        return;
    }
    exercised.insert(std::string(feeder->reader) + ": " + name);
    XCDriverDevice& device = *made.device;
    if (device.storePeriod().getTotalSeconds() <= 0)
        device.setSavePeriod(XCTimeSpan(0, 0, 0, 900, 0, 0));
    const XCTimeSpan period = device.storePeriod();
    const RunningTotalVariable& variable = totals.front();
    const std::string at = "model " + name + " (" + feeder->reader + "), " + variable.name + ": ";
    const std::vector<RunningTotalRollover> rollovers = feeder->rollovers(device, variable);
    const std::vector<ScenarioRecord> records = scenario(period, rollovers);
    const std::string unwritten = feeder->write(device, variable, records);
    if (!unwritten.empty()) {
        failures.push_back("model " + name + ": its running totals are read by " + feeder->reader +
                           " from files this check cannot write (" + unwritten + ")");
        return;
    }
    const double expected = growthOf(records, rollovers) * feeder->scale(device, variable);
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

class RunningTotalReadersTest : public ::testing::Test {};

// Every registered model with running totals: its reader answers the growth
// of the readings written in its own files, and the sum of the parts for
// every split of the period.
TEST_F(RunningTotalReadersTest, EveryModelsReaderAnswersTheGrowthOfItsRunningTotals) {
    // The readers' messages (files not found while looking back) stay out
    // of the output.
    initLogSystem(L"NONE", L"CONSOLE", nullptr);
    std::set<std::string> exercised;
    std::vector<std::string> failures;
    for (const DriverTypeRegistration& type : modelRegistry().all())
        checkModel(type, exercised, failures);
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    std::string list;
    for (const std::string& model : exercised)
        list += "  " + model + "\n";
    std::printf("Readers and models exercised:\n%s", list.c_str());
    EXPECT_FALSE(exercised.empty());
}

} // namespace
