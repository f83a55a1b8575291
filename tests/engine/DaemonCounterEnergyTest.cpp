// A counter's energy in the running daemon: the demo's Generic Modbus meter
// polled from the simulated meter (tests/peers/demo_meter.py), its energy
// counter read by three variables whose "sampleMode" is LAST (as the demo
// has it), AVERAGE and absent, and calculated variables over it in a group
// that stores its records and in one that works them out from the meter's
// when asked. Each record must hold the counter's reading, and every answer
// over a longer period (records, tables, graphs, the HTML5 records, in XML
// and JSON) the sum of the per-record increments of that period; the group
// worked out on the fly answers its formula over its sources' increments.
// Asked over Digest with curl; the answers parsed by python.

#include <gtest/gtest.h>

#include <cstdio>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/DaemonFixture.h"
#include "engine/DemoApplication.h"
#include "engine/SecurityFiles.h"
#include "support/CompactDateSeconds.h"
#include "support/StoredRecords.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/TestText.h"
#include "support/WaitUntil.h"

namespace {

std::string counterVariable(const char* id, int varCode, const std::string& sampleMode) {
    return std::string("<variable><id>") + id +
           "</id><name>Active energy</name><type>NUMERIC</type><registers>2</registers>"
           "<initAddress>8</initAddress><functionCode>3</functionCode><units>#WH</units>"
           "<isCounter>T</isCounter>" +
           sampleMode + "<save>T</save><varCode>" + std::to_string(varCode) + "</varCode></variable>";
}

// The demo's application with its meter on the port and the two other
// counter variables after EA; the texts kept as they are check that the
// demo still stores EA, a LAST counter, every 10 s.
std::string counterApplication(int port) {
    const std::string ea = "<units>#WH</units><isCounter>T</isCounter><sampleMode>LAST</sampleMode>"
                           "<save>T</save><varCode>8</varCode>";
    const std::string eaEnd = "<metadataFamily>EA</metadataFamily><metadataPhase>NONE</metadataPhase>"
                              "<metadataType>INSTANTANEOUS</metadataType></variable>";
    return demoApplication({{"<socket>15020</socket>", "<socket>" + std::to_string(port) + "</socket>"},
                            {"<savePeriod>10</savePeriod>", "<savePeriod>10</savePeriod>"},
                            {ea, ea},
                            {eaEnd, eaEnd + counterVariable("EAAVG", 9, "<sampleMode>AVERAGE</sampleMode>") +
                                        counterVariable("EANONE", 10, "")}});
}

// The calculated variables over the meter, the same formulas in a group
// that stores a record every 12 s ("Sto") and in one that works its records
// out from its sources' ("Fly"): E1 the meter's energy as an incremental
// variable, E2 twice it as a counter, S a counter summing two counters (the
// meter's two in "Sto"; in "Fly", a site total over the meter and the stored
// group's E2, whose rows mostly fall between the meter's).
const char kCounterCalculations[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main>"
    "<variablesGroup><id>CalSto</id><name>Sto</name><save>T</save><savePeriod>0.2</savePeriod>"
    "<variables>"
    "<variable><name>E1</name><value>[DemoMeter.EA]</value><isIncremental>T</isIncremental>"
    "<units>#WH</units><stdCode>1</stdCode></variable>"
    "<variable><name>E2</name><value>[DemoMeter.EA]*2</value><isCounter>T</isCounter>"
    "<units>#WH</units><stdCode>2</stdCode></variable>"
    "<variable><name>S</name><value>[DemoMeter.EA]+[DemoMeter.EAAVG]</value><isCounter>T</isCounter>"
    "<units>#WH</units><stdCode>3</stdCode></variable>"
    "</variables></variablesGroup>"
    "<variablesGroup><id>CalFly</id><name>Fly</name><save>F</save><variables>"
    "<variable><name>E1</name><value>[DemoMeter.EA]</value><isIncremental>T</isIncremental>"
    "<units>#WH</units></variable>"
    "<variable><name>E2</name><value>[DemoMeter.EA]*2</value><isCounter>T</isCounter>"
    "<units>#WH</units></variable>"
    "<variable><name>S</name><value>[DemoMeter.EA]+[R$CAL_Sto.E2]</value><isCounter>T</isCounter>"
    "<units>#WH</units></variable>"
    "</variables></variablesGroup></main>";

// The variables asked for: the meter's counters and the stored group's,
// each checked against its own increments, and the group worked out on the
// fly, checked against its sources' increments ("name=coefficient*source+...").
const char* const kCounterAnswered[] = {"DemoMeter.EA",
                                        "DemoMeter.EAAVG",
                                        "DemoMeter.EANONE",
                                        "R$CAL_Sto.E1",
                                        "R$CAL_Sto.E2",
                                        "R$CAL_Sto.S",
                                        "R$CAL_Fly.E1=1*DemoMeter.EA",
                                        "R$CAL_Fly.E2=2*DemoMeter.EA",
                                        "R$CAL_Fly.S=1*DemoMeter.EA+1*R$CAL_Sto.E2"};

// Reads the answers named on the command line ("kind seconds file": kind
// records, json, table, tablejson or graph; seconds 0 for the per-record answer, which
// comes first) and the meter's month files as the independent reader dumps
// them (a file, the second argument); the first argument lists the variables, a derived
// one as "name=coefficient*source+..." over variables of the list. Checks
// that every stored reading of the meter's counters is a whole number of
// watt-hours; that each per-record increment of a derived variable is its
// formula over its sources' increments of that record; that each row of
// every aggregated answer is the sum of the per-record increments (a
// derived variable's, its formula's over its sources') whose rows lie in its
// period; and that every such increment lies in an answered period. Prints
// "ok <rows> <summed>" (rows compared, rows that summed two or more nonzero
// increments) or the faults found (the first 40), then each hour of the
// derived variables beside their sources' increments.
const char* const kCounterCompare = R"(
import json, sys, datetime, xml.etree.ElementTree as ET
names, terms = [], {}
for spec in sys.argv[1].split(","):
    name, _, formula = spec.partition("=")
    names.append(name)
    terms[name] = [(float(c), s) for c, s in (t.split("*", 1) for t in formula.split("+"))] if formula else [(1.0, name)]
stored = sys.argv[2]
answers = [sys.argv[i:i + 3] for i in range(3, len(sys.argv), 3)]
faults = []
def when(text):
    return datetime.datetime.strptime(text[:14], "%d%m%Y%H%M%S")
def parse(kind, path):
    out = dict((n, {}) for n in names)
    text = open(path, encoding="utf-8").read()
    if kind == "json":
        for r in json.loads(text)["records"]:
            for f in r["field"]:
                out[f["id"]][when(r["dateTime"])] = float(f["value"])
        return out
    if kind == "tablejson":
        many = lambda x: x if isinstance(x, list) else ([] if x is None else [x])
        table = json.loads(text)
        for r in many(table.get("table", table).get("row")):
            for c in many(r.get("column")):
                v = c["text"].get("textValue", {}).get("value") if isinstance(c.get("text"), dict) else None
                if c.get("id") in out and v is not None:
                    out[c["id"]][when(r["id"])] = float(v)
        return out
    root = ET.fromstring(text)
    if kind == "records":
        for r in root.iter("record"):
            for f in r.findall("field"):
                out[f.findtext("id")][when(r.findtext("dateTime"))] = float(f.findtext("value"))
    elif kind == "table":
        for r in root.findall("row"):
            for c in r.findall("column"):
                v = c.findtext("text/textValue/value")
                if c.findtext("id") in out and v is not None:
                    out[c.findtext("id")][when(r.findtext("id"))] = float(v)
    else:
        for s in root.iter("subset"):
            if s.findtext("id") in out:
                for v in s.findall("value"):
                    out[s.findtext("id")][when(v.findtext("x"))] = float(v.findtext("y"))
    return out
dump = open(stored, encoding="utf-8").read()
stored = 0
for line in dump.splitlines():
    if line.startswith("record "):
        for code, value in (p.split("=") for p in line.split()[4:]):
            if code in ("8", "9", "10"):
                stored += 1
                if float(value) != int(float(value)):
                    faults.append("stored reading %s of code %s is no whole number: %s" % (line.split()[3], code, value))
if stored == 0:
    faults.append("no stored reading in the month files")
per = parse(answers[0][0], answers[0][2])
for n in names:
    if len(per[n]) < 4:
        faults.append("%s has %d per-record increments" % (n, len(per[n])))
    for t, v in sorted(per[n].items()):
        if v != int(v) or v < 0:
            faults.append("%s increment at %s is %r" % (n, t, v))
def sourceTimes(n):
    return set(t for c, s in terms[n] for t in per[s] if s == n or per[s][t] != 0)
for n in names:
    if terms[n] == [(1.0, n)]:
        continue
    for t in sorted(sourceTimes(n) | set(per[n])):
        due = sum(c * per[s].get(t, 0.0) for c, s in terms[n])
        if t not in per[n]:
            faults.append("per-record %s at %s: none where its sources' increments give %r" % (n, t, due))
        elif abs(per[n][t] - due) > 1e-6:
            faults.append("per-record %s at %s: %r where its sources' increments give %r" % (n, t, per[n][t], due))
def inside(n, start, span):
    return sorted(t for t in sourceTimes(n) if start <= t < start + span)
rows = summed = 0
hours = []
for kind, seconds, path in answers[1:]:
    span = datetime.timedelta(seconds=int(seconds))
    got = parse(kind, path)
    for n in names:
        covered = set()
        for start, value in sorted(got[n].items()):
            times = inside(n, start, span)
            covered.update(times)
            due = sum(c * per[s].get(t, 0.0) for c, s in terms[n] for t in times)
            rows += 1
            if len([t for t in times if sum(per[s].get(t, 0.0) for c, s in terms[n]) > 0]) >= 2:
                summed += 1
            if abs(due - value) > 1e-6:
                faults.append("%s %s %s at %s: %r where its %d increments %s sum to %r" % (
                    kind, seconds, n, start, value, len(times),
                    [sum(c * per[s].get(t, 0.0) for c, s in terms[n]) for t in times], due))
            if kind == "records" and seconds == "3600" and terms[n] != [(1.0, n)]:
                hours.append("%s %s: %r, due %s" % (n, start.strftime("%H:%M"), value, " + ".join(
                    "%g x %s %s = %g" % (c, s, [per[s][t] for t in times if t in per[s]],
                                         c * sum(per[s].get(t, 0.0) for t in times)) for c, s in terms[n])))
        missing = sorted(sourceTimes(n) - covered)
        if missing:
            faults.append("%s %s %s: no period holds the increment at %s" % (kind, seconds, n, missing[0]))
if faults:
    print("%d faults:\n%s" % (len(faults), "\n".join(faults[:40])))
else:
    print("ok %d %d" % (rows, summed))
print("\n".join(hours))
)";

// The simulated meter, its counter rising every second so that each 10 s
// record spans several readings.
const std::vector<std::string> kMeterCommand = {
    "/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/demo_meter.py", "--period", "1"};

// The daemon's files for the started meter: the demo's application on its
// port, "ana"'s rights to the meter and the groups, the groups.
void writeCounterDaemonFiles(DaemonFixture& d, PeerProcess& meter, const std::vector<std::string>& groups,
                             const char* calculations) {
    const std::string line = meter.readLine(60000);
    ASSERT_EQ(0u, line.rfind("PORT ", 0)) << meter.errorOutput();
    writeSecurityFiles(d.root(), "T");
    writeOperatorDevices(d.root(), {"DemoMeter"}, groups);
    d.root().write("mnt/f1/Cfg/default.xcfg", counterApplication(std::stoi(line.substr(5))));
    d.root().write("mnt/f1/Cfg/default.xcal", calculations);
}

} // namespace

