// The device right over stored and current values in the running daemon:
// two users whose profiles grant one meter each ask every request that
// returns values or stored records (curl over Digest). Each sees its own
// meter's rows and points; the other meter's variable is answered as one
// nobody knows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "engine/SecurityFiles.h"
#include "http/server/XCHttpServiceMap.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/WaitUntil.h"

namespace {

// A meter with one voltage; extra goes into its element (a "visible" flag).
std::string rightsMeter(const std::string& id, const std::string& name, const std::string& extra = "") {
    return "<childDevice><id>" + id + "</id><driver>GMODBUS</driver><name>" + name + "</name>" + extra +
           "<stNum>1</stNum><savePeriod>600</savePeriod><variables><variable><id>VL1</id>"
           "<name>Voltage L1</name><type>NUMERIC</type><registers>1</registers><initAddress>0</initAddress>"
           "<functionCode>3</functionCode><units>#V</units><precision>2</precision><save>T</save>"
           "<varCode>1</varCode></variable></variables></childDevice>";
}

// The application file: the meters on a Modbus/TCP line "Line" (L1) nobody
// answers, access control on, and the further preferences.
void writeRightsApplication(const DaemonFixture& d, const std::string& meters,
                            const std::string& preferences) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(DaemonFixture::freePort()) +
                       "</socket><socketCfg>30718</socketCfg><childDevices>" + meters +
                       "</childDevices></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences><authentication>T</authentication>" +
                       preferences + "</preferences></main>");
}

// Meters "DA" (name "A") and "DB" (name "B") on a line nobody answers: their
// records come from the month files. "ana" may see DA, "bob" DB.
void writeRightsConfiguration(const DaemonFixture& d) {
    writeSecurityFiles(d.root(), "T");
    d.root().write("mnt/f1/Cfg/security.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security><profiles>"
                   "<profile><name>SeesA</name><resources><resource><id>DA</id><type>Device</type>"
                   "</resource></resources></profile>"
                   "<profile><name>SeesB</name><resources><resource><id>DB</id><type>Device</type>"
                   "</resource></resources></profile></profiles><users>"
                   "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>SeesA"
                   "</name></profile></profiles></user>"
                   "<user><id>33333333-3333-3333-3333-333333333333</id><profiles><profile><name>SeesB"
                   "</name></profile></profiles></user>"
                   "</users></security></root>");
    writeRightsApplication(d, rightsMeter("DA", "A") + rightsMeter("DB", "B"), "");
}

// A day of 10-minute records (10 January 2025) for each meter: A's VL1 is
// always 123.25, B's 987.75.
const char* const kRightsRecords = R"(
import calendar, json, subprocess, sys, os
start = calendar.timegm((2025, 1, 10, 0, 0, 0))
folder = os.path.join(sys.argv[1], "2025", "01")
os.makedirs(folder, exist_ok=True)
for name, value in (("A", 123.25), ("B", 987.75)):
    records = [[float(start + 600 * k), [[1, value]]] for k in range(1, 145)]
    spec = {"format": "1.0", "period": 600, "name": name, "records": records}
    subprocess.run(["/usr/bin/python3", sys.argv[2], "write", os.path.join(folder, "%s 01-2025.std" % name)],
                   input=json.dumps(spec), text=True, check=True)
print("ok")
)";

HttpAnswer rightsGet(const DaemonFixture& d, const std::string& user, const std::string& request) {
    return curlAnswer({"--compressed", "--max-time", "60", "--digest", "-u", user},
                      "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request, 90000);
}

std::string rightsReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The text with every "{D}" replaced by the device's id.
std::string rightsFill(const std::string& text, const std::string& device) {
    return rightsReplaceAll(text, "{D}", device);
}

// The application of the unseen-device walk: a line "Line" (L1) with the
// meters "Meter" (DMeter), "Vault" (DVault) and the hidden "Ghost" (DGhost).
// "ana" (pw) may see the meter only; "bob" (pw2) may see the line, the meter
// and Vault, and holds the device right of Ghost, which is hidden all the
// same; bob may also force Vault and set up the meter, the latter granted
// under its name only. ana may neither force nor read a set-up.
void writeUnseenConfiguration(const DaemonFixture& d) {
    writeSecurityFiles(d.root(), "T");
    const std::string device = "<type>Device</type></resource>";
    d.root().write("mnt/f1/Cfg/security.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security><profiles>"
                   "<profile><name>MeterOnly</name><resources><resource><id>DMeter</id>" +
                       device +
                       "</resources></profile>"
                       "<profile><name>MostDevices</name><resources><resource><id>L1</id>" +
                       device + "<resource><id>DMeter</id>" + device + "<resource><id>DVault</id>" + device +
                       "<resource><id>DGhost</id>" + device +
                       "<resource><id>DVault</id><type>DeviceForce</type></resource>"
                       "<resource><id>Meter</id><type>DeviceConfig</type></resource>"
                       "</resources></profile></profiles><users>"
                       "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>"
                       "MeterOnly</name></profile></profiles></user>"
                       "<user><id>33333333-3333-3333-3333-333333333333</id><profiles><profile><name>"
                       "MostDevices</name></profile></profiles></user>"
                       "</users></security></root>");
    writeRightsApplication(d,
                           rightsMeter("DMeter", "Meter") + rightsMeter("DVault", "Vault") +
                               rightsMeter("DGhost", "Ghost", "<visible>F</visible>"),
                           "<saveSystemEvents>T</saveSystemEvents>");
}

// One exchange as curl saw it: the status, the head of the last answer (the
// one after the Digest challenge) without its Date line, the body, and the
// time curl took.
struct RightsExchange {
    int status = 0;
    std::string head;
    std::string body;
    double seconds = 0;
};

RightsExchange rightsExchange(const DaemonFixture& d, const std::string& user, const std::string& method,
                              const std::string& request, const std::string& body) {
    static int serial = 0;
    const std::string headFile = "head-" + std::to_string(++serial) + ".txt";
    std::vector<std::string> argv = {"/usr/bin/curl", "-s", "-g",  "--max-time", "60", "-D",
                                     d.at(headFile),  "-X", method};
    if (!user.empty())
        argv.insert(argv.end(), {"--digest", "-u", user});
    if (!body.empty())
        argv.insert(argv.end(), {"-H", "Content-Type: text/xml", "--data-binary", body});
    argv.insert(argv.end(), {"-o", "-", "-w", "\n%{http_code} %{time_total}",
                             "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request});
    const ProgramResult r = runProgram(argv, std::string(), 90000);
    RightsExchange out;
    const size_t cut = r.output.rfind('\n');
    if (cut == std::string::npos)
        return out;
    out.body = r.output.substr(0, cut);
    std::istringstream tail(r.output.substr(cut + 1));
    tail >> out.status >> out.seconds;
    const std::string heads = d.root().read(headFile);
    const size_t last = heads.rfind("HTTP/");
    std::istringstream lines(last == std::string::npos ? std::string() : heads.substr(last));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 5, "Date:") != 0 && line.compare(0, 5, "date:") != 0)
            out.head += line + "\n";
    }
    return out;
}

