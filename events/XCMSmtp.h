#pragma once

#include <string>

#include "foundation/text/XCStringT.h"

// The settings and the sender of one mail account. Each copy of a mail goes
// out through the host's mail program (msmtp), run with an argument vector:
// a private account file and a mail file are written for the run, in a
// folder of their own that only this process can enter, created 0600 and
// exclusively, and removed again after the run. The password reaches the
// program only through that account file.
//
// Texts that end up in the account file or in mail headers are checked
// first: a control character (CR and LF included) could add account
// directives or headers, and a recipient starting with "-" could be taken
// as an option. Such a send is refused with status 3.
class XCMSmtp {
public:
    // lastStatus values besides the program's wait status.
    enum Status : int { Sent = 0, AccountFileFailed = 1, MailFileFailed = 2, Refused = 3 };

    XCMSmtp(const char* host, int port);
    virtual ~XCMSmtp();
    XCMSmtp(const XCMSmtp&) = delete;
    XCMSmtp& operator=(const XCMSmtp&) = delete;

    void setFrom(const char* from);
    // Sets user and password and turns authentication on.
    void setAuthentication(const char* user, const char* password);
    void setSsl(int ssl);
    // With TLS the server certificate is checked against the system's trust
    // store unless this is turned off.
    void setTlsCertCheck(bool check);

    // Sends one copy; true when the mail program ended with status 0.
    bool send(const char* recipient, const char* subject, const char* body);

    // The outcome of the last send: 0 sent, 1 account file, 2 mail file,
    // 3 refused text, otherwise the program's wait status (as the C
    // library's system returns it: the exit code times 256; 127 * 256 when
    // the program could not be run).
    int lastStatus() const { return m_lastStatus; }
    const XCString& errorText() const { return m_errorText; }

    // Checks for texts from configuration or requests (the check-mail
    // service uses them too). An address is not empty, holds no control
    // character, blank or quote and does not start with "-"; a setting
    // text (host, user, subject) holds no control character.
    static bool isSafeAddress(const char* address);
    static bool isSafeSettingText(const char* text);

    // The subject as it stands in the header: unchanged when it is ASCII,
    // else RFC 2047 encoded words ("=?UTF-8?B?...?="), each cut at a
    // character boundary and folded onto continuation lines.
    static std::string encodeSubject(const char* utf8);

    // The mail program (system path), the folder the private run folders are
    // made in, and the bound of one run; tests change them.
    static void setProgram(const std::string& systemPath);
    static std::string program();
    static void setScratchFolder(const std::string& systemPath);
    static std::string scratchFolder();
    static void setTimeoutMs(int timeoutMs);
    static int timeoutMs();

private:
    bool fail(int status, const char* text);
    std::string accountText() const;

    std::string m_host;
    int m_port;
    std::string m_from;
    std::string m_user;
    std::string m_password;
    bool m_authentication = false;
    int m_ssl = 0;
    bool m_tlsCertCheck = true;
    int m_lastStatus = 0;
    XCString m_errorText;
};
