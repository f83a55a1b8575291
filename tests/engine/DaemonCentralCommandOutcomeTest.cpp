// A central server made from the README's chain example over a building
// whose meter is served by the pymodbus slave: what the central answers of
// a forcing or reset of a mirrored device is its outcome. A building that
// answers has each of many forcings side by side carried out; one that is
// stopped (SIGSTOP) never carries out afterwards a forcing the central
// answered as not made or as of unknown outcome, and the client's JSON
// request carries the central's words as the XML one does.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DaemonCentralChain.h"
#include "engine/DaemonFixture.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

std::string outcomeXmlForce(int value) {
    return "<forceVariables><forceVar><forceName>SiteA.Meter.SP</forceName><forceValue>" +
           std::to_string(value) + "</forceValue></forceVar></forceVariables>";
}

std::string outcomeJsonForce(const std::string& resource, const std::string& variable, int value) {
    return "{\"forceVariables\": {\"type\": \"DEVICE\", \"resource\": \"" + resource +
           "\", \"variables\": [{\"name\": \"" + variable + "\", \"value\": " + std::to_string(value) +
           "}]}}";
}

// The writes of the meter's set point (register 10) of the value the slave
// served.
int outcomeWrites(const DaemonFixture& b, int value) {
    return static_cast<int>(
        centralCount(b.root().read("slave.log"), "set 6 addr 10 values " + std::to_string(value) + "\n"));
}

std::string outcomeValue(const DaemonFixture& a, const std::string& variable) {
    const std::string body = centralRequest(a, "op:op", "GET", "user/values.xml?var=" + variable).body;
    std::smatch found;
    return std::regex_search(body, found, std::regex("<value>([^<]*)</value>")) ? found[1].str()
                                                                                : std::string();
}

// The same PUT `count` times at once (curl's parallel transfers): each
// answer's status, in the order they ended.
std::vector<int> outcomeSideBySide(const DaemonFixture& a, const std::string& request,
                                   const std::string& body, int count) {
    std::vector<std::string> argv = {"/usr/bin/curl",
                                     "-s",
                                     "--no-progress-meter",
                                     "--parallel",
                                     "--parallel-immediate",
                                     "--parallel-max",
                                     "50",
                                     "--max-time",
                                     "60",
                                     "--digest",
                                     "-u",
                                     "op:op",
                                     "-X",
                                     "PUT",
                                     "-H",
                                     "Content-Type: text/xml",
                                     "--data-binary",
                                     body,
                                     "-w",
                                     "%{http_code}\\n"};
    for (int i = 0; i < count; ++i) {
        argv.push_back("-o");
        argv.push_back("/dev/null");
        argv.push_back("http://127.0.0.1:" + std::to_string(a.port()) + "/services/" + request);
    }
    const ProgramResult r = runProgram(argv, std::string(), 120000);
    std::vector<int> out;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            out.push_back(std::atoi(line.c_str()));
    return out;
}

// Waits until the central has described the building's meter (its
// information, which a forcing by the id of the central's tree is judged
// by, and its set point among its variables) and read a value of it.
bool outcomeMeterKnown(const DaemonFixture& a) {
    return waitUntil(
               [&] {
                   const CentralAnswer info =
                       centralRequest(a, "op:op", "GET", "html5Api/devicesInfo.json?id=SiteA.DemoMeter");
                   return info.status == 200 &&
                          info.body.find("\"name\": \"SiteA.Meter\"") != std::string::npos &&
                          centralRequest(a, "op:op", "GET", "html5Api/varInfo.json?id=SiteA.DemoMeter")
                                  .body.find("SiteA.Meter.SP") != std::string::npos;
               },
               DaemonFixture::kChainMs) &&
           waitUntil(
               [&] {
                   const std::string v = outcomeValue(a, "SiteA.Meter.VL1");
                   return !v.empty() && v != "-";
               },
               DaemonFixture::kChainMs);
}