TEST(DaemonCounterEnergy, ACountersPeriodsSumItsIncrementsWhateverItsSampleModeOrGroup) {
    DaemonFixture d;
    PeerProcess meter(kMeterCommand);
    ASSERT_NO_FATAL_FAILURE(writeCounterDaemonFiles(d, meter, {"CalSto", "CalFly"}, kCounterCalculations));
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Seven records stored: six increments, of which at least two fall in
    // one minute.
    const long long started = d.clockSeconds();
    ASSERT_TRUE(waitForStoredRecords(d.root().path(), "Meter", 7, 240000)) << d.stderrText();
    ASSERT_TRUE(waitForStoredRecords(d.root().path(), "R$CAL_Sto", 7, 240000)) << d.stderrText();

    // From the hour before the start to rows whose records are surely
    // written (a row is its record's date less 10 s); the same window for
    // every answer, on the daemon's clock.
    const long long now = d.clockSeconds();
    const std::string window =
        "begin=" + compactDateOf(started / 3600 * 3600 - 3600) + "&end=" + compactDateOf(now / 10 * 10 - 20);
    std::string vars, names;
    for (const char* spec : kCounterAnswered) {
        const std::string name = std::string(spec).substr(0, std::string(spec).find('='));
        vars += "var=" + (name.rfind("R$", 0) == 0 ? "R%24" + name.substr(2) : name) + "&";
        names += std::string(names.empty() ? "" : ",") + spec;
    }
    struct Asked {
        const char* kind;
        const char* seconds;
        std::string request;
    };
    const std::vector<Asked> asked = {
        {"records", "0", "user/records.xml?" + vars + "period=FILE&" + window},
        {"records", "60", "user/records.xml?" + vars + "period=60&" + window},
        {"records", "3600", "user/records.xml?" + vars + "period=3600&" + window},
        {"json", "60", "user/records.json?" + vars + "period=60&" + window},
        {"json", "3600", "user/records.json?" + vars + "period=3600&" + window},
        {"json", "60", "html5Api/records.json?" + vars + "period=60&" + window},
        {"json", "3600", "html5Api/records.json?" + vars + "period=3600&" + window},
        {"table", "60", "logger/table.xml?" + vars + "info=VALUES&period=60&" + window},
        {"table", "3600", "logger/table.xml?" + vars + "info=VALUES&period=3600&" + window},
        {"tablejson", "60", "logger/table.json?" + vars + "info=VALUES&period=60&" + window},
        {"tablejson", "3600", "logger/table.json?" + vars + "info=VALUES&period=3600&" + window},
        {"graph", "60", "logger/graph.xml?" + vars + "info=VALUES&period=60&" + window},
        {"graph", "3600", "logger/graph.xml?" + vars + "info=VALUES&period=3600&" + window},
    };
    d.root().write("meter-records.txt", storedRecordsDump(d.root().path(), "Meter"));
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", kCounterCompare, names,
                                     d.at("meter-records.txt")};
    for (size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(asked[i].request);
        const HttpAnswer answer =
            curlAnswer({"--compressed", "--max-time", "60", "--digest", "-u", "ana:pw"},
                       "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + asked[i].request);
        ASSERT_EQ(200, answer.status) << answer.body.substr(0, 500) << d.stderrText();
        const std::string saved = "answer-" + std::to_string(i) + ".txt";
        d.root().write(saved, answer.body);
        argv.insert(argv.end(), {asked[i].kind, asked[i].seconds, d.at(saved)});
    }
    const ProgramResult compared = runProgram(argv, "", 120000);
    // Each hour of the group worked out on the fly beside the meter's
    // increments.
    std::printf("%s", compared.output.c_str());
    ASSERT_EQ(0u, compared.output.rfind("ok ", 0)) << compared.output;
    // Some minute summed two rising records at least, so a period answered
    // by one record's increment would have been seen.
    int rows = 0, summed = 0;
    ASSERT_EQ(2, std::sscanf(compared.output.c_str(), "ok %d %d", &rows, &summed)) << compared.output;
    EXPECT_GT(summed, 0) << compared.output;
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// The guide's site total: a stored group whose counter E is the meter's
// energy, stored every 10 s as the meter is.
const char kSiteCalculations[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main>"
    "<variablesGroup><id>Site</id><name>Site</name><save>T</save><savePeriod>0.16667</savePeriod>"
    "<variables><variable><name>E</name><value>[DemoMeter.EA]</value><isCounter>T</isCounter>"
    "<units>#WH</units><stdCode>1</stdCode></variable></variables></variablesGroup></main>";

// Reads the per-record answer (first argument) of R$CAL_Site.E and
// DemoMeter.EA and prints, for each span "name,begin,end" that follows
// (compact dates; rows labelled in [begin, end)), "name <site> <meter>": the
// sums of their increments.
const char* const kSpanSums = R"(
import sys, xml.etree.ElementTree as ET
rows = []
for r in ET.parse(sys.argv[1]).getroot().iter("record"):
    d = r.findtext("dateTime")[:14]
    key = d[4:8] + d[2:4] + d[0:2] + d[8:14]
    rows.append((key, dict((f.findtext("id"), float(f.findtext("value"))) for f in r.findall("field"))))
for span in sys.argv[2:]:
    name, begin, end = span.split(",")
    b, e = begin[4:8] + begin[2:4] + begin[0:2] + begin[8:14], end[4:8] + end[2:4] + end[0:2] + end[8:14]
    inside = [v for k, v in rows if b <= k < e]
    print(name, sum(v.get("R$CAL_Site.E", 0.0) for v in inside), sum(v.get("DemoMeter.EA", 0.0) for v in inside))
)";

// The most the simulated meter's energy rises between two polls.
const double kOnePollWh = 2.0;

struct SiteSpan {
    std::string name;
    std::time_t begin;
    std::time_t end;
};

} // namespace

