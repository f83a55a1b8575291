/*
 * Takes an HTTP request from its body bytes to its finished answer: prepare receives the body,
 * then bindRequest authenticates the user, splits the query into m_uriParams and chooses help or
 * JSON mode. The require and find helpers then decide what the user may see. When they fail they
 * have in most cases put the refusal into the response and hand its outcome back through a result
 * argument. Elements are written through writeRawBytes, which sends them straight to the response
 * or, in JSON mode, through the converter in m_json. That converter holds back text until finish
 * runs, so an answer has to end there. Error answers bypass it and go to the response directly.
 */
#include "http/server/XCProcessHttpRequest.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <memory>
#include <vector>

#include "events/system/SystemEvent.h"
#include "events/system/XCSystemEventsServer.h"
#include "drivers/framework/XCCommSystem.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/json/XmlToJson.h"
#include "foundation/json/XmlToJsonStream.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/XCParkedAnswer.h"
#include "http/server/XCQueryPeriod.h"
#include "http/server/XCSecurityResourceKinds.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "http/wire/XCHttpResponse.h"
#include "http/wire/XCMd5.h"
#include "http/wire/XCSocket.h"

namespace {

bool textBeginsWith(const XCString& text, const char* prefix) {
    return std::strncmp(text.data(), prefix, std::strlen(prefix)) == 0;
}

// Null counts as a text without any prefix, since wcsncmp may not be given a null pointer.
bool beginsWithW(const wchar_t* text, const wchar_t* prefix) {
    return text != nullptr && std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0;
}

// Null gives an empty text, so callers can pass the data() of any wide text without a test of
// their own.
XCString toUtf8(const wchar_t* text) {
    XCString out;
    if (text != nullptr)
        wideToUtf8(out, XCWString(text));
    return out;
}

// The texts of a null-ended list of wide texts.
std::vector<const wchar_t*> collectTexts(va_list args) {
    std::vector<const wchar_t*> texts;
    // The list has to end with a null pointer of full pointer size: a bare 0 travels through the
    // variable arguments as an int and need not be read back as null. The pointers are kept as
    // they are and the characters are not copied, so the texts must outlive the vector.
    for (const wchar_t* text = va_arg(args, const wchar_t*); text != nullptr;
         text = va_arg(args, const wchar_t*))
        texts.push_back(text);
    return texts;
}

// False when the file cannot be opened or a read fails; after a failed read the vector still holds
// the part read before it, so its content counts only on true.
bool readWholeFile(const wchar_t* fileName, std::vector<char>& bytes) {
    if (fileName == nullptr)
        return false;
    FILE* file = fopenW(XCWString(fileName), XCWString(L"rb"));
    if (file == nullptr)
        return false;
    bytes.clear();
    char buffer[0x8000];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, file);
        bytes.insert(bytes.end(), buffer, buffer + n);
        // A short read means the end of the file or an error, and ferror tells which. A file of
        // exactly 65536 bytes takes three reads: two full ones of 32768 and a third that returns 0
        // and ends the loop.
        if (n < sizeof buffer) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

// The name of the child tells the reader of the answer how to take the text: a text beginning with
// IDS_ goes into textId, any other into textStr.
void appendTextChildren(XmlNode* parent, const std::vector<const wchar_t*>& texts) {
    for (const wchar_t* text : texts)
        parent->addChild(beginsWithW(text, L"IDS_") ? L"textId" : L"textStr")->setText(text);
}

// A picture of the answers as base64 through the engine; none without one.
bool loadServiceImage(XCString& out, const XCWString& fileName) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    return hooks != nullptr && hooks->loadImageAsBase64(out, fileName);
}

// Whether the request's user holds the right (kind, id), as hasRight tells
// it but for every kind: the device kinds included, which seesDevice asks.
bool rightGranted(const XCHttpRequestHeader* head, const XCHttpRequestUser* user, const char* bodyDigest,
                  int kind, const wchar_t* id) {
    if (head == nullptr)
        return false;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks == nullptr)
        return false;
    // This comes before the test of isSecurityEnabled, so the edition is checked by the engine
    // even while access control is off.
    if (kind == XCSecurityResourceKinds::KindEdition)
        return hooks->checkResourceAccess(kind, id, *head, bodyDigest);
    // With access control off every other kind is granted, even to a request without a user. With
    // it on, a request without a user holds nothing.
    if (!hooks->isSecurityEnabled())
        return true;
    return user != nullptr && user->grants(kind, id);
}

// The right that lets a user see a device, asked of the device's id or
// name: kind 10 with the text after "R$EVE" and its separator (an events
// variables device), kind 15 with the text after "R$PKC" and its separator
// (a parking counter), kind 2 with the whole text for any other. rightId
// points into text.
int sightRightOf(const XCWString& text, const wchar_t*& rightId) {
    // A null text is read as an empty one, which falls through to the plain device kind with an
    // empty right id.
    const wchar_t* id = text.data() != nullptr ? text.data() : L"";
    // The prefix and the one separator behind it.
    const wchar_t* behindPrefix = std::wcslen(id) > 6 ? id + 6 : L"";
    // "R$EVE.Main" has 10 characters, so behindPrefix starts at the seventh and the right asked is
    // "Main" of the event variables. The separator may be any character. "R$EVE" alone asks for an
    // empty right id.
    if (beginsWithW(id, L"R$EVE")) {
        rightId = behindPrefix;
        return XCSecurityResourceKinds::KindEventVariables;
    }
    if (beginsWithW(id, L"R$PKC")) {
        rightId = behindPrefix;
        return XCSecurityResourceKinds::KindParkingCounter;
    }
    rightId = id;
    return XCSecurityResourceKinds::KindDevice;
}

// Access control is on; without an engine nothing is granted, so it counts
// as on.
bool isServiceSecurityEnabled() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    return hooks == nullptr || hooks->isSecurityEnabled();
}

// An id as an unknown-device answer names it: "(empty)" for an empty one.
XCWString shownId(const XCWString& id) {
    return id.isEmpty() ? XCWString(L"(empty)") : id;
}

} // namespace

// Everything before the first dot: "PLC1.Temp" gives "PLC1", and "PLC1.Temp.Max" gives "PLC1" too.
// An id without a dot is returned whole.
XCWString devicePartOfId(const XCWString& id) {
    const int32_t dot = id.find(L".");
    if (dot < 0)
        return id;
    XCWString out;
    out.assignLeft(id, dot);
    return out;
}

