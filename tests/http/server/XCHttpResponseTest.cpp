// The response writer on a real loopback connection: heads by flags, the
// framing of the body and the keep-alive result of finish.
#include "http/wire/XCHttpResponse.h"
#include "http/server/XCHttpServer.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCSocket.h"

#include "foundation/sys/StdRuntimeException.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

#include "HttpTestSupport.h"
#include "support/SameText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace {

// What one run leaves behind: the raw bytes the client got and the value of finish. The value
// stays -1 when no connection could be opened, so such a run matches neither 1 (the connection may
// be kept) nor 0 (it must end).
struct Written {
    std::string bytes;
    int finishResult = -1;
};

// Runs the writing steps on the server end of a fresh connection, finishes,
// closes, and gives what the client received.
Written writeAnswer(const std::function<void(XCHttpResponse&)>& steps) {
    XCSocket serverEnd;
    XCSocket clientEnd;
    Written w;
    if (!httptest::openPair(serverEnd, clientEnd)) {
        ADD_FAILURE() << "no loopback connection";
        return w;
    }
    {
        // The writer lives in a block of its own so that it is gone before the socket it writes to
        // is closed. A head it still held back would otherwise have no connection left to go out
        // on.
        XCHttpResponse response(serverEnd);
        // An ASSERT that fails inside the steps returns from the lambda alone. The finish, the
        // close and the reading below still run, and the test goes on with whatever was written.
        steps(response);
        w.finishResult = response.finish();
    }
    serverEnd.close();
    // The close above is what ends this read. The 5000 ms only bound the wait if the end of the
    // connection does not come.
    w.bytes = httptest::readUntilClosed(clientEnd.getHandle(), 5000);
    return w;
}

// Uses EXPECT for the count because ASSERT cannot stand in a function that returns a value.
// Without an answer the caller gets an empty one, so its checks fail on empty fields instead of
// indexing an empty vector.
httptest::Answer onlyAnswer(const Written& w) {
    const std::vector<httptest::Answer> answers = httptest::parseAnswers(w.bytes);
    EXPECT_EQ(answers.size(), 1u) << w.bytes;
    return answers.empty() ? httptest::Answer() : answers[0];
}

// The same seed gives the same text on each run, so a failure can be repeated. The 15 characters
// include markup signs and a line feed, but no carriage return and no digit; tests that search the
// raw bytes for a chunk's size line rely on that.
std::string randomText(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(n, ' ');
    for (char& c : text)
        c = "abcdefghij <>&\n"[random() % 15];
    return text;
}

TEST(HttpResponse, HeadWithoutBody) {
    const Written w = writeAnswer([](XCHttpResponse& r) { EXPECT_TRUE(r.writeHeader(204, 0)); });
    EXPECT_EQ(w.finishResult, 1);
    const httptest::Answer a = onlyAnswer(w);
    EXPECT_EQ(a.statusLine, "HTTP/1.1 204 No Content");
    // The process-wide banner: "XCHttpServer 1.0" until a server of the
    // process is configured with another.
    EXPECT_EQ(a.header("Server"), std::string(XCHttpServer::getBanner().data()));
    EXPECT_EQ(a.header("Connection"), "keep-alive");
    EXPECT_EQ(a.header("Content-Length"), "0");
    EXPECT_TRUE(a.body.empty());
    // The date is the current one in the RFC 1123 form.
    XCDateTime date;
    // Parsing must succeed before the comparison below means anything, hence ASSERT here and
    // EXPECT for the five seconds allowed between writing the head and reading the clock.
    ASSERT_TRUE(parseHttpDate(a.header("Date").c_str(), date)) << a.header("Date");
    XCDateTime now;
    now.setToNowUtc();
    EXPECT_LT(
        std::abs(static_cast<long long>(now.toUnixSeconds()) - static_cast<long long>(date.toUnixSeconds())),
        5);
    // The form has a fixed width: "Sat, 05 Dec 2026 03:04:05 GMT" is 29 characters, with the day
    // padded to two digits.
    EXPECT_EQ(a.header("Date").size(), 29u);
    // The head lines come in their fixed order.
    ASSERT_GE(a.headers.size(), 4u);
    EXPECT_EQ(a.headers[0].first, "Server");
    EXPECT_EQ(a.headers[1].first, "Connection");
    EXPECT_EQ(a.headers[2].first, "Date");
}