// The forcing body of one value of the device's voltage.
const char* const kUnseenForce = "<forceVariables><forceVar><forceName>{D}.VL1</forceName><forceValue>1"
                                 "</forceValue></forceVar></forceVariables>";

// The records of HTTP_SYSTEM_EVENTS_DENIED (4113) of this month for the
// system device, asked by ana.
int unseenSystemEventsDenied(const DaemonFixture& d) {
    return daemonSystemEventCount(d, 4113, "R$SYS;ana");
}

// A user and the id or name of a device that user may not see.
struct Unseen {
    const char* user;
    const char* id;
};

// An id that names nothing, of the same length and shape as the id: each
// part between its points (a device, a mirrored server's device, a
// report) as as many "Z".
std::string gateUnknownLike(const std::string& id) {
    std::string out = id;
    for (char& c : out)
        if (c != '.')
            c = 'Z';
    return out;
}

// The answer to the unknown id as it would read for the id: the unknown
// id, then its leading parts (an answer may name only the device of the
// id), replaced by the id's.
std::string gateAsAnsweredFor(std::string body, const std::string& unknownId, const std::string& id) {
    body = rightsReplaceAll(body, unknownId, id);
    for (size_t dot = unknownId.rfind('.'); dot != std::string::npos && dot > 0;
         dot = unknownId.rfind('.', dot - 1))
        body = rightsReplaceAll(body, "'" + unknownId.substr(0, dot) + "'", "'" + id.substr(0, dot) + "'");
    return body;
}

// One request of the generated walk, with the user who asks it, and its
// answer as curl saw it: the status (0 when the transfer failed), the
// Content-Type and the body.
struct GateAsk {
    std::string user;
    std::string method;
    std::string request;
    std::string body;
};
struct GateAnswer {
    int status = 0;
    std::string type;
    std::string body;
};

// Asks the requests (Digest), all in one curl run that asks up to eight at
// once, as many as the daemon has workers; the answers in the order asked.
std::vector<GateAnswer> gateAskAll(const DaemonFixture& d, const std::vector<GateAsk>& asks) {
    static int serial = 0;
    const std::string batch = "gate-" + std::to_string(++serial);
    std::string config = "parallel\nparallel-max = 8\nno-progress-meter\n";
    for (size_t i = 0; i < asks.size(); ++i) {
        const std::string item = batch + "-" + std::to_string(i);
        if (i > 0)
            config += "next\n";
        config += "silent\ngloboff\ndigest\nuser = \"" + asks[i].user + "\"\nrequest = \"" + asks[i].method +
                  "\"\nmax-time = 60\nurl = \"http://127.0.0.1:" + std::to_string(d.port()) + "/services/" +
                  asks[i].request + "\"\noutput = \"" + d.at(item + ".body") + "\"\nwrite-out = \"" +
                  std::to_string(i) + " %{http_code} %{content_type}\\n\"\n";
        if (!asks[i].body.empty()) {
            d.root().write(item + ".sent", asks[i].body);
            const bool json = asks[i].body[0] == '{';
            config += "header = \"Content-Type: " + std::string(json ? "application/json" : "text/xml") +
                      "\"\ndata-binary = \"@" + d.at(item + ".sent") + "\"\n";
        }
    }
    d.root().write(batch + ".curl", config);
    const ProgramResult r = runProgram({"/usr/bin/curl", "-K", d.at(batch + ".curl")}, "", 900000);
    // Each line names its request: the transfers end in any order.
    std::vector<GateAnswer> out(asks.size());
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        size_t i = 0;
        GateAnswer answer;
        if (!(fields >> i >> answer.status) || i >= asks.size())
            continue;
        std::getline(fields >> std::ws, answer.type);
        answer.body = d.root().read(batch + "-" + std::to_string(i) + ".body");
        out[i] = answer;
    }
    return out;
}