// The JSON text goes to the response in pieces of at least this many bytes.
struct XCProcessHttpRequest::JsonAnswer : XmlToJsonStream::Output {
    // The stream is given this object as its output and calls writeJson back, so it is declared
    // after the response and the pending text, which are then built before it and destroyed after
    // it.
    explicit JsonAnswer(XCHttpResponse& out) : response(out), stream(*this) {}
    // Collecting small pieces spares the response a write for every few characters: with 16000
    // bytes pending, 500 more make 16500, which go out as one write. Less than kPiece stays
    // pending until flush is called at the end of the answer.
    void writeJson(const char* bytes, size_t length) override {
        pending.append(bytes, length);
        if (pending.size() >= kPiece)
            flush();
    }
    void flush() {
        if (!pending.empty())
            response.write(pending.data(), static_cast<int>(pending.size()));
        pending.clear();
    }
    static const size_t kPiece = 16384;
    XCHttpResponse& response;
    std::string pending;
    XmlToJsonStream stream;
};

// The room and the count of a body's parse (takeBodyRoom).
struct XCProcessHttpRequest::BodyRoom {
    // The two are set apart because they do different work: room is claimed from the budget of the
    // answers for large bodies, held counts the bytes of a body of any size.
    XCAnswerMemory::Claim room;
    XCAnswerMemory::Hold held;
};

XCProcessHttpRequest::XCProcessHttpRequest()
    : m_head(nullptr), m_jsonMode(false), m_response(nullptr), m_body(nullptr), m_bodyLength(0),
      m_helpMode(false) {
    // A request without a body has the digest of zero bytes, so m_bodyDigest holds a complete
    // digest text before any request is bound.
    md5Hex(nullptr, 0, m_bodyDigest);
}

XCProcessHttpRequest::~XCProcessHttpRequest() {
    freeBody();
}

// Pointer and length are reset together, and free accepts null, so this may run again on an object
// without a body, as prepare and the destructor do.
void XCProcessHttpRequest::freeBody() {
    std::free(m_body);
    m_body = nullptr;
    m_bodyLength = 0;
}

bool XCProcessHttpRequest::takeBodyRoom(size_t bytes) {
    if (!m_bodyRoom)
        m_bodyRoom.reset(new BodyRoom);
    // What an earlier parse counted and claimed is given back before the new claim is judged;
    // otherwise one request would compete with its own former body for the room.
    m_bodyRoom->held.set(0);
    const int64_t wanted = static_cast<int64_t>(bytes);
    m_bodyRoom->room.set(0);
    // Bodies below kBodyRoomGate skip the claim, and with it any waiting for room, but are still
    // counted below. When the claim is refused, both the room and the count are left at zero.
    if (wanted >= kBodyRoomGate && !XCAnswerMemory::claimRoom(m_bodyRoom->room, wanted))
        return false;
    m_bodyRoom->held.set(bytes);
    return true;
}

// The BodyRoom object itself is kept, emptied, for the next takeBodyRoom of the same request.
void XCProcessHttpRequest::releaseBodyRoom() {
    if (!m_bodyRoom)
        return;
    m_bodyRoom->room.set(0);
    m_bodyRoom->held.set(0);
}

// Returns 200 once the request is bound, 413 for a body that is too long or finds no memory, and
// 400 for one that did not arrive whole. After 413 or 400 bindRequest has not run, so the user,
// the query parameters and the modes are not those of this request. The status is handed to the
// caller; nothing is written to the response here.
int XCProcessHttpRequest::prepare(XCHttpRequestHeader& head, XCHttpResponse& response, const XCString& path,
                                  XCSocket* socket) {
    m_response = &response;
    m_head = &head;
    m_path = path;
    freeBody();
    md5Hex(nullptr, 0, m_bodyDigest);

    const uint32_t length = head.getContentLength();
    if (length != 0) {
        // Judged on the declared length, before memory is taken or a byte is read.
        if (length > kMaxBodyLength)
            return 413;
        m_body = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (m_body == nullptr)
            return 413;
        uint32_t received = 0;
        // A receive may bring less than was asked for: of 5000 bytes the first may bring 4096 and
        // the next is asked for the 904 left. A closed or failed connection, a wait that runs out,
        // or a missing socket drops the part received and gives 400.
        while (received < length) {
            const int n =
                socket == nullptr
                    ? -1
                    : socket->receive(m_body + received, static_cast<int>(length - received), kBodyWaitMs);
            if (n <= 0) {
                freeBody();
                return 400;
            }
            received += static_cast<uint32_t>(n);
        }
        // The extra byte allocated above takes this end mark, so the body can be read as a C
        // string; m_bodyLength does not count it.
        m_body[length] = 0;
        m_bodyLength = static_cast<int>(length);
        // HTTP digest authentication takes the body into account with the quality of protection
        // auth-int. The digest has to be made before bindRequest, which authenticates with it; in
        // the other cases that of zero bytes stays.
        if (head.getAuthorization().getQop() == XCHttpAuthorization::QopAuthInt)
            md5Hex(m_body, length, m_bodyDigest);
    }

    bindRequest(head, response, path, m_bodyDigest);
    return 200;
}

void XCProcessHttpRequest::bindRequest(XCHttpRequestHeader& head, XCHttpResponse& response,
                                       const XCString& path, const char* bodyDigest) {
    m_response = &response;
    m_head = &head;
    m_path = path;
    // prepare passes m_bodyDigest itself, and snprintf may not copy a buffer onto itself, so the
    // copy is made just for a digest that comes from elsewhere. A null digest becomes an empty
    // text.
    if (bodyDigest != m_bodyDigest)
        std::snprintf(m_bodyDigest, sizeof m_bodyDigest, "%s", bodyDigest ? bodyDigest : "");
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    // Without an engine there is no user, and later checks of rights then find no engine either
    // and refuse.
    m_user = hooks == nullptr ? nullptr : hooks->authenticate(head, m_bodyDigest);

    // The query is split on the target as it was sent and each key and
    // value decoded afterwards, so encoded separators stay in their value.
    m_uriParams.clear();
    // The root is made even for a target without a query, so that readQuery and the readers of the
    // parameters find a tree, if an empty one.
    m_uriParams.createRoot(L"uriParams");
    const XCString& target = head.getTarget();
    const int32_t query = target.find("?");
    if (query >= 0) {
        XCString params;
        params.assignTail(target, query + 1);
        readQuery(params);
    }

    // In this mode no request is carried out by name: matchesRequest gathers the names it is asked
    // about, and process lists them.
    m_helpMode = textBeginsWith(m_path, "help");

    // JSON mode: a GET whose request name (the path before its query) holds
    // ".json" after its first character.
    m_jsonMode = false;
    // A converter left by an earlier answer would go on with that answer's text; null here also
    // tells writeXmlNode that nothing has been written yet.
    m_json.reset();
    if (head.getMethod() == XCHttpRequestHeader::MethodGet && !isJsonPassThroughPath(getRequestPath())) {
        const int32_t end = m_path.find("?");
        const int32_t found = m_path.find(".json");
        // "devices.json?x=1" has ".json" at 7 and "?" at 12, so it is answered as JSON.
        // "devices?file=a.json" has "?" at 7 and ".json" at 14, inside the query, and stays XML.
        if (found > 0 && (end < 0 || found < end))
            m_jsonMode = true;
    }

    XCString type;
    head.getMimeType(type);
    if (!type.isEmpty())
        response.setContentType(type);
}