TEST(HttpResponse, HeadLinesOfTheFlags) {
    // Months count from 1 here, as 12 comes out as "Dec". The weekday is not passed in, so "Sat"
    // in the expected head has to be worked out from the date.
    const XCDateTime modified(2026, 12, 5, 3, 4, 5, 0, 0);
    const XCDateTime expires(2027, 1, 2, 0, 0, 0, 0, 0);
    const Written w = writeAnswer([&](XCHttpResponse& r) {
        r.setContentType(XCString("text/css"));
        // Each bit asks for its own lines: 0x1 the two no-cache lines, 0x8 the length (3), 0x10
        // the location, 0x20 and 0x40 the two dates, 0x80 the challenge. A Location on a 200 shows
        // that the bits decide and not the status.
        EXPECT_TRUE(r.writeHeader(200, 0x1 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80, 3, "/html5/index.html",
                                  &modified, &expires, " Digest realm=\"Telvaro\", nonce=\"n\""));
        // The type is taken when the head is written, so this later one must change nothing: the
        // head below still says text/css.
        r.setContentType(XCString("text/plain")); // too late for the head
        EXPECT_TRUE(r.writeText("abc"));
    });
    EXPECT_EQ(w.finishResult, 1);
    const httptest::Answer a = onlyAnswer(w);
    EXPECT_EQ(a.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(a.body, "abc");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Content-Length", "3"},
        {"Content-type", "text/css"},
        {"Cache-control", "no-cache"},
        {"Pragma", "no-cache"},
        {"Location", "/html5/index.html"},
        {"Last-Modified", "Sat, 05 Dec 2026 03:04:05 GMT"},
        {"Expires", "Sat, 02 Jan 2027 00:00:00 GMT"},
        {"WWW-Authenticate", "Digest realm=\"Telvaro\", nonce=\"n\""},
    };
    // Server, Connection and Date stand before the lines asked for by flags, hence the offset of
    // 3. The exact count also catches a line nobody asked for, and it guards the indexing in the
    // loop.
    ASSERT_EQ(a.headers.size(), 3 + expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(a.headers[3 + i], expected[i]) << i;
    // "Last-Modified:" and "Expires:" are followed directly by the date.
    EXPECT_NE(w.bytes.find("\r\nLast-Modified:Sat, 05 Dec 2026"), std::string::npos);
    // The challenge text passed in starts with its own blank, and the raw bytes must show exactly
    // that one before "Digest". The parsed values compared above come without it, so they cannot
    // tell.
    EXPECT_NE(w.bytes.find("\r\nWWW-Authenticate: Digest"), std::string::npos);
}

// A 304 carries no length of its own, however it is written; a body that
// goes deflated or in chunks (the server deflates those for a client that
// takes it) says that it varies with Accept-Encoding, and so does the 304
// written with the flags of such an answer; a body of known length and an
// answer without one do not, nor their 304.
TEST(HttpResponse, NotModifiedHasNoLengthAndVariedBodiesSaySo) {
    const struct {
        const char* what;
        int status;
        // The bits that frame the body: 0x2 chunks, 0x4 deflate, 0x8 a length given by the caller,
        // and 0x100 beside 0x4 puts the deflated body into chunks. Vary is expected in the rows
        // with 0x2 or 0x4, whatever the status.
        int flags;
        bool length;
        bool varies;
    } cases[] = {
        {"304", 304, 0, false, false},
        {"304 of a deflated answer", 304, 0x4, false, true},
        {"304 of a chunked answer", 304, 0x2, false, true},
        {"304 of a deflated answer in chunks, with its validators", 304, 0x1 | 0x4 | 0x100, false, true},
        {"304 of an answer with a length", 304, 0x8, false, false},
        {"204", 204, 0, true, false},
        {"200 without a body", 200, 0, true, false},
        {"200 with a length", 200, 0x8, true, false},
        {"200 chunked", 200, 0x2, false, true},
        {"200 deflated", 200, 0x4, false, true},
        {"200 deflated in chunks", 200, 0x4 | 0x100, false, true},
    };
    for (const auto& c : cases) {
        const Written w = writeAnswer([&](XCHttpResponse& r) {
            // The length argument goes along only with 0x8. It is 2 because the body written below
            // is "ab".
            const bool written =
                (c.flags & 0x8) != 0 ? r.writeHeader(c.status, c.flags, 2) : r.writeHeader(c.status, c.flags);
            EXPECT_TRUE(written) << c.what;
            // A 304 gets no body whatever its flags say, and the rows with flags 0 have announced
            // none, so nothing is written for either.
            if (c.status != 304 && (c.flags & (0x2 | 0x4 | 0x8)) != 0) {
                EXPECT_TRUE(r.writeText("ab")) << c.what;
            }
        });
        const size_t end = w.bytes.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << c.what;
        // The cut keeps the line break of the last header line (two bytes past the start of the
        // blank line's mark), so the Vary search, which ends in a line break, also matches when
        // Vary comes last.
        const std::string head = w.bytes.substr(0, end + 2);
        EXPECT_EQ(head.find("\r\nContent-Length:") != std::string::npos, c.length) << c.what << "\n" << head;
        EXPECT_EQ(head.find("\r\nVary: Accept-Encoding\r\n") != std::string::npos, c.varies) << c.what << "\n"
                                                                                             << head;
        if (c.status == 304) {
            EXPECT_EQ(w.finishResult, 1) << c.what;
            // The mark found at "end" is four bytes long, so this size means that nothing at all
            // follows the head.
            EXPECT_EQ(w.bytes.size(), end + 4) << c.what << ": no body";
        }
    }
}

TEST(HttpResponse, RefusedHeads) {
    const std::string longLocation(9000, 'a');
    // Heads that writeHeader must turn down by returning false. A line break inside a value would
    // end its header line and make the rest a line of its own, such as the Set-Cookie in the first
    // row; the 9000 characters of the long location alone exceed the 8192 bytes a head may have.
    const struct {
        const char* what;
        std::function<bool(XCHttpResponse&)> write;
    } cases[] = {
        {"line break in the location",
         [](XCHttpResponse& r) { return r.writeHeader(302, 0x10, "/a\r\nSet-Cookie: x=1"); }},
        {"line break in the challenge",
         [](XCHttpResponse& r) { return r.writeHeader(401, 0x80, " Digest\n"); }},
        {"line break in the content type",
         [](XCHttpResponse& r) {
             // The setter itself reports nothing; the bad type is refused when the head that would
             // carry it is written.
             r.setContentType(XCString("text/html\r\nX: y"));
             return r.writeHeader(200, 0);
         }},
        {"head over 8 KiB",
         [&](XCHttpResponse& r) { return r.writeHeader(302, 0x10, longLocation.c_str()); }},
        {"negative length", [](XCHttpResponse& r) { return r.writeHeader(200, 0x8, -1); }},
        {"status below 100", [](XCHttpResponse& r) { return r.writeHeader(-1, 0); }},
    };
    for (const auto& c : cases) {
        // A refused head must leave no trace: the client receives no byte, not even a part of a
        // head, and finish gives 0, so a connection on which nothing was answered is not kept.
        const Written w = writeAnswer([&](XCHttpResponse& r) { EXPECT_FALSE(c.write(r)) << c.what; });
        EXPECT_TRUE(w.bytes.empty()) << c.what;
        EXPECT_EQ(w.finishResult, 0) << c.what;
    }
}

TEST(HttpResponse, ChunkedBodyIsSplitAtTheBufferSize) {
    const std::string body = randomText(5000, 1);
    const Written w = writeAnswer([&](XCHttpResponse& r) {
        // 0x3 is chunks (0x2) together with no-cache (0x1).
        ASSERT_TRUE(r.writeHeader(200, 0x3));
        EXPECT_TRUE(r.write(body.data(), static_cast<int>(body.size())));
    });
    EXPECT_EQ(w.finishResult, 1);
    const httptest::Answer a = onlyAnswer(w);
    EXPECT_EQ(a.header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(a.count("Content-Length"), 0);
    // The single write of 5000 bytes is cut at the 4096 byte buffer: 4096 + 904 = 5000, then the
    // closing chunk of size 0.
    EXPECT_EQ(a.chunkSizes, (std::vector<size_t>{4096, 904, 0}));
    // Chunk sizes are hexadecimal on the wire: 4096 is 1000 and 904 is 388. The random text has no
    // carriage return, so these matches can come from size lines alone.
    EXPECT_NE(w.bytes.find("\r\n1000\r\n"), std::string::npos);
    EXPECT_NE(w.bytes.find("\r\n388\r\n"), std::string::npos);
    EXPECT_TRUE(a.complete);
    EXPECT_SAME_TEXT(a.body, body);
}

TEST(HttpResponse, ChunkedBodyFromManySmallWrites) {
    const std::string body = randomText(10000, 2);
    const Written w = writeAnswer([&](XCHttpResponse& r) {
        ASSERT_TRUE(r.writeHeader(200, 0x2));
        // The pieces are 1, 14, 27 and so on, 13 bytes more each time, so that they do not line up
        // with the buffer's edge. The position moves by the old step before the new one is worked
        // out. The 40th piece would be 508 bytes and is cut to the 328 that are left.
        for (size_t pos = 0, step = 1; pos < body.size(); pos += step, step = step % 700 + 13)
            ASSERT_TRUE(r.write(body.data() + pos, static_cast<int>(std::min(step, body.size() - pos))));
        // A write of no bytes succeeds but must not send a chunk, since a chunk of size 0 would
        // end the body. The sizes checked below hold a single 0, at the end.
        EXPECT_TRUE(r.write("", 0));
    });
    EXPECT_EQ(w.finishResult, 1);
    const httptest::Answer a = onlyAnswer(w);
    // 4096 + 4096 + 1808 = 10000: the chunks follow the buffer and not the 40 writes.
    EXPECT_EQ(a.chunkSizes, (std::vector<size_t>{4096, 4096, 1808, 0}));
    EXPECT_SAME_TEXT(a.body, body);

    // An empty chunked body is only the closing chunk.
    const Written empty = writeAnswer([](XCHttpResponse& r) { ASSERT_TRUE(r.writeHeader(200, 0x2)); });
    EXPECT_EQ(empty.finishResult, 1);
    EXPECT_EQ(onlyAnswer(empty).chunkSizes, (std::vector<size_t>{0}));
}

TEST(HttpResponse, DeflatedBody) {
    for (const size_t size : {size_t(0), size_t(10), size_t(100000)}) {
        const std::string body = randomText(size, 3);
        // The same deflated body in two framings: 0x5 is deflate with no-cache and ends with the
        // connection, 0x104 is deflate in chunks.
        for (const int flags : {0x5, 0x104}) {
            const Written w = writeAnswer([&](XCHttpResponse& r) {
                ASSERT_TRUE(r.writeHeader(200, flags));
                // For size 0 this loop writes nothing, yet the client must still get a complete
                // zlib stream that inflates to empty text, so the stream has to be ended even when
                // no body byte came.
                for (size_t pos = 0; pos < body.size(); pos += 3000)
                    ASSERT_TRUE(r.write(body.data() + pos,
                                        static_cast<int>(std::min<size_t>(3000, body.size() - pos))));
            });
            const httptest::Answer a = onlyAnswer(w);
            EXPECT_EQ(a.header("Content-Encoding"), "deflate");
            EXPECT_EQ(a.count("Content-Length"), 0);
            std::string inflated;
            EXPECT_TRUE(httptest::inflateZlib(a.body, inflated)) << size << " " << flags;
            EXPECT_EQ(inflated, body) << size << " " << flags;
            if (flags == 0x104) {
                // Kept for a further request, so framed by chunks.
                EXPECT_EQ(w.finishResult, 1);
                EXPECT_EQ(a.header("Transfer-Encoding"), "chunked");
                EXPECT_TRUE(a.complete);
                // Leaves out the last two sizes: the closing 0 and the data chunk before it, which
                // may be short. Adding 2 on the left avoids the wrap that subtracting from an
                // unsigned size would give for a list of one.
                for (size_t i = 0; i + 2 < a.chunkSizes.size(); ++i)
                    EXPECT_EQ(a.chunkSizes[i], 2048u);
            } else {
                // Its end is the end of the connection.
                EXPECT_EQ(w.finishResult, 0);
                EXPECT_EQ(a.count("Transfer-Encoding"), 0);
                EXPECT_EQ(a.header("Cache-control"), "no-cache");
            }
        }
    }
}

// The head is held back to leave with the first body bytes: a body past the
// joined-send limit follows it intact, a head whose answer is never
// finished still reaches the client when the writer goes, and a multipart
// stream's head is there before its first part is written.
TEST(HttpResponse, HeldHeadLeavesWithTheBodyOrWhenTheWriterGoes) {
    // More than three times the limit and 5 bytes over, so the body cannot leave joined with its
    // head in one send and does not end on a multiple of the limit.
    const std::string large = randomText(3 * XCHttpResponse::kJoinedSendLimit + 5, 4);
    const Written w = writeAnswer([&](XCHttpResponse& r) {
        ASSERT_TRUE(r.writeHeader(200, 0x8, static_cast<int>(large.size())));
        EXPECT_TRUE(r.write(large.data(), static_cast<int>(large.size())));
    });
    EXPECT_EQ(w.finishResult, 1);
    EXPECT_SAME_TEXT(onlyAnswer(w).body, large);

    {
        XCSocket serverEnd;
        XCSocket clientEnd;
        ASSERT_TRUE(httptest::openPair(serverEnd, clientEnd));
        {
            // No finish is called here on purpose. The end of this block is the last chance for
            // the held head to go out, and it comes before the socket is closed.
            XCHttpResponse response(serverEnd);
            ASSERT_TRUE(response.writeHeader(404, 0));
        }
        serverEnd.close();
        const std::vector<httptest::Answer> answers =
            httptest::parseAnswers(httptest::readUntilClosed(clientEnd.getHandle(), 5000));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].statusLine, "HTTP/1.1 404 Not Found");
        EXPECT_TRUE(answers[0].complete);
    }

    XCSocket serverEnd;
    XCSocket clientEnd;
    ASSERT_TRUE(httptest::openPair(serverEnd, clientEnd));
    // This writer stays alive to the end of the test with no part begun and no finish, so the
    // bytes read below can only have been sent by writeHeader itself.
    XCHttpResponse response(serverEnd);
    ASSERT_TRUE(response.writeHeader(200, 0x201));
    std::string head;
    char piece[512];
    // The head may arrive in several pieces, so it is gathered until its blank line is there. A
    // time-out or a closed connection gives no positive count and ends the test instead of looping
    // on.
    while (head.find("\r\n\r\n") == std::string::npos) {
        const int n = clientEnd.receive(piece, sizeof piece, 5000);
        ASSERT_GT(n, 0) << "the multipart head did not come before its first part: " << head;
        head.append(piece, static_cast<size_t>(n));
    }
    EXPECT_EQ(head.compare(0, 15, "HTTP/1.1 200 OK"), 0) << head;
    EXPECT_NE(head.find("multipart/mixed"), std::string::npos) << head;
}