bool gateIsGuidAt(const std::string& text, size_t at) {
    if (at + 36 > text.size())
        return false;
    for (size_t k = 0; k < 36; ++k) {
        const char c = text[at + k];
        if (k == 8 || k == 13 || k == 18 || k == 23 ? c != '-'
                                                    : !std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The body with what changes from one answer to the next masked: GUIDs
// (image ids, change stamps) and runs of eight digits or more (dates).
std::string gateMasked(const std::string& body) {
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size();) {
        if (gateIsGuidAt(body, i)) {
            out += "<GUID>";
            i += 36;
            continue;
        }
        size_t digits = i;
        while (digits < body.size() && std::isdigit(static_cast<unsigned char>(body[digits])))
            ++digits;
        if (digits - i >= 8) {
            out += "<DIGITS>";
            i = digits;
            continue;
        }
        if (digits > i) {
            out.append(body, i, digits - i);
            i = digits;
            continue;
        }
        out += body[i++];
    }
    return out;
}

// The request names a service lists under "help".
std::vector<std::string> gateHelpNames(const std::string& xml) {
    std::vector<std::string> names;
    const std::string open = "<request>", close = "</request>";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
        at += open.size();
        const size_t end = xml.find(close, at);
        if (end == std::string::npos)
            break;
        names.push_back(xml.substr(at, end - at));
    }
    return names;
}

// A request the services serve, as their "help" lists it.
struct Served {
    std::string method;
    std::string request;
};

// Every request of every service of the service map, as the "help" of each
// lists it to helpUser (each help answered 200 in XML).
std::vector<Served> gateServedRequests(const DaemonFixture& d, const std::string& helpUser,
                                       size_t& services) {
    const XCHttpServiceMap& serviceMap = XCHttpServiceMap::instance();
    // The editing lock's services are reached only under a lock, which
    // needs the editing right neither user holds.
    const struct {
        XCHttpServiceMap::Table table;
        const char* method;
    } tables[] = {{XCHttpServiceMap::Get, "GET"},
                  {XCHttpServiceMap::Put, "PUT"},
                  {XCHttpServiceMap::PutUnlocked, "PUT"},
                  {XCHttpServiceMap::Post, "POST"}};
    std::vector<GateAsk> helps;
    for (const auto& t : tables)
        for (const std::string& name : serviceMap.names(t.table))
            helps.push_back(
                {helpUser, t.method, name + "/help", std::string(t.method) == "POST" ? "<help/>" : ""});
    const std::vector<GateAnswer> helpAnswers = gateAskAll(d, helps);
    std::vector<Served> served;
    for (size_t i = 0; i < helps.size(); ++i) {
        SCOPED_TRACE(helps[i].method + " " + helps[i].request);
        EXPECT_EQ(200, helpAnswers[i].status) << helpAnswers[i].body;
        EXPECT_EQ("application/xml", helpAnswers[i].type);
        const std::string service = helps[i].request.substr(0, helps[i].request.find('/'));
        for (const std::string& name : gateHelpNames(helpAnswers[i].body))
            served.push_back({helps[i].method, service + "/" + name});
    }
    services = helps.size();
    return served;
}

// Each request served asked with id=X, id=X.VL1 and var=X.VL1 (bare and
// with the usual companions; the PUT and POST requests with a body naming X
// too) by a user for a device X that user may not see, and with an id of
// the same length that names nothing: the status, the Content-Type and the
// body (GUIDs and dates masked) agree, or the request fails the test. The
// number of cases asked.
size_t gateCompareUnseen(const DaemonFixture& d, const std::vector<Served>& served,
                         const std::vector<Unseen>& unseen) {
    const std::string companions =
        "&begin=10012025&end=11012025&type=STD&date=BEGIN_END&cxDpi=76&cyDpi=76&fontHeight=10";
    const std::string xmlBody = kUnseenForce;
    const std::string jsonBody =
        "{\"forceVariables\":{\"type\":\"DEVICE\",\"resource\":\"{D}\",\"variables\":"
        "[{\"name\":\"{D}.VL1\",\"value\":\"1\"}]}}";
    // The forms of a request: the first alone, then the others.
    const auto formsOf = [&](const Served& r) {
        const bool get = r.method == "GET";
        const std::string body = get                                            ? std::string()
                                 : r.request.find(".json") != std::string::npos ? jsonBody
                                                                                : xmlBody;
        std::vector<GateAsk> forms;
        for (const char* form : {"id={D}", "id={D}.VL1", "var={D}.VL1"}) {
            forms.push_back({"", r.method, r.request + "?" + form, body});
            if (get)
                forms.push_back({"", r.method, r.request + "?" + form + companions, ""});
        }
        return forms;
    };
    // One case: a form asked for the unseen device and for an unknown id of
    // the same length.
    struct Case {
        GateAsk hidden;
        GateAsk unknown;
        std::string id;
        std::string unknownId;
    };
    const auto caseOf = [](const Unseen& u, const GateAsk& form) {
        Case c;
        c.id = u.id;
        c.unknownId = gateUnknownLike(c.id);
        c.hidden = {u.user, form.method, rightsFill(form.request, c.id), rightsFill(form.body, c.id)};
        c.unknown = {u.user, form.method, rightsFill(form.request, c.unknownId),
                     rightsFill(form.body, c.unknownId)};
        return c;
    };
    const auto askCases = [&](const std::vector<Case>& cases, std::vector<GateAnswer>& hidden,
                              std::vector<GateAnswer>& unknown) {
        std::vector<GateAsk> asks;
        for (const Case& c : cases) {
            asks.push_back(c.hidden);
            asks.push_back(c.unknown);
        }
        const std::vector<GateAnswer> answers = gateAskAll(d, asks);
        hidden.clear();
        unknown.clear();
        for (size_t i = 0; i < cases.size(); ++i) {
            hidden.push_back(answers[2 * i]);
            unknown.push_back(answers[2 * i + 1]);
        }
    };
    const auto agree = [](const Case& c, const GateAnswer& h, const GateAnswer& n) {
        return h.status == n.status && h.type == n.type &&
               gateMasked(h.body) == gateMasked(gateAsAnsweredFor(n.body, c.unknownId, c.id));
    };

    // The first form of every request. One that refuses both ids alike
    // with a 401 naming neither refused before it read anything (an area
    // the user may not use, whose refusal also waits the pause of failed
    // credentials): its other forms are not asked.
    std::vector<Case> cases;
    for (const Unseen& u : unseen)
        for (const Served& r : served)
            cases.push_back(caseOf(u, formsOf(r)[0]));
    std::vector<GateAnswer> hidden, unknown;
    askCases(cases, hidden, unknown);
    std::vector<Case> more;
    size_t c = 0;
    for (const Unseen& u : unseen) {
        for (const Served& r : served) {
            const Case& first = cases[c];
            const bool refusedFirst = hidden[c].status == 401 && agree(first, hidden[c], unknown[c]) &&
                                      hidden[c].body.find(first.id) == std::string::npos;
            ++c;
            if (refusedFirst)
                continue;
            const std::vector<GateAsk> forms = formsOf(r);
            for (size_t f = 1; f < forms.size(); ++f)
                more.push_back(caseOf(u, forms[f]));
        }
    }
    std::vector<GateAnswer> moreHidden, moreUnknown;
    askCases(more, moreHidden, moreUnknown);
    cases.insert(cases.end(), more.begin(), more.end());
    hidden.insert(hidden.end(), moreHidden.begin(), moreHidden.end());
    unknown.insert(unknown.end(), moreUnknown.begin(), moreUnknown.end());

    // A case whose answers differ is asked again, twice at most: an answer
    // that follows the device's state (its status, a reading) may change
    // between the two; a gate that tells them apart does so each time.
    for (int again = 0; again < 2; ++again) {
        std::vector<size_t> differing;
        for (size_t i = 0; i < cases.size(); ++i)
            if (!agree(cases[i], hidden[i], unknown[i]))
                differing.push_back(i);
        if (differing.empty())
            break;
        std::vector<Case> retried;
        for (size_t i : differing)
            retried.push_back(cases[i]);
        std::vector<GateAnswer> retriedHidden, retriedUnknown;
        askCases(retried, retriedHidden, retriedUnknown);
        for (size_t k = 0; k < differing.size(); ++k) {
            hidden[differing[k]] = retriedHidden[k];
            unknown[differing[k]] = retriedUnknown[k];
        }
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        if (agree(cases[i], hidden[i], unknown[i]))
            continue;
        ADD_FAILURE() << cases[i].hidden.user << " " << cases[i].hidden.method << " "
                      << cases[i].hidden.request << "\n  unseen: " << hidden[i].status << " "
                      << hidden[i].type << " " << hidden[i].body.substr(0, 300)
                      << "\n  unknown: " << unknown[i].status << " " << unknown[i].type << " "
                      << unknown[i].body.substr(0, 300);
    }
    return cases.size();
}

} // namespace