// Adds one child per parameter to the root, in the order sent; a key given twice gives two
// children, which requireSeen relies on for its lists. In "a=1&b=2?c=3" the first stop is the "?",
// so the key a gets the value "1&b=2", and c gets "3".
void XCProcessHttpRequest::readQuery(const XCString& query) {
    XmlNode* root = m_uriParams.getRoot();
    const char* p = query.data();
    const char* const end = p + query.length();
    while (p < end) {
        // A parameter ends at the next "?" while one remains, else at the
        // next "&".
        const char* stop = static_cast<const char*>(std::memchr(p, '?', static_cast<size_t>(end - p)));
        if (stop == nullptr)
            stop = static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(end - p)));
        if (stop == nullptr)
            stop = end;
        // The first "=" divides key from value, so "a=b=c" gives a the value "b=c". A parameter
        // without "=", or with nothing before it, is skipped.
        const char* equals = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(stop - p)));
        if (equals != nullptr && equals > p) {
            XCString rawKey, rawValue, key, value;
            rawKey.assignChars(p, static_cast<int32_t>(equals - p));
            rawValue.assignChars(equals + 1, static_cast<int32_t>(stop - equals - 1));
            urlDecode(key, rawKey);
            urlDecode(value, rawValue);
            XCWString wideKey, wideValue;
            utf8ToWide(wideKey, key);
            utf8ToWide(wideValue, value);
            // Tested after decoding, because the key becomes the name of an element and an element
            // needs one.
            if (!wideKey.isEmpty())
                root->addChild(wideKey.data())->setText(wideValue);
        }
        // Steps over the separator; at the last parameter it lands on the end itself, since one
        // past it would be outside the text.
        p = stop < end ? stop + 1 : end;
    }
}

// The path from the header without its leading slash, in the form isJsonPassThroughPath compares
// with; empty while no request is bound.
XCString XCProcessHttpRequest::getRequestPath() const {
    XCString out;
    if (m_head == nullptr)
        return out;
    const XCString& path = m_head->getPath();
    out.assignTail(path, path.length() > 0 && path.at(0) == '/' ? 1 : 0);
    return out;
}

int XCProcessHttpRequest::process() {
    if (!isBound())
        return 0;
    // The list holds just what matchesRequest was asked before this point, so a name not yet asked
    // about is missing from the help.
    if (m_helpMode) {
        const int flags = m_head->acceptsDeflate() ? 5 : 3;
        m_response->setContentType("application/xml");
        m_response->writeHeader(200, flags);
        writeXmlDeclaration();
        writeTag("requests");
        for (const XCString& name : m_helpList)
            writeElement("request", name);
        writeTag("/requests");
        return finish();
    }
    // m_path may still carry the query, which is cut off so that the refusal names the request
    // alone.
    XCString name = m_path;
    const int32_t query = name.find("?");
    if (query >= 0)
        name.assignLeft(m_path, query);
    return answerError(404, XCString("This service has no request '") + name + "'");
}

// Without an authenticated user this is the name the client wrote into its Authorization header,
// which nothing has confirmed; it suits a message, not a decision about rights.
XCString XCProcessHttpRequest::refusedUserName() const {
    XCString name;
    if (m_user)
        wideToUtf8(name, m_user->getName());
    else if (m_head != nullptr)
        name = m_head->getAuthorization().getUsername();
    return name;
}

// Goes to the response itself and not through finish, so the JSON converter has no part in it and
// an error has the same form in both modes.
int XCProcessHttpRequest::answerError(int status, const XCString& reason) {
    if (m_response == nullptr)
        return 0;
    m_response->writeErrorAnswer(status, reason);
    return m_response->finish();
}

XCString XCProcessHttpRequest::buildingRefusalWords(const char* what, int status) {
    char text[128];
    std::snprintf(text, sizeof text, "The building server refused the %s (%d)", what, status);
    return XCString(text);
}

// Like the other checks with a result argument, it sets result only when it returns false: the
// error answer is then already finished, and the caller returns result without writing more. Null
// bytes pass, as a request without a body has nothing to refuse.
bool XCProcessHttpRequest::requireUtf8Text(const char* bytes, size_t length, int& result) {
    const long bad = bytes != nullptr ? firstInvalidUtf8(bytes, length) : -1;
    if (bad < 0)
        return true;
    char reason[80];
    std::snprintf(reason, sizeof reason, "The request body is not UTF-8 text: byte %ld is not", bad);
    result = answerError(400, XCString(reason));
    return false;
}

int XCProcessHttpRequest::answerError(int status, const char* reason, const XCWString& subject) {
    XCString text(reason);
    text += toUtf8(subject.data());
    return answerError(status, text);
}

// A HeldDevice owns one hold on its driver. The old hold is released before the new one is taken
// over, and the source is set to null so that the hold is released once. Without the test for
// self-assignment the driver would be released while still in use.
XCProcessHttpRequest::HeldDevice& XCProcessHttpRequest::HeldDevice::operator=(HeldDevice&& other) noexcept {
    if (this != &other) {
        releaseDriver(m_driver);
        m_driver = other.m_driver;
        other.m_driver = nullptr;
    }
    return *this;
}

XCProcessHttpRequest::HeldDevice::~HeldDevice() {
    releaseDriver(m_driver);
}

bool XCProcessHttpRequest::seesDevice(const XCDriver& driver) {
    return seesDevice(driver.getName(), driver.getId(), driver.isVisible());
}

