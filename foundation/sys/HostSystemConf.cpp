#include "foundation/sys/HostSystemConf.h"

#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/SystemConfRecord.h"
#include "foundation/sys/SystemConstRecord.h"
#include "foundation/sys/XCAtomicFile.h"
#include "platform/XCHostPath.h"
#include "platform/XCProcess.h"

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const kDhcpHelperPath = "/usr/bin/dhcp_eth0";

namespace {

const char* const kDefaultsPath = "/etc/system.default.conf";
const char* const kSettingsPath = "/etc/system.conf";
const char* const kConstantsPath = "/etc/system.const";
const char* const kLeasePath = "/tmp/dhcp_eth0.conf";
const size_t kLeaseLineLimit = 20;

// The forms a written value may take.
enum class Form {
    Flag,    // letters
    Address, // an IPv4 or IPv6 address, or empty
    Host,    // a host name or address literal
    Scheme,  // a URI scheme
    Token,   // an identifier without blanks or shell characters
    Number,  // decimal digits of a non-negative 32-bit number
};

struct Setting {
    const char* key;
    size_t limit;
    Form form;
    std::string SystemConfRecord::*text;
    int32_t SystemConfRecord::*number;
};

const Setting kSettings[] = {
    {"S_DHCP_ENABLED", 20, Form::Flag, &SystemConfRecord::dhcpEnabled, nullptr},
    {"S_IP", 20, Form::Address, &SystemConfRecord::ip, nullptr},
    {"S_NETMASK", 20, Form::Address, &SystemConfRecord::netmask, nullptr},
    {"S_GATEWAY", 20, Form::Address, &SystemConfRecord::gateway, nullptr},
    {"S_NAMESERVER0", 20, Form::Address, &SystemConfRecord::nameServer0, nullptr},
    {"S_NAMESERVER1", 20, Form::Address, &SystemConfRecord::nameServer1, nullptr},
    {"S_HOSTNAME", 80, Form::Host, &SystemConfRecord::hostName, nullptr},
    {"S_CLIENTID", 40, Form::Token, &SystemConfRecord::clientId, nullptr},
    {"S_NTPSERVER0", 40, Form::Host, &SystemConfRecord::ntpServer0, nullptr},
    {"S_NTPSERVER1", 40, Form::Host, &SystemConfRecord::ntpServer1, nullptr},
    {"S_ACTMODE_HOST", 256, Form::Host, &SystemConfRecord::actModeHost, nullptr},
    {"S_ACTMODE_ID", 20, Form::Token, &SystemConfRecord::actModeId, nullptr},
    {"S_PA_SCHEME", 15, Form::Scheme, &SystemConfRecord::paScheme, nullptr},
    {"S_PUBLIC_ADDRESS", 40, Form::Host, &SystemConfRecord::publicAddress, nullptr},
    {"S_ACTMODE_PORT", 0, Form::Number, nullptr, &SystemConfRecord::actModePort},
    {"S_EXTRA_HTTP_PORT", 0, Form::Number, nullptr, &SystemConfRecord::extraHttpPort},
};

struct Constant {
    const char* key;
    size_t limit;
    std::string SystemConstRecord::*text;
};

const Constant kConstants[] = {
    {"S_PRODUCT", 80, &SystemConstRecord::product},
    {"S_VERSION", 100, &SystemConstRecord::version},
    {"S_WWW_REALM", 40, &SystemConstRecord::wwwRealm},
    {"S_MAKER_WEB", 80, &SystemConstRecord::makerWeb},
};

const Setting* findSetting(const char* key) {
    for (const Setting& s : kSettings)
        if (std::strcmp(s.key, key) == 0)
            return &s;
    return nullptr;
}

bool allOf(const std::string& value, const char* extra) {
    for (char c : value) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && (c == 0 || !std::strchr(extra, c)))
            return false;
    }
    return true;
}

bool isAddress(const std::string& value) {
    if (value.empty())
        return true;
    unsigned char buffer[16];
    return ::inet_pton(AF_INET, value.c_str(), buffer) == 1 ||
           ::inet_pton(AF_INET6, value.c_str(), buffer) == 1;
}

// Empty reads as "no number" and leaves the field unchanged.
bool isNumberText(const std::string& value) {
    if (value.empty())
        return true;
    if (value.size() > 10)
        return false;
    for (char c : value)
        if (c < '0' || c > '9')
            return false;
    return std::stoll(value) <= INT32_MAX;
}