// Waits until the building, going on after a stop, has read the meter's set
// point twice more (after the slave's log had `logAtStop` bytes): a forcing
// it had taken would have been written by then.
bool outcomeSetPointReadTwiceSince(const DaemonFixture& b, size_t logAtStop) {
    return waitUntil(
        [&] {
            return centralCount(b.root().read("slave.log").substr(logAtStop), "fc 3 addr 10 count 1") >= 2;
        },
        DaemonFixture::kChainMs);
}

// The central's answer to a command it did not send because the exchange
// before it, unanswered, held the building all through its wait.
std::string outcomeHeldWords(const std::string& done) {
    return "The building server has not answered the request before this one: nothing was " + done + "\n";
}

} // namespace

TEST(DaemonCentralCommandOutcome, AForcingIsAnsweredAsItsOutcomeWhetherTheBuildingAnswersOrIsStopped) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& b = chain.building;
    DaemonFixture& a = chain.central;
    ASSERT_TRUE(outcomeMeterKnown(a)) << a.stderrText();

    // Control: a building that answers is forced once per forcing.
    const CentralAnswer once = centralRequest(a, "op:op", "PUT", "devices/forceVariables.xml?id=SiteA.Meter",
                                              "text/xml", outcomeXmlForce(151));
    EXPECT_EQ(once.status, 204) << once.body;
    EXPECT_TRUE(waitUntil([&] { return outcomeWrites(b, 151) >= 1; }, 30000)) << b.root().read("slave.log");
    EXPECT_EQ(outcomeWrites(b, 151), 1);

    // 24 forcings side by side of a building that answers: each waits its
    // turn and is carried out, none is refused.
    const auto began = std::chrono::steady_clock::now();
    const std::vector<int> statuses =
        outcomeSideBySide(a, "devices/forceVariables.xml?id=SiteA.Meter", outcomeXmlForce(152), 24);
    const long long tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began)
            .count();
    std::printf("24 forcings side by side: %lld ms\n", tookMs);
    ASSERT_EQ(statuses.size(), 24u);
    for (int status : statuses)
        EXPECT_EQ(status, 204) << a.stderrText();
    EXPECT_TRUE(waitUntil([&] { return outcomeWrites(b, 152) >= 1; }, 30000)) << b.root().read("slave.log");

    // Control: the building's refusal (its login may not force the gate) is
    // told in its words, by the client's JSON request as by the XML one.
    for (const auto& refused : std::vector<std::pair<std::string, std::string>>{
             {"html5Api/forceVariables.json", outcomeJsonForce("SiteA.DemoGate", "SiteA.Gate.SP", 301)},
             {"devices/forceVariables.xml?id=SiteA.Gate",
              "<forceVariables><forceVar><forceName>SiteA.Gate.SP</forceName><forceValue>301</forceValue>"
              "</forceVar></forceVariables>"}}) {
        SCOPED_TRACE(refused.first);
        const CentralAnswer answer =
            centralRequest(a, "op:op", "PUT", refused.first,
                           refused.first.find(".json") != std::string::npos ? "application/json" : "text/xml",
                           refused.second);
        EXPECT_EQ(answer.status, 400) << answer.body;
        EXPECT_NE(answer.body.find("The building server refused the forcing (403)"), std::string::npos)
            << answer.body;
    }

    // The building refuses the central's login its report (its user demo
    // has no right to it): said as the building's refusal, by the client's
    // JSON path as by the XML one, not as a report that is not there.
    for (const char* report :
         {"reports/reportLayout.xml?id=SiteA.Monthly", "html5Api/report.json?id=SiteA.Monthly"}) {
        const CentralAnswer answer = centralRequest(a, "op:op", "GET", report);
        EXPECT_EQ(answer.status, 403) << report << " " << answer.body;
        EXPECT_NE(answer.body.find("The building server refused the report (40"), std::string::npos)
            << report << " " << answer.body;
    }

    // The choice of the meter's variables (its kinds the building offers:
    // this meter keeps no records, so no table or graph choice).
    const std::string metrics = "cxDpi=96&cyDpi=96&fontHeight=13";
    const CentralAnswer chosen = centralRequest(
        a, "op:op", "GET", "html5Api/varsSelection.json?type=SCADA&" + metrics + "&id=SiteA.DemoMeter");
    EXPECT_EQ(chosen.status, 200) << chosen.body;
    EXPECT_NE(chosen.body.find("SiteA.Meter.VL1"), std::string::npos) << chosen.body;
    EXPECT_EQ(chosen.body.find("buildingStatus"), std::string::npos) << chosen.body;

    // The building stopped: the first forcing goes to it and no answer
    // comes, so its outcome is unknown (or, had an exchange of the central
    // gone unanswered first, nothing was sent): said so, in the central's
    // words, within the exchange's bound.
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
    const auto sent = std::chrono::steady_clock::now();
    const CentralAnswer stopped = centralRequest(
        a, "op:op", "PUT", "devices/forceVariables.xml?id=SiteA.Meter", "text/xml", outcomeXmlForce(55));
    const long long stoppedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent)
            .count();
    std::printf("forcing of the stopped building: %d after %lld ms: %s\n", stopped.status, stoppedMs,
                stopped.body.c_str());
    EXPECT_TRUE(stopped.status == 503 || stopped.status == 504) << stopped.body;
    if (stopped.status == 504) {
        EXPECT_EQ(stopped.body,
                  "The building server did not answer in time: the forcing may have been made; its "
                  "value shows what holds\n");
    } else {
        // Not sent: an exchange of the central went unanswered first, or
        // held the building all through this one's wait.
        EXPECT_TRUE(stopped.body == "The building server did not answer: nothing was forced\n" ||
                    stopped.body == outcomeHeldWords("forced"))
            << stopped.body;
    }
    // Then the central knows the building does not answer (at the latest
    // once the exchange before has gone unanswered): the client's JSON
    // forcing and a reset are refused at once in its words.
    CentralAnswer json;
    EXPECT_TRUE(waitUntil(
        [&] {
            json = centralRequest(a, "op:op", "PUT", "html5Api/forceVariables.json", "application/json",
                                  outcomeJsonForce("SiteA.DemoMeter", "SiteA.Meter.SP", 56));
            return json.body != outcomeHeldWords("forced");
        },
        30000));
    EXPECT_EQ(json.status, 503) << json.body;
    EXPECT_EQ(json.body, "The building server did not answer: nothing was forced\n");
    const CentralAnswer reset = centralRequest(a, "op:op", "PUT", "values/resetValues.xml", "text/xml",
                                               "<resetValues><id>SiteA.Meter.VL1</id></resetValues>");
    EXPECT_EQ(reset.status, 503) << reset.body;
    EXPECT_EQ(reset.body, "The building server did not answer: nothing was reset\n");

    // The stopped building's device: its set-up page, its writing and the
    // choice of its variables for a table or graph are said to wait for
    // the building, not as a model without the page or an unknown device.
    const CentralAnswer setup =
        centralRequest(a, "op:op", "GET", "devices/readSetup.xml?id=SiteA.Meter&" + metrics);
    EXPECT_EQ(setup.status, 503) << setup.body;
    EXPECT_EQ(setup.body, "The building server did not answer: its set-up page was not read\n");
    const CentralAnswer written =
        centralRequest(a, "op:op", "PUT", "devices/writeSetup.xml?id=SiteA.Meter", "text/xml", "<setup/>");
    EXPECT_EQ(written.status, 504) << written.body;
    EXPECT_NE(
        written.body.find("The building server did not answer in time: the set-up may have been written"),
        std::string::npos)
        << written.body;
    // The choice the central was given before is answered from its card,
    // marked with the building's status, in either form; one it never was
    // given (another kind, the device by its name) says the building's
    // silence.
    for (const std::string& form :
         {std::string("html5Api/varsSelection.json"), std::string("devices/varsSelection.xml")}) {
        const CentralAnswer selection =
            centralRequest(a, "op:op", "GET", form + "?type=SCADA&" + metrics + "&id=SiteA.DemoMeter");
        EXPECT_EQ(selection.status, 200) << form << " " << selection.body;
        EXPECT_NE(selection.body.find("SiteA.Meter.VL1"), std::string::npos) << form << " " << selection.body;
        EXPECT_NE(selection.body.find(form.find(".json") != std::string::npos
                                          ? "\"buildingStatus\": \"34\""
                                          : "<buildingStatus>34</buildingStatus>"),
                  std::string::npos)
            << form << " " << selection.body;
    }
    for (const char* asked : {"type=GSTD&type=TSTD&id=SiteA.DemoMeter", "type=SCADA&id=SiteA.Meter"}) {
        const CentralAnswer unknown = centralRequest(
            a, "op:op", "GET", std::string("html5Api/varsSelection.json?") + metrics + "&" + asked);
        EXPECT_EQ(unknown.status, 503) << asked << " " << unknown.body;
        EXPECT_EQ(unknown.body,
                  "The building server did not answer: its device's variables cannot be chosen now\n")
            << asked;
    }
    // The client's JSON paths carry the central's words as the XML ones
    // do: a report of the building read either way says its silence.
    for (const char* report :
         {"reports/reportLayout.xml?id=SiteA.Monthly", "html5Api/report.json?id=SiteA.Monthly"}) {
        const CentralAnswer answer = centralRequest(a, "op:op", "GET", report);
        EXPECT_EQ(answer.status, 503) << report << " " << answer.body;
        EXPECT_EQ(answer.body, "The building server did not answer: its report was not read\n") << report;
    }

    // The building goes on: what waited in its sockets is not carried out.
    // Once it has read the meter's set point twice more, a forcing it had
    // taken would have been written.
    const size_t logAtStop = b.root().read("slave.log").size();
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGCONT));
    EXPECT_TRUE(outcomeSetPointReadTwiceSince(b, logAtStop)) << b.root().read("slave.log").substr(logAtStop);
    EXPECT_EQ(outcomeWrites(b, 55), 0) << b.root().read("slave.log").substr(logAtStop);
    EXPECT_EQ(outcomeWrites(b, 56), 0) << b.root().read("slave.log").substr(logAtStop);
    // A forcing once it answers again is made.
    CentralAnswer again;
    EXPECT_TRUE(waitUntil(
        [&] {
            again = centralRequest(a, "op:op", "PUT", "devices/forceVariables.xml?id=SiteA.Meter", "text/xml",
                                   outcomeXmlForce(57));
            return again.status == 204;
        },
        DaemonFixture::kChainMs))
        << again.status << " " << again.body;
    EXPECT_TRUE(waitUntil([&] { return outcomeWrites(b, 57) >= 1; }, 30000)) << b.root().read("slave.log");
    EXPECT_EQ(outcomeWrites(b, 55), 0) << b.root().read("slave.log");
    EXPECT_EQ(outcomeWrites(b, 56), 0) << b.root().read("slave.log");
    // The central's value is the building's.
    EXPECT_TRUE(waitUntil([&] { return outcomeValue(a, "SiteA.Meter.SP") == "57.000000"; }, 30000))
        << outcomeValue(a, "SiteA.Meter.SP");
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

