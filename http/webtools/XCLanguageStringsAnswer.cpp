/*
 * Looks up texts in a binary language table and streams them to the client as XML or JSON.
 * StcTable opens a table and checks its index, LanguageStringsWriter holds the two output forms
 * and the response header, and writeLanguageStringsAnswer drives both. Whatever can change the
 * status is settled before LanguageStringsWriter::begin sends the 200 header; after that, a text
 * that cannot be read is left out. The tables stay open while the answer is written, because only
 * the index is held in memory and each text is read at its turn.
 */
#include "http/webtools/XCLanguageStringsAnswer.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/codec/Crc16Modbus.h"
#include "foundation/sys/ProgramDirectories.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlEscape.h"
#include "http/server/XCProcessHttpRequest.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/webtools/XCWebToolsJsonWriter.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "platform/XCHostPath.h"

namespace {

// Where a text lies: the offset counts from the start of the file, the length is in bytes and at
// most 65535.
struct StcEntry {
    uint32_t offset;
    uint16_t length;
};

// One opened language table: its descriptor, file time and index.
class StcTable {
public:
    StcTable() = default;
    ~StcTable() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The object owns its descriptor; a copy would close it a second time.
    StcTable(const StcTable&) = delete;
    StcTable& operator=(const StcTable&) = delete;

    // A failed open leaves m_fd at -1, so the same object can then try another path, as is done
    // for the English table. Call it again only after a failure, since an earlier descriptor is
    // not closed here.
    bool open(const std::string& systemPath) {
        m_fd = ::open(XCHostPath::map(systemPath).c_str(), O_RDONLY | O_CLOEXEC);
        return m_fd >= 0;
    }
    bool stat(struct stat& st) const { return ::fstat(m_fd, &st) == 0; }

    // Reads the count and the entries, checking the stored CRC. False for a
    // count of 0, a short index or a wrong check value.
    bool readIndex() {
        uint8_t head[2];
        if (!readAt(0, head, 2))
            return false;
        // The count is stored high byte first: bytes 01 02 give 258 entries, and the index then
        // takes 2 + 8 * 258 + 2 = 2068 bytes.
        const uint32_t count = (uint32_t(head[0]) << 8) | head[1];
        if (count == 0)
            return false;
        std::vector<uint8_t> index(2 + 8 * size_t(count) + 2);
        if (!readAt(0, index.data(), index.size()))
            return false;
        // The check covers the count and the entries. Its stored value has the low byte first,
        // unlike the other numbers of the index.
        const uint16_t crc = crc16Modbus(index.data(), index.size() - 2);
        const uint16_t stored = uint16_t(index[index.size() - 2] | (index[index.size() - 1] << 8));
        if (crc != stored)
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            // Eight bytes an entry: two of id, four of offset and two of length.
            const uint8_t* e = &index[2 + 8 * size_t(i)];
            const int id = (e[0] << 8) | e[1];
            const uint32_t offset =
                (uint32_t(e[2]) << 24) | (uint32_t(e[3]) << 16) | (uint32_t(e[4]) << 8) | e[5];
            const uint16_t length = uint16_t((e[6] << 8) | e[7]);
            m_order.push_back(id);
            m_index.emplace(id, StcEntry{offset, length}); // the first entry of an id stays
            // m_order and m_orderEntries run in parallel in file order and keep repeated ids, each
            // with its own entry, while m_index holds one entry an id.
            m_orderEntries.push_back(StcEntry{offset, length});
        }
        return true;
    }

    // The text of an entry; false when it does not read in full.
    bool readText(const StcEntry& entry, std::string& out) const {
        out.assign(entry.length, '\0');
        // An empty text succeeds without a read, so its offset does not matter.
        return entry.length == 0 || readAt(entry.offset, &out[0], entry.length);
    }