TEST(HttpResponse, MultipartStreamClosesTheConnection) {
    const Written w = writeAnswer([](XCHttpResponse& r) {
        r.setContentType(XCString("text/xml"));
        ASSERT_TRUE(r.writeHeader(200, 0x201));
        // A part begun with 0 carries no Content-Length, one begun with 7 does; the expected body
        // shows both forms.
        ASSERT_TRUE(r.beginMultipartPart(0));
        ASSERT_TRUE(r.writeText("<taskBlock/>"));
        ASSERT_TRUE(r.beginMultipartPart(7));
        // The second argument limits the bytes taken: 7 of the 8 in "<r>T</r>", so the closing ">"
        // is missing in the expected body and the part still fits its stated length.
        ASSERT_TRUE(r.writeText("<r>T</r>", 7));
        EXPECT_TRUE(r.endMultipart());
    });
    // The closing boundary ends the parts but not the HTTP body, which has neither length nor
    // chunks, so the connection has to end.
    EXPECT_EQ(w.finishResult, 0);
    const httptest::Answer a = onlyAnswer(w);
    EXPECT_EQ(a.count("Content-Length"), 0);
    // Counts lines of the answer's own head only: the second part's Content-Length stands in the
    // body and the count above is still 0. Of the two type lines, the one read first is the
    // multipart type.
    EXPECT_EQ(a.count("Content-type"), 2);
    EXPECT_EQ(a.header("Content-type"), "multipart/mixed; boundary=simple boundary");
    EXPECT_EQ(a.body, "\r\n--simple boundary\r\nContent-type: text/xml\r\n\r\n<taskBlock/>"
                      "\r\n--simple boundary\r\nContent-type: text/xml\r\nContent-Length: 7\r\n\r\n<r>T</r"
                      "\r\n--simple boundary--");
}