// One daemon with the unseen-device application for the cases below, which
// leave its configuration alone.
class DaemonUnseenDevices : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_daemon = new DaemonFixture();
        // The editing area has a user of its own, so that it is not this
        // host's without a login: the walk below asks every request.
        daemonWriteEngineWithUser(*s_daemon);
        writeUnseenConfiguration(*s_daemon);
        s_pid = s_daemon->startServing();
        s_started = s_daemon->waitForHttp(DaemonFixture::kStartMs);
    }
    static void TearDownTestSuite() {
        if (s_pid > 0)
            s_daemon->stop(s_pid);
        delete s_daemon;
        s_daemon = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_started) << s_daemon->stderrText(); }
    const DaemonFixture& daemon() const { return *s_daemon; }

    static DaemonFixture* s_daemon;
    static pid_t s_pid;
    static bool s_started;
};

DaemonFixture* DaemonUnseenDevices::s_daemon = nullptr;
pid_t DaemonUnseenDevices::s_pid = 0;
bool DaemonUnseenDevices::s_started = false;

// Every request that takes a device id, asked by a logged-in user for a
// device that user may not see and for an id that names no device (of the
// same length, so that the lengths in the heads agree): the same status,
// head and body but for the id. An unknown id is answered 404 naming it.
TEST_F(DaemonUnseenDevices, AnUnseenDeviceIsAnsweredAsAnUnknownIdInEveryRequest) {
    const DaemonFixture& d = daemon();

    const std::string day = "begin=10012025&end=11012025";
    const std::string force = kUnseenForce;
    // named: the unknown id is answered 404 with the one line naming it;
    // otherwise (requests by variable, the status table) the comparison
    // holds, and the status when one is given.
    struct Request {
        const char* method;
        std::string request;
        std::string body;
        bool named;
        int unknownStatus = 404;
    };
    const std::vector<Request> requests = {
        {"GET", "devices/deviceState.xml?id={D}", "", true},
        {"GET", "devices/deviceState.json?id={D}&type=ALL", "", true},
        {"GET", "devices/deviceInfo.xml?id={D}", "", true},
        {"GET", "devices/deviceInfo.json?id=DMeter&id={D}", "", true},
        {"GET", "devices/varsViewer.xml?id={D}&type=TEXT", "", true},
        {"GET", "devices/varsViewer.json?id={D}&type=ANALOG", "", true},
        {"GET", "devices/readSetup.xml?id={D}", "", true},
        {"GET", "devices/readFilter.xml?id={D}", "", true},
        {"GET", "devices/varsSelection.xml?id={D}&type=TSTD", "", true},
        {"GET", "devices/varsSelection.json?id={D}&type=TSTD", "", true},
        {"GET", "devices/statusTable.xml?device={D}", "", false, 200},
        {"GET", "devices/getParametersDriver.xml?id={D}", "", true},
        {"GET", "devices/getUnitsDriver.xml?id={D}", "", true},
        {"GET", "devices/getLimitsDriver.xml?id=DMeter&id={D}", "", true},
        {"GET", "devices/forceVariablesSetup.xml?id={D}&var={D}.VL1&cxDpi=76&cyDpi=76&fontHeight=10", "",
         true},
        {"GET", "devices/deviceFile?id={D}&type=STD&" + day, "", true},
        {"GET", "devices/deviceFileDates?id={D}&type=STD&date=BEGIN_END", "", true},
        {"GET", "user/deviceInfo.xml?id={D}", "", true},
        {"GET", "user/values.json?id={D}", "", true},
        {"GET", "user/varInfo.xml?id={D}", "", true},
        {"GET", "user/varInfo.json?id={D}", "", true},
        {"GET", "user/recordsEve.xml?id={D}&" + day, "", true},
        {"GET", "user/recordsEve.json?id={D}&" + day, "", true},
        {"GET", "user/recordsLog.xml?id={D}&" + day, "", true},
        {"GET", "user/recordsLog.json?id={D}&" + day, "", true},
        {"GET", "user/records.xml?var={D}.VL1&period=FILE&" + day, "", false, 0},
        {"GET", "logger/table.xml?var={D}.VL1&" + day, "", false},
        {"GET", "logger/graph.xml?var={D}.VL1&period=FILE&" + day, "", false},
        {"GET", "html5Api/varInfo.json?id={D}", "", true},
        {"GET", "html5Api/recordsEve.json?id={D}&" + day, "", true},
        {"GET", "html5Api/recordsLog.json?id={D}&" + day, "", true},
        {"GET", "html5Api/devicesInfo.json?id={D}", "", true},
        {"GET", "html5Api/deviceState.json?id={D}", "", true},
        {"GET", "html5Api/varsViewer.json?id={D}&type=TEXT", "", true},
        {"GET", "html5Api/varsSelection.json?id={D}&type=TSTD", "", true},
        {"GET", "html5Api/forceVariablesSetup.json?type=DEVICE&id={D}", "", true},
        {"GET", "html5Api/report.json?id={D}.Report1", "", true},
        {"PUT", "user/forceVariables.xml?id={D}", force, true},
        {"PUT", "devices/forceVariables.xml?id={D}", force, true},
        {"PUT", "devices/writeSetup.xml?id={D}", "<writeSetup/>", true},
        {"PUT", "html5Api/forceVariables.json",
         "{\"forceVariables\":{\"type\":\"DEVICE\",\"resource\":\"{D}\",\"variables\":[{\"name\":\"{D}.VL1\","
         "\"value\":\"1\"}]}}",
         true},
    };
    // By id and by name: Vault has no right for ana, Ghost is hidden from
    // bob although his profile names it.
    const Unseen unseen[] = {
        {"ana:pw", "DVault"}, {"bob:pw2", "DGhost"}, {"ana:pw", "Vault"}, {"bob:pw2", "Ghost"}};
    std::vector<double> unseenTimes, unknownTimes;
    for (const Unseen& u : unseen) {
        const std::string id = u.id;
        const std::string unknownId(id.size(), 'Z');
        for (const Request& r : requests) {
            SCOPED_TRACE(std::string(u.user) + " " + r.method + " " + rightsFill(r.request, id));
            const RightsExchange known =
                rightsExchange(d, u.user, r.method, rightsFill(r.request, id), rightsFill(r.body, id));
            const RightsExchange unknown = rightsExchange(
                d, u.user, r.method, rightsFill(r.request, unknownId), rightsFill(r.body, unknownId));
            unseenTimes.push_back(known.seconds);
            unknownTimes.push_back(unknown.seconds);
            EXPECT_EQ(unknown.status, known.status) << known.body;
            EXPECT_EQ(unknown.head, known.head);
            EXPECT_SAME_TEXT(rightsReplaceAll(unknown.body, unknownId, id), known.body);
            if (r.named) {
                EXPECT_EQ(404, unknown.status);
                EXPECT_EQ("No device has the id '" + unknownId + "'\n", unknown.body);
            } else if (r.unknownStatus != 0) {
                EXPECT_EQ(r.unknownStatus, unknown.status) << unknown.body;
            }
        }
    }
    // What the walk took, for the record: the medians of the two kinds.
    const auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times.empty() ? 0.0 : times[times.size() / 2];
    };
    std::cout << "unseen device: median " << median(unseenTimes) << " s, unknown id: median "
              << median(unknownTimes) << " s over " << unseenTimes.size() << " requests each\n";
}

