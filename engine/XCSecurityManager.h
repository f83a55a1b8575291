#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/XCDigestNonce.h"
#include "engine/XCDigestReplayRecord.h"
#include "engine/XCRefusalPacer.h"
#include "foundation/text/XCStringT.h"

class XCHttpRequestHeader;
class XCHttpResponse;
class XCSecurityProfile;
class XCSecurityResource;
class XCSecurityUser;
class XCSystemUsersSupport;
class XmlNode;

// Decides which HTTP requests may reach which resources.
//
// It holds the users that may log in (names and passwords from
// "users.xcfg"), the profiles of "security.xcfg" that grant rights on
// resources, three built-in users and the flag that says whether access
// control is on:
//   - the editing user (id "EDITION"): the engine's HTTP user and password,
//     the only user of the editing area (kind 21);
//   - the system user (id "SYSTEM"), made of two random GUIDs at every
//     load while access control is on, for the server's own loop-back calls;
//   - the anonymous user "anonymous", when "security.xcfg" enables it. Its
//     password is a setting: "noAuthenticatedUser/password" of
//     "security.xcfg" when given, else setAnonymousPassword's value, whose
//     default is "pelicarts".
//
// Requests prove a user with HTTP Digest (MD5, realm "Telvaro"). Every check
// of credentials, silent or not, also checks that the nonce was issued by
// this process less than 600 s ago, that the opaque value belongs to the
// request's User-Agent, and that this answer (nonce, client nonce and count)
// was not accepted before: a captured header is refused as stale when it is
// sent again, whatever body it carries. When the wall clock is set back (by
// more than a second, whatever the step's size), the nonces issued before
// are no longer valid (a new nonce secret): their clients get a stale
// challenge, and fresh logins are taken at once.
//
// A load builds a complete new set of users and profiles and then replaces
// the old one at once; checks running meanwhile finish on the set they
// started with, and the users handed out keep their set alive.
class XCSecurityManager {
public:
    typedef std::shared_ptr<const XCSecurityUser> UserPtr;
    typedef std::shared_ptr<const XCSecurityProfile> ProfilePtr;

    // What a load reads besides "security.xcfg".
    struct Sources {
        // The configuration folder, ending with "/".
        XCWString cfgFolder;
        // The parking variant: the parking resource types grant rights.
        bool parking = false;
        // The engine's HTTP user and password (the editing user).
        XCWString editionUser;
        XCWString editionPassword;
        // The application document's "commSystem" and "preferences"
        // elements (null when absent).
        const XmlNode* commSystem = nullptr;
        const XmlNode* preferences = nullptr;
        // The users of "users.xcfg" (null: no file users).
        const XCSystemUsersSupport* systemUsers = nullptr;
    };

    // The least pause before the refusal of credentials that fail (an
    // unknown user, a wrong password or response, a header of another
    // scheme), which slows down password guessing; repeated refusals of one
    // client wait longer (XCRefusalPacer). The pause follows the check:
    // credentials are always checked, and a right answer is let in at once
    // however many wrong ones the same client (address and user name), or
    // any address for that user name, sends meanwhile. On a connection of the server's loop the pause holds
    // no worker: the answer waits in the loop. The challenge of a request without an Authorization, and the
    // refusal of a user whose credentials hold (a right the user lacks, an out-of-date or already used
    // nonce), go at once.
    static const int kRefusalDelayMs = 200;
    static const wchar_t* const kDefaultAnonymousPassword;

    XCSecurityManager();
    ~XCSecurityManager();
    XCSecurityManager(const XCSecurityManager&) = delete;
    XCSecurityManager& operator=(const XCSecurityManager&) = delete;

    // The process-wide manager.
    static XCSecurityManager& getInstance();

    // Rebuilds everything from the engine's current state (setup object,
    // application document, system users) and stores the system user's
    // name and password in the setup object.
    void reload(bool enabled);
    // Rebuilds everything from the given sources.
    void reload(bool enabled, const Sources& sources);
    // No users, no profiles, access control off.
    void clear();

    bool isEnabled() const;
    // The editing user exists (the engine has an HTTP user and password).
    bool hasEditionUser() const;

    // The user of exactly that name: among the editing users for kind 21,
    // among the others for every other kind; null when there is none.
    UserPtr findUser(const XCWString& name, int kind) const;
    // Kind 21 or access control on: the user's right; otherwise true.
    bool userHasRight(const XCSecurityResource& resource, const XCSecurityUser& user) const;
    bool userHasAllRights(const std::vector<XCSecurityResource>& resources, const XCSecurityUser& user) const;

