// Request heads, MIME types, HTTP dates and URL decoding.
#include "http/wire/XCHttpRequestHeader.h"

#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Built with the explicit length so that a NUL inside the path would show up in a comparison
// instead of cutting it short.
std::string pathOf(const XCHttpRequestHeader& h) {
    return std::string(h.getPath().data(), h.getPath().length());
}

TEST(HttpRequestHeader, RequestLines) {
    // Methods are 2 for GET, 3 for PUT, 4 for POST and 0 for others. The version is major times
    // ten plus minor, so 1.1 is 11, and 0 means the line had none. In the PUT row "%%" becomes
    // "%", while "+", "%zz" and the cut "%4" stay as written.
    const struct {
        const char* head;
        int method;
        const char* path;
        unsigned version;
    } cases[] = {
        {"GET /a%20b HTTP/1.1\r\n\r\n", 2, "/a b", 11},
        {"GET /a%5bb HTTP/1.1\r\n\r\n", 2, "/a[b", 11},
        {"GET /a%5Bb HTTP/1.1\r\n\r\n", 2, "/a[b", 11},
        {"PUT /x?a=%%&b=+%zz%4 HTTP/1.0\r\n\r\n", 3, "/x?a=%&b=+%zz%4", 10},
        {"POST /services/events/ack.xml HTTP/1.1\r\nContent-Length: 3\r\n\r\n", 4, "/services/events/ack.xml",
         11},
        {"GET /no-version\r\n\r\n", 2, "/no-version", 0},
        {"GET /%C3%A9 HTTP/1.1\r\n\r\n", 2, "/\xC3\xA9", 11},
        // Other methods end the parse with success and read nothing more.
        {"HEAD / HTTP/1.1\r\nContent-Length: 5\r\n\r\n", 0, "", 0},
        {"DELETE /x HTTP/1.1\r\n\r\n", 0, "", 0},
        {"get / HTTP/1.1\r\n\r\n", 0, "", 0},
    };
    for (const auto& c : cases) {
        XCHttpRequestHeader h;
        // A length of -1 has parse take the text up to its terminating NUL.
        ASSERT_TRUE(h.parse(c.head, -1)) << c.head;
        EXPECT_EQ(h.getMethod(), c.method) << c.head;
        EXPECT_EQ(pathOf(h), c.path) << c.head;
        EXPECT_EQ(h.getHttpVersion(), c.version) << c.head;
        // The parser hands the method on to the authorization record, whose digest check depends
        // on it.
        EXPECT_EQ(h.getAuthorization().getMethod(), c.method) << c.head;
        // The HEAD row does send a Content-Length of 5; 0 shows that the header lines were not
        // read.
        if (c.method == 0) {
            EXPECT_EQ(h.getContentLength(), 0u);
        }
    }
}

TEST(HttpRequestHeader, HeadsThatFail) {
    // Apart from the empty text and the last row, these lack a proper end: the head must close
    // with CRLF CRLF, and neither a bare LF after a CRLF nor a run of LFs counts. In the last row
    // the NUL appears on decoding; the head itself holds the three characters "%00".
    const std::string cases[] = {
        "",
        "GET",
        "GET / HTTP/1.1\r\n",
        "GET / HTTP/1.1\r\nHost: x\r\n\n",
        "GET / HTTP/1.1\n\n\n\n",
        // A target that decodes to a NUL byte.
        "GET /a%00.png HTTP/1.1\r\n\r\n",
    };
    for (const std::string& head : cases) {
        XCHttpRequestHeader h;
        EXPECT_FALSE(h.parse(head.data(), static_cast<int32_t>(head.size()))) << head;
    }
    XCHttpRequestHeader h;
    EXPECT_FALSE(h.parse(nullptr, 10));
}

TEST(HttpRequestHeader, LengthIsHonouredOverNul) {
    // A NUL in the head ends the target, and the explicit length decides
    // where the head ends.
    const std::string head("GET /a\0b HTTP/1.1\r\nContent-Length: 7\r\n\r\nEXTRA", 45 - 5);
    XCHttpRequestHeader h;
    // The size is 40, with the NUL counted: the text is 45 bytes long and the constructor's count
    // leaves off the five of EXTRA.
    ASSERT_TRUE(h.parse(head.data(), static_cast<int32_t>(head.size())));
    EXPECT_EQ(pathOf(h), "/a");
    EXPECT_EQ(h.getContentLength(), 7u);
}