    const std::map<int, StcEntry>& index() const { return m_index; }
    const std::vector<int>& order() const { return m_order; }
    const std::vector<StcEntry>& orderEntries() const { return m_orderEntries; }

private:
    bool readAt(uint64_t offset, void* bytes, size_t length) const {
        size_t done = 0;
        // pread may deliver less than asked, so the rest is requested until the length is
        // complete. An end of file counts as a failure like an error does. The offset is passed
        // with each call, so no file position is shared between reads.
        while (done < length) {
            const ssize_t n = ::pread(m_fd, static_cast<char*>(bytes) + done, length - done,
                                      static_cast<off_t>(offset + done));
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    int m_fd = -1;
    std::map<int, StcEntry> m_index;
    std::vector<int> m_order;
    std::vector<StcEntry> m_orderEntries;
};

std::string stcTablePath(const XCWString& code) {
    XCString dir;
    wideToUtf8(dir, getShareDirectory());
    XCString utf8Code;
    wideToUtf8(utf8Code, code);
    return std::string(dir.data()) + "lng/telvaro." + utf8Code.data() + ".stc";
}

// Writes the answer in one of the two forms.
class LanguageStringsWriter {
public:
    LanguageStringsWriter(XCProcessHttpRequest& request, bool json) : m_request(request), m_json(json) {}

    // Ends an answer that carries no strings. For 0 and 1 no header is written here; the error
    // codes go out with a header without body flags.
    int end(int status) {
        XCHttpResponse* response = m_request.getResponse();
        // A 304 stands for the strings answer: it says what that answer
        // says, its Last-Modified included.
        if (status == 304)
            response->writeHeader(status, bodyFlags() | XCHttpResponse::FlagLastModified, &m_modified);
        else if (status != 1 && status != 0)
            response->writeHeader(status, 0);
        return m_request.finish();
    }
    // The table's time, which the answer's Last-Modified gives and an
    // If-Modified-Since of the client is compared with.
    void setModified(const XCDateTime& modified) { m_modified = modified; }
    // Sends the 200 header, so setModified has to come first for the table's time to reach the
    // client, and no other status can follow.
    void begin() {
        XCHttpResponse* response = m_request.getResponse();
        response->writeHeader(200, bodyFlags() | XCHttpResponse::FlagLastModified, &m_modified);
        if (!m_json)
            response->writeText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    }
    void beginStrings(const XCWString& code) {
        XCString utf8;
        wideToUtf8(utf8, code);
        if (m_json) {
            std::string escaped;
            XCWebToolsJsonWriter::escapeJson(escaped, utf8.data());
            text("{\"languageCode\": \"" + escaped + "\",\"strings\": [");
        } else {
            text("<languageStrings>");
            if (utf8.length() > 0)
                text("<languageCode>" + xml(utf8.data()) + "</languageCode>");
            text("<strings>");
        }
    }
    // The id goes out unescaped because stringIdText makes it from plain ASCII characters. An
    // empty value gives no "text" element in XML but an empty "text" member in JSON.
    void writeString(const std::string& id, const std::string& value, bool first) {
        if (m_json) {
            std::string escaped;
            XCWebToolsJsonWriter::escapeJson(escaped, value.c_str());
            text(std::string(first ? "" : ",") + "{\"id\": \"" + id + "\",\"text\": \"" + escaped + "\"}");
        } else {
            std::string element = "<string><id>" + id + "</id>";
            if (!value.empty())
                element += "<text>" + xml(value) + "</text>";
            text(element + "</string>");
        }
    }
    int endStrings() {
        text(m_json ? "]}" : "</strings></languageStrings>");
        return m_request.getResponse()->finish();
    }
    int finishEmpty() {
        if (m_json)
            text("{}");
        return m_request.getResponse()->finish();
    }

private:
    // The framing of the strings: deflated for a client that takes it.
    int bodyFlags() const {
        return m_request.getRequestHeader()->acceptsDeflate() ? XCHttpResponse::FlagDeflate
                                                              : XCHttpResponse::FlagChunked;
    }
    void text(const std::string& t) {
        m_request.getResponse()->writeText(t.data(), static_cast<int>(t.size()));
    }
    static std::string xml(const std::string& in) {
        XCString out;
        escapeXmlUtf8(out, XCString(in.c_str()));
        return out.data();
    }

    XCProcessHttpRequest& m_request;
    bool m_json;
    XCDateTime m_modified;
};

// Pads to five digits: 7 becomes "IDS_00007". Ids come from two bytes, so the largest,
// "IDS_65535", fits the buffer easily.
std::string stringIdText(int id) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "IDS_%05d", id);
    return buffer;
}