// The site total through a reload, a stop with the meter running and a
// kill -9 right after one of its records: over a span around each, it
// answers the meter's energy over the same span. Each end of a span may see
// the meter one poll apart from the meter's own record there (the group's
// record is written at the tick after the boundary, the meter's at its
// poll); the simulated meter rises at most 2 Wh a second.
TEST(DaemonCounterEnergy, ASiteTotalLosesNothingThroughAReloadAStopOrAKill) {
    DaemonFixture d;
    PeerProcess meter(kMeterCommand);
    ASSERT_NO_FATAL_FAILURE(writeCounterDaemonFiles(d, meter, {"Site"}, kSiteCalculations));
    // Waits for `more` records of the site after those there are now, in
    // whichever month files they went to.
    const auto waitForSiteRecords = [&](size_t more) {
        const size_t records = dumpedRecordCount(storedRecordsDump(d.root().path(), "R$CAL_Site"));
        return waitForStoredRecords(d.root().path(), "R$CAL_Site", records + more, 120000);
    };

    // A span begins with the increment before the record just written (rows
    // are labelled with their period's start) and ends before the row of
    // the last record written, which the meter may not have written yet.
    const auto boundary = [&d] { return d.clockSeconds() / 10 * 10; };
    std::vector<SiteSpan> spans;
    pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    ASSERT_TRUE(waitForStoredRecords(d.root().path(), "R$CAL_Site", 2, 120000)) << d.stderrText();

    // (a) A reload between two records.
    std::time_t begin = boundary() - 10;
    sleepMs(4000);
    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    ASSERT_TRUE(
        waitUntil([&] { return d.stderrText().find("Configuration reloaded") != std::string::npos; }, 120000))
        << d.stderrText();
    ASSERT_TRUE(waitForSiteRecords(2)) << d.stderrText();
    spans.push_back({"reload", begin, boundary() - 15});

    // (b) A stop between two records, 15 s down with the meter running, a
    // start.
    begin = boundary() - 10;
    sleepMs(4000);
    ASSERT_EQ(0, d.stop(pid)) << d.stderrText();
    sleepMs(15000);
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    ASSERT_TRUE(waitForSiteRecords(2)) << d.stderrText();
    spans.push_back({"stop", begin, boundary() - 15});

    // (c) Killed as soon as a record is written, 5 s down, a start.
    ASSERT_TRUE(waitForSiteRecords(1)) << d.stderrText();
    ASSERT_EQ(0, ::kill(pid, SIGKILL));
    begin = boundary() - 10;
    int status = 0;
    ASSERT_TRUE(d.waitExit(pid, 30000, status));
    sleepMs(5000);
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    ASSERT_TRUE(waitForSiteRecords(2)) << d.stderrText();
    spans.push_back({"kill", begin, boundary() - 15});

    const HttpAnswer answer = curlAnswer(
        {"--max-time", "60", "--digest", "-u", "ana:pw"},
        "http://127.0.0.1:" + std::to_string(d.port()) +
            "/services/user/records.xml?var=R%24CAL_Site.E&var=DemoMeter.EA&period=FILE&begin=" +
            compactDateOf(spans.front().begin - 3600) + "&end=" + compactDateOf(d.clockSeconds() + 60));
    ASSERT_EQ(200, answer.status) << answer.body.substr(0, 500) << d.stderrText();
    d.root().write("records.xml", answer.body);
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", kSpanSums, d.at("records.xml")};
    for (const SiteSpan& span : spans)
        argv.push_back(span.name + "," + compactDateOf(span.begin) + "," + compactDateOf(span.end));
    const ProgramResult sums = runProgram(argv, "", 60000);
    ASSERT_EQ(0, sums.exitCode) << sums.output;
    std::fprintf(stderr, "Site total beside the meter over each span (Wh):\n%s", sums.output.c_str());
    size_t at = 0;
    for (const SiteSpan& span : spans) {
        char name[32];
        double siteWh = 0.0, meterWh = 0.0;
        ASSERT_EQ(3, std::sscanf(sums.output.c_str() + at, "%31s %lf %lf", name, &siteWh, &meterWh))
            << sums.output;
        at = sums.output.find('\n', at) + 1;
        EXPECT_EQ(span.name, name);
        EXPECT_GT(meterWh, 20.0) << span.name;
        EXPECT_NEAR(meterWh, siteWh, 2 * kOnePollWh) << span.name << "\n" << sums.output;
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// The counter E of the Site group as its state file keeps it: value,
// reading and record date, as written; empty texts when it holds none.
struct KeptSiteCounter {
    std::string value;
    std::string reading;
    std::string recordDate;
};

KeptSiteCounter keptSiteCounter(const DaemonFixture& d) {
    const std::string text = d.root().read("mnt/f1/Cfg/Site.xcal.xaux");
    KeptSiteCounter kept;
    const size_t at = text.find("<counterReading>");
    if (at == std::string::npos)
        return kept;
    const std::string element = text.substr(at, text.find("</counterReading>", at) - at);
    const auto child = [&](const std::string& name) {
        const size_t open = element.find("<" + name + ">");
        if (open == std::string::npos)
            return std::string();
        const size_t from = open + name.size() + 2;
        return element.substr(from, element.find("</" + name + ">", from) - from);
    };
    kept.value = child("value");
    kept.reading = child("reading");
    kept.recordDate = child("recordDate");
    return kept;
}

// Waits until the state file has kept the counter with `more` further
// records (each record stored dates it anew) after the date given.
bool waitForKeptSiteRecords(const DaemonFixture& d, const std::string& after, int more) {
    std::string last = after;
    int seen = 0;
    return waitUntil(
        [&] {
            const std::string date = keptSiteCounter(d).recordDate;
            if (!date.empty() && date != last) {
                last = date;
                ++seen;
            }
            return seen >= more;
        },
        180000);
}

// The live value of R$CAL_Site.E as the values service answers it ("-"
// for none); empty when the answer holds none.
std::string siteLiveValue(const DaemonFixture& d) {
    const HttpAnswer answer = curlAnswer({"--max-time", "60", "--digest", "-u", "ana:pw"},
                                         "http://127.0.0.1:" + std::to_string(d.port()) +
                                             "/services/user/values.xml?var=R%24CAL_Site.E");
    const std::string open = "<id>R$CAL_Site.E</id><value>";
    const size_t at = answer.body.find(open);
    if (answer.status != 200 || at == std::string::npos)
        return std::string();
    const size_t from = at + open.size();
    return answer.body.substr(from, answer.body.find('<', from) - from);
}

} // namespace

// The Site group's counter over the meter's energy through a start in which
// the meter's driver is misspelt and a reload to an application without
// the meter: its formula cannot work, so it keeps the value and reading of
// its last working run (they used to be written as 0 at the stop, and the
// group's total began again from nothing). Once the meter is back, it goes
// on from them: what it gained since equals the growth of the meter's
// reading since.
TEST(DaemonCounterEnergy, AGroupsKeptCounterOutlastsAStartAndAReloadItsFormulaCannotWorkIn) {
    DaemonFixture d;
    PeerProcess meter(kMeterCommand);
    // Beside the counter a constant, so that the group stores its records
    // while the counter has no value.
    std::string calculations = kSiteCalculations;
    const std::string end = "</variables></variablesGroup>";
    ASSERT_NE(std::string::npos, calculations.find(end));
    calculations.insert(
        calculations.find(end),
        "<variable><name>K</name><value>1</value><units>#W</units><stdCode>2</stdCode></variable>");
    ASSERT_NO_FATAL_FAILURE(writeCounterDaemonFiles(d, meter, {"Site"}, calculations.c_str()));
    const std::string application = d.root().read("mnt/f1/Cfg/default.xcfg");

    // A working run: the counter kept with a reading.
    pid_t pid = d.startServing();
    ASSERT_TRUE(waitForKeptSiteRecords(d, "", 3)) << d.stderrText();
    ASSERT_EQ(0, d.stop(pid)) << d.stderrText();
    const KeptSiteCounter working = keptSiteCounter(d);
    ASSERT_FALSE(working.reading.empty()) << d.root().read("mnt/f1/Cfg/Site.xcal.xaux");
    ASSERT_GT(std::stod(working.value), 0.0) << d.root().read("mnt/f1/Cfg/Site.xcal.xaux");

    // The meter's driver misspelt for one start, then a reload to an
    // application that has no meter: each time the group works its values
    // out without one (the counter shows none), and stops.
    std::string misspelt = application;
    const size_t driver = misspelt.find("<driver>GMODBUS</driver>");
    ASSERT_NE(std::string::npos, driver) << misspelt;
    misspelt.replace(driver, 24, "<driver>GMODBUSS</driver>");
    d.root().write("mnt/f1/Cfg/default.xcfg", misspelt);
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    ASSERT_TRUE(waitUntil([&] { return siteLiveValue(d) == "-"; }, 120000)) << d.stderrText();
    // A record stored meanwhile, which lacks the counter: the kept value
    // and reading are dated with it, so that the next start still takes
    // them as the ones behind its last record (undated, they would look
    // older than it and the counter would go on from its last stored value
    // without them, losing the meter's growth since).
    const size_t storedBefore = dumpedRecordCount(storedRecordsDump(d.root().path(), "R$CAL_Site"));
    ASSERT_TRUE(waitForStoredRecords(d.root().path(), "R$CAL_Site", storedBefore + 1, 120000))
        << d.stderrText();
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem/>"
                   "<deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    ASSERT_TRUE(
        waitUntil([&] { return d.stderrText().find("Configuration reloaded") != std::string::npos; }, 120000))
        << d.stderrText();
    // The reloaded group starts from the kept value and shows none once it
    // has worked its values out.
    ASSERT_TRUE(waitUntil([&] { return siteLiveValue(d) == "-"; }, 120000)) << d.stderrText();
    ASSERT_EQ(0, d.stop(pid)) << d.stderrText();
    const KeptSiteCounter idle = keptSiteCounter(d);
    EXPECT_EQ(working.value, idle.value) << d.root().read("mnt/f1/Cfg/Site.xcal.xaux");
    EXPECT_EQ(working.reading, idle.reading) << d.root().read("mnt/f1/Cfg/Site.xcal.xaux");

    // The meter back: the counter goes on from its kept value.
    d.root().write("mnt/f1/Cfg/default.xcfg", application);
    pid = d.startServing();
    ASSERT_TRUE(waitForKeptSiteRecords(d, idle.recordDate, 2)) << d.stderrText();
    ASSERT_EQ(0, d.stop(pid)) << d.stderrText();
    const KeptSiteCounter after = keptSiteCounter(d);
    ASSERT_FALSE(after.reading.empty()) << d.root().read("mnt/f1/Cfg/Site.xcal.xaux");
    EXPECT_GT(std::stod(after.reading), std::stod(working.reading));
    EXPECT_DOUBLE_EQ(std::stod(after.value) - std::stod(working.value),
                     std::stod(after.reading) - std::stod(working.reading))
        << d.root().read("mnt/f1/Cfg/Site.xcal.xaux");
}