// An invisible device is hidden from everyone, whatever their rights. For a visible one a right on
// either its name or its id is enough, and the two may ask different kinds: the name "R$EVE.Main"
// asks for event variables, a plain id for the device kind.
bool XCProcessHttpRequest::seesDevice(const XCWString& name, const XCWString& id, bool visible) {
    if (!visible)
        return false;
    for (const XCWString* text : {&name, &id}) {
        const wchar_t* rightId = L"";
        const int kind = sightRightOf(*text, rightId);
        if (rightGranted(m_head, m_user.get(), m_bodyDigest, kind, rightId))
            return true;
    }
    return false;
}

// Empty both for an id nobody has and for a device the user may not see, so callers cannot tell
// them apart by mistake. The hold on an unseen driver is released on return.
XCProcessHttpRequest::HeldDevice XCProcessHttpRequest::findSeenDevice(const XCWString& id) {
    HeldDevice device(id.isEmpty() ? nullptr : findDriver(id));
    if (device && !seesDevice(*device))
        return HeldDevice();
    return device;
}

XCProcessHttpRequest::HeldDevice XCProcessHttpRequest::requireSeenDevice(const XCWString& id, int& result,
                                                                         SystemEvent* deniedEvent) {
    // Ownership of the event is taken first, so that it is deleted on the paths that do not post
    // it: a refused login and a device that was found.
    std::unique_ptr<SystemEvent> denied(deniedEvent);
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM")) {
        // requireRight has already put the refusal into the response, so all that is left is to
        // end the answer.
        result = finish();
        return HeldDevice();
    }
    HeldDevice device = findSeenDevice(id);
    if (device)
        return device;
    // The refusal is recorded for an unknown id as for a device this user
    // may not see, so that the two take the same path, the same time.
    if (denied)
        postSystemEvent(denied.release(), devicePartOfId(id));
    result = answerUnknownDevice(id);
    return HeldDevice();
}

// A hidden device and a missing one get the same words and the same 404, so the answer does not
// reveal that a device exists.
int XCProcessHttpRequest::answerUnknownDevice(const XCWString& id) {
    XCString text("No device has the id '");
    text += toUtf8(shownId(id).data());
    text += "'";
    return answerError(404, text);
}

// 200 when the id names a device, 404 when it names none, any other value when a building cannot
// tell yet. The owner is set to the id first, so it has a value on the early return too, and is
// then taken from the description of the mirrored device if there is one.
int XCProcessHttpRequest::listedDeviceStatus(const XCWString& id, const HeldDevice& device,
                                             XCWString* owner) {
    if (owner != nullptr)
        *owner = id;
    if (!device)
        return 404;
    XmlDocument described;
    const int known = device->findMirroredDevice(id, described);
    if (owner != nullptr && described.getRoot() != nullptr)
        described.getRoot()->getChildText(*owner, L"name", id.data());
    return known;
}

// Ids that name no device are passed over, so true may come with an empty list, which the caller
// has to expect. The order of the ids is kept.
bool XCProcessHttpRequest::listSeenDevices(const std::vector<XCWString>& ids, std::vector<ListedDevice>& out,
                                           int& result) {
    out.clear();
    // Why none of the ids could be listed, when a building not read yet
    // keeps one of them unknown (listedDeviceStatus).
    int unread = 200;
    for (const XCWString& id : ids) {
        ListedDevice listed;
        listed.device = findSeenDevice(id);
        const int known = listedDeviceStatus(id, listed.device, &listed.owner);
        if (known != 200) {
            // The first status other than 404 is kept as the reason: for ids giving 404, 401 and 0
            // it is 401. It counts only if nothing could be listed; with one device in the list
            // the unread ids are left out without a word.
            if (known != 404 && unread == 200)
                unread = known;
            continue;
        }
        listed.names = listed.device->variableNames();
        // One device without a list of names refuses the whole request, since an answer without it
        // would look complete. The devices already gathered are let go before the refusal.
        if (listed.names == nullptr) {
            const XCWString name = listed.device->getName();
            out.clear();
            result = answerUnlistedDevice(name);
            return false;
        }
        listed.id = id;
        out.push_back(std::move(listed));
    }
    if (out.empty() && unread != 200) {
        result = answerDeviceInformationUnread(unread, "listed");
        return false;
    }
    return true;
}

int XCProcessHttpRequest::answerUnlistedDevice(const XCWString& name) {
    XCString text("The variables of device '");
    text += toUtf8(name.data());
    text += "' cannot be listed now; ask again later";
    return answerError(503, text);
}

int XCProcessHttpRequest::answerConfigFileRefusal(const XCString& refusal) {
    return answerError(500, XCString(kUnusableConfigFileText) + refusal + "; nothing was changed");
}

int XCProcessHttpRequest::answerSaveFailure() {
    XCWString failure = XmlDocument::threadSaveFailure();
    // Gives the answer a reason to name even when the save left none.
    if (failure.isEmpty())
        failure = XCWString(L"the configuration file could not be written");
    XCString text;
    wideToUtf8(text, failure);
    return answerError(500, XCString("Configuration not saved: ") + text + "; nothing was changed");
}

// The refusal says that nothing was changed, so this has to be asked before the first change.
// Without an engine there is nothing to refuse the files, and they count as usable.
bool XCProcessHttpRequest::configFilesUsable(unsigned files, int& result) {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    const XCString refusal = hooks != nullptr ? hooks->configFileRefusal(files) : XCString();
    if (refusal.isEmpty())
        return true;
    result = answerConfigFileRefusal(refusal);
    return false;
}

std::unique_ptr<XCDriverVariable> XCProcessHttpRequest::findSeenVariable(const XCWString& reference) {
    XCWString scope, qualifier, goBack, count, device, variable;
    splitGoBackVariableName(reference, scope, qualifier, goBack, count, device, variable);
    // A reference has to name both a device and a variable; one without either cannot be bound.
    if (device.isEmpty() || variable.isEmpty())
        return nullptr;
    // The variable is the device's whatever the prefixes say; they choose
    // slots and periods of its records, which the answers check themselves.
    XCWString plain;
    joinDotted(device, variable, plain);
    std::unique_ptr<XCDriverVariable> bound(new XCDriverVariable());
    // The reference has to be set before bind, and the driver is asked for only once bind has
    // succeeded.
    bound->setReference(plain);
    // The right is asked of the driver the reference binds to, as for a
    // device: a module named without its line binds to the line.
    if (!bound->bind() || !seesDevice(*bound->getDriver()))
        return nullptr;
    return bound;
}