TEST(HttpRequestHeader, LongTargetIsCutAndLosesItsVersion) {
    const std::string target = "/" + std::string(5000, 'x');
    const std::string head = "GET " + target + " HTTP/1.1\r\nContent-Length: 12\r\n\r\n";
    XCHttpRequestHeader h;
    ASSERT_TRUE(h.parse(head.data(), static_cast<int32_t>(head.size())));
    // The limit is 4094 bytes, against a target of 5001. The cut is no failure, so a caller that
    // cares has to compare the length with the limit.
    EXPECT_EQ(h.getPath().length(), XCHttpRequestHeader::kMaxPathLength);
    EXPECT_EQ(pathOf(h), target.substr(0, 4094));
    // The version stood beyond the cut, so it reads as 0, the same as for a request line without
    // one.
    EXPECT_EQ(h.getHttpVersion(), 0u);
    // The header lines after the cut request line are still read.
    EXPECT_EQ(h.getContentLength(), 12u);
}

// Names match in any case and blanks before a value are dropped. The line without a colon does not
// fail the parse.
TEST(HttpRequestHeader, HeaderLines) {
    const std::string head = "GET /x HTTP/1.1\r\n"
                             "Host: example\r\n"
                             "Content-LENGTH: 12\r\n"
                             "referer:   http://r/\r\n"
                             "User-Agent: curl/8\r\n"
                             "Accept-Encoding: gzip\r\n"
                             "accept-encoding: br, deflate\r\n"
                             "If-Modified-Since: Sat, 05 Dec 2026 03:04:05 GMT\r\n"
                             "Authorization: Digest username=\"u\", uri=\"/x\"\r\n"
                             "NoColonLine\r\n"
                             "\r\n";
    XCHttpRequestHeader h;
    ASSERT_TRUE(h.parse(head.data(), static_cast<int32_t>(head.size())));
    EXPECT_EQ(h.getContentLength(), 12u);
    EXPECT_STREQ(h.getReferer().data(), "http://r/");
    EXPECT_STREQ(h.getUserAgent().data(), "curl/8");
    // deflate stands in the second Accept-Encoding line and gzip in the first, so a later line
    // must add to the flags and not replace them.
    EXPECT_TRUE(h.acceptsDeflate());
    EXPECT_TRUE(h.acceptsGzip()); // the flags of repeated lines accumulate
    ASSERT_TRUE(h.hasIfModifiedSince());
    EXPECT_EQ(h.getIfModifiedSince(), XCDateTime(2026, 12, 5, 3, 4, 5, 0, 0));
    EXPECT_EQ(h.getAuthorization().getScheme(), XCHttpAuthorization::SchemeDigest);
    EXPECT_STREQ(h.getAuthorization().getUsername().data(), "u");
    // Set from the request line, as the Authorization value names no method.
    EXPECT_EQ(h.getAuthorization().getMethod(), XCHttpRequestHeader::MethodGet);
    EXPECT_FALSE(h.isBodyLengthUnknown());
}

