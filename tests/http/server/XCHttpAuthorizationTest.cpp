// Authorization records: parsing of Basic, Digest and Bearer values and the
// RFC 2617 Digest computation on both the server and the client side.
#include "http/wire/XCHttpAuthorization.h"
#include "http/wire/XCMd5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The worked example of RFC 2617, section 3.5.
const char* const kRfcExample = "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
                                "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", "
                                "qop=auth, nc=00000001, cnonce=\"0a4f113b\", "
                                "response=\"6629fae49393a05397450978507c4ef1\", "
                                "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";

// The method comes from the request line and not from the header value, yet the digest covers it,
// so it is set separately.
XCHttpAuthorization parsed(const char* value, int method = XCHttpAuthorization::MethodGet) {
    XCHttpAuthorization a;
    a.parse(value);
    a.setMethod(method);
    return a;
}

TEST(HttpAuthorization, Rfc2617ExampleParsesAndVerifies) {
    const XCHttpAuthorization a = parsed(kRfcExample);
    EXPECT_EQ(a.getScheme(), XCHttpAuthorization::SchemeDigest);
    EXPECT_STREQ(a.getUsername().data(), "Mufasa");
    EXPECT_STREQ(a.getRealm().data(), "testrealm@host.com");
    EXPECT_STREQ(a.getNonce().data(), "dcd98b7102dd2f0e8b11d0f600bfb0c093");
    EXPECT_STREQ(a.getUri().data(), "/dir/index.html");
    EXPECT_STREQ(a.getCnonce().data(), "0a4f113b");
    EXPECT_STREQ(a.getOpaque().data(), "5ccc069c403ebaf9f0171e9517f40e41");
    EXPECT_EQ(a.getNc(), 1u);
    EXPECT_EQ(a.getQop(), XCHttpAuthorization::QopAuth);
    EXPECT_EQ(a.getAlgorithm(), XCHttpAuthorization::AlgorithmMd5);

    // 32 hex digits and the terminating NUL.
    char digest[33];
    // The second argument is the MD5 of the body in hex. It is null here because qop=auth leaves
    // the body out of the digest.
    a.computeDigest("Circle Of Life", nullptr, digest);
    EXPECT_STREQ(digest, "6629fae49393a05397450978507c4ef1");
    // The last argument is a mask of the schemes accepted: 1 for Digest, 2 for Basic, 4 for
    // Bearer. Hence 3 and 1 both let this Digest value through, and 4 in the table below does not.
    EXPECT_TRUE(a.verifyResponse("Circle Of Life", nullptr, 3));
    EXPECT_TRUE(a.verifyResponse("Circle Of Life", nullptr, 1));

    // Each row departs from the accepted call in one respect, so a wrongly accepted row points
    // straight at the input that was ignored.
    const struct {
        const char* password;
        int method;
        int allowed;
    } refused[] = {
        {"Circle of Life", XCHttpAuthorization::MethodGet, 3},  // one letter's case
        {"Circle Of Lif", XCHttpAuthorization::MethodGet, 3},   // a prefix
        {"Circle Of Life ", XCHttpAuthorization::MethodGet, 3}, // a longer password
        {"", XCHttpAuthorization::MethodGet, 3},
        {"Circle Of Life", XCHttpAuthorization::MethodPut, 3}, // the method is part of the digest
        {"Circle Of Life", XCHttpAuthorization::MethodGet, 4}, // Digest not allowed
    };
    for (const auto& r : refused) {
        const XCHttpAuthorization other = parsed(kRfcExample, r.method);
        EXPECT_FALSE(other.verifyResponse(r.password, nullptr, r.allowed)) << r.password << " " << r.method;
    }
}

