#include "http/query/XCHostSetupDocument.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "foundation/sys/BuildVersion.h"
#include "foundation/sys/HostSystemConf.h"
#include "foundation/sys/SystemConfRecord.h"
#include "foundation/sys/SystemConstRecord.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/webtools/XCWebToolsJsonWriter.h"
#include "platform/XCHostPath.h"

namespace {

// The first line of a host file, at most limit bytes, without its line
// feed; empty when the file cannot be read.
std::string setupFirstLine(const char* systemPath, size_t limit) {
    std::ifstream in(XCHostPath::map(systemPath), std::ios::binary);
    if (!in)
        return std::string();
    std::string line;
    std::getline(in, line);
    if (line.size() > limit)
        line.resize(limit);
    return line;
}

std::string setupWholeFile(const std::string& systemPath, size_t limit) {
    std::ifstream in(XCHostPath::map(systemPath), std::ios::binary);
    if (!in)
        return std::string();
    std::string text(limit, '\0');
    in.read(&text[0], static_cast<std::streamsize>(limit));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

std::string orUnknown(const std::string& text) {
    return text.empty() ? std::string("?") : text;
}

std::string setupQuoted(const std::string& text) {
    std::string escaped;
    XCWebToolsJsonWriter::escapeJson(escaped, text.c_str());
    return "\"" + escaped + "\"";
}

// Members of one group: "name": value, separated by ",".
class SetupGroup {
public:
    explicit SetupGroup(const char* name) : m_text(setupQuoted(name) + ": { ") {}
    void text(const char* name, const std::string& value) { member(name, setupQuoted(value)); }
    void raw(const char* name, const std::string& value) { member(name, value); }
    void flag(const char* name, bool value) { member(name, value ? "true" : "false"); }
    std::string close() const { return m_text + " }"; }

private:
    void member(const char* name, const std::string& value) {
        if (!m_first)
            m_text += ",";
        m_first = false;
        m_text += setupQuoted(name) + ": " + value;
    }
    std::string m_text;
    bool m_first = true;
};

std::string engineText(const XmlDocument& engine, const wchar_t* name, const wchar_t* fallback) {
    XCWString text;
    if (engine.getRoot() != nullptr)
        engine.getRoot()->getChildText(text, name, L"");
    if (text.length() == 0)
        text = XCWString(fallback);
    XCString utf8;
    wideToUtf8(utf8, text);
    return utf8.data();
}

bool setupPathExists(const char* systemPath) {
    struct stat st;
    return ::stat(XCHostPath::map(systemPath).c_str(), &st) == 0;
}

} // namespace

std::string hostUptimeText() {
    const std::string line = setupFirstLine("/proc/uptime", 64);
    if (line.empty())
        return "?";
    const long seconds = std::atol(line.c_str());
    char text[40];
    if (seconds >= 86400)
        std::snprintf(text, sizeof text, "%ld days", seconds / 86400);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 3600, (seconds / 60) % 60);
    return text;
}

std::string hostCpuUserText() {
    const std::string line = setupFirstLine("/proc/stat", 512);
    if (line.compare(0, 4, "cpu ") != 0)
        return "?";
    std::istringstream in(line.substr(4));
    unsigned long long value = 0, user = 0, total = 0;
    for (int i = 0; in >> value; ++i) {
        if (i == 0 || i == 1)
            user += value; // user and nice
        total += value;
    }
    if (total == 0)
        return "?";
    char text[16];
    std::snprintf(text, sizeof text, "%llu%%", user * 100 / total);
    return text;
}

std::string hostMemoryUsedText(const std::string& meminfo) {
    unsigned long long total = 0, free = 0, buffers = 0, cached = 0;
    bool haveTotal = false, haveFree = false;
    std::istringstream in(meminfo);
    std::string line;
    while (std::getline(in, line)) {
        const unsigned long long value = std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
        if (line.compare(0, 9, "MemTotal:") == 0) {
            total = value;
            haveTotal = true;
        } else if (line.compare(0, 8, "MemFree:") == 0) {
            free = value;
            haveFree = true;
        } else if (line.compare(0, 8, "Buffers:") == 0) {
            buffers = value;
        } else if (line.compare(0, 7, "Cached:") == 0) {
            cached = value;
        }
    }
    // A total of 0 would divide by zero: the share is unknown then.
    if (!haveTotal || !haveFree || total == 0)
        return "?";
    const unsigned long long spare = free + buffers + cached;
    const unsigned long long used = spare >= total ? 0 : total - spare;
    char text[24];
    std::snprintf(text, sizeof text, "%.1f%%",
                  static_cast<double>(used) * 100.0 / static_cast<double>(total));
    return text;
}

std::string hostDiskUsedText() {
    struct statvfs vfs;
    if (::statvfs(XCHostPath::map("/mnt/f1").c_str(), &vfs) != 0 || vfs.f_blocks == 0)
        return "?";
    const unsigned long long used = vfs.f_blocks - vfs.f_bfree;
    const unsigned long long base = used + vfs.f_bavail;
    if (base == 0)
        return "?";
    char text[16];
    std::snprintf(text, sizeof text, "%llu%%", (used * 100 + base - 1) / base);
    return text;
}