TEST(HttpRequestHeader, HeaderValues) {
    // flags: the flags 0x1 to 0x8; invalid: where the body ends cannot be
    // told from the head.
    const struct {
        const char* lines;
        unsigned length;
        bool modifiedSince;
        // 0x1 is set by an If-Modified-Since date that could be read, 0x8 by chunked transfer.
        unsigned flags;
        bool invalid;
    } cases[] = {
        {"Content-Length: 12\r\n", 12, false, 0, false},
        {"Content-Length: 12 \r\n", 12, false, 0, false},
        {"Content-Length: 7\r\ncontent-length: 7\r\n", 7, false, 0, false},
        {"Content-Length: 5\r\nContent-Length: 9\r\n", 9, false, 0, true},
        {"Content-Length: 12abc\r\n", 12, false, 0, true},
        {"Content-Length: abc\r\n", 0, false, 0, true},
        {"Content-Length: -1\r\n", 0, false, 0, true},
        {"Content-Length: +5\r\n", 0, false, 0, true},
        {"Content-Length: 1,1\r\n", 1, false, 0, true},
        {"Content-Length:\r\n", 0, false, 0, true},
        {"Content-Length: 99999999999999\r\n", 0xFFFFFFFFu, false, 0, false}, // refused later as too long
        {"If-Modified-Since: Sunday, 06-Nov-94 08:49:37 GMT\r\n", 0, false, 0, false},
        {"If-Modified-Since: Sun Nov  6 08:49:37 1994\r\n", 0, false, 0, false},
        {"If-Modified-Since: Thu, 30 Feb 2023 08:49:37 GMT\r\n", 0, false, 0, false},
        {"If-Modified-Since: Thu, 02 Feb 2023 08:49:37 GMT\r\n", 0, true, 1, false},
        {"Transfer-Encoding: chunked\r\n", 0, false, 8, false},
        {"Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", 5, false, 8, true},
        {"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", 5, false, 8, true},
        {"Accept-Encoding: identity\r\n", 0, false, 0, false},
        {"Content-Length : 5\r\n", 0, false, 0, true},
        {"Accept\t: */*\r\n", 0, false, 0, true},
    };
    for (const auto& c : cases) {
        const std::string head = std::string("PUT /x HTTP/1.1\r\n") + c.lines + "\r\n";
        XCHttpRequestHeader h;
        // Parsing succeeds even on the invalid rows. A caller must ask hasInvalidBodyLength before
        // it relies on the length, because getContentLength may still return a plausible number
        // such as 9.
        ASSERT_TRUE(h.parse(head.data(), static_cast<int32_t>(head.size()))) << c.lines;
        EXPECT_EQ(h.getContentLength(), c.length) << c.lines;
        EXPECT_EQ(h.hasIfModifiedSince(), c.modifiedSince) << c.lines;
        // The mask leaves any higher flag bits out of the comparison.
        EXPECT_EQ(h.getFlags() & 0xFu, c.flags) << c.lines;
        EXPECT_EQ(h.hasInvalidBodyLength(), c.invalid) << c.lines;
        // An unreadable date leaves an invalid time behind, so it cannot pass for a real one.
        if (!c.modifiedSince) {
            EXPECT_FALSE(h.getIfModifiedSince().isValid()) << c.lines;
        }
    }
}

TEST(HttpRequestHeader, LongHeaderValueIsCut) {
    const std::string head = "GET / HTTP/1.1\r\nUser-Agent: " + std::string(6000, 'a') + "\r\n\r\n";
    XCHttpRequestHeader h;
    ASSERT_TRUE(h.parse(head.data(), static_cast<int32_t>(head.size())));
    // The 6000 characters are cut to the limit and the request still parses.
    EXPECT_EQ(h.getUserAgent().length(), XCHttpRequestHeader::kMaxValueLength);
}

TEST(HttpRequestHeader, MimeTypes) {
    // The type follows the last extension of the path, with the query left out:
    // "status.json?id=1.x" is JSON, and the ".png" in "/html5/?x=a.png" does not count. A path
    // ending in a slash is taken as HTML. Extensions are case-sensitive, so ".XML" has no type,
    // and neither has "/a.xml.bak".
    const struct {
        const char* target;
        const char* type;
    } cases[] = {
        {"/services/devices/devices.xml", "application/xml"},
        {"/services/devices/status.json?id=1.x", "application/json; charset=utf-8"},
        {"/html5/index.html", "text/html"},
        {"/html5/", "text/html"},
        {"/html5/?x=a.png", "text/html"},
        {"/a.css", "text/css"},
        {"/a.png", "image/png"},
        {"/a.jpg", "image/jpeg"},
        {"/a.gif", "image/gif"},
        {"/favicon.ico", "image/x-icon"},
        {"/a.js", "application/javascript"},
        {"/html5/app.manifest?x=1", "text/cache-manifest"},
        {"/a.jar", "application/java-archive"},
        {"/a.bin", ""},
        {"/a.XML", ""},
        {"/a.xml.bak", ""},
    };
    for (const auto& c : cases) {
        const std::string head = std::string("GET ") + c.target + " HTTP/1.1\r\n\r\n";
        XCHttpRequestHeader h;
        ASSERT_TRUE(h.parse(head.data(), -1));
        // Filled beforehand so that the rows without a type prove the output is emptied and not
        // left as it was.
        XCString type("stale");
        h.getMimeType(type);
        EXPECT_STREQ(type.data(), c.type) << c.target;
    }
}