TEST(HttpAuthorization, DigestParameterListVariants) {
    // Expected qop is 0 for none or an unknown word, 1 for auth and 2 for auth-int; a list
    // offering both reads as 1. nc is hexadecimal, so 0000000a gives 10 and ffffffff fills all 32
    // bits. An empty string stands for a field that was not set. In the row where uri lacks its
    // closing quote, the quote that opens realm's value closes it instead: uri becomes "/a,
    // realm=" and realm stays empty.
    const struct {
        const char* value;
        int qop;
        uint32_t nc;
        const char* uri;
        const char* realm;
    } cases[] = {
        // qop last in the list, with and without a following item.
        {"Digest username=\"u\", uri=\"/a\", qop=auth-int", 2, 0, "/a", ""},
        {"Digest username=\"u\", qop=auth-int, uri=\"/a\"", 2, 0, "/a", ""},
        {"Digest qop=\"auth\", nc=0000000a, uri=\"/a\"", 1, 10, "/a", ""},
        {"Digest qop=\"auth,auth-int\", realm=\"r\"", 1, 0, "", "r"},
        {"Digest qop=other, nc=ffffffff", 0, 0xffffffffu, "", ""},
        // A comma inside a quoted value does not end the item.
        {"Digest uri=\"/a?x=1,2\", realm=\"r, s\"", 0, 0, "/a?x=1,2", "r, s"},
        // Unknown items, also quoted ones holding commas, are skipped.
        {"Digest foo=\"x, realm=\\\"evil\", algorithm=MD5-sess, realm=\"good\"", 0, 0, "", "good"},
        // Blanks after the commas, a tab too.
        {"Digest realm=\"r\",uri=\"/u\",\tnc=2", 0, 2, "/u", "r"},
        // A missing closing quote empties the field and ends the list.
        {"Digest uri=\"/a, realm=\"r", 0, 0, "/a, realm=", ""},
        {"Digest realm=\"r\", uri=\"/unterminated", 0, 0, "", "r"},
        {"Digest ", 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        const XCHttpAuthorization a = parsed(c.value);
        EXPECT_EQ(a.getScheme(), XCHttpAuthorization::SchemeDigest) << c.value;
        EXPECT_EQ(a.getQop(), c.qop) << c.value;
        EXPECT_EQ(a.getNc(), c.nc) << c.value;
        EXPECT_STREQ(a.getUri().data(), c.uri) << c.value;
        EXPECT_STREQ(a.getRealm().data(), c.realm) << c.value;
        // The algorithm is always plain MD5, whatever the header says.
        EXPECT_EQ(a.getAlgorithm(), XCHttpAuthorization::AlgorithmMd5) << c.value;
    }
}

TEST(HttpAuthorization, SchemesBasicBearerAndOthers) {
    // "user:pa:ss" and "nocolon" in base64.
    const XCHttpAuthorization basic = parsed("Basic dXNlcjpwYTpzcw==");
    // The split is at the first colon, so "user:pa:ss" gives the user "user" and the password
    // "pa:ss"; later colons belong to the password.
    EXPECT_EQ(basic.getScheme(), XCHttpAuthorization::SchemeBasic);
    EXPECT_STREQ(basic.getUsername().data(), "user");
    EXPECT_STREQ(basic.getBasicPassword().data(), "pa:ss");
    EXPECT_TRUE(basic.verifyResponse("pa:ss", nullptr, 2));
    EXPECT_TRUE(basic.verifyResponse("pa:ss", nullptr, 3));
    EXPECT_FALSE(basic.verifyResponse("pa:ss", nullptr, 1)); // Digest only
    EXPECT_FALSE(basic.verifyResponse("pa:s", nullptr, 3));

    // The first decodes but has no colon, the second is not base64 and the third is empty. The
    // scheme is still Basic in all three, with empty fields, and the password tried is refused.
    const char* const unreadable[] = {"Basic bm9jb2xvbg==", "Basic !!!!", "Basic "};
    for (const char* value : unreadable) {
        const XCHttpAuthorization a = parsed(value);
        EXPECT_EQ(a.getScheme(), XCHttpAuthorization::SchemeBasic) << value;
        EXPECT_STREQ(a.getUsername().data(), "") << value;
        EXPECT_STREQ(a.getBasicPassword().data(), "") << value;
        EXPECT_FALSE(a.verifyResponse("x", nullptr, 3)) << value;
    }
    // Longer than the 512-byte decoding buffer: nothing is set.
    const std::string longValue = "Basic " + std::string(800, 'Q');
    // 800 base64 characters stand for 600 bytes.
    EXPECT_STREQ(parsed(longValue.c_str()).getUsername().data(), "");

    const XCHttpAuthorization bearer = parsed("Bearer realm=\"api\", error=\"invalid_token\", scope=\"x\"");
    EXPECT_EQ(bearer.getScheme(), XCHttpAuthorization::SchemeBearer);
    EXPECT_STREQ(bearer.getRealm().data(), "api");
    EXPECT_STREQ(bearer.getError().data(), "invalid_token");
    // Mask 3 leaves out Bearer, whose bit is 4. With that bit the value passes on an empty
    // password.
    EXPECT_FALSE(bearer.verifyResponse("", nullptr, 3)); // what the security manager passes
    EXPECT_TRUE(bearer.verifyResponse("", nullptr, 4));
    // A bare token instead of a parameter list does not change the scheme.
    EXPECT_EQ(parsed("Bearer abc.def").getScheme(), XCHttpAuthorization::SchemeBearer);

    // Scheme names are case-sensitive and need the blank after them: "Digest" alone is Other here,
    // while "Digest " in the parameter table is Digest with nothing set. Mask 7 admits all three
    // schemes, so these are refused for their scheme and not for the mask.
    const char* const others[] = {"digest realm=\"r\"", "Negotiate abc", "Digest", "", "BasicdXNlcjpw"};
    for (const char* value : others) {
        const XCHttpAuthorization a = parsed(value);
        EXPECT_EQ(a.getScheme(), XCHttpAuthorization::SchemeOther) << value;
        EXPECT_FALSE(a.verifyResponse("", nullptr, 7)) << value;
    }
    // None marks an object that never parsed anything, which differs from having parsed an empty
    // value: that one is Other.
    XCHttpAuthorization none;
    EXPECT_EQ(none.getScheme(), XCHttpAuthorization::SchemeNone);
    EXPECT_FALSE(none.verifyResponse("", nullptr, 7));
}

// The client answers a challenge; the server side parses the line the client
// formatted and checks it, with auth (no body) and auth-int (a body).
TEST(HttpAuthorization, ClientAnswerVerifiesOnTheServerSide) {
    for (const bool withBody : {false, true}) {
        XCHttpAuthorization client;
        client.parse("Digest realm=\"Telvaro\", nonce=\"n0nce\", qop=\"auth,auth-int\", opaque=\"0paque\"");
        client.setMethod(XCHttpAuthorization::MethodPut);
        const std::string body = "<a>1</a>";
        char bodyHash[33];
        md5Hex(body.data(), body.size(), bodyHash);
        // The body hash decides the choice from the offered "auth,auth-int": with a hash the
        // client takes auth-int, without one auth.
        client.computeResponse("/services/x.xml?a=1", withBody ? bodyHash : nullptr, "admin", "s3cret");
        // Repeated on purpose: a second answer to the same nonce has to raise the count, which
        // appears below as nc=00000002.
        client.computeResponse("/services/x.xml?a=1", withBody ? bodyHash : nullptr, "admin", "s3cret");
        EXPECT_EQ(client.getNc(), 2u);
        EXPECT_EQ(client.getQop(), withBody ? 2 : 1);

        XCString line;
        client.formatHeader(line);
        const std::string text = line.data();
        const std::string prefix = "Authorization: ";
        // Fatal on mismatch, because the server side further down skips exactly this prefix before
        // it parses.
        ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0);
        // The expected text stops where the cnonce value begins, since that value changes from run
        // to run.
        const std::string expectedStart =
            std::string("Authorization: Digest username=\"admin\", realm=\"Telvaro\", "
                        "nonce=\"n0nce\", uri=\"/services/x.xml?a=1\", qop=\"") +
            (withBody ? "auth-int" : "auth") + "\", nc=00000002, cnonce=\"";
        EXPECT_EQ(text.compare(0, expectedStart.size(), expectedStart), 0) << text;
        EXPECT_NE(text.find("\", opaque=\"0paque\""), std::string::npos) << text;
        // The formatted line carries no line end of its own.
        EXPECT_EQ(text.find('\r'), std::string::npos);

        XCHttpAuthorization server;
        server.parse(text.c_str() + prefix.size());
        server.setMethod(XCHttpAuthorization::MethodPut);
        // For auth-int the server must pass the hash of the body it received, or the digest cannot
        // match.
        EXPECT_TRUE(server.verifyResponse("s3cret", withBody ? bodyHash : nullptr, 3));
        EXPECT_FALSE(server.verifyResponse("s3cre", withBody ? bodyHash : nullptr, 3));
        if (withBody) {
            char otherHash[33];
            // A body of the same length with one character changed; the password is right, so the
            // refusal comes from the hash alone.
            md5Hex("<a>2</a>", 8, otherHash);
            EXPECT_FALSE(server.verifyResponse("s3cret", otherHash, 3));
        }
    }
}

TEST(HttpAuthorization, ClientNoncesDiffer) {
    XCHttpAuthorization a;
    a.parse("Digest realm=\"r\", nonce=\"n\"");
    a.computeResponse("/", nullptr, "u", "p");
    // Copied into a string of its own, because the next computeResponse replaces the cnonce.
    const std::string first = a.getCnonce().data();
    a.computeResponse("/", nullptr, "u", "p");
    EXPECT_NE(first, a.getCnonce().data());
    EXPECT_FALSE(first.empty());
    // Checked with a challenge that has no qop, so a cnonce of 1 to 8 characters is made even
    // then.
    EXPECT_LE(first.size(), 8u);
}

} // namespace