bool hostProcessRuns(const char* name) {
    DIR* proc = ::opendir(XCHostPath::map("/proc").c_str());
    if (proc == nullptr)
        return false;
    bool found = false;
    while (!found) {
        const struct dirent* entry = ::readdir(proc);
        if (entry == nullptr)
            break;
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const std::string comm =
            setupFirstLine(("/proc/" + std::string(entry->d_name) + "/comm").c_str(), 64);
        found = comm.find(name) != std::string::npos;
    }
    ::closedir(proc);
    return found;
}

bool hostIntegrationConfigured() {
    const std::string text = setupWholeFile("/mnt/f1/imanager.xml", 1 << 20);
    for (size_t at = text.find("<id>"); at != std::string::npos; at = text.find("<id>", at + 4)) {
        const size_t end = text.find("</id>", at + 4);
        if (end == std::string::npos)
            break;
        const std::string id = text.substr(at + 4, end - at - 4);
        std::istringstream lines(id);
        std::string line;
        while (std::getline(lines, line))
            if (!line.empty() && line.find_first_of("<>") == std::string::npos)
                return true;
    }
    return false;
}

std::string buildHostSetupJson(bool defaults, int deviceCount) {
    XmlDocument engine;
    if (defaults || !engine.load(L"/mnt/f1/engine.xml") || engine.getRoot() == nullptr) {
        engine.clear();
        engine.createRoot(L"engine");
    }
    SystemConstRecord constants;
    if (!readSystemConst(constants))
        return "{}";
    SystemConfRecord conf;
    if (!(defaults ? loadDefaultSystemConf(conf) : loadSystemConf(conf)))
        return "{}";

    std::string mac = setupFirstLine("/etc/mac", 63);
    if (mac.size() != 17)
        mac = "??:??:??:??:??:??";
    std::string imei = setupFirstLine("/etc/imei", 63);
    if (imei.size() <= 11)
        imei = "?";
    std::string hostName = conf.hostName;
    if (hostName.empty())
        hostName = setupFirstLine("/etc/hostname", 79);

    SetupGroup device("device");
    device.text("name", constants.product);
    device.text("version", constants.version);
    device.text("telvaro_version", buildVersion());
    device.text("mac", mac);
    device.text("imei", imei);
    device.text("ethrxbytes", orUnknown(setupFirstLine("/sys/class/net/eth0/statistics/rx_bytes", 14)));
    device.text("ethtxbytes", orUnknown(setupFirstLine("/sys/class/net/eth0/statistics/tx_bytes", 14)));
    device.text("gsmrxbytes", orUnknown(setupFirstLine("/sys/class/net/ppp0/statistics/rx_bytes", 14)));
    device.text("gsmtxbytes", orUnknown(setupFirstLine("/sys/class/net/ppp0/statistics/tx_bytes", 14)));
    device.text("uptime", hostUptimeText());
    device.text("cpuusr", hostCpuUserText());
    device.text("ram", hostMemoryUsedText(setupWholeFile("/proc/meminfo", 16384)));
    device.text("dfmntf1", hostDiskUsedText());
    device.text("ndevices", std::to_string(deviceCount));
    device.text("maker_web", constants.makerWeb);

    SetupGroup network("network");
    network.text("hostname", hostName);
    network.text("clientid", conf.clientId);
    network.flag("dhcp_enabled", conf.dhcpEnabled == "TRUE");
    network.text("ip", conf.ip);
    network.text("netmask", conf.netmask);
    network.text("gateway", conf.gateway);
    network.text("nameserver0", conf.nameServer0);
    network.text("nameserver1", conf.nameServer1);
    network.text("extra_http_port", std::to_string(conf.extraHttpPort));

    SetupGroup locale("locale");
    locale.text("language", engineText(engine, L"language", L"en"));
    locale.text("currency", engineText(engine, L"currency", L"EUR"));

    SetupGroup paddress("paddress");
    paddress.text("hosttype", conf.paScheme);
    paddress.text("host", conf.publicAddress);

    SetupGroup time("time");
    time.text("ntpserver0", conf.ntpServer0);
    time.text("ntpserver1", conf.ntpServer1);
    time.text("timezone", engineText(engine, L"timezone", L"UTC"));

    SetupGroup actmode("actmode");
    actmode.text("host", conf.actModeHost);
    actmode.raw("port", std::to_string(conf.actModePort));
    actmode.text("id", conf.actModeId);

    SetupGroup security("security");
    security.text("user", engineText(engine, L"user", L""));
    security.flag("passwd", !engineText(engine, L"password", L"").empty());

    SetupGroup services("services");
    services.flag("imanager", hostProcessRuns("imanager"));
    services.flag("activeIntegration", hostIntegrationConfigured());
    services.flag("webeditor", hostProcessRuns("webeditor"));
    services.flag("appletscada", setupPathExists("/usr/share/telvaro/html/AppletScada.jar"));
    services.flag("html5", setupPathExists("/usr/share/telvaro/html5"));

    return "{ " + device.close() + "," + network.close() + "," + locale.close() + "," + paddress.close() +
           "," + time.close() + "," + actmode.close() + "," + security.close() + "," + services.close() +
           " }";
}