    // Silent check: true while access control is off (except for the
    // editing area, kind 21); otherwise true only for fresh Digest
    // credentials of a user with the right.
    bool checkAccess(const XCSecurityResource& resource, const XCHttpRequestHeader& head,
                     const char* bodyDigest) const;
    // What can be told of a request's login from its head alone, before a
    // body its answer covers (qop "auth-int") is read: false when access
    // control would refuse it whatever the body (no Digest credentials,
    // another realm or target, a user unknown for the resource's kind or
    // without its right, a nonce this process did not issue or that is out
    // of date, an opaque value of another client, an answer used before);
    // true otherwise, or while access control is off (except for the
    // editing area, kind 21). An answer that covers no body is verified in
    // full (its password). Nothing is recorded or written.
    bool mayAuthorize(const XCSecurityResource& resource, const XCHttpRequestHeader& head) const;
    // From the head alone, whether or not access control is on: the request
    // carries Digest credentials that could hold for some user (a system or
    // an editing user; the checks of mayAuthorize without a right). Nothing
    // is recorded or written.
    bool mayHoldLogin(const XCHttpRequestHeader& head) const;
    // The user (never the editing user) whose fresh Digest credentials the
    // request carries; null otherwise.
    UserPtr authenticate(const XCHttpRequestHeader& head, const char* bodyDigest) const;
    // True when the request's Digest credentials open the resource; nothing
    // is written then. Otherwise writes the whole refusal (status 401, or
    // 203 with answer203, a Digest challenge, with "stale=true" when only
    // the nonce or opaque value was out of date or the answer was used
    // before, and a short HTML body typed
    // text/html), after the refusal pause when the credentials failed, and
    // returns false.
    bool authorizeOrChallenge(const XCSecurityResource& resource, const XCHttpRequestHeader& head,
                              XCHttpResponse& response, const char* bodyDigest, bool answer203) const;

    // While access control is on: true only when the request's Digest
    // credentials hold (verified, fresh, first use) for some user, editing
    // users included; otherwise the refusal is written as
    // authorizeOrChallenge writes it. True while access control is off.
    bool admitBody(const XCHttpRequestHeader& head, XCHttpResponse& response, const char* bodyDigest) const;

    // Renames the editing user oldName and gives it a new password; false
    // when there is no editing user of that name.
    bool setUserPassword(const wchar_t* oldName, const wchar_t* newName, const wchar_t* newPassword);

    void setAnonymousPassword(const XCWString& password);
    XCWString getAnonymousPassword() const;

    // The system user's credentials of the current load (empty while access
    // control is off).
    XCWString getSystemUserName() const;
    XCWString getSystemUserPassword() const;

    // The profiles of the current load: those of the file in name order,
    // then the built-in ones.
    std::vector<ProfilePtr> getProfiles() const;

    // How many refusals waited the refusal pause since the manager was
    // made.
    uint64_t getPausedRefusalCount() const { return m_pausedRefusals.load(); }

    // The pacing of this manager's refusals.
    const XCRefusalPacer& getRefusalPacer() const { return m_pacer; }

    // The nonce and opaque maker of this manager.
    const XCDigestNonce& getNonceMaker() const { return m_nonce; }
    // Makes the record of accepted Digest answers hold at most that many
    // (a test daemon fills it with a few logins).
    void limitReplayRecord(size_t capacity) { m_replays.setCapacity(capacity); }

    // One complete set of users and profiles (opaque outside the manager).
    struct Generation;

private:
    std::shared_ptr<const Generation> snapshot() const;
    void install(std::shared_ptr<const Generation> generation);
    static UserPtr findIn(const std::shared_ptr<const Generation>& generation, const XCWString& name,
                          int kind);
    bool isFresh(const XCHttpRequestHeader& head) const;
    // Renews the nonce secret once for each step back the record of used
    // answers has followed.
    void followClockSteps(uint64_t clockSteps) const;
    // Whether the head's Digest answer carries a nonce and opaque value this
    // server issued and still holds, with a client nonce and count not used
    // before (checked only, not recorded).
    bool holdsUnusedNonce(const XCHttpRequestHeader& head) const;
    static bool verifies(const XCSecurityUser& user, const XCHttpRequestHeader& head, const char* bodyDigest);

    mutable std::mutex m_mutex;
    std::shared_ptr<const Generation> m_generation;
    XCWString m_anonymousPassword;
    mutable XCDigestNonce m_nonce;
    mutable XCDigestReplayRecord m_replays;
    mutable XCRefusalPacer m_pacer;
    mutable std::atomic<uint64_t> m_pausedRefusals;
};

// The access check of an HTTP service. Kind 21 is checked whenever the
// editing user exists; without one nobody could log in to the editing area,
// so it passes only for a client on this host (isLoopbackPeer of the
// response's connection) and is refused with 403 otherwise. Every other kind
// passes at once while access control is off. Otherwise the result of
// authorizeOrChallenge: on false the refusal has been written and the
// service writes nothing more.
bool authorizeRequest(int kind, const wchar_t* id, const XCHttpRequestHeader& head, XCHttpResponse& response,
                      const char* bodyDigest, bool answer203);
// Silent check: true while access control is off (kind 21 included);
// otherwise XCSecurityManager::checkAccess.
bool checkResourceAccess(int kind, const wchar_t* id, const XCHttpRequestHeader& head,
                         const char* bodyDigest);
bool isSecurityEnabled();
// Drops every registered outgoing HTTP connection (dropHttpClients), then
// rebuilds the process-wide manager (called at every application load).
void reloadSecurity(bool enabled);
// Renames the editing user and sets its new password.
bool updateEditionUser(const wchar_t* oldName, const wchar_t* newName, const wchar_t* newPassword);
// Whether a peer address (dotted IPv4 text) is this host's loop-back
// network, 127.0.0.0/8.
bool isLoopbackPeer(const XCString& address);
// The User-Agent names a mobile client: it holds "Android", "BlackBerry",
// "Fennec", "NetFront", "Opera Mini" or "Mobile" (case-sensitive).
bool isMobileUserAgent(const char* userAgent);