bool isValidValue(const Setting& s, const std::string& value) {
    if (s.form != Form::Number && value.size() > s.limit)
        return false;
    switch (s.form) {
    case Form::Flag:
        return allOf(value, "");
    case Form::Address:
        return isAddress(value);
    case Form::Host:
        return allOf(value, ".-_:");
    case Form::Scheme:
        return allOf(value, "+.-");
    case Form::Token:
        return allOf(value, "._:@+=/,-");
    case Form::Number:
        return isNumberText(value);
    }
    return false;
}

bool isValidRecord(const SystemConfRecord& record) {
    for (const Setting& s : kSettings) {
        if (s.text ? !isValidValue(s, record.*s.text) : record.*s.number < 0)
            return false;
    }
    return true;
}

// Finds the quoted value of `key` in the line: the key, "=" right after it,
// then a double quote and the next one. False when any part is missing.
bool findQuotedValue(const std::string& line, const char* key, size_t& begin, size_t& end) {
    const size_t pos = line.find(key);
    if (pos == std::string::npos)
        return false;
    const size_t after = pos + std::strlen(key);
    if (after >= line.size() || line[after] != '=')
        return false;
    const size_t open = line.find('"', after + 1);
    if (open == std::string::npos)
        return false;
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos)
        return false;
    begin = open + 1;
    end = close;
    return true;
}

FILE* openForReading(const char* systemPath) {
    return std::fopen(XCHostPath::map(systemPath).c_str(), "re");
}

// The lease lies at a fixed name in the shared "/tmp", written by the host's
// DHCP helper: never read through a link or from another user's file.
FILE* openLease() {
    const int fd = openHostFileInSharedFolder(kLeasePath);
    FILE* file = fd >= 0 ? ::fdopen(fd, "r") : nullptr;
    if (fd >= 0 && file == nullptr)
        ::close(fd);
    return file;
}

void applySettings(SystemConfRecord& record, const std::string& line) {
    for (const Setting& s : kSettings) {
        if (s.text)
            readQuotedSetting(record.*s.text, s.limit, line, s.key);
        else
            readIntSetting(record.*s.number, line, s.key);
    }
}

// Empties the address and mask and takes them from the lease file.
void applyLease(SystemConfRecord& record, bool refresh) {
    if (record.dhcpEnabled != "TRUE")
        return;
    record.ip.clear();
    record.netmask.clear();
    if (refresh)
        refreshDhcpLease();
    FILE* lease = openLease();
    if (!lease)
        return;
    std::string line;
    if (readTextLine(line, kLeaseLineLimit, lease)) {
        record.ip = line;
        if (readTextLine(line, kLeaseLineLimit, lease))
            record.netmask = line;
    }
    std::fclose(lease);
}

void readSettingsOnly(FILE* file, SystemConfRecord& record) {
    std::string line;
    while (readTextLine(line, kSystemConfLineLimit, file))
        applySettings(record, line);
}

bool formatSystemConf(const SystemConfRecord& record, std::string& out) {
    out.clear();
    if (!isValidRecord(record))
        return false;
    auto text = [&](const char* key, const std::string& value) {
        out += std::string(key) + "=\"" + value + "\"\n";
    };
    auto number = [&](const char* key, int32_t value) { text(key, std::to_string(value)); };
    out += "# Network interface\n";
    text("S_HOSTNAME", record.hostName);
    text("S_CLIENTID", record.clientId);
    text("S_DHCP_ENABLED", record.dhcpEnabled);
    text("S_IP", record.ip);
    text("S_NETMASK", record.netmask);
    text("S_GATEWAY", record.gateway);
    text("S_NAMESERVER0", record.nameServer0);
    text("S_NAMESERVER1", record.nameServer1);
    out += "\n# NTP servers\n";
    text("S_NTPSERVER0", record.ntpServer0);
    text("S_NTPSERVER1", record.ntpServer1);
    out += "\n# Public Address Manager\n";
    text("S_PA_SCHEME", record.paScheme);
    text("S_PUBLIC_ADDRESS", record.publicAddress);
    out += "\n# Active mode\n";
    text("S_ACTMODE_HOST", record.actModeHost);
    number("S_ACTMODE_PORT", record.actModePort);
    text("S_ACTMODE_ID", record.actModeId);
    out += "\n";
    number("S_EXTRA_HTTP_PORT", record.extraHttpPort);
    return true;
}

bool replaceSettingsFile(const std::string& bytes, unsigned mode) {
    XCAtomicFile file;
    if (!file.open(XCHostPath::map(kSettingsPath), mode))
        return false;
    file.write(bytes);
    return file.commit();
}