// Our HTTP dates against python's own formatter and parser of RFC 1123 dates.
TEST(HttpDates, AgreeWithPython) {
    // Chosen for their edges: a leap day with 999 ms, and 2038-01-19 03:14:08, whose 2147483648
    // seconds are one more than a signed 32-bit number holds.
    const XCDateTime dates[] = {
        XCDateTime(2026, 12, 5, 3, 4, 5, 0, 0),      XCDateTime(1999, 1, 1, 0, 0, 0, 0, 0),
        XCDateTime(2024, 2, 29, 23, 59, 59, 999, 0), XCDateTime(2038, 1, 19, 3, 14, 8, 0, 0),
        XCDateTime(2099, 12, 31, 12, 0, 0, 0, 0),
    };
    std::string seconds;
    std::string ours;
    for (const XCDateTime& d : dates) {
        // 29 characters and the NUL.
        char buffer[30];
        const int n = formatHttpDate(d, buffer);
        EXPECT_EQ(n, 29) << buffer;
        ours += buffer;
        ours += '\n';
        // Blank-separated, as the script splits its input on white space.
        seconds += std::to_string(static_cast<long long>(d.toUnixSeconds())) + " ";

        XCDateTime back;
        ASSERT_TRUE(parseHttpDate(buffer, back)) << buffer;
        // Compared in whole seconds, because the text has no room for the 999 ms of the leap-day
        // entry.
        EXPECT_EQ(back.toUnixSeconds(), d.toUnixSeconds()) << buffer;
    }
    // A literal expectation that holds without python and without our own parser.
    char fixed[30];
    formatHttpDate(XCDateTime(2026, 12, 5, 3, 4, 5, 0, 0), fixed);
    EXPECT_STREQ(fixed, "Sat, 05 Dec 2026 03:04:05 GMT");

    // The seconds go in on standard input. usegmt=True makes python end the date with "GMT", where
    // it would otherwise write "-0000".
    const ProgramResult python = runProgram(
        {"/usr/bin/python3", "-c",
         "import sys, email.utils\n"
         "for s in sys.stdin.read().split(): print(email.utils.formatdate(int(s), usegmt=True))\n"},
        seconds);
    ASSERT_EQ(python.exitCode, 0);
    // One comparison covers all the dates, with the newline from print matching the one appended
    // to ours.
    EXPECT_EQ(python.output, ours);

    // The "x" shows that formatting an invalid date returns 0 and also empties the buffer.
    char invalid[30] = "x";
    EXPECT_EQ(formatHttpDate(XCDateTime(), invalid), 0);
    EXPECT_STREQ(invalid, "");
}

// The last rows are out of range or malformed: day 32, hour 24, and a day of one digit where two
// are needed.
TEST(HttpDates, TextsThatAreNotRead) {
    const char* const texts[] = {
        "Sunday, 06-Nov-94 08:49:37 GMT", // RFC 850
        "Sun Nov  6 08:49:37 1994",       // asctime
        "Sun,06 Nov 2024 08:49:37 GMT",   // no blank after the comma
        "Sun, 06 nov 2024 08:49:37 GMT",  // month names are case-sensitive
        "Sun, 06 Nov 2024 08:49",         // cut short
        "Sun, 06 Nov 1994 08:49:37 GMT",  // before the first representable year
        "Sun, 32 Nov 2024 08:49:37 GMT",  "Sun, 06 Nov 2024 24:00:00 GMT", "Sun, 6 Nov 2024 08:49:37 GMT", "",
    };
    for (const char* text : texts) {
        // Starts with a known date, so the check below proves that a failed parse leaves the
        // caller's value untouched.
        XCDateTime out(2020, 1, 1, 0, 0, 0, 0, 0);
        EXPECT_FALSE(parseHttpDate(text, out)) << text;
        EXPECT_EQ(out, XCDateTime(2020, 1, 1, 0, 0, 0, 0, 0)) << text;
    }
    XCDateTime out;
    EXPECT_FALSE(parseHttpDate(nullptr, out));
}

