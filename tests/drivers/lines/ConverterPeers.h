#pragma once

// The converter peers of tests/peers (http_converter.py, notu_converter.py,
// ferul_converter.py) for the tests of the converter set-up clients and
// lines, and a host root whose "arp" is a stub that records its calls.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/sys/XCLogSystem.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "platform/XCHostPath.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

// A progress object that keeps every percentage it was given.
class ConverterPercentLog : public XCHttpTaskProgress {
public:
    void setPercentDone(double percent) override {
        percents.push_back(percent);
        XCHttpTaskProgress::setPercentDone(percent);
    }
    std::vector<double> percents;
};

// One peer script; its ready line gives its ports.
class ConverterPeer {
public:
    ConverterPeer(const std::string& script, const std::vector<std::string>& options) {
        std::vector<std::string> argv = {"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/" + script};
        argv.insert(argv.end(), options.begin(), options.end());
        m_process.reset(new PeerProcess(argv));
        const std::string line = m_process->readLine(60000);
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word != "PORT") {
            ADD_FAILURE() << script << " did not start (\"" << line << "\"): " << m_process->errorOutput();
            return;
        }
        in >> port >> udpPort;
    }
    // The next line the peer printed, waiting at most timeoutMs.
    std::string next(int timeoutMs = 20000) { return m_process->readLine(timeoutMs); }
    // The next line beginning with the prefix; empty when none came in time.
    std::string nextWith(const std::string& prefix, int timeoutMs = 20000) {
        for (;;) {
            const std::string line = next(timeoutMs);
            if (line.empty() || line.compare(0, prefix.size(), prefix) == 0)
                return line;
        }
    }
    // Every line printed within the wait after the last one (see
    // PeerProcess::readLines).
    std::vector<std::string> drain(int quietMs = 300) { return m_process->readLines(quietMs); }
    std::string errors() { return m_process->errorOutput(); }

    int port = 0;
    int udpPort = 0;

private:
    std::unique_ptr<PeerProcess> m_process;
};

// A host root with the log written to "/var/log/log.txt" and an "arp"
// program that appends its arguments to "arp-calls" and ends with the
// given status.
class ConverterRoot {
public:
    explicit ConverterRoot(int arpStatus = 0) {
        XCHostPath::setRoot(m_root.path());
        m_root.makeDirs("var/log");
        initLogSystem(L"EMERG", L"FILE", L"/var/log/");
        setArpStatus(arpStatus);
    }
    ~ConverterRoot() {
        initLogSystem(L"NONE", L"CONSOLE", nullptr);
        XCHostPath::resetRoot();
    }
    void setArpStatus(int status) {
        m_root.write("usr/sbin/arp",
                     "#!/bin/sh\necho \"$*\" >> \"$(dirname \"$0\")/../../arp-calls\"\nexit " +
                         std::to_string(status) + "\n",
                     0755);
    }
    std::string arpCalls() const { return m_root.exists("arp-calls") ? m_root.read("arp-calls") : ""; }
    std::string log() const { return m_root.exists("var/log/log.txt") ? m_root.read("var/log/log.txt") : ""; }
    const ScratchFolder& folder() const { return m_root; }

private:
    ScratchFolder m_root;
};

// What xmllint makes of the document: it must be well-formed; the text at
// the XPath.
inline std::string converterLinted(const XmlDocument& doc, const std::string& xpath) {
    XCString text;
    doc.toString(text, true);
    ProgramResult r = runProgram({"/usr/bin/xmllint", "--xpath", "string(" + xpath + ")", "-"}, text.data());
    EXPECT_EQ(0, r.exitCode) << text.data();
    std::string out = r.output;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

inline std::string converterXml(const XmlDocument& doc) {
    XCString text;
    doc.toString(text, false);
    return text.data() != nullptr ? text.data() : "";
}

// Counts the occurrences of the text.
inline size_t converterCount(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}