// Checks all the values of a repeated parameter. Given a hidden A and then a visible B, EveryOne
// fails and names A, while AnyOne passes on reaching B.
bool XCProcessHttpRequest::requireSeen(const wchar_t* parameter, ListedNames names, ListNeed need,
                                       int& result) {
    const XmlNode* root = m_uriParams.getRoot();
    bool given = false, anySeen = false;
    XCWString firstUnseen;
    bool unseenFound = false;
    if (root != nullptr) {
        for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(parameter))
                continue;
            given = true;
            const XCWString& value = (*it)->getText();
            // An id a remote engine's building does not have names no
            // device, as an id nobody has; one of a building whose devices
            // are not read yet may be one, which the request then says.
            const bool seen = names == ListedDevices ? listedDeviceStatus(value, findSeenDevice(value)) != 404
                                                     : findSeenVariable(value) != nullptr;
            if (seen) {
                anySeen = true;
                // One visible value settles every need but EveryOne, which has to go on looking
                // for an unseen one.
                if (need != EveryOne)
                    return true;
            } else if (!unseenFound) {
                unseenFound = true;
                firstUnseen = value;
                if (need == EveryOne)
                    break;
            }
        }
    }
    // A parameter not given at all passes for EveryOne, which then has no unseen value, and for
    // AnyOne. For any other need it has to be there, and this is the case that reaches the 400
    // below.
    if (need == EveryOne ? !unseenFound : (anySeen || (!given && need == AnyOne)))
        return true;
    if (!given) {
        XCString text("The parameter '");
        text += toUtf8(parameter);
        text += "' is missing";
        result = answerError(400, text);
        return false;
    }
    if (names == ListedDevices) {
        result = answerUnknownDevice(firstUnseen);
        return false;
    }
    XCString text("No variable has the id '");
    text += toUtf8(shownId(firstUnseen).data());
    text += "'";
    result = answerError(404, text);
    return false;
}

// The visitor gets the driver as a reference without a hold of its own, so it should not keep it
// past the visit.
void XCProcessHttpRequest::forEachSeenDevice(DeviceSet set, const std::function<void(XCDriver&)>& visit) {
    XCCommSystem* comm = XCCommSystem::instance();
    if (comm == nullptr)
        return;
    // Begin and end are read once, before the first visit, so the walk relies on the visitor
    // leaving the list of drivers as it is.
    const auto begin = set == FieldDevices ? comm->firstLevelDriversBegin() : comm->virtualDriversBegin();
    const auto end = set == FieldDevices ? comm->firstLevelDriversEnd() : comm->virtualDriversEnd();
    for (auto it = begin; it != end; ++it)
        if (*it != nullptr && seesDevice(**it))
            visit(**it);
}

XCProcessHttpRequest::HeldDevice XCProcessHttpRequest::findDeviceIgnoringRights(const XCWString& id) {
    return HeldDevice(id.isEmpty() ? nullptr : findDriver(id));
}

// Counts the entries of the first level, empty ones and those hidden from the user included, so
// the number may be higher than the visits forEachSeenDevice makes.
int XCProcessHttpRequest::countDevicesIgnoringRights() {
    XCCommSystem* comm = XCCommSystem::instance();
    return comm == nullptr ? 0
                           : static_cast<int>(
                                 std::distance(comm->firstLevelDriversBegin(), comm->firstLevelDriversEnd()));
}

bool XCProcessHttpRequest::readPeriod(XCQueryPeriod& period, int flags, int& result) {
    XCString reason;
    if (period.read(m_uriParams, flags, reason))
        return true;
    result = answerError(400, reason);
    return false;
}

// The login is judged before the dates, so a client that is not signed in gets its login refusal
// and not a remark about its period.
bool XCProcessHttpRequest::readPeriodAfterLogin(XCQueryPeriod& period, int flags, int& result) {
    if (!requireRight(XCSecurityResourceKinds::KindSystem, L"SYSTEM")) {
        result = finish();
        return false;
    }
    return readPeriod(period, flags, result);
}

// Begin and end are written only on success; after false they keep the values the caller gave
// them.
bool XCProcessHttpRequest::readNeededPeriod(XCDateTime& begin, XCDateTime& end, int& result) {
    XCQueryPeriod period;
    if (!readPeriod(period, XCQueryPeriod::DatesNeeded | XCQueryPeriod::EqualDatesMeanOneDay, result))
        return false;
    begin = period.getBegin();
    end = period.getEnd();
    return true;
}

// Compares beginnings, so "devices" also matches "devices-list": where one name begins another,
// the longer one has to be asked first.
bool XCProcessHttpRequest::matchesRequest(const XCString& path, const char* name) {
    if (name == nullptr)
        return false;
    if (textBeginsWith(path, name))
        return true;
    if (m_helpMode)
        m_helpList.emplace_back(name);
    return false;
}

int XCProcessHttpRequest::finish() {
    if (m_response == nullptr)
        return 0;
    if (m_jsonMode)
        return writeJsonAnswer();
    return m_response->finish();
}

int XCProcessHttpRequest::writeJsonAnswer() {
    if (m_response == nullptr)
        return 0;
    if (m_json) {
        // Ending the stream can still produce text, which lands in the pending bytes. The flush
        // therefore comes after it, and the converter is dropped last.
        const bool converted = m_json->stream.finish();
        const bool refused = m_json->stream.wasRefused();
        // Malformed XML is logged, and the answer still goes out as far as it was converted. A
        // refusal for want of memory is not logged here, as it gets an answer of its own below.
        if (!converted && !refused)
            logMessage(LogErr, L"HTTP answer of %s is not well-formed XML", m_path.data());
        m_json->flush();
        m_json.reset();
        if (refused) {
            // Nothing of the answer has gone: the refusal takes its place.
            // Were its head gone, the answer ends unfinished rather than
            // empty.
            if (!m_response->withdrawHead())
                return 0;
            m_response->writeErrorAnswer(503, XCString(XCParkedAnswer::budgetRefusal().c_str()));
        }
    }
    return m_response->finish();
}

void XCProcessHttpRequest::writeRawBytes(const char* bytes, int length) {
    if (bytes == nullptr || length <= 0)
        return;
    if (m_jsonMode) {
        if (m_response == nullptr)
            return;
        // The converter is made with the first bytes, so a null m_json means that nothing has been
        // written. It keeps its state between calls, which lets writeTag hand over one tag in
        // three pieces.
        if (!m_json)
            m_json.reset(new JsonAnswer(*m_response));
        m_json->stream.feed(bytes, static_cast<size_t>(length));
    } else if (m_response != nullptr) {
        m_response->write(bytes, length);
    }
}