// One line of a whole settings text: empty, a comment, or a known setting
// with a value of its form.
bool isAcceptableLine(const std::string& line) {
    for (char c : line)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
            return false;
    if (line.empty() || line[0] == '#')
        return true;
    const size_t eq = line.find('=');
    if (eq == std::string::npos || line.size() < eq + 3 || line[eq + 1] != '"' || line.back() != '"')
        return false;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 2, line.size() - eq - 3);
    return isValidSystemConfSetting(key.c_str(), value);
}

} // namespace

bool readTextLine(std::string& line, size_t limit, FILE* file) {
    line.clear();
    int c = std::fgetc(file);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n') {
        if (line.size() < limit)
            line.push_back(static_cast<char>(c));
        c = std::fgetc(file);
    }
    return true;
}

void readQuotedSetting(std::string& field, size_t limit, const std::string& line, const char* key) {
    size_t begin, end;
    if (!findQuotedValue(line, key, begin, end))
        return;
    field = line.substr(begin, std::min(end - begin, limit));
}

void readIntSetting(int32_t& field, const std::string& line, const char* key) {
    size_t begin, end;
    if (!findQuotedValue(line, key, begin, end) || begin == end || line[begin] < '0' || line[begin] > '9')
        return;
    int64_t value = 0;
    for (size_t i = begin; i < end && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > INT32_MAX)
            value = INT32_MAX;
    }
    field = static_cast<int32_t>(value);
}

void parseSystemConf(FILE* file, SystemConfRecord& record, bool refreshLease) {
    readSettingsOnly(file, record);
    applyLease(record, refreshLease);
}

bool readSystemConfFile(SystemConfRecord& record, const char* path, bool refreshLease) {
    FILE* file = path ? openForReading(path) : nullptr;
    if (!file)
        return false;
    parseSystemConf(file, record, refreshLease);
    std::fclose(file);
    return true;
}

bool loadSystemConf(SystemConfRecord& record, bool refreshLease) {
    record.clear();
    readSystemConfFile(record, kDefaultsPath, false);
    const bool found = readSystemConfFile(record, kSettingsPath, refreshLease);
    if (!found && refreshLease)
        applyLease(record, true);
    return found;
}

bool loadDefaultSystemConf(SystemConfRecord& record) {
    record.clear();
    return readSystemConfFile(record, kDefaultsPath, false);
}

bool refreshDhcpLease() {
    const XCProcess::Result r = XCProcess::run({kDhcpHelperPath}, kDhcpHelperTimeoutMs);
    return r.exited && r.exitCode == 0;
}

bool printSystemConf(FILE* file, const SystemConfRecord& record) {
    std::string text;
    if (!file || !formatSystemConf(record, text))
        return false;
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

bool writeSystemConf(const SystemConfRecord& record) {
    std::string text;
    if (!formatSystemConf(record, text))
        return false;
    return replaceSettingsFile(text, 0644);
}

bool readSystemConst(SystemConstRecord& record) {
    FILE* file = openForReading(kConstantsPath);
    if (!file)
        return false;
    std::string line;
    while (readTextLine(line, kSystemConstLineLimit, file))
        for (const Constant& c : kConstants)
            readQuotedSetting(record.*c.text, c.limit, line, c.key);
    std::fclose(file);
    return true;
}

bool isValidSystemConfSetting(const char* key, const std::string& value) {
    const Setting* s = key ? findSetting(key) : nullptr;
    return s && isValidValue(*s, value);
}

bool isAcceptableSystemConfText(const XCString& text) {
    const std::string bytes(text.data(), static_cast<size_t>(text.length()));
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        if (!isAcceptableLine(bytes.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

bool writeSystemConfText(const XCString& text) {
    if (!isAcceptableSystemConfText(text))
        return false;
    return replaceSettingsFile(std::string(text.data(), static_cast<size_t>(text.length())), 0600);
}

bool readSystemConfText(XCString& out) {
    out = XCString();
    const int fd = ::open(XCHostPath::map(kSettingsPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    off_t left = st.st_size;
    char block[1024];
    while (ok && left > 0) {
        const size_t want =
            left < static_cast<off_t>(sizeof block) ? static_cast<size_t>(left) : sizeof block;
        ssize_t n;
        do {
            n = ::read(fd, block, want);
        } while (n < 0 && errno == EINTR);
        if (n != static_cast<ssize_t>(want)) {
            ok = false;
            break;
        }
        XCString part;
        part.assignChars(block, static_cast<int32_t>(n));
        out.append(part);
        left -= n;
    }
    ::close(fd);
    return ok;
}