TEST(HttpResponse, LengthThatDoesNotMatchTheBodyClosesTheConnection) {
    // The rows with 0x8 announce 5 bytes and then write 5, 4 or 6; flags 0 announce an empty body.
    // Any difference must give 0, because on a kept connection the client would take the next
    // answer's bytes for this body, or the surplus for the next answer.
    const struct {
        int flags;
        const char* body;
        int result;
    } cases[] = {
        {0x8, "12345", 1}, {0x8, "1234", 0}, {0x8, "123456", 0}, {0x0, "", 1}, {0x0, "x", 0},
    };
    for (const auto& c : cases) {
        const Written w = writeAnswer([&](XCHttpResponse& r) {
            if (c.flags & 0x8)
                ASSERT_TRUE(r.writeHeader(200, c.flags, 5));
            else
                ASSERT_TRUE(r.writeHeader(200, c.flags));
            // The result is left unchecked on purpose: what counts here is what finish makes of
            // the mismatch.
            r.writeText(c.body);
        });
        EXPECT_EQ(w.finishResult, c.result) << c.flags << " " << c.body;
    }
}

// What each client is sent: an HTTP/1.0 client never gets chunks and keeps
// its connection only after an answer with a length that it asked to keep;
// a client that asked for close, and every 400 and 413, get "Connection:
// close" and a finish that ends the connection. Plain HTTP/1.1 is as before.
TEST(HttpResponse, ConnectionAndFramingFollowTheClient) {
    // 9000 bytes are more than two buffers of 4096, so a chunked answer needs several chunks. The
    // text holds no null character, so it passes whole through c_str below.
    const std::string text = randomText(9000, 7);
    // The expected result hangs on client, status and flags together. Flags 0x3 give an HTTP/1.1
    // client chunks and keep the connection; an HTTP/1.0 client gets the same body without chunks,
    // ended by the close, even when it asked for keep-alive. A 204 can be kept for that client, as
    // its length of 0 is stated.
    const struct {
        XCSocket::ClientFraming client;
        int status;
        int flags;
        const char* connection;
        bool chunked;
        int finish;
    } cases[] = {
        {XCSocket::ClientHttp11, 200, 0x3, "keep-alive", true, 1},
        {XCSocket::ClientHttp11, 200, 0x8, "keep-alive", false, 1},
        {XCSocket::ClientHttp11, 200, 0x105, "keep-alive", true, 1},
        {XCSocket::ClientHttp11, 204, 0, "keep-alive", false, 1},
        {XCSocket::ClientHttp11, 400, 0, "close", false, 0},
        {XCSocket::ClientHttp11, 413, 0, "close", false, 0},
        {XCSocket::ClientHttp11Close, 200, 0x8, "close", false, 0},
        {XCSocket::ClientHttp11Close, 200, 0x3, "close", true, 0},
        {XCSocket::ClientHttp10, 200, 0x3, "close", false, 0},
        {XCSocket::ClientHttp10, 200, 0x8, "close", false, 0},
        {XCSocket::ClientHttp10, 200, 0x105, "close", false, 0},
        {XCSocket::ClientHttp10KeepAlive, 200, 0x8, "keep-alive", false, 1},
        {XCSocket::ClientHttp10KeepAlive, 204, 0, "keep-alive", false, 1},
        {XCSocket::ClientHttp10KeepAlive, 200, 0x3, "close", false, 0},
        {XCSocket::ClientHttp10KeepAlive, 200, 0x105, "close", false, 0},
        {XCSocket::ClientHttp10KeepAlive, 400, 0, "close", false, 0},
    };
    for (const auto& c : cases) {
        const std::string what =
            std::to_string(c.client) + "/" + std::to_string(c.status) + "/" + std::to_string(c.flags);
        XCSocket serverEnd;
        XCSocket clientEnd;
        ASSERT_TRUE(httptest::openPair(serverEnd, clientEnd));
        // Has to come before the head is written, since the Connection line and the choice of
        // chunks depend on it.
        serverEnd.setClientFraming(c.client);
        int finish = -1;
        {
            XCHttpResponse response(serverEnd);
            if (c.flags & 0x8)
                ASSERT_TRUE(response.writeHeader(c.status, c.flags, static_cast<int>(text.size()))) << what;
            else
                ASSERT_TRUE(response.writeHeader(c.status, c.flags)) << what;
            if (c.flags != 0) {
                ASSERT_TRUE(response.writeString(XCString(text.c_str()))) << what;
            }
            finish = response.finish();
        }
        EXPECT_EQ(finish, c.finish) << what;
        // The socket must say the same as finish: it closes after the answer exactly when finish
        // gave 0.
        EXPECT_EQ(serverEnd.closesAfterAnswer(), c.finish == 0) << what;
        serverEnd.close();
        const std::string bytes = httptest::readUntilClosed(clientEnd.getHandle(), 5000);
        const std::vector<httptest::Answer> answers = httptest::parseAnswers(bytes);
        ASSERT_EQ(answers.size(), 1u) << what << "\n" << bytes;
        const httptest::Answer& a = answers[0];
        EXPECT_EQ(a.header("Connection"), c.connection) << what;
        EXPECT_EQ(a.count("Transfer-Encoding"), c.chunked ? 1 : 0) << what;
        EXPECT_EQ(a.chunkSizes.empty(), !c.chunked) << what;
        std::string body = a.body;
        // Both rows kinds with 0x4 are inflated first, so that one comparison below serves
        // deflated and plain bodies alike.
        if (c.flags & 0x4) {
            std::string inflated;
            ASSERT_TRUE(httptest::inflateZlib(a.body, inflated)) << what;
            body = inflated;
        }
        // An error head without a body of its own carries its reason line.
        XCString phrase;
        httpReasonPhrase(c.status, phrase);
        // Three cases: with flags the text written, without flags the reason line for a status of
        // 400 or more (for 400 "Bad Request" and a line feed), else nothing.
        EXPECT_EQ(body, c.flags != 0      ? text
                        : c.status >= 400 ? std::string(phrase.data()) + "\n"
                                          : std::string())
            << what;
    }
}

