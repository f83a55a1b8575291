#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"

// What an Authorization header of a request, or a WWW-Authenticate
// challenge of an answer, says: the scheme and its parameters.
//
// On the server every request head carries one; the security manager checks
// it against a user's password with verifyResponse. On the client it keeps
// the peer's last challenge and produces the Digest answer to it
// (computeResponse, formatHeader). The Digest computation is that of
// RFC 2617 with MD5.
//
// Texts are narrow (the bytes as they came). Secrets that pass through here
// (the Basic password, the password given to the computations, HA1) are
// never logged.
class XCHttpAuthorization {
public:
    enum Scheme { SchemeNone = 0, SchemeOther = 1, SchemeBasic = 2, SchemeDigest = 3, SchemeBearer = 4 };
    enum Qop { QopNone = 0, QopAuth = 1, QopAuthInt = 2 };
    enum Algorithm { AlgorithmMd5 = 1, AlgorithmMd5Sess = 2 };
    enum Method { MethodOther = 0, MethodHead = 1, MethodGet = 2, MethodPut = 3, MethodPost = 4 };

    // Bits of the allowed schemes of verifyResponse.
    enum AllowedSchemes { AllowDigest = 0x1, AllowBasicAndDigest = 0x2, AllowBearer = 0x4 };

    XCHttpAuthorization();
    ~XCHttpAuthorization();

    // Reads a header value (what follows "Authorization:" or
    // "WWW-Authenticate:", leading blanks removed). The value begins with
    // the scheme word and one blank, compared case-sensitively: "Basic "
    // (user and password from the base64 text), "Digest " (the parameter
    // list), "Bearer " (only its "error" and "realm"); another word gives
    // SchemeOther. Malformed values never fail: what cannot be read stays
    // empty. A null value reads as empty.
    void parse(const char* value);

    // Server side: whether the received credentials prove the password.
    // Basic compares the password (when AllowBasicAndDigest is set), Digest
    // recomputes the request digest with the password and the entity hash
    // (the hexadecimal MD5 of the body, for qop "auth-int") and compares it
    // with the received response (AllowDigest or AllowBasicAndDigest),
    // Bearer is true exactly when AllowBearer is set; otherwise false.
    bool verifyResponse(const char* password, const char* entityHash, int allowedSchemes) const;

    // Client side: fills uri, username, a new cnonce, the next nc, qop (2
    // with an entity hash, else 1) and the response to the last parsed
    // challenge.
    void computeResponse(const char* uri, const char* entityHash, const char* username, const char* password);

    // The Authorization line for the client, without its CR LF.
    void formatHeader(XCString& out) const;

    // The RFC 2617 request digest of the record's fields with the password
    // and the entity hash, as 32 lower-case hexadecimal characters and a
    // NUL. A null entity hash stands for the hash of an empty body.
    void computeDigest(const char* password, const char* entityHash, char out[33]) const;

    const XCString& getUri() const { return m_uri; }
    const XCString& getUsername() const { return m_username; }
    const XCString& getRealm() const { return m_realm; }
    const XCString& getNonce() const { return m_nonce; }
    const XCString& getCnonce() const { return m_cnonce; }
    const XCString& getResponse() const { return m_response; }
    const XCString& getOpaque() const { return m_opaque; }
    const XCString& getError() const { return m_error; }
    uint32_t getNc() const { return m_nc; }
    int getScheme() const { return m_scheme; }
    int getQop() const { return m_qop; }
    int getAlgorithm() const { return m_algorithm; }
    int getMethod() const { return m_method; }
    void setMethod(int method) { m_method = method; }

    // The Basic password, which the record keeps in its nonce field.
    const XCString& getBasicPassword() const { return m_nonce; }

private:
    void clear();
    void parseBasic(const char* text);
    void parseDigestParameters(const char* text);
    void parseBearerParameters(const char* text);

    XCString m_uri;
    XCString m_username;
    XCString m_realm;
    XCString m_nonce; // the password for the Basic scheme
    XCString m_cnonce;
    XCString m_response;
    XCString m_opaque;
    XCString m_error;
    uint32_t m_nc;
    int m_scheme;
    int m_qop;
    int m_algorithm;
    int m_method;
};