// Has no effect before the first bytes are written, because the converter does not exist yet; in
// XML mode it does nothing at all.
void XCProcessHttpRequest::beginJsonRun(const char* name, int items) {
    if (m_jsonMode && m_json)
        m_json->stream.beginRun(name, items);
}

void XCProcessHttpRequest::writeRaw(const char* text) {
    if (text != nullptr)
        writeRawBytes(text, static_cast<int>(std::strlen(text)));
}

void XCProcessHttpRequest::writeXmlDeclaration() {
    if (!m_jsonMode)
        writeRaw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
}

// The name is written as given, without escaping, which is why process can pass "/requests" to
// close an element.
void XCProcessHttpRequest::writeTag(const char* name) {
    if (name == nullptr)
        return;
    writeRaw("<");
    writeRaw(name);
    writeRaw(">");
}

void XCProcessHttpRequest::writeEndTag(const char* name) {
    writeRaw("</");
    writeRaw(name);
    writeRaw(">");
}

void XCProcessHttpRequest::writeTag(const wchar_t* name) {
    writeTag(toUtf8(name).data());
}

void XCProcessHttpRequest::writeElement(const char* name, const char* text) {
    // An empty text writes no element at all, so a reader of the answer has to take a missing
    // element as an empty value.
    if (name == nullptr || text == nullptr || *text == 0)
        return;
    XCString escaped;
    escapeXmlUtf8(escaped, XCString(text));
    // XML 1.0 allows no control characters besides tab, line feed and carriage return, not even
    // escaped; a single one in a device text would make the whole answer unreadable to a parser.
    dropXmlControlCharacters(escaped);
    writeTag(name);
    writeRaw(escaped.data());
    writeEndTag(name);
}

void XCProcessHttpRequest::writeElement(const char* name, const XCString& text) {
    writeElement(name, text.data());
}

void XCProcessHttpRequest::writeElement(const wchar_t* name, const char* text) {
    writeElement(toUtf8(name).data(), text);
}

void XCProcessHttpRequest::writeElement(const wchar_t* name, const wchar_t* text) {
    writeElement(toUtf8(name).data(), toUtf8(text).data());
}

void XCProcessHttpRequest::writeElementWide(const char* name, const wchar_t* text) {
    writeElement(name, toUtf8(text).data());
}

void XCProcessHttpRequest::writeIntElement(const char* name, int value) {
    // Room enough for the longest 32-bit value, "-2147483648", with its 11 characters and the end
    // mark. Zero is written as "0" and so, unlike an empty text, keeps its element.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    writeElement(name, text);
}

void XCProcessHttpRequest::writeIntElement(const wchar_t* name, int value) {
    writeIntElement(toUtf8(name).data(), value);
}

void XCProcessHttpRequest::writeDoubleElement(const char* name, double value) {
    // "%f" of the largest doubles takes more than 300 characters.
    char text[400];
    // Six decimals whatever the value: 21.5 is written as 21.500000, and 0.0000001 as 0.000000.
    std::snprintf(text, sizeof text, "%f", value);
    writeElement(name, text);
}

void XCProcessHttpRequest::writeDoubleElement(const wchar_t* name, double value) {
    writeDoubleElement(toUtf8(name).data(), value);
}

void XCProcessHttpRequest::writeGuidElement(const char* name, const XCGuid& guid) {
    if (name == nullptr)
        return;
    wchar_t text[40];
    // The size is given in characters, not bytes: where a wchar_t takes 4 bytes, sizeof alone
    // would say 160 for a buffer of 40.
    guid.toTextW(text, sizeof text / sizeof text[0]);
    writeTag(name);
    writeRaw(toUtf8(text).data());
    writeEndTag(name);
}

void XCProcessHttpRequest::writeGuidElement(const wchar_t* name, const XCGuid& guid) {
    writeGuidElement(toUtf8(name).data(), guid);
}

// The texts end with a null pointer, as collectTexts needs. IDS_TEMP and then Boiler give a textId
// followed by a textStr inside the element; without texts the element is still written, empty.
void XCProcessHttpRequest::writeTextElement(const char* name, ...) {
    va_list args;
    va_start(args, name);
    const std::vector<const wchar_t*> texts = collectTexts(args);
    va_end(args);
    // Tested after va_end, since a function that has called va_start must call va_end before it
    // returns.
    if (name == nullptr)
        return;
    writeTag(name);
    for (const wchar_t* text : texts)
        writeElementWide(beginsWithW(text, L"IDS_") ? "textId" : "textStr", text);
    writeEndTag(name);
}

// The bytes are not escaped as writeElement does it, so they have to be text that may stand inside
// an XML element.
void XCProcessHttpRequest::writeDataElement(const char* name, const void* bytes, int length) {
    if (name == nullptr || bytes == nullptr || length <= 0)
        return;
    writeTag(name);
    // The converter would read the raw bytes as XML, so in JSON mode the element is left empty.
    if (!m_jsonMode)
        writeRawBytes(static_cast<const char*>(bytes), length);
    writeEndTag(name);
}

void XCProcessHttpRequest::writeDataElement(const wchar_t* name, const void* bytes, int length) {
    writeDataElement(toUtf8(name).data(), bytes, length);
}

// An image goes out as base64, any other file as its raw bytes. A file that is missing, unreadable
// or empty writes no element.
void XCProcessHttpRequest::writeFileElement(const char* name, const wchar_t* fileName, bool image) {
    if (image) {
        XCString base64;
        if (fileName != nullptr && loadServiceImage(base64, XCWString(fileName)))
            writeElement(name, base64);
        return;
    }
    std::vector<char> bytes;
    if (readWholeFile(fileName, bytes))
        writeDataElement(name, bytes.data(), static_cast<int>(bytes.size()));
}

void XCProcessHttpRequest::writeFileElement(const wchar_t* name, const wchar_t* fileName, bool image) {
    writeFileElement(toUtf8(name).data(), fileName, image);
}