// Generated from what the server serves: every service of the service map,
// each request its "help" lists, asked with id=X, id=X.VL1 and var=X.VL1
// (bare and with the usual companions; the PUT and POST requests with a body
// naming X too) by a user who may not see the device X, and with an id that
// names nothing: the status, the Content-Type and the body (GUIDs and dates
// masked) agree. A request added later is asked as well.
TEST_F(DaemonUnseenDevices, EveryServedRequestAnswersAnUnseenDeviceAsAnUnknownId) {
    const DaemonFixture& d = daemon();
    size_t services = 0;
    const std::vector<Served> served = gateServedRequests(d, "ana:pw", services);
    // The walk reaches the requests of this test's first failures.
    for (const char* known : {"devices/devicesSelectionInfo.xml", "html5Api/devicesSelectionInfo.json",
                              "reports/reportLayout.xml", "user/records.xml", "devices/forceVariables.xml"}) {
        EXPECT_TRUE(std::any_of(served.begin(), served.end(), [&](const Served& r) {
            return r.request == known;
        })) << known;
    }
    const std::string devicesBefore = gateAskAll(d, {{"bob:pw2", "GET", "user/devices.xml", ""}})[0].body;
    ASSERT_NE(std::string::npos, devicesBefore.find("<id>Vault</id>")) << devicesBefore;
    // By id and by name: Vault has no right for ana, Ghost is hidden from
    // bob although his profile names it.
    const size_t cases = gateCompareUnseen(
        d, served, {{"ana:pw", "DVault"}, {"bob:pw2", "DGhost"}, {"ana:pw", "Vault"}, {"bob:pw2", "Ghost"}});
    // The walk left the configuration alone: bob still sees his devices.
    EXPECT_SAME_TEXT(devicesBefore, gateAskAll(d, {{"bob:pw2", "GET", "user/devices.xml", ""}})[0].body);
    std::cout << "asked " << served.size() << " requests of " << services << " services in " << 2 * cases
              << " exchanges\n";
}

// A refusal stays for a device the user sees but may not force or set up,
// and names only the id or name asked; a request without a login gets the
// challenge whatever id it names.
TEST_F(DaemonUnseenDevices, RefusalsNameWhatWasAskedAndNeedASeenDevice) {
    const DaemonFixture& d = daemon();
    const std::string force = kUnseenForce;
    struct Case {
        const char* method;
        const char* request;
        std::string body;
    };
    const Case cases[] = {
        {"GET", "devices/forceVariablesSetup.xml?id={D}&var={D}.VL1&cxDpi=76&cyDpi=76&fontHeight=10", ""},
        {"GET", "devices/readSetup.xml?id={D}", ""},
        {"PUT", "user/forceVariables.xml?id={D}", force},
        {"PUT", "devices/forceVariables.xml?id={D}", force},
        {"PUT", "devices/writeSetup.xml?id={D}", "<writeSetup/>"},
    };
    for (const Case& c : cases) {
        for (const char* asked : {"DMeter", "Meter"}) {
            SCOPED_TRACE(std::string(c.method) + " " + rightsFill(c.request, asked));
            const RightsExchange refused = rightsExchange(d, "ana:pw", c.method, rightsFill(c.request, asked),
                                                          rightsFill(c.body, asked));
            // The login holds, the right does not: 403 without a challenge,
            // which would make a browser drop the login it holds.
            EXPECT_EQ(403, refused.status);
            EXPECT_EQ(std::string::npos, refused.head.find("WWW-Authenticate:")) << refused.head;
            EXPECT_EQ("<HTML>Acess to resource " + std::string(asked) +
                          " not granted to user 'ana'.</HTML>\n",
                      refused.body);
        }
        // Without a login: the challenge, for a device and for no device.
        for (const char* asked : {"DVault", "ZZZZZZ"}) {
            SCOPED_TRACE(std::string("no login ") + c.method + " " + rightsFill(c.request, asked));
            const RightsExchange anonymous =
                rightsExchange(d, "", c.method, rightsFill(c.request, asked), rightsFill(c.body, asked));
            EXPECT_EQ(401, anonymous.status);
            EXPECT_NE(std::string::npos, anonymous.head.find("WWW-Authenticate:")) << anonymous.head;
        }
    }
    // A POST without a login and without its body, as a Digest client sends
    // it first, gets the challenge too.
    for (const char* request :
         {"devices/forceVariables.xml?id=DVault", "events/acknowledge.xml", "html5Api/strings.json"}) {
        SCOPED_TRACE(std::string("empty POST ") + request);
        const RightsExchange anonymous = rightsExchange(d, "", "POST", request, "");
        EXPECT_EQ(401, anonymous.status);
        EXPECT_NE(std::string::npos, anonymous.head.find("WWW-Authenticate:")) << anonymous.head;
    }
}

