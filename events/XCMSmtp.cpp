#include "events/XCMSmtp.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/codec/Base64.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/sys/logMessage.h"
#include "platform/XCHostPath.h"
#include "platform/XCProcess.h"

namespace {

std::mutex smtpSettingsMutex;
std::string smtpProgram = "/usr/bin/msmtp";
std::string smtpScratch = "/tmp/";
std::atomic<int> smtpTimeoutMs{60000};

// The status a shell gives for a program it could not run.
constexpr int kNotRunStatus = 127 << 8;

bool smtpHasControl(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        if (*p < 0x20 || *p == 0x7F)
            return true;
    return false;
}

// A value of the account file: in double quotes, with quotes and
// backslashes escaped, so blanks and "#" stay part of it.
std::string smtpQuoted(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

bool smtpWriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Creates a new private file (0600, never an existing one) and writes the
// bytes; the descriptor stays open for the caller, -1 on failure (nothing
// is left behind).
int smtpCreatePrivate(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (!smtpWriteAll(fd, bytes) || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    return fd;
}

std::string smtpGuidName() {
    char text[40];
    XCGuid::makeRandom().toText(text);
    return std::string(text) + ".txt";
}

} // namespace

XCMSmtp::XCMSmtp(const char* host, int port) : m_host(host != nullptr ? host : ""), m_port(port) {}

XCMSmtp::~XCMSmtp() {
    // The password does not stay behind in freed memory.
    if (!m_password.empty())
        std::memset(&m_password[0], 0, m_password.size());
}

void XCMSmtp::setFrom(const char* from) {
    m_from = from != nullptr ? from : "";
}

void XCMSmtp::setAuthentication(const char* user, const char* password) {
    m_user = user != nullptr ? user : "";
    if (!m_password.empty())
        std::memset(&m_password[0], 0, m_password.size());
    m_password = password != nullptr ? password : "";
    m_authentication = true;
}

void XCMSmtp::setSsl(int ssl) {
    m_ssl = ssl != 0 ? 1 : 0;
}

void XCMSmtp::setTlsCertCheck(bool check) {
    m_tlsCertCheck = check;
}

bool XCMSmtp::isSafeAddress(const char* address) {
    if (address == nullptr || *address == 0 || *address == '-' || smtpHasControl(address))
        return false;
    for (const char* p = address; *p != 0; ++p)
        if (*p == ' ' || *p == '"' || *p == '\\')
            return false;
    return true;
}

bool XCMSmtp::isSafeSettingText(const char* text) {
    return text == nullptr || !smtpHasControl(text);
}

std::string XCMSmtp::encodeSubject(const char* utf8) {
    const std::string subject = utf8 != nullptr ? utf8 : "";
    bool ascii = true;
    for (unsigned char c : subject)
        if (c >= 0x80)
            ascii = false;
    if (ascii)
        return subject;
    // At most 45 bytes per word keep each word within 75 characters.
    std::string out;
    size_t at = 0;
    while (at < subject.size()) {
        size_t end = at + 45 < subject.size() ? at + 45 : subject.size();
        while (end < subject.size() && end > at && (static_cast<unsigned char>(subject[end]) & 0xC0) == 0x80)
            --end;
        if (end == at)
            end = at + 1;
        const int32_t count = static_cast<int32_t>(end - at);
        std::vector<char> encoded(static_cast<size_t>(base64EncodedLength(count)));
        base64Encode(subject.data() + at, count, encoded.data());
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?";
        out.append(encoded.data(), encoded.size());
        out += "?=";
        at = end;
    }
    return out;
}

void XCMSmtp::setProgram(const std::string& systemPath) {
    std::lock_guard<std::mutex> lock(smtpSettingsMutex);
    smtpProgram = systemPath;
}

std::string XCMSmtp::program() {
    std::lock_guard<std::mutex> lock(smtpSettingsMutex);
    return smtpProgram;
}

void XCMSmtp::setScratchFolder(const std::string& systemPath) {
    std::lock_guard<std::mutex> lock(smtpSettingsMutex);
    smtpScratch = systemPath.empty() || systemPath.back() == '/' ? systemPath : systemPath + "/";
}

std::string XCMSmtp::scratchFolder() {
    std::lock_guard<std::mutex> lock(smtpSettingsMutex);
    return smtpScratch;
}

void XCMSmtp::setTimeoutMs(int timeoutMs) {
    smtpTimeoutMs.store(timeoutMs > 0 ? timeoutMs : 60000);
}

int XCMSmtp::timeoutMs() {
    return smtpTimeoutMs.load();
}

bool XCMSmtp::fail(int status, const char* text) {
    m_lastStatus = status;
    m_errorText = XCString(text);
    return false;
}

std::string XCMSmtp::accountText() const {
    std::string text = "account tv\r\n";
    text += "host " + smtpQuoted(m_host) + "\r\n";
    text += "port " + std::to_string(m_port) + "\r\n";
    text += "protocol smtp\r\n";
    const size_t at = m_from.find('@');
    if (at != std::string::npos)
        text += "domain " + smtpQuoted(m_from.substr(at + 1)) + "\r\n";
    text += "from " + smtpQuoted(m_from) + "\r\n";
    if (m_authentication) {
        text += "auth on\r\n";
        text += "user " + smtpQuoted(m_user) + "\r\n";
        text += "password " + smtpQuoted(m_password) + "\r\n";
    }
    if (m_ssl != 0) {
        text += "tls on\r\n";
        text += "tls_starttls on\r\n";
        text += m_tlsCertCheck ? "tls_trust_file system\r\n" : "tls_certcheck off\r\n";
    }
    text += "timeout 10\r\n";
    text += "\r\n";
    text += "account default: tv\r\n";
    return text;
}

bool XCMSmtp::send(const char* recipient, const char* subject, const char* body) {
    m_lastStatus = Sent;
    m_errorText = XCString("");
    if (!isSafeAddress(recipient))
        return fail(Refused, "Refused recipient address");
    if (!isSafeSettingText(m_host.c_str()) || m_host.empty() || !isSafeSettingText(m_user.c_str()) ||
        !isSafeSettingText(m_password.c_str()) || (!m_from.empty() && !isSafeAddress(m_from.c_str())))
        return fail(Refused, "Refused mail account setting");
    if (!isSafeSettingText(subject))
        return fail(Refused, "Refused subject");

    // A folder of our own (0700), so no other user can see, replace or race
    // the files in it.
    const std::string scratch = XCHostPath::map(scratchFolder());
    ::mkdir(scratch.c_str(), 0700);
    std::string folderTemplate = scratch + "telvaro-mail-XXXXXX";
    std::vector<char> folderName(folderTemplate.begin(), folderTemplate.end());
    folderName.push_back('\0');
    if (::mkdtemp(folderName.data()) == nullptr)
        return fail(AccountFileFailed, "Unable to create configuration file account");
    const std::string folder(folderName.data());

    const std::string accountPath = folder + "/" + smtpGuidName();
    std::string account = accountText();
    const int accountFd = smtpCreatePrivate(accountPath, account);
    std::memset(&account[0], 0, account.size());
    if (accountFd < 0) {
        ::rmdir(folder.c_str());
        return fail(AccountFileFailed, "Unable to create configuration file account");
    }
    ::close(accountFd);

    std::string mail = "To: " + std::string(recipient) + "\r\n";
    mail += "Subject: " + encodeSubject(subject) + "\r\n";
    mail += "From: " + m_from + "\r\n";
    mail += "User-Agent: Telvaro\r\n";
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-type: text/plain; charset=UTF-8\r\n";
    mail += "Content-Transfer-Encoding: 8bit\r\n";
    mail += "\r\n";
    mail += body != nullptr ? body : "";
    const std::string mailPath = folder + "/" + smtpGuidName();
    const int mailFd = smtpCreatePrivate(mailPath, mail);
    if (mailFd < 0) {
        ::unlink(accountPath.c_str());
        ::rmdir(folder.c_str());
        return fail(MailFileFailed, "Unable to create mail file");
    }

    // The host root is already in the paths: XCHostPath never applies it
    // twice.
    const std::vector<std::string> argv = {program(), "-d", "-a", "tv", "-C", accountPath, "--", recipient};
    const XCProcess::Result result = XCProcess::run(argv, timeoutMs(), mailFd);
    ::close(mailFd);
    ::unlink(accountPath.c_str());
    ::unlink(mailPath.c_str());
    ::rmdir(folder.c_str());

    if (!result.started) {
        m_lastStatus = kNotRunStatus;
    } else if (result.timedOut) {
        m_lastStatus = result.rawStatus != 0 ? result.rawStatus : kNotRunStatus;
        logMessage(LogErr, L"The mail program did not end within %d ms and was stopped", timeoutMs());
    } else if (result.exited) {
        m_lastStatus = result.exitCode << 8;
    } else {
        m_lastStatus = result.rawStatus != 0 ? result.rawStatus : kNotRunStatus;
    }
    return m_lastStatus == 0;
}