void XCProcessHttpRequest::writeXmlNode(const XmlNode* node, bool declaration) {
    if (declaration)
        writeXmlDeclaration();
    if (node == nullptr)
        return;
    XCString text;
    // The JSON form of a tree that is the whole answer follows its longest
    // run of like children as it comes (XmlToJsonStream::followableRun),
    // where it would otherwise hold the whole text for a conversion of many
    // times its size. A tree written inside an element already open is
    // held: what its writer writes after it could break the run.
    const bool wholeAnswer = m_jsonMode && (!m_json || m_json->stream.atDocumentStart());
    const XmlToJsonStream::TreeRun run =
        wholeAnswer ? XmlToJsonStream::followableRun(*node) : XmlToJsonStream::TreeRun();
    // writeTo sets this to the offset in the text at which the first element of the run begins; it
    // stays -1 when there is no run to follow.
    int32_t runAt = -1;
    node->writeTo(text, run.first, runAt);
    // The text counts for the answer while it is written.
    XCAnswerMemory::Hold held;
    held.set(static_cast<size_t>(text.length()));
    if (runAt < 0) {
        writeRaw(text.data());
        return;
    }
    // The converter has to learn of the run exactly before its first element. With a text of 5000
    // bytes and the run at 120, the first 120 are fed, which also creates the converter, then the
    // run is announced, then the other 4880 follow.
    writeRawBytes(text.data(), runAt);
    beginJsonRun(run.name.c_str(), run.items);
    writeRawBytes(text.data() + runAt, text.length() - runAt);
}

// Walks the tree with a stack of its own, so a deeply nested tree does not use up the thread's
// call stack. "DeviceName" is written as "deviceName"; the name is changed in a copy and the tree
// stays as it was.
void XCProcessHttpRequest::writeXmlNodeLowerFirst(const XmlNode* node) {
    if (node == nullptr)
        return;
    const auto lowerFirst = [](const XmlNode* element) {
        XCWString name = element->getName();
        if (!name.isEmpty())
            name.at(0) = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(name.at(0))));
        return toUtf8(name.data());
    };
    // Each entry is an element whose start tag (or whole leaf) is still to
    // be written, or, with closing set, an end tag.
    struct Step {
        const XmlNode* node;
        bool closing;
    };
    std::vector<Step> stack{{node, false}};
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        const XCString name = lowerFirst(step.node);
        if (step.closing) {
            writeEndTag(name.data());
            continue;
        }
        if (!step.node->hasChildren()) {
            // A leaf without text writes nothing, by the rule of writeElement. An element with
            // children is written without any text of its own.
            writeElement(name.data(), step.node->getTextUtf8());
            continue;
        }
        writeTag(name.data());
        // The end tag is pushed before the children, so it comes off the stack after all of them.
        // The children go on in reverse to come off in their own order: for A with B and C the
        // stack holds the end of A, C and B, and B is written first.
        stack.push_back({step.node, true});
        const XmlNode::ChildList children = step.node->copyChildList();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, false});
    }
}

// The counterpart of writeTextElement for an answer built as a tree: the same list of texts ended
// by a null pointer, put under a child named text.
void XCProcessHttpRequest::addTextElement(XmlNode* element, ...) {
    va_list args;
    va_start(args, element);
    const std::vector<const wchar_t*> texts = collectTexts(args);
    va_end(args);
    if (element != nullptr)
        appendTextChildren(element->addChild(L"text"), texts);
}

void XCProcessHttpRequest::addFileElement(XmlNode* element, const wchar_t* childName, const wchar_t* fileName,
                                          bool image) {
    if (element == nullptr || childName == nullptr)
        return;
    // The child is added before the file is read, so a file that cannot be loaded leaves an empty
    // element, where writeFileElement would write none.
    XmlNode* child = element->addChild(childName);
    if (image) {
        XCString base64;
        if (fileName != nullptr && loadServiceImage(base64, XCWString(fileName)))
            child->setTextUtf8(base64.data());
        return;
    }
    std::vector<char> bytes;
    if (!readWholeFile(fileName, bytes))
        return;
    XCWString text;
    // The length is passed along because the bytes read from the file have no end mark.
    utf8ToWideN(text, bytes.data(), static_cast<int32_t>(bytes.size()));
    child->setText(text);
}

// On false for a bound request the refusal is already in the response and the caller has to end it
// with finish, writing nothing else. It belongs before the head of the answer is written, since
// each refusal here brings a head of its own.
bool XCProcessHttpRequest::requireRight(int kind, const wchar_t* id) {
    if (!isBound())
        return false;
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    if (hooks == nullptr) {
        m_response->writeHeader(403, 0);
        return false;
    }
    // The engine writes its own refusal into the response. The room for a long answer is asked
    // after this, so a request whose login fails does not wait for it.
    if (!hooks->authorizeRequest(kind, id, *m_head, *m_response, m_bodyDigest))
        return false;
    if (XCParkedAnswer::roomOnceSignedIn())
        return true;
    // The answers in flight hold the budget of their memory.
    m_response->writeErrorAnswer(503, XCString(XCParkedAnswer::budgetRefusal().c_str()));
    return false;
}

// Unlike requireRight it writes nothing to the response. The three device kinds are refused
// outright, even with access control off: whether a device may be seen is to be asked of
// seesDevice, which knows the prefixes of ids and names.
bool XCProcessHttpRequest::hasRight(int kind, const wchar_t* id) {
    if (kind == XCSecurityResourceKinds::KindDevice || kind == XCSecurityResourceKinds::KindEventVariables ||
        kind == XCSecurityResourceKinds::KindParkingCounter)
        return false;
    return rightGranted(m_head, m_user.get(), m_bodyDigest, kind, id);
}

// The id may name a variable: for "PLC1.Temp" the right is asked of "PLC1". A null text is passed
// on as an empty one.
bool XCProcessHttpRequest::requireDeviceRight(int kind, const XCWString& id) {
    const XCWString resource = devicePartOfId(id);
    return requireRight(kind, resource.data() != nullptr ? resource.data() : L"");
}

// As it goes through hasRight, it answers false for the device, event variables and parking
// counter kinds.
bool XCProcessHttpRequest::hasDeviceRight(int kind, const XCWString& id) {
    const XCWString resource = devicePartOfId(id);
    return hasRight(kind, resource.data() != nullptr ? resource.data() : L"");
}