TEST(UrlDecode, Table) {
    // "+" stays a plus and is not turned into a blank. An escaped byte that is not part of valid
    // UTF-8 is widened from Latin-1: E9 becomes C3 A9. "%C0%80" is an overlong NUL, so its bytes
    // are widened one at a time to C3 80 and C2 80. "%ED%A0%80" would encode a surrogate, which
    // UTF-8 forbids, and goes the same way.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a%20b+c", "a b+c"},
        {"100%%", "100%"},
        {"%4a%4A%zz%4", "JJ%zz%4"},
        // An escaped Latin-1 byte becomes its UTF-8 form.
        {"caf%E9", "caf\xC3\xA9"},
        {"%FF", "\xC3\xBF"},
        // Escaped UTF-8 stays as it is.
        {"caf%C3%A9", "caf\xC3\xA9"},
        {"%E2%82%AC", "\xE2\x82\xAC"},
        {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
        // A broken or overlong sequence is taken byte by byte as Latin-1.
        {"%C3x", "\xC3\x83x"},
        {"%C0%80", "\xC3\x80\xC2\x80"},
        {"%ED%A0%80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        // Bytes that were not escaped are never converted.
        {"\xE9", "\xE9"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The prefix shows that urlDecode appends to its output, so a caller that wants the
        // decoded text alone must pass an empty string.
        XCString out("pre:");
        urlDecode(out, XCString(c.in));
        EXPECT_EQ(std::string(out.data(), out.length()), std::string("pre:") + c.out) << c.in;
    }
}

} // namespace

// Whether the connection ends after the answer, by the version of the
// request line and the tokens of its Connection lines.
TEST(HttpRequestHeader, ConnectionTokensAndVersion) {
    // HTTP/1.1 stays open unless a close token appears; HTTP/1.0 closes unless keep-alive does,
    // and close wins when repeated lines name both. Tokens are compared whole and in any case, so
    // "closed" and "keep-alive-ish" count for nothing, while "TE, close" does close.
    const struct {
        const char* version;
        const char* lines;
        bool http10;
        bool close;
    } cases[] = {
        {"HTTP/1.1", "", false, false},
        {"HTTP/1.1", "Connection: close\r\n", false, true},
        {"HTTP/1.1", "connection: Close\r\n", false, true},
        {"HTTP/1.1", "Connection: TE, close\r\n", false, true},
        {"HTTP/1.1", "Connection: keep-alive\r\n", false, false},
        {"HTTP/1.1", "Connection: closed\r\n", false, false},
        {"HTTP/1.1", "X-Connection: close\r\n", false, false},
        {"HTTP/1.0", "", true, true},
        {"HTTP/1.0", "Connection: keep-alive\r\n", true, false},
        {"HTTP/1.0", "Connection: Keep-Alive\r\n", true, false},
        {"HTTP/1.0", "Connection: keep-alive-ish\r\n", true, true},
        {"HTTP/1.0", "Connection: keep-alive\r\nConnection: close\r\n", true, true},
        {nullptr, "", true, true}, // a request line without a version
    };
    for (const auto& c : cases) {
        // For a null version the blank is left out too, which gives "GET /x" followed directly by
        // the line end. That row is then treated like HTTP/1.0: isHttp10 is true and the
        // connection closes.
        const std::string head = std::string("GET /x") + (c.version ? std::string(" ") + c.version : "") +
                                 "\r\n" + c.lines + "\r\n";
        XCHttpRequestHeader h;
        ASSERT_TRUE(h.parse(head.data(), static_cast<int32_t>(head.size()))) << head;
        EXPECT_EQ(h.isHttp10(), c.http10) << head;
        EXPECT_EQ(h.wantsClose(), c.close) << head;
    }
}