// The building hangs (SIGSTOP) while the central's poll waits for its
// answer: the commands that come meanwhile, in each form, are refused
// unsent as held behind that unanswered exchange, or once it has gone
// unanswered as a building that does not answer; never as a building busy
// with other requests (nothing else goes on), and none is carried out.
TEST(DaemonCentralCommandOutcome, CommandsInAHangAreNeverSaidBusyWithOtherRequests) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& b = chain.building;
    DaemonFixture& a = chain.central;
    // The meter described and read: the forcings are judged as the
    // building's device's.
    ASSERT_TRUE(outcomeMeterKnown(a)) << a.stderrText();
    const size_t logAtStop = b.root().read("slave.log").size();
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
    struct Resumed {
        pid_t pid;
        ~Resumed() { ::kill(pid, SIGCONT); }
    } resumed{chain.buildingPid};
    // The central's next exchange waits in the building's socket, holding
    // the central's turn with the building.
    ASSERT_TRUE(waitUntil([&] { return centralRequestWaitsAt(b.port()); }, 30000));
    struct Command {
        const char* target;
        const char* type;
        std::string body;
        const char* done;
    };
    const Command commands[] = {
        {"devices/forceVariables.xml?id=SiteA.Meter", "text/xml", outcomeXmlForce(71), "forced"},
        {"html5Api/forceVariables.json", "application/json",
         outcomeJsonForce("SiteA.DemoMeter", "SiteA.Meter.SP", 72), "forced"},
        {"values/resetValues.xml", "text/xml", "<resetValues><id>SiteA.Meter.VL1</id></resetValues>",
         "reset"},
    };
    // The forcings sent to the stopped building (their outcome unknown:
    // the building may carry them out once it goes on).
    std::vector<std::string> sent;
    for (const Command& command : commands) {
        SCOPED_TRACE(command.target);
        const CentralAnswer answer =
            centralRequest(a, "op:op", "PUT", command.target, command.type, command.body);
        std::printf("%s in the hang: %d %s", command.target, answer.status, answer.body.c_str());
        // A command that found the central's turn with the building free
        // (the exchange waiting in the building's socket was not one that
        // holds it) went and got no answer: said as of unknown outcome.
        if (answer.status == 504 &&
            answer.body.rfind("The building server did not answer in time: the ", 0) == 0) {
            sent.push_back(command.target);
            continue;
        }
        EXPECT_EQ(answer.status, 503) << answer.body;
        // The first comes while the poll's exchange holds the turn; a later
        // one may come once that exchange has gone unanswered.
        const std::string silent =
            std::string("The building server did not answer: nothing was ") + command.done + "\n";
        EXPECT_TRUE(answer.body == outcomeHeldWords(command.done) || answer.body == silent) << answer.body;
    }
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGCONT));
    // The building goes on: none of the commands refused unsent is carried
    // out.
    EXPECT_TRUE(outcomeSetPointReadTwiceSince(b, logAtStop)) << b.root().read("slave.log").substr(logAtStop);
    const auto wasSent = [&](const char* target) {
        return std::find(sent.begin(), sent.end(), std::string(target)) != sent.end();
    };
    if (!wasSent(commands[0].target)) {
        EXPECT_EQ(outcomeWrites(b, 71), 0);
    }
    if (!wasSent(commands[1].target)) {
        EXPECT_EQ(outcomeWrites(b, 72), 0);
    }
    // At least one was refused unsent: the hang was met while the turn was
    // held, or once the exchange holding it had gone unanswered.
    EXPECT_LT(sent.size(), 3u);
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