bool XCProcessHttpRequest::forcedVariableOfDevice(const XCWString& variable, const XCWString& id,
                                                  XCDriver& driver) {
    XCWString text = variable;
    const int32_t length = text.length();
    // "[PLC1.Temp]" has 11 characters, and the 9 from the second on give "PLC1.Temp". The test of
    // the length comes first because an empty text has no last character to look at.
    if (length >= 2 && text.data()[0] == L'[' && text.data()[length - 1] == L']')
        text.assignSubstring(variable, 1, length - 2);
    const XCWString name = driver.getName();
    // An empty driver name is refused, as it would otherwise match a variable text that begins
    // with a dot.
    if (name.isEmpty() || !(devicePartOfId(text) == name))
        return false;
    // The rule the variable information of a device keeps to: a mirrored
    // device (named by its name or by the id of the building's tree) owns
    // only its own variables; the driver named by itself, any of its own.
    if (id == name || id == driver.getId())
        return true;
    return driver.isOwnerOfQualifiedName(text, &id);
}

int XCProcessHttpRequest::answerNotForceable(const XCWString& id, const XCWString& name) {
    XCString text("The device '");
    text += toUtf8(shownId(id).data());
    text += "' has no variable '";
    text += toUtf8(shownId(name).data());
    text += "' that can be forced";
    return answerError(400, text);
}

int XCProcessHttpRequest::answerDeviceInformationUnread(int status, const char* what) {
    XCString text;
    // The building's 401 is passed on as 403: a 401 would make the client ask its user for a login
    // to this server, which was not the one refused. With 401 and "listed" the text ends in
    // "(401): nothing was listed".
    if (status == 401 || status == 403) {
        text = "The building server refused the information of its devices (";
        text += std::to_string(status).c_str();
        text += "): nothing was ";
        text += what;
        return answerError(403, text);
    }
    // A status of zero or less means that no answer came at all; any other is taken as still being
    // read, and only then is the client told to ask again in a moment.
    text = status <= 0 ? "The building server did not answer: its devices are not read yet and nothing was "
                       : "The building server's devices are being read: nothing was ";
    text += what;
    if (status > 0)
        text += "; ask again in a moment";
    return answerError(503, text);
}

// Takes ownership of the event at once, so it is deleted when there is no recorder or when access
// control is off.
void XCProcessHttpRequest::postSystemEvent(SystemEvent* event, const XCWString& text) {
    if (event == nullptr)
        throw StdRuntimeException("NULL parameter received!");
    std::unique_ptr<SystemEvent> owned(event);
    XCSystemEventsServer* recorder = XCSystemEventsServer::getInstance();
    if (recorder == nullptr)
        return;
    // Events with this bit in their code are recorded whether or not access control is on, and
    // without the text and the user.
    if ((owned->getCode() & 0x2000) != 0) {
        recorder->post(owned.release(), XCWString(L""));
        return;
    }
    if (!isServiceSecurityEnabled())
        return;
    XCWString user;
    if (m_head != nullptr)
        utf8ToWide(user, m_head->getAuthorization().getUsername());
    // The device text and the user are joined by a semicolon, as in "PLC1;operator". The user is
    // the name given in the Authorization header; without a request the text ends with the
    // semicolon.
    XCWString posted(text);
    posted += L";";
    posted += user;
    recorder->post(owned.release(), posted);
}

// Reads day, month, a year of four digits, then optionally hour, minute, second and three digits
// of milliseconds, without separators: "24122023153045" is 24 December 2023, 15:30:45. The hour,
// minute and second passed in stand for fields the text does not have, so "24122023" with 23, 59
// and 59 gives the end of that day.
void parseDateTimeParam(const XCString& text, XCDateTime& out, int hour, int minute, int second) {
    const int32_t length = text.length();
    // The base-10 value of the digits from start (at most count of them),
    // stopping at the first other character.
    const auto field = [&text, length](int32_t start, int32_t count) {
        int value = 0;
        for (int32_t i = start; i < start + count && i < length; ++i) {
            const char c = text.at(static_cast<uint32_t>(i));
            if (c < '0' || c > '9')
                break;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const int day = field(0, 2);
    const int month = field(2, 2);
    const int year = field(4, 4);
    int millisecond = 0;
    // A field that has begun replaces its default even when it is not complete: with 9 digits the
    // last one is the hour, while minute and second keep the values passed in.
    if (length > 8) {
        hour = field(8, 2);
        if (length > 10) {
            minute = field(10, 2);
            if (length > 12) {
                second = field(12, 2);
                if (length > 14)
                    millisecond = field(14, 3);
            }
        }
    }
    // Fields out of range give the invalid value rather than running into
    // the next day or month.
    if (month < 1 || month > 12 || day < 1 || day > XCDateTime::daysInMonth(month, year) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        // "31022024" ends here, as February 2024 has 29 days. The month is tested before
        // daysInMonth is asked, so that function gets a month from 1 to 12.
        out = XCDateTime();
        return;
    }
    out.set(year, month, day, hour, minute, second, millisecond, 0);
}

// Stricter than parseDateTimeParam, which stops a field at the first character that is no digit
// and reads on. Here the text has to be digits throughout, from 8 for a bare date to 17 with
// milliseconds, and has to name a real date.
bool isReadableDateParam(const XCString& text) {
    const int32_t length = text.length();
    if (length < 8 || length > 17)
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (text.at(static_cast<uint32_t>(i)) < '0' || text.at(static_cast<uint32_t>(i)) > '9')
            return false;
    XCDateTime date;
    parseDateTimeParam(text, date, 0, 0, 0);
    return date.isValid();
}

// These paths carry ".json" in their own names, so bindRequest leaves JSON mode off for them and
// what they write goes out unconverted. The path is expected without its leading slash, as
// getRequestPath gives it.
bool isJsonPassThroughPath(const XCString& requestPath) {
    return textBeginsWith(requestPath, "services/system/modem-status.json") ||
           textBeginsWith(requestPath, "services/system/setup.json");
}

void dropXmlControlCharacters(XCString& text) {
    const char* p = text.data();
    bool any = false;
    // A first pass only looks, so a text without such characters, the usual case, is not copied.
    for (int32_t i = 0; i < text.length() && !any; ++i) {
        // Without the cast the bytes from 0x80 on, which make up the non-ASCII letters of UTF-8,
        // could be negative where char is signed and would be dropped as control characters.
        const unsigned char c = static_cast<unsigned char>(p[i]);
        any = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
    }
    if (!any)
        return;
    std::string kept;
    kept.reserve(static_cast<size_t>(text.length()));
    for (int32_t i = 0; i < text.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
            kept.push_back(static_cast<char>(c));
    }
    text.assignChars(kept.data(), static_cast<int32_t>(kept.size()));
}