namespace {

// The daemon's data files of this month and before whose names begin with
// the holder's name and a blank, below the data folder.
std::vector<std::string> energyHolderFiles(const DaemonFixture& d, const std::string& holder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(d.at("mnt/f1/Data"), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind(holder + " ", 0) == 0 && it->path().extension() == ".std")
            out.push_back(it->path().string());
    return out;
}

size_t energyStoredRecords(const std::vector<std::string>& files) {
    size_t n = 0;
    for (const std::string& file : files)
        n += dumpedRecordCount(runProgram({"/usr/bin/python3", storedRecordReader(), "dump", file}).output);
    return n;
}

// The data folder made read-only while the daemon runs and writable again:
// a read-only bind mount over it in a mount namespace of the test's own
// (which the daemon it starts afterwards shares); where none can be made
// and the test does not run as root, its files and folders lose their write
// permission instead.
class EnergyReadOnlyFolder {
public:
    explicit EnergyReadOnlyFolder(std::string folder) : m_folder(std::move(folder)) {
        // Tried in a child first: where a namespace is made but its mounts
        // cannot be made private (a chroot), the test's own process must not
        // be left in it for the tests after it.
        m_mounts = privateMountsWork() && ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    ~EnergyReadOnlyFolder() { writable(); }
    // Whether the folder can be made read-only here, and whether by a mount.
    bool possible() const { return m_mounts || ::geteuid() != 0; }
    bool mounts() const { return m_mounts; }
    bool readOnly() {
        if (m_mounts) {
            m_on = ::mount(m_folder.c_str(), m_folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
            return m_on && ::mount(nullptr, m_folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                                   nullptr) == 0;
        }
        m_on = true;
        return permissions(0444, 0555);
    }
    bool writable() {
        if (!m_on)
            return true;
        m_on = false;
        return m_mounts ? ::umount2(m_folder.c_str(), MNT_DETACH) == 0 : permissions(0644, 0755);
    }

private:
    static bool privateMountsWork() {
        const pid_t child = ::fork();
        if (child < 0)
            return false;
        if (child == 0)
            ::_exit(::unshare(CLONE_NEWNS) == 0 &&
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                        ? 0
                        : 1);
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    bool permissions(mode_t file, mode_t folder) {
        std::error_code ec;
        bool all = ::chmod(m_folder.c_str(), folder) == 0;
        for (auto it = std::filesystem::recursive_directory_iterator(m_folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            all = ::chmod(it->path().c_str(), it->is_directory() ? folder : file) == 0 && all;
        return all && !ec;
    }
    std::string m_folder;
    bool m_mounts = false;
    bool m_on = false;
};

} // namespace

// The data folder read-only while the meter and the Site group store their
// records: one line for both, with the card's reason (the group's refusal,
// met through its file's creation, used to add a second line saying "File
// exists"), nothing more while it lasts, and one line when records are
// stored again.
TEST(DaemonCounterEnergy, AReadOnlyDataFolderIsSaidOnceWithItsReasonAndItsEndOnce) {
    DaemonFixture d;
    EnergyReadOnlyFolder folder(d.at("mnt/f1/Data"));
    if (!folder.possible())
        GTEST_SKIP()
            << "neither a mount namespace nor a user without root's rights to make a folder read-only";
    PeerProcess meter(kMeterCommand);
    ASSERT_NO_FATAL_FAILURE(writeCounterDaemonFiles(d, meter, {"Site"}, kSiteCalculations));
    const pid_t pid = d.startServing();
    // Both files made, with a record each.
    ASSERT_TRUE(waitUntil(
        [&] {
            return energyStoredRecords(energyHolderFiles(d, "Meter")) > 0 &&
                   energyStoredRecords(energyHolderFiles(d, "R$CAL_Site")) > 0;
        },
        180000))
        << d.stderrText();

    ASSERT_TRUE(folder.readOnly());
    const std::string refused = "Records not stored: ";
    ASSERT_TRUE(waitUntil([&] { return d.stderrText().find(refused) != std::string::npos; }, 120000))
        << d.stderrText();
    // The meter stores every 10 s and the group every 10 s: three periods
    // more hold refusals of both.
    sleepMs(30000);
    const size_t meterBefore = energyStoredRecords(energyHolderFiles(d, "Meter"));
    const size_t siteBefore = energyStoredRecords(energyHolderFiles(d, "R$CAL_Site"));
    ASSERT_TRUE(folder.writable());
    ASSERT_TRUE(waitUntil(
        [&] {
            return energyStoredRecords(energyHolderFiles(d, "Meter")) > meterBefore &&
                   energyStoredRecords(energyHolderFiles(d, "R$CAL_Site")) > siteBefore;
        },
        120000))
        << d.stderrText();
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();

    const std::string text = d.stderrText();
    EXPECT_EQ(1u, occurrences(text, refused)) << text;
    const std::string reason = folder.mounts() ? ": Read-only file system (" : ": Permission denied (";
    EXPECT_NE(std::string::npos, text.find(reason, text.find(refused))) << text;
    EXPECT_EQ(1u, occurrences(text, "Records stored again: ")) << text;
}