// A forcing of two devices of one building in one request goes to the
// building as one request per device, in the request's order. When the
// second is refused after the first was carried out, the answer says what
// was forced and what not, with the refusal's status and words, on every
// path (the XML device and user forcings, the client's JSON one): never as
// if nothing was forced.
TEST(DaemonCentralCommandOutcome, AForcingWhoseSecondPartIsRefusedSaysWhatWasForcedAndWhatWasNot) {
    CentralChain chain;
    ASSERT_TRUE(chain.start());
    DaemonFixture& b = chain.building;
    DaemonFixture& a = chain.central;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string body =
                centralRequest(a, "op:op", "GET", "html5Api/varInfo.json?id=SiteA.DemoGate").body;
            return body.find("SiteA.Gate.SP") != std::string::npos;
        },
        DaemonFixture::kChainMs))
        << a.stderrText();
    ASSERT_TRUE(waitUntil(
        [&] {
            return centralRequest(a, "op:op", "GET", "html5Api/varInfo.json?id=SiteA.DemoMeter")
                       .body.find("SiteA.Meter.SP") != std::string::npos;
        },
        DaemonFixture::kChainMs));
    // The meter's set point (demo may force it on the building), then the
    // gate's (which demo may only see there).
    const auto xmlBoth = [](int value) {
        return "<forceVariables><forceVar><forceName>SiteA.Meter.SP</forceName><forceValue>" +
               std::to_string(value) +
               "</forceValue></forceVar><forceVar><forceName>SiteA.Gate.SP</forceName><forceValue>" +
               std::to_string(value) + "</forceValue></forceVar></forceVariables>";
    };
    const auto jsonBoth = [](const std::string& type, int value) {
        return "{\"forceVariables\": {\"type\": \"" + type +
               "\", \"resource\": \"SiteA\", \"variables\": [{\"name\": \"SiteA.Meter.SP\", \"value\": " +
               std::to_string(value) +
               "}, {\"name\": \"SiteA.Gate.SP\", \"value\": " + std::to_string(value) + "}]}}";
    };
    struct Both {
        std::string request, type, body;
        int value;
    };
    const std::vector<Both> cases = {
        {"devices/forceVariables.xml?id=SiteA", "text/xml", xmlBoth(171), 171},
        {"user/forceVariables.xml?id=SiteA", "text/xml", xmlBoth(172), 172},
        {"html5Api/forceVariables.json", "application/json", jsonBoth("DEVICE", 173), 173},
        {"html5Api/forceVariables.json", "application/json", jsonBoth("USER", 174), 174},
    };
    for (const Both& c : cases) {
        SCOPED_TRACE(c.request + " " + c.body);
        const CentralAnswer answer = centralRequest(a, "op:op", "PUT", c.request, c.type, c.body);
        EXPECT_EQ(answer.status, 400) << answer.body;
        EXPECT_EQ(answer.body.rfind("The building server refused the forcing (403): ", 0), 0u) << answer.body;
        EXPECT_NE(answer.body.find("not granted to user 'demo'"), std::string::npos) << answer.body;
        const std::string parts = "; forced: SiteA.Meter.SP; not forced: SiteA.Gate.SP\n";
        EXPECT_TRUE(answer.body.size() > parts.size() &&
                    answer.body.compare(answer.body.size() - parts.size(), parts.size(), parts) == 0)
            << answer.body;
        // What it says was forced was written once; the gate never.
        EXPECT_TRUE(waitUntil([&] { return outcomeWrites(b, c.value) >= 1; }, 30000))
            << b.root().read("slave.log");
        EXPECT_EQ(outcomeWrites(b, c.value), 1);
        EXPECT_EQ(centralCount(b.root().read("slave.log"), "set 6 addr 12 values " + std::to_string(c.value)),
                  0u);
    }
    // Control: the gate's part alone is refused as before, nothing forced.
    const CentralAnswer gate = centralRequest(
        a, "op:op", "PUT", "devices/forceVariables.xml?id=SiteA", "text/xml",
        "<forceVariables><forceVar><forceName>SiteA.Gate.SP</forceName><forceValue>175</forceValue>"
        "</forceVar></forceVariables>");
    EXPECT_EQ(gate.status, 400) << gate.body;
    EXPECT_EQ(gate.body.find("forced:"), std::string::npos) << gate.body;
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}