// The device information says, per device the user sees, whether the user
// may force it and set it up, as the forcing and set-up requests decide it
// for the same id: bob may force the vault (granted by its id, so by its
// name too) and set up the meter by its name only; ana may do neither.
TEST_F(DaemonUnseenDevices, DeviceInformationSaysTheRightsItsCommandsAsk) {
    const DaemonFixture& d = daemon();
    const auto flag = [](const std::string& body, const std::string& name) {
        const std::string open = "<" + name + ">";
        const size_t at = body.find(open);
        return at == std::string::npos ? std::string("none") : body.substr(at + open.size(), 1);
    };
    const struct {
        const char* user;
        const char* asked;
        const char* force;
        const char* setup;
    } cases[] = {
        {"ana:pw", "DMeter", "F", "F"}, {"ana:pw", "Meter", "F", "F"},  {"bob:pw2", "DVault", "T", "F"},
        {"bob:pw2", "Vault", "T", "F"}, {"bob:pw2", "Meter", "F", "T"}, {"bob:pw2", "DMeter", "F", "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.asked);
        const std::string asked(c.asked);
        const RightsExchange info =
            rightsExchange(d, c.user, "GET", "html5Api/devicesInfo.json?id=" + asked, "");
        ASSERT_EQ(200, info.status) << info.body;
        const RightsExchange xml = rightsExchange(d, c.user, "GET", "devices/deviceInfo.xml?id=" + asked, "");
        EXPECT_EQ(c.force, flag(xml.body, "canForce")) << xml.body.substr(0, 2000);
        EXPECT_EQ(c.setup, flag(xml.body, "canSetup")) << xml.body.substr(0, 2000);
        EXPECT_NE(std::string::npos, info.body.find(std::string("\"canForce\": \"") + c.force + "\""))
            << info.body.substr(0, 2000);
        EXPECT_NE(std::string::npos, info.body.find(std::string("\"canSetup\": \"") + c.setup + "\""))
            << info.body.substr(0, 2000);
        // The commands' own checks agree: a refusal is theirs exactly where
        // the information says no.
        const RightsExchange force = rightsExchange(
            d, c.user, "GET",
            "devices/forceVariablesSetup.xml?type=DEVICE&id=" + asked + "&cxDpi=76&cyDpi=76&fontHeight=10",
            "");
        EXPECT_EQ(std::string(c.force) == "F", force.status == 403) << force.status << " " << force.body;
        const RightsExchange setup =
            rightsExchange(d, c.user, "GET", "devices/readSetup.xml?id=" + asked, "");
        EXPECT_EQ(std::string(c.setup) == "F", setup.status == 403) << setup.status << " " << setup.body;
    }
}

// A refused parameter is answered 400 with the line naming it before the
// request looks anything up; records need a variable, and one of a device
// the user sees (a typo and a hidden device's variable alike are 404); a
// remote report's engine the user may not see is an unknown id.
TEST_F(DaemonUnseenDevices, ParametersAreReadBeforeLookUpsAndAHiddenEngineIsUnknown) {
    const DaemonFixture& d = daemon();
    const std::string day = "begin=10012025&end=11012025";
    const std::string backwards = "begin=11012025&end=10012025";
    const std::string later = "The parameter 'begin' is later than 'end': begin '11012025', end '10012025'\n";
    const std::string groupBy =
        "The parameter 'groupBy' is not DAY, WEEK, MONTH, 3MONTH, YEAR, USER or AUTO: 'FORTNIGHT'\n";
    const struct {
        const char* user;
        std::string request;
        int status;
        std::string body;
    } cases[] = {
        {"ana:pw", "user/records.xml?" + day, 400, "The parameter 'var' is missing\n"},
        {"ana:pw", "user/records.json?" + day, 400, "The parameter 'var' is missing\n"},
        {"ana:pw", "html5Api/records.json?" + day, 400, "The parameter 'var' is missing\n"},
        {"ana:pw", "user/records.xml?var=DMeter.NOPE&" + day, 404, "No variable has the id 'DMeter.NOPE'\n"},
        {"ana:pw", "user/records.xml?var=DVault.VL1&" + day, 404, "No variable has the id 'DVault.VL1'\n"},
        {"bob:pw2", "user/records.json?var=Ghost.VL1&var=Meter.NOPE&" + day, 404,
         "No variable has the id 'Ghost.VL1'\n"},
        {"ana:pw", "user/records.xml?var=DVault.VL1&" + backwards, 400, later},
        {"ana:pw", "logger/table.xml?var=DVault.VL1&" + backwards, 400, later},
        {"ana:pw", "logger/table.xml?var=ZZZZZZ.VL1&" + backwards, 400, later},
        {"ana:pw", "logger/graph.xml?var=DVault.VL1&groupBy=FORTNIGHT", 400, groupBy},
        {"ana:pw", "bd/records.xml?var=DVault.VL1&" + backwards, 400, later},
        {"ana:pw", "reports/reportLayout.xml?id=DVault.r1", 404, "No device has the id 'DVault'\n"},
        {"ana:pw", "reports/reportLayout.xml?id=ZZZZZZ.r1", 404, "No device has the id 'ZZZZZZ'\n"},
        {"bob:pw2", "reports/reportLayout.xml?id=Ghost.r1", 404, "No device has the id 'Ghost'\n"},
        {"ana:pw", "reports/reportLayout.xml?id=DVault.r1&groupBy=FORTNIGHT", 400, groupBy},
        {"ana:pw", "reports/reportLayout.xml?id=ZZZZZZ.r1&" + backwards, 400, later},
        {"ana:pw", "html5Api/report.json?id=DVault.r1", 404, "No device has the id 'DVault'\n"},
        {"ana:pw", "html5Api/report.json?id=DVault.r1&groupBy=FORTNIGHT", 400, groupBy},
        {"ana:pw", "devices/readSetup.xml?id=DVault&cxDpi=0", 400,
         "The parameters cxDpi, cyDpi and fontHeight give no usable page\n"},
        {"ana:pw", "devices/varsViewer.xml?id=DVault&type=TEXT&cxDpi=0", 400,
         "The parameters cxDpi, cyDpi and fontHeight give no usable view\n"},
        {"ana:pw", "devices/forceVariablesSetup.xml?id=DVault&cxDpi=0&cyDpi=76&fontHeight=10", 400,
         "The parameters cxDpi, cyDpi and fontHeight give no usable page\n"},
        {"ana:pw", "devices/varsSelection.xml?id=DVault&type=TSTD&cxDpi=0", 400, "Bad Request\n"},
        // A seen device still needs the report right, and the refusal names
        // only what was asked.
        {"ana:pw", "reports/reportLayout.xml?id=DMeter.r1", 403,
         "<HTML>Acess to resource DMeter not granted to user 'ana'.</HTML>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.request);
        const RightsExchange answer = rightsExchange(d, c.user, "GET", c.request, "");
        EXPECT_EQ(c.status, answer.status);
        EXPECT_SAME_TEXT(c.body, answer.body);
    }
}

// The status table and the set-up lists list the devices each user sees
// by the rule every request asks: bob's profile grants the devices by id,
// and Ghost is hidden.
TEST_F(DaemonUnseenDevices, StatusTableAndSetUpListsFollowTheOneRule) {
    const DaemonFixture& d = daemon();
    // The texts of the elements that open with the marker, in order.
    const auto texts = [](const std::string& xml, const std::string& open, const std::string& close) {
        std::string out;
        for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
            at += open.size();
            const size_t end = xml.find(close, at);
            if (end == std::string::npos)
                break;
            out += xml.substr(at, end - at) + " ";
        }
        return out;
    };
    const struct {
        const char* user;
        const char* seen;
    } cases[] = {{"ana:pw", "Meter "}, {"bob:pw2", "Line Meter Vault "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        const RightsExchange devices = rightsExchange(d, c.user, "GET", "user/devices.xml", "");
        EXPECT_EQ(c.seen, texts(devices.body, "<id>", "</id>"));
        const RightsExchange table = rightsExchange(d, c.user, "GET", "devices/statusTable.xml", "");
        EXPECT_EQ(200, table.status);
        EXPECT_EQ(c.seen, texts(table.body, "<row><id>", "</id>")) << table.body.substr(0, 3000);
        const RightsExchange setups = rightsExchange(d, c.user, "GET", "devices/getParametersDriver.xml", "");
        EXPECT_EQ(200, setups.status);
        EXPECT_EQ(c.seen, texts(setups.body, "<parameterDriver><name>", "</name>")) << setups.body;
    }
}

// The refusal of a forcing over the HTML5 interface is recorded under the
// id asked, as the forcing requests it forwards to record theirs.
TEST_F(DaemonUnseenDevices, AnHtml5ForcingRefusalIsRecordedUnderTheIdAsked) {
    const DaemonFixture& d = daemon();
    // HTTP_DEVICE_FORCE_DENIED (4107), with the id asked and the user.
    const int before = daemonSystemEventCount(d, 4107, "\"DMeter;ana\"");
    const RightsExchange refused =
        rightsExchange(d, "ana:pw", "PUT", "html5Api/forceVariables.json",
                       "{\"forceVariables\":{\"type\":\"DEVICE\",\"resource\":\"DMeter\",\"variables\":"
                       "[{\"name\":\"DMeter.VL1\",\"value\":\"1\"}]}}");
    EXPECT_EQ(403, refused.status);
    EXPECT_EQ("<HTML>Acess to resource DMeter not granted to user 'ana'.</HTML>\n", refused.body);
    EXPECT_TRUE(
        waitUntil([&] { return daemonSystemEventCount(d, 4107, "\"DMeter;ana\"") == before + 1; }, 60000))
        << daemonSystemEventDump(d);
}

// A table of the system's own events asked by a user without the right to
// them is answered as a table of an unknown variable, and the refusal is
// recorded as a system event.
TEST_F(DaemonUnseenDevices, ARefusedSystemEventsTableIsRecorded) {
    const DaemonFixture& d = daemon();
    const int deniedBefore = unseenSystemEventsDenied(d);
    const std::string day = "begin=10012025&end=11012025";
    const HttpAnswer refused = rightsGet(d, "ana:pw", "logger/table.xml?var=R$SYS.TEVE&" + day);
    const HttpAnswer unknown = rightsGet(d, "ana:pw", "logger/table.xml?var=R$ZZZ.TEVE&" + day);
    EXPECT_EQ(unknown.status, refused.status);
    EXPECT_SAME_TEXT(unknown.body, refused.body);
    // HTTP_SYSTEM_EVENTS_DENIED (4113), with the resource and the user.
    EXPECT_TRUE(waitUntil([&] { return unseenSystemEventsDenied(d) == deniedBefore + 1; }, 60000))
        << daemonSystemEventDump(d);
}

TEST(DaemonDeviceRights, StoredAndCurrentValuesFollowTheDeviceRight) {
    DaemonFixture d;
    writeRightsConfiguration(d);
    const ProgramResult written = runProgram({"/usr/bin/python3", "-c", kRightsRecords, d.at("mnt/f1/Data"),
                                              std::string(TELVARO_PEERS_DIR) + "/virtual_file.py"},
                                             "", 120000);
    ASSERT_EQ("ok\n", written.output) << written.output;
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    // Every request that answers stored records of variables; {D} is the
    // device, Nobody the one no configuration knows.
    const std::string day = "begin=10012025&end=11012025";
    const std::vector<std::string> byVariable = {
        "logger/graph.xml?var={D}.VL1&period=FILE&" + day,
        "logger/table.xml?var={D}.VL1&" + day,
        "logger/table.json?var={D}.VL1&" + day,
        "user/records.xml?var={D}.VL1&period=FILE&" + day,
        "html5Api/records.json?var={D}.VL1&period=FILE&" + day,
        "bd/records.xml?var={D}.VL1&" + day,
        "user/nearestRecordDates.xml?var={D}.VL1&target=10012025120000",
        "html5Api/nearestRecordDates.json?var={D}.VL1&target=10012025120000",
    };
    struct Case {
        const char* user;
        const char* own;
        const char* ownValue;
        const char* other;
        const char* otherValue;
    };
    const Case cases[] = {{"ana:pw", "DA", "123.2", "DB", "987.7"},
                          {"bob:pw2", "DB", "987.7", "DA", "123.2"}};
    for (const Case& c : cases) {
        for (const std::string& request : byVariable) {
            SCOPED_TRACE(std::string(c.user) + " " + request);
            const HttpAnswer own = rightsGet(d, c.user, rightsFill(request, c.own));
            const HttpAnswer other = rightsGet(d, c.user, rightsFill(request, c.other));
            const HttpAnswer unknown = rightsGet(d, c.user, rightsFill(request, "Nobody"));
            EXPECT_EQ(200, own.status);
            // The nearest record dates hold dates, not values.
            if (request.find("nearestRecordDates") == std::string::npos) {
                EXPECT_NE(std::string::npos, own.body.find(c.ownValue)) << own.body.substr(0, 2000);
            } else {
                EXPECT_NE(std::string::npos, own.body.find("10012025")) << own.body;
            }
            EXPECT_EQ(unknown.status, other.status);
            // A refusal names the variable asked, and nothing else.
            EXPECT_SAME_TEXT(rightsReplaceAll(unknown.body, "'Nobody.", "'" + std::string(c.other) + "."),
                             other.body);
            EXPECT_EQ(std::string::npos, other.body.find(c.otherValue)) << other.body.substr(0, 2000);
        }
        // Both meters in one request: only the own one's rows and points.
        for (const std::string& request :
             {std::string("logger/graph.xml?var=DA.VL1&var=DB.VL1&period=FILE&") + day,
              std::string("logger/table.xml?var=DA.VL1&var=DB.VL1&") + day,
              std::string("user/records.xml?var=DA.VL1&var=DB.VL1&period=FILE&") + day}) {
            SCOPED_TRACE(std::string(c.user) + " " + request);
            const HttpAnswer both = rightsGet(d, c.user, request);
            EXPECT_EQ(200, both.status);
            EXPECT_NE(std::string::npos, both.body.find(c.ownValue)) << both.body.substr(0, 2000);
            EXPECT_EQ(std::string::npos, both.body.find(c.otherValue)) << both.body.substr(0, 2000);
            EXPECT_EQ(std::string::npos, both.body.find(std::string(c.other) + ".VL1"));
        }
        // The current values and the device's own files (downloads) go by
        // the device's id.
        for (const std::string& request :
             {std::string("user/values.xml?var={D}.VL1"), std::string("html5Api/values.json?var={D}.VL1"),
              std::string("user/values.xml?id={D}")}) {
            SCOPED_TRACE(std::string(c.user) + " " + request);
            const HttpAnswer other = rightsGet(d, c.user, rightsFill(request, c.other));
            const HttpAnswer unknown = rightsGet(d, c.user, rightsFill(request, "Nobody"));
            EXPECT_EQ(unknown.status, other.status);
            // A refusal names the id it was asked for, and nothing else.
            std::string expected = unknown.body;
            const size_t named = expected.find("'Nobody'");
            if (named != std::string::npos)
                expected.replace(named, 8, "'" + std::string(c.other) + "'");
            EXPECT_SAME_TEXT(expected, other.body);
        }
        for (const std::string& request :
             {std::string("devices/deviceFile?id={D}&type=STD&") + day,
              std::string("devices/deviceFileDates?id={D}&type=STD&date=BEGIN_END")}) {
            SCOPED_TRACE(std::string(c.user) + " " + request);
            const HttpAnswer own = rightsGet(d, c.user, rightsFill(request, c.own));
            const HttpAnswer other = rightsGet(d, c.user, rightsFill(request, c.other));
            EXPECT_EQ(200, own.status);
            EXPECT_FALSE(own.body.empty());
            EXPECT_NE(200, other.status);
            EXPECT_EQ(std::string::npos, other.body.find("2025")) << other.body.substr(0, 200);
        }
    }
    EXPECT_EQ(0, d.stop(pid));
}

// A central server A mirrors the building server B through its driver E1
// (name ENG1). On A, bob's profile grants E1, ana's does not: every request
// A serves, asked by ana for B's device by A's name of it (ENG1.DEV2) and
// by the id of A's tree (E1.D2), is answered as one for an id nobody knows,
// forwarded requests included; bob, asking the same, reaches B's device.
TEST(DaemonDeviceRights, AMirroredDeviceIsUnknownToACentralUserWithoutItsBuildingsRight) {
    DaemonFixture b;
    DaemonFixture a;
    daemonWriteEngineWithUser(b);
    writeRightsApplication(b, rightsMeter("D2", "DEV2"), "");
    // B asks no login of its own (A logs in as B's engine user) and its
    // device group lists its meter: its devices answer, and so A's mirror
    // of its views, holds it.
    std::string application = b.root().read("mnt/f1/Cfg/default.xcfg");
    application.replace(application.find("<authentication>T</authentication>"), 34,
                        "<authentication>F</authentication>");
    application.replace(
        application.find("<deviceGroups/>"), 15,
        "<deviceGroups><id>All</id><devices><device><id>D2</id></device></devices></deviceGroups>");
    b.root().write("mnt/f1/Cfg/default.xcfg", application);
    daemonWriteEngineWithUser(a);
    writeSecurityFiles(a.root(), "T");
    a.root().write("mnt/f1/Cfg/security.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><security><profiles>"
                   "<profile><name>Building</name><resources><resource><id>E1</id><type>Device</type>"
                   "</resource></resources></profile>"
                   "<profile><name>Elsewhere</name><resources><resource><id>NOPE</id><type>Device</type>"
                   "</resource></resources></profile></profiles><users>"
                   "<user><id>11111111-1111-1111-1111-111111111111</id><profiles><profile><name>Elsewhere"
                   "</name></profile></profiles></user>"
                   "<user><id>33333333-3333-3333-3333-333333333333</id><profiles><profile><name>Building"
                   "</name></profile></profiles></user>"
                   "</users></security></root>");
    a.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>E1</id><driver>TELVARO</driver><name>ENG1</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(b.port()) +
                       "</socket><user>admin</user><password>secret</password>"
                       "<automaticVars>T</automaticVars></device></commSystem><deviceGroups/><viewSetups/>"
                       "<unitSetups/><preferences><authentication>T</authentication></preferences></main>");
    const pid_t bPid = b.startServing();
    ASSERT_TRUE(b.waitForHttp(DaemonFixture::kStartMs)) << b.stderrText();
    const pid_t aPid = a.startServing();
    ASSERT_TRUE(a.waitForHttp(DaemonFixture::kStartMs)) << a.stderrText();

    // bob sees B's device through A once A has mirrored it, its view by
    // A's name and its information by the id of A's tree.
    const std::string metrics = "&cxDpi=96&cyDpi=96&fontHeight=13";
    HttpAnswer seen;
    ASSERT_TRUE(waitUntil(
        [&] {
            rightsGet(a, "bob:pw2", "html5Api/devicesStatus.json");
            seen = rightsGet(a, "bob:pw2", "devices/varsViewer.xml?type=TEXT&id=ENG1.DEV2" + metrics);
            return seen.status == 200 && seen.body.find("ENG1.DEV2.VL1") != std::string::npos &&
                   rightsGet(a, "bob:pw2", "html5Api/devicesInfo.json?id=E1.D2").status == 200;
        },
        120000))
        << seen.status << " " << seen.body << a.stderrText();
    const struct {
        const char* request;
        const char* text;
    } reached[] = {
        {"devices/deviceState.xml?id=ENG1.DEV2", "<device>ENG1.DEV2</device>"},
        {"html5Api/deviceState.json?id=E1.D2", "ENG1.DEV2.STATUS"},
        {"devices/varsSelection.xml?type=SCADA&id=ENG1.DEV2", "ENG1.DEV2.VL1"},
        {"user/values.xml?var=ENG1.DEV2.VL1", "<id>ENG1.DEV2.VL1</id>"},
        {"devices/statusTree.xml", "<id>E1.D2</id>"},
    };
    for (const auto& r : reached) {
        const HttpAnswer answer = rightsGet(a, "bob:pw2", std::string(r.request) + metrics);
        EXPECT_EQ(200, answer.status) << r.request << "\n" << answer.body;
        EXPECT_NE(std::string::npos, answer.body.find(r.text)) << r.request << "\n" << answer.body;
    }
    // ana's tree holds nothing of B.
    const HttpAnswer tree = rightsGet(a, "ana:pw", "devices/statusTree.xml");
    EXPECT_EQ(200, tree.status) << tree.body;
    for (const char* mirrored : {"<id>E1</id>", "<id>E1.", "ENG1"})
        EXPECT_EQ(std::string::npos, tree.body.find(mirrored)) << mirrored << "\n" << tree.body;

    size_t services = 0;
    const std::vector<Served> served = gateServedRequests(a, "ana:pw", services);
    const size_t cases = gateCompareUnseen(
        a, served, {{"ana:pw", "ENG1.DEV2"}, {"ana:pw", "E1.D2"}, {"ana:pw", "ENG1"}, {"ana:pw", "E1"}});
    std::cout << "central server: asked " << served.size() << " requests in " << 2 * cases << " exchanges\n";
    EXPECT_EQ(a.stop(aPid), 0);
    EXPECT_EQ(b.stop(bPid), 0);
}