int writeLanguageStringsAnswer(XCProcessHttpRequest& request, bool json, XCWString& code,
                               const std::set<int>& ids) {
    if (!request.isBound())
        return 0;
    LanguageStringsWriter out(request, json);
    if (!request.requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM"))
        return out.end(1);
    // This must precede stcTablePath, which puts the code into a file name as it is.
    if (!isPlainLanguageCode(code))
        return out.end(400);
    StcTable table;
    if (!table.open(stcTablePath(code))) {
        if (!table.open(stcTablePath(XCWString(L"en"))))
            return out.end(404);
        // Besides naming the language in the answer, this makes the test for "en" below skip the
        // fallback, as the table in use is the English one already.
        code = XCWString(L"en");
    }
    // The time is taken from the open descriptor, so it belongs to the file whose texts are read
    // even if the path is replaced meanwhile.
    struct stat st;
    if (!table.stat(st))
        return out.end(404);
    XCDateTime fileTime;
    fileTime.fromUnixTime(static_cast<double>(st.st_mtime));
    out.setModified(fileTime);
    const XCHttpRequestHeader* head = request.getRequestHeader();
    // The times are compared for equality, not order, so a table replaced by an older file is sent
    // again. An unchanged table is answered without reading its index.
    if (head->hasIfModifiedSince() && fileTime == head->getIfModifiedSince())
        return out.end(304);
    // A damaged index can still become a 404 here, before begin() has sent anything.
    if (!table.readIndex())
        return out.end(404);

    StcTable english;
    bool fallback = false;
    // The fallback is optional: if the English table does not open or its index fails the check,
    // the requested table answers alone.
    if (!code.equals(L"en")) {
        struct stat englishStat;
        fallback =
            english.open(stcTablePath(XCWString(L"en"))) && english.stat(englishStat) && english.readIndex();
    }
    out.begin();
    out.beginStrings(code);
    bool first = true;
    std::string value;
    if (!fallback) {
        // Without a fallback the texts come in ascending id order, each id once, because the map
        // is walked.
        for (const auto& entry : table.index()) {
            if (!ids.empty() && ids.count(entry.first) == 0)
                continue;
            if (!table.readText(entry.second, value))
                continue;
            out.writeString(stringIdText(entry.first), value, first);
            first = false;
        }
    } else {
        // With a fallback the English table decides which ids appear and in what order; an id
        // found only in the requested table is not written.
        const std::vector<int>& order = english.order();
        for (size_t i = 0; i < order.size(); ++i) {
            const int id = order[i];
            if (!ids.empty() && ids.count(id) == 0)
                continue;
            const auto own = table.index().find(id);
            // The table's own text counts only if it is not empty, reads in full and is not a
            // single blank. For an own text of " " the English one is read into the same variable
            // and replaces it.
            bool have = own != table.index().end() && own->second.length > 0 &&
                        table.readText(own->second, value) && value != " ";
            // The entry is taken by position, not by id, so a repeated English id gets the text of
            // its own place. Skipping leaves "first" alone, which keeps the JSON commas right.
            if (!have && !english.readText(english.orderEntries()[i], value))
                continue;
            out.writeString(stringIdText(id), value, first);
            first = false;
        }
    }
    return out.endStrings();
}

} // namespace

// With no dot or slash among the accepted characters, the code stays one piece of a file name and
// cannot lead to another folder.
bool isPlainLanguageCode(const XCWString& code) {
    const int32_t n = code.length();
    if (n < 1 || n > 15)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        const wchar_t c = code.data()[i];
        const bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                        c == L'_' || c == L'-';
        if (!ok)
            return false;
    }
    return true;
}

int writeLanguageStringsXml(XCProcessHttpRequest& request, XCWString& languageCode,
                            const std::set<int>& ids) {
    return writeLanguageStringsAnswer(request, false, languageCode, ids);
}

int writeLanguageStringsJson(XCProcessHttpRequest& request, XCWString& languageCode,
                             const std::set<int>& ids) {
    return writeLanguageStringsAnswer(request, true, languageCode, ids);
}

// begin() already writes the XML declaration, so finishEmpty has nothing to add in this form.
int writeEmptyLanguageStringsXml(XCProcessHttpRequest& request) {
    if (!request.isBound())
        return 0;
    LanguageStringsWriter out(request, false);
    out.begin();
    return out.finishEmpty();
}

int writeEmptyLanguageStringsJson(XCProcessHttpRequest& request) {
    if (!request.isBound())
        return 0;
    LanguageStringsWriter out(request, true);
    out.begin();
    return out.finishEmpty();
}