// A forcing whose outcome the central cannot know (504: the building was
// stopped while it waited) is read back: as soon as the building answers
// again the central asks the values anew, so that the value a page reads
// is the register's within the bound the README states (2 s from SIGCONT),
// also once the building was told out of reach, not only after the next
// status period.
TEST(DaemonCentralCommandOutcome, AForcingOfUnknownOutcomeIsReadBackOnceTheBuildingAnswersAgain) {
    CentralChain chain;
    chain.withControl = true;
    ASSERT_TRUE(chain.start());
    DaemonFixture& b = chain.building;
    DaemonFixture& a = chain.central;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string v = outcomeValue(a, "SiteA.Meter.SP");
            return !v.empty() && v != "-" && v != "77.000000";
        },
        DaemonFixture::kChainMs))
        << outcomeValue(a, "SiteA.Meter.SP") << a.stderrText();

    // The forcing must be the exchange that meets the stop (else it is
    // refused unsent, as busy or silent): the stop is tried again, after a
    // forcing the building took, until it is.
    CentralAnswer stopped;
    int attempt = 0;
    for (; attempt < 10 && stopped.status != 504; ++attempt) {
        if (attempt > 0) {
            ASSERT_EQ(0, ::kill(chain.buildingPid, SIGCONT));
            CentralAnswer taken;
            ASSERT_TRUE(waitUntil(
                [&] {
                    taken = centralRequest(a, "op:op", "PUT", "devices/forceVariables.xml?id=SiteA.Meter",
                                           "text/xml", outcomeXmlForce(60 + attempt));
                    return taken.status == 204;
                },
                DaemonFixture::kChainMs))
                << taken.status << " " << taken.body;
            // Taken is queued at the building: it reaches the register at
            // the line's next turn, which must come before the stop, else
            // it lands after the keypad's change below and rightly holds.
            ASSERT_TRUE(waitUntil([&] { return outcomeWrites(b, 60 + attempt) >= 1; }, 30000))
                << b.root().read("slave.log");
        }
        // The central holds a value it read just now.
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::string v = outcomeValue(a, "SiteA.Meter.SP");
                return !v.empty() && v != "-";
            },
            DaemonFixture::kChainMs));
        ASSERT_EQ(0, ::kill(chain.buildingPid, SIGSTOP));
        stopped = centralRequest(a, "op:op", "PUT", "devices/forceVariables.xml?id=SiteA.Meter", "text/xml",
                                 outcomeXmlForce(91));
    }
    ASSERT_EQ(stopped.status, 504) << stopped.body;
    std::printf("the forcing met the stop after %d attempts\n", attempt);
    // Its outcome is unknown: the value read just before it is no longer
    // shown as holding, though it is still within its wanted window.
    const std::string afterUnknown = outcomeValue(a, "SiteA.Meter.SP");
    EXPECT_TRUE(afterUnknown.empty() || afterUnknown == "-") << afterUnknown;
    // The building stays stopped until the central says it is out of reach
    // (34, communication time-out): from then on it asks the building's
    // status only every status period.
    ASSERT_TRUE(waitUntil([&] { return outcomeValue(a, "SiteA.STATUS").rfind("34", 0) == 0; },
                          DaemonFixture::kChainMs))
        << outcomeValue(a, "SiteA.STATUS");
    // Meanwhile the set point changes at the meter (its keypad): that is
    // what holds, neither the last value read nor the one asked.
    ASSERT_EQ("OK", chain.control->send("set 1 10=77\n"));
    const size_t logAtStop = b.root().read("slave.log").size();
    ASSERT_EQ(0, ::kill(chain.buildingPid, SIGCONT));
    const auto resumed = std::chrono::steady_clock::now();
    // A page reads the set point now and then, as the device page does.
    std::string value;
    long long tookMs = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            value = outcomeValue(a, "SiteA.Meter.SP");
            tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           resumed)
                         .count();
            return value == "77.000000";
        },
        30000))
        << value;
    std::printf("the central's value after SIGCONT: %s after %lld ms\n", value.c_str(), tookMs);
    EXPECT_LE(tookMs, 2000) << value << "; the building's own: "
                            << centralRequest(b, "demo:demo", "GET", "user/values.xml?var=Meter.SP").body
                            << "; the slave's requests since the stop: "
                            << b.root().read("slave.log").substr(logAtStop);
    // The forcing the building found waiting was not carried out.
    EXPECT_EQ(outcomeWrites(b, 91), 0) << b.root().read("slave.log").substr(logAtStop);
    EXPECT_EQ(a.stop(chain.centralPid), 0);
    EXPECT_EQ(b.stop(chain.buildingPid), 0);
}