// An error answer says in one line of plain text what went wrong: the
// reason given (control characters made spaces), else the status's phrase;
// the answer to a HEAD has no body at all.
TEST(HttpResponse, ErrorAnswersCarryTheirReasonLine) {
    // In the first row the carriage return and the line feed each become one blank, so "a" and "b"
    // end up two blanks apart. The empty reason falls back to the status's phrase, and the last
    // row's reason is not passed on at all.
    const struct {
        int status;
        int flags;
        const char* reason;
        const char* body;
    } cases[] = {
        {404, 0, "No device has the id 'a\r\nb'", "No device has the id 'a  b'\n"},
        {400, 0, "", "Bad Request\n"},
        {501, XCHttpResponse::FlagNoBody, "ignored", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const Written w = writeAnswer([&](XCHttpResponse& r) {
            if (c.flags == 0)
                EXPECT_TRUE(r.writeErrorAnswer(c.status, XCString(c.reason)));
            else
                EXPECT_TRUE(r.writeHeader(c.status, c.flags));
        });
        const httptest::Answer a = onlyAnswer(w);
        EXPECT_SAME_TEXT(a.body, c.body);
        // The length counts the line feed added after the reason, and a head without a body still
        // states a length of 0.
        EXPECT_EQ(a.header("Content-Length"), std::to_string(std::strlen(c.body)));
        EXPECT_EQ(a.header("Content-type"), c.flags == 0 ? "text/plain; charset=utf-8" : "");
    }
}

// A head nothing of which has gone, in any framing, gives way to a refusal:
// the client reads the refusal alone. Once a body byte was written, or the
// head went with a multipart stream, it stays and nothing changes.
TEST(HttpResponse, AHeadNothingOfWhichHasGoneGivesWayToARefusal) {
    const struct {
        int flags;
        bool body;
        bool withdrawn;
    } cases[] = {
        {0x3, false, true}, {0x5, false, true}, {0x105, false, true},  {0x8, false, true},
        {0x3, true, false}, {0x5, true, false}, {0x201, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + (c.body ? " after a body byte" : ""));
        const Written w = writeAnswer([&](XCHttpResponse& r) {
            // The length of 1 matters to the 0x8 row; the body written below is that one byte.
            ASSERT_TRUE(r.writeHeader(200, c.flags, 1));
            if (c.body) {
                ASSERT_TRUE(r.writeText("x"));
            }
            EXPECT_EQ(c.withdrawn, r.withdrawHead());
            if (c.withdrawn) {
                // After a successful withdrawal the writer takes a new head, where a second one
                // would otherwise throw.
                EXPECT_TRUE(r.writeErrorAnswer(503, XCString("No room")));
            }
        });
        const std::vector<httptest::Answer> answers = httptest::parseAnswers(w.bytes);
        ASSERT_FALSE(answers.empty()) << w.bytes;
        if (c.withdrawn) {
            // Exactly one answer proves that no part of the first head had reached the client.
            ASSERT_EQ(1u, answers.size()) << w.bytes;
            EXPECT_EQ("HTTP/1.1 503 Service Unavailable", answers[0].statusLine);
            EXPECT_EQ("No room\n", answers[0].body);
            // The refusal brings its own framing, so the connection is kept even in the 0x5 row,
            // whose own answer would have ended it.
            EXPECT_EQ(1, w.finishResult);
        } else {
            EXPECT_EQ("HTTP/1.1 200 OK", answers[0].statusLine);
        }
    }
}

TEST(HttpResponse, SecondHeadThrows) {
    // One row for each framing: none, chunks, deflate, length and multipart. A second head is an
    // error of the caller and throws, unlike a head refused for its values, which returns false.
    for (const int flags : {0x0, 0x2, 0x4, 0x8, 0x200}) {
        writeAnswer([&](XCHttpResponse& r) {
            ASSERT_TRUE(r.writeHeader(200, flags, 0));
            EXPECT_THROW(r.writeHeader(200, 0), StdRuntimeException) << flags;
        });
    }
}

TEST(HttpResponse, WritesAfterThePeerHasGoneFail) {
    XCSocket serverEnd;
    XCSocket clientEnd;
    ASSERT_TRUE(httptest::openPair(serverEnd, clientEnd));
    XCHttpResponse r(serverEnd);
    ASSERT_TRUE(r.writeHeader(200, 0x2));
    clientEnd.close();
    // A block as large as the chunk buffer, so that a write cannot just rest in the buffer and has
    // to reach the socket, where the failure shows.
    const std::string block(4096, 'x');
    bool failed = false;
    // The first sends may still be taken by the system; the peer's reset
    // makes a later one fail.
    for (int i = 0; i < 200 && !failed; ++i)
        failed = !r.write(block.data(), static_cast<int>(block.size()));
    EXPECT_TRUE(failed);
    // Once a write has failed the body cannot be completed, so finish must not offer the
    // connection for another request.
    EXPECT_EQ(r.finish(), 0);
}

TEST(HttpResponse, TextsAndXml) {
    XmlDocument doc;
    XmlNode* e = doc.createRoot(L"e");
    // Set before "a", yet the expected output has "a" first: attributes are not written in the
    // order they were set. The child and the text below do come out in the order they were added.
    e->setAttribute(L"b", L"2");
    e->setAttribute(L"a", L"say \"hi\" & <go>");
    e->addChild(L"c");
    e->setText(L"x&y");
    const Written w = writeAnswer([&](XCHttpResponse& r) {
        ASSERT_TRUE(r.writeHeader(200, 0x2));
        EXPECT_TRUE(r.writeXmlDocument(&doc, true));
        // A single node is written without the XML declaration that the document above was given.
        EXPECT_TRUE(r.writeXmlNode(e->findNode(L"c")));
        // Wide text goes out as UTF-8: the first letter takes two bytes (C3 A9), the euro sign
        // three (E2 82 AC).
        EXPECT_TRUE(r.writeWideText(L"|\u00e9\u20ac"));
        EXPECT_TRUE(r.writeString(XCString("|s")));
        EXPECT_TRUE(r.writeText("|t and more", 2));
        // An empty document and null pointers must give false and add nothing to the body under
        // way; the expected body ends with the "|t" written just before.
        XmlDocument empty;
        EXPECT_FALSE(r.writeXmlDocument(&empty, true));
        EXPECT_FALSE(r.writeXmlDocument(nullptr, true));
        EXPECT_FALSE(r.writeXmlNode(nullptr));
    });
    EXPECT_EQ(onlyAnswer(w).body, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                  "<e a=\"say &quot;hi&quot; &amp; &lt;go&gt;\" b=\"2\"><c></c>x&amp;y</e>"
                                  "<c></c>|\xC3\xA9\xE2\x82\xAC|s|t");
}

TEST(HttpResponse, ReasonPhrases) {
    // The rows pin the exact wording, capitals included, and the last four show that a status
    // without a phrase gets the common fallback text instead of an empty one.
    const struct {
        int status;
        const char* phrase;
    } cases[] = {
        {100, "Continue"},
        {203, "Non-Authoritative Information"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {408, "Request Time-out"},
        {413, "Request Entity Too Large"},
        {416, "Requested range not satisfiable"},
        {431, "Request Header Fields Too Large"},
        {505, "HTTP Version not supported"},
        {299, "Unknown response code"},
        {306, "Unknown response code"},
        {418, "Unknown response code"},
        {0, "Unknown response code"},
    };
    for (const auto& c : cases) {
        XCString phrase;
        httpReasonPhrase(c.status, phrase);
        EXPECT_STREQ(phrase.data(), c.phrase) << c.status;
    }
    // Counts the statuses from 0 to 999 that have a phrase of their own. The fixed total notices a
    // phrase added or lost outside the rows above, so it has to change together with the table.
    int listed = 0;
    for (int status = 0; status < 1000; ++status) {
        XCString phrase;
        httpReasonPhrase(status, phrase);
        listed += phrase.equals("Unknown response code") ? 0 : 1;
    }
    EXPECT_EQ(listed, 41);
}

} // namespace
