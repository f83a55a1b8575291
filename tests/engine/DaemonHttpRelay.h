#pragma once

// A relay (tests/peers/http_relay.py) between two servers, standing for
// whoever reads the wire: what each connection sent and was answered, by
// its number; optionally one request it loses on the way.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/DaemonFixture.h"
#include "support/PeerProcess.h"
#include "support/ScratchFolder.h"

struct DaemonHttpRelay {
    // With dropOnce, the first request holding that text is lost on the
    // way (answered 204 by the relay, not passed on).
    explicit DaemonHttpRelay(int target, const std::string& dropOnce = std::string()) {
        std::vector<std::string> argv = {
            "/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/http_relay.py",
            "--target",         std::to_string(target),
            "--folder",         folder.at("")};
        if (!dropOnce.empty())
            argv.insert(argv.end(), {"--drop-once", dropOnce});
        process.reset(new PeerProcess(argv));
        // Its start is held up on a busy machine as a daemon's is.
        const std::string line = process->readLine(DaemonFixture::kStartMs);
        port = line.rfind("PORT ", 0) == 0 ? std::stoi(line.substr(5)) : -1;
    }
    // What each finished connection sent and was answered, by its number.
    std::map<int, std::pair<std::string, std::string>> exchanges() const {
        std::map<int, std::pair<std::string, std::string>> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder.at(""))) {
            const std::string name = entry.path().filename().string();
            const size_t dot = name.find(".req");
            if (dot == std::string::npos || dot + 4 != name.size())
                continue;
            const std::string n = name.substr(0, dot);
            out[std::atoi(n.c_str())] = {folder.read(name), folder.read(n + ".resp")};
        }
        return out;
    }
    // The number of the last delivery (not the test request) passed after
    // connection `after` that was answered 204 and whose body holds the
    // text; 0 when there is none.
    int lastDelivery(int after, const std::string& text = std::string()) const {
        int found = 0;
        for (const auto& e : exchanges())
            if (e.first > after &&
                e.second.first.rfind("PUT /services/events/producer.xml HTTP/1.1\r\n", 0) == 0 &&
                e.second.second.rfind("HTTP/1.1 204", 0) == 0 &&
                e.second.first.find(text) != std::string::npos)
                found = e.first;
        return found;
    }
    // The first line of each request and answer, for a failure's message.
    std::string summary() const {
        std::string out;
        for (const auto& e : exchanges())
            out += std::to_string(e.first) + " " + e.second.first.substr(0, e.second.first.find('\r')) +
                   " -> " + e.second.second.substr(0, e.second.second.find('\r')) + "\n";
        return out;
    }
    // The request the relay lost; empty while it has lost none.
    std::string dropped() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder.at("")))
            if (entry.path().extension() == ".dropped")
                return folder.read(entry.path().filename().string());
        return std::string();
    }
    // Every request line sent so far, of connections still open too, in
    // the order of the connections.
    std::vector<std::string> requestLines() const {
        std::map<int, std::string> sending;
        for (const auto& entry : std::filesystem::directory_iterator(folder.at("")))
            if (entry.path().extension() == ".sending")
                sending[std::atoi(entry.path().stem().string().c_str())] =
                    folder.read(entry.path().filename().string());
        std::vector<std::string> lines;
        for (const auto& connection : sending) {
            const std::string& text = connection.second;
            for (size_t at = 0; at < text.size();) {
                const size_t end = text.find("\r\n", at);
                if (end == std::string::npos)
                    break;
                const std::string line = text.substr(at, end - at);
                if (line.size() > 9 && line.compare(line.size() - 9, 9, " HTTP/1.1") == 0)
                    lines.push_back(line);
                at = end + 2;
            }
        }
        return lines;
    }
    int last() const {
        const auto all = exchanges();
        return all.empty() ? 0 : all.rbegin()->first;
    }
    std::string request(int n) const { return folder.read(std::to_string(n) + ".req"); }
    // A connection was passed on to a target that refused it.
    bool refusedOnce() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder.at("")))
            if (entry.path().extension() == ".refused")
                return true;
        return false;
    }

    ScratchFolder folder;
    std::unique_ptr<PeerProcess> process;
    int port = -1;
};
