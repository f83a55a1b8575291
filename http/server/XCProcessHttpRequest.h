#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"
#include "http/server/XCDeviceSight.h"

class XCHttpRequestHeader;
class XCHttpResponse;
class XCSocket;
class XCHttpRequestUser;
class XCGuid;
class XCDateTime;
class XmlNode;
class SystemEvent;
class XCDriver;
class XCDriverVariable;
class XCHttpTaskProgress;
class XCQueryPeriod;

// The base of every HTTP service handler. The dispatcher makes one handler
// per request, calls prepare, then (when prepare gave 200) process, and
// deletes it; nothing survives the request and a handler is used by the one
// worker thread that received the request.
//
// prepare binds the request head and the response, reads the body, splits
// the query into the document "uriParams" (root "uriParams", one child per
// parameter), and decides between an XML and a JSON answer. A service
// overrides process: it tests its request names in a fixed order with
// matchesRequest and writes the answer through the writing operations
// below, which go straight to the response in XML mode and into a buffer in
// JSON mode; finish converts that buffer into JSON and ends the answer.
class XCProcessHttpRequest : public XCDeviceSight {
public:
    // The largest request body read (16 MiB); a longer one is refused with
    // 413 before anything is read.
    static const uint32_t kMaxBodyLength = 16u * 1024u * 1024u;
    // The longest wait for the next piece of a body. On a server connection
    // the connection loop has gathered the whole body before the request
    // reaches a worker, so the reads take it at once.
    static const int kBodyWaitMs = 60000;

    XCProcessHttpRequest();
    virtual ~XCProcessHttpRequest();
    XCProcessHttpRequest(const XCProcessHttpRequest&) = delete;
    XCProcessHttpRequest& operator=(const XCProcessHttpRequest&) = delete;

    // Binds the request: the head, the response and the handler's path (the
    // request path after "services/", the service name and its "/", query
    // included). Reads the body from the socket (null: no socket, so no body
    // can be read). 200 when the handler may go on; 413 for a body longer
    // than kMaxBodyLength (nothing read), 400 when the body did not come
    // whole.
    virtual int prepare(XCHttpRequestHeader& head, XCHttpResponse& response, const XCString& path,
                        XCSocket* socket);
    // Whether an empty POST is handed to this service rather than refused
    // with 400 by the dispatcher: true for services whose access check must
    // answer first, so that a Digest client's first request (sent without
    // its body until it has been challenged) receives its challenge. Such a
    // service refuses empty bodies itself after the check.
    virtual bool acceptsEmptyPost() const { return false; }
    // Whether the body of this request is text, which must be well-formed
    // UTF-8 (refused with 400 naming the first byte that is not); false
    // for a service taking bytes (a firmware image).
    virtual bool takesTextBody() const { return true; }
    // Writes the whole answer and returns the result of finish. The base
    // answers the request "help" with the list of request names the service
    // asked for, and everything else with 404: the service has no such
    // request.
    virtual int process();
    // True when the path begins with name. In help mode a name that does
    // not match is recorded for the help list.
    virtual bool matchesRequest(const XCString& path, const char* name);

    // Ends the answer (converted to JSON in JSON mode) and returns 1 when
    // the connection can carry a further request, else 0.
    int finish();
    // An error answer whose body is the reason, one line of plain text
    // (which parameter, id or form was wrong); the result of finish.
    int answerError(int status, const XCString& reason);
    int answerError(int status, const char* reason, const XCWString& subject);
    // The words of a building server's refusal of what a central server
    // asked it for it: "The building server refused the <what> (<status>)".
    static XCString buildingRefusalWords(const char* what, int status);
    // Whether the bytes (the body, or the body once decoded) are
    // well-formed UTF-8; when not, 400 "The request body is not UTF-8
    // text: byte <offset> is not" has been answered and result holds the
    // result of finish.
    bool requireUtf8Text(const char* bytes, size_t length, int& result);
    // The answer of a request refused because a configuration file it reads
    // is present but cannot be used (refusal: "<file>: <reason>"): 500 with
    // the line "Cannot use the configuration file <file>: <reason>; nothing
    // was changed"; the result of finish.
    int answerConfigFileRefusal(const XCString& refusal);
    // The answer of a request whose change could not be saved: 500 with the
    // line "Configuration not saved: <file>: <reason>; nothing was changed"
    // (what the request's own thread met, XmlDocument::threadSaveFailure);
    // the result of finish.
    int answerSaveFailure();
    // The start of a request that reads configuration files (XCConfigFile
    // bits) and ends in a save of one: false when one of them is present
    // but cannot be read or parsed (the hooks' configFileRefusal), with the
    // refusal answered and result holding the request function's result; nothing is changed
    // then, and the file is left as it is.
    bool configFilesUsable(unsigned files, int& result);

    // The devices and variables a request reaches. A handler finds a device
    // or a variable for its user's answer only through the look-ups below,
    // which ask the one rule of seesDevice: a device this user may not see
    // is, for this user, a device that does not exist, with the answer of
    // an id that names nothing. The registry's own look-ups (findDriver and
    // the lists of the communication system) are for the few handlers that
    // need a device whatever the user may see: findDeviceIgnoringRights.

    // A device found for a request, held until the object goes (the
    // driver's deletion in a reload waits for it); empty when none was
    // found. Moved, never copied.
    class HeldDevice {
    public:
        HeldDevice() : m_driver(nullptr) {}
        explicit HeldDevice(XCDriver* driver) : m_driver(driver) {}
        HeldDevice(HeldDevice&& other) noexcept : m_driver(other.m_driver) { other.m_driver = nullptr; }
        HeldDevice& operator=(HeldDevice&& other) noexcept;
        HeldDevice(const HeldDevice&) = delete;
        HeldDevice& operator=(const HeldDevice&) = delete;
        ~HeldDevice();
        XCDriver* get() const { return m_driver; }
        XCDriver* operator->() const { return m_driver; }
        XCDriver& operator*() const { return *m_driver; }
        explicit operator bool() const { return m_driver != nullptr; }

    private:
        XCDriver* m_driver;
    };

    // The one rule of what a user sees of a device: it is visible, and the
    // user holds the device right of its name or of its id (an events
    // variables device "R$EVE_x" the events variables right of x, a parking
    // counter "R$PKC_x" the parking counter right of x). Every look-up,
    // walk and list of devices asks this.
    bool seesDevice(const XCDriver& driver) override;
    // The same rule for a device the configuration describes but for which
    // no driver was made: its name, its id and its visible flag.
    bool seesDevice(const XCWString& name, const XCWString& id, bool visible);

    // A device. The device an id names (its id or name, or a remote
    // engine's id, a dot and its device's) when this user sees it; empty
    // for an id that names no device and, alike, for a device this user
    // may not see. The right is asked of the device found, never of the
    // text asked: a text before a dot may name another device.
    HeldDevice findSeenDevice(const XCWString& id);
    // The start of a request that names one device: the request's login (a
    // request without a valid one gets its challenge), then findSeenDevice.
    // Empty when the answer is written (answerUnknownDevice for an id that
    // names no device this user sees), with result the request function's
    // result; deniedEvent (owned here, may be null) is then recorded under
    // the device part of the id, for an unknown id as for a hidden device,
    // which take the one path.
    HeldDevice requireSeenDevice(const XCWString& id, int& result, SystemEvent* deniedEvent = nullptr);
    // 404 "No device has the id '<id>'" ("(empty)" for an empty id): the
    // one answer of an id that names no device this user sees.
    int answerUnknownDevice(const XCWString& id);

    // The devices of the ids this user sees, in the order of the ids (an id
    // that names no such device is passed over), each held with the list of
    // its variable names (XCDriver::variableNames), taken before anything of
    // the answer is written. False when a device's names cannot be had now
    // (a remote engine rebuilding its table past the wait): the request is
    // then answered 503 "The variables of device '<name>' cannot be listed
    // now; ask again later", with result the request function's result, so
    // that no answer leaves a device's variables out as if it had none.
    struct ListedDevice {
        XCWString id;
        // The name the device's own variables are told by
        // (XCDriver::isOwnerOfQualifiedName): a mirrored device's name here
        // ("SiteA.Meter", also when asked as "SiteA.DemoMeter"), else the id.
        XCWString owner;
        HeldDevice device;
        std::shared_ptr<const std::vector<XCWString>> names;
    };
    // A remote engine's mirrored device its building does not have (an id
    // under the engine's name the engine holds no device of) is passed over
    // as an id nobody has. When none of the ids is listed and one of them
    // is of a building whose devices the engine has not read yet, the
    // request is answered in the building's words
    // (answerDeviceInformationUnread, "listed"), not as a list of nothing.
    bool listSeenDevices(const std::vector<XCWString>& ids, std::vector<ListedDevice>& out, int& result);
    // Whether the id names a device of the device found for it
    // (XCDriver::findMirroredDevice): 200, 404 (also without a device), or
    // why a remote engine's building's devices are not known yet; owner,
    // when given, receives the name the device's variables are told by
    // (ListedDevice::owner).
    static int listedDeviceStatus(const XCWString& id, const HeldDevice& device, XCWString* owner = nullptr);
    // The 503 answer above for the device of that name; the result of
    // finish.
    int answerUnlistedDevice(const XCWString& name);

    // A variable. The variable a reference names ("Device.Var", with or
    // without the prefixes "GOBACK@n:" and "scope@qualifier:", which do not
    // change which variable it is), bound, when its device is one this user
    // sees; null for a reference without a device, for an unknown device or
    // variable and, alike, for a device this user may not see.
    std::unique_ptr<XCDriverVariable> findSeenVariable(const XCWString& reference);

    // A list of either. What the values of a query parameter name, and how
    // many of them must name something this user sees.
    enum ListedNames { ListedDevices, ListedVariables };
    enum ListNeed {
        // Every value names one; none given is fine.
        EveryOne,
        // When values are given, at least one names one.
        AnyOne,
        // At least one value is given, and one names one.
        AnyOneGiven,
    };
    // Whether the values of the parameter meet the need; when not, the
    // answer has been written and result holds the request function's
    // result: 400 "The parameter '<name>' is missing" when none is given
    // and one is needed, else 404 naming the first value that names nothing
    // this user sees ("No device has the id '<id>'", "No variable has the
    // id '<reference>'"); a mirrored device its building does not have is
    // such an id (listedDeviceStatus).
    bool requireSeen(const wchar_t* parameter, ListedNames names, ListNeed need, int& result);

    // The walks over the devices: the field devices (lines, devices,
    // containers, in the communication system's order) or the virtual ones,
    // each that this user sees.
    enum DeviceSet { FieldDevices, VirtualDevices };
    void forEachSeenDevice(DeviceSet set, const std::function<void(XCDriver&)>& visit);

    // The device an id names whatever this user may see; for a handler that
    // must reach a device no user answer depends on (a forward to this
    // server, an internal count, an editing request whose right covers the
    // whole configuration). Each call says in one line why that holds.
    HeldDevice findDeviceIgnoringRights(const XCWString& id);
    // The number of field devices, whatever this user may see (as
    // findDeviceIgnoringRights).
    int countDevicesIgnoringRights();

    // The period parameters of the query, read by period with flags
    // (XCQueryPeriod::Flags). False when they make no sense: the 400 answer
    // naming the parameter has then been written and ended, and result
    // holds the request function's result.
    bool readPeriod(XCQueryPeriod& period, int flags, int& result);
    // The request's login (a request without a valid one gets its
    // challenge), then readPeriod: the start of a request that reads its
    // period before it looks anything up. False when the answer is written,
    // with result the request function's result.
    bool readPeriodAfterLogin(XCQueryPeriod& period, int flags, int& result);
    // The begin and end of a request that needs both (XCQueryPeriod with
    // DatesNeeded; an end equal to its begin stands for the whole day).
    // False when they are missing or make no sense: the 400 answer naming
    // the parameter has then been written and ended, and result holds the
    // request function's result.
    bool readNeededPeriod(XCDateTime& begin, XCDateTime& end, int& result);

    bool isBound() const { return m_head != nullptr && m_response != nullptr; }
    XmlDocument& getUriParams() { return m_uriParams; }
    const XmlDocument& getUriParams() const { return m_uriParams; }
    XCHttpRequestHeader* getRequestHeader() const { return m_head; }
    XCHttpResponse* getResponse() const { return m_response; }
    // The user whose Digest credentials the request carries; null when
    // there is none (or they did not verify).
    const XCHttpRequestUser* getUser() const { return m_user.get(); }
    // The name (UTF-8) a refusal of a right names: the verified user's, else
    // the one the request's credentials give; empty without any.
    XCString refusedUserName() const;
    const XCString& getPath() const { return m_path; }
    const char* getBody() const { return m_body; }
    int getBodyLength() const { return m_bodyLength; }
    void freeBody();
    // What parsing the body takes counts in the answers' budget
    // (XCAnswerMemory) from the dispatcher's check of the body to the end of
    // the request, for the account of the exchange; a parse of
    // kBodyRoomGate bytes or more first claims its room there, as a whole
    // conversion of an answer does (XCParkedAnswer::claimRoom: within the
    // budget beside every answer's holding and the user's share of it).
    // False: no room came, and the request is to be refused in the
    // budget's words.
    static const int64_t kBodyRoomGate = 1024 * 1024;
    bool takeBodyRoom(size_t bytes);
    // Gives the body's room and its count back before the request ends: a
    // handler that hands what it read on to a request of this same server
    // for the same user (a loopback call, whose body's parse counts and
    // claims room of its own) calls it first, since within that user's
    // share the request would otherwise wait for this one's room.
    void releaseBodyRoom();
    // The lower-case hexadecimal MD5 of the body (of empty input when there
    // is none).
    const char* getBodyDigest() const { return m_bodyDigest; }
    bool isJsonMode() const { return m_jsonMode; }
    bool isHelpMode() const { return m_helpMode; }

    // Answer writing. Each writes into the JSON buffer in JSON mode and to
    // the response otherwise. Names are ASCII; wide texts are written as
    // UTF-8; texts are escaped for XML unless said otherwise.

    // The text as it stands.
    void writeRaw(const char* text);
    // The same for length bytes.
    void writeRawBytes(const char* bytes, int length);
    // A long run of child elements named name (and after them only children
    // whose names sort after it) follows in the element now open, items of
    // them in all when known (else -1): the JSON form is then written as the
    // XML comes (XmlToJsonStream::beginRun). Nothing to do in XML mode.
    void beginJsonRun(const char* name, int items = -1);
    // The XML declaration; nothing in JSON mode.
    void writeXmlDeclaration();
    // "<" name ">"; an end tag is written with "/" + name.
    void writeTag(const char* name);
    void writeTag(const wchar_t* name);
    // Start tag, escaped text, end tag; nothing at all for an empty text.
    void writeElement(const char* name, const char* text);
    void writeElement(const char* name, const XCString& text);
    void writeElement(const wchar_t* name, const char* text);
    void writeElement(const wchar_t* name, const wchar_t* text);
    void writeElementWide(const char* name, const wchar_t* text);
    // "%d" and "%f" through writeElement.
    void writeIntElement(const char* name, int value);
    void writeIntElement(const wchar_t* name, int value);
    void writeDoubleElement(const char* name, double value);
    void writeDoubleElement(const wchar_t* name, double value);
    // The GUID's upper-case text; always written.
    void writeGuidElement(const char* name, const XCGuid& guid);
    void writeGuidElement(const wchar_t* name, const XCGuid& guid);
    // Start tag; per text of the list (ended by a null pointer) a "textId"
    // element for a text beginning with "IDS_", else "textStr" (empty texts
    // are left out); end tag.
    void writeTextElement(const char* name, ...);
    // Start tag, the bytes unescaped, end tag; nothing for no bytes. In
    // JSON mode only the two tags (the bytes are dropped).
    void writeDataElement(const char* name, const void* bytes, int length);
    void writeDataElement(const wchar_t* name, const void* bytes, int length);
    // With image set: the image of that name (loadImageAsBase64) as
    // escaped text; otherwise the whole file through writeDataElement.
    // Nothing when the file cannot be read.
    void writeFileElement(const char* name, const wchar_t* fileName, bool image);
    void writeFileElement(const wchar_t* name, const wchar_t* fileName, bool image);
    // The element with its attributes (in name order), its children and its
    // text, all escaped; with declaration set preceded by the declaration.
    void writeXmlNode(const XmlNode* node, bool declaration);
    // The element tree without attributes, each name with its first letter
    // in lower case; elements without children go through writeElement, so
    // those without text are left out.
    void writeXmlNodeLowerFirst(const XmlNode* node);

    // Adds to element a child "text" holding one "textId" (text beginning
    // with "IDS_") or "textStr" per text of the list (ended by a null
    // pointer).
    static void addTextElement(XmlNode* element, ...);
    // Adds to element a child called childName whose text is the file: the
    // Base64 image with image set, else the file decoded from UTF-8 (no
    // text when the file cannot be read).
    static void addFileElement(XmlNode* element, const wchar_t* childName, const wchar_t* fileName,
                               bool image);

    // Access checks and system events. A right is asked in one of three
    // ways: requireRight, which answers a refusal itself; hasRight, which
    // only tells; seesDevice (above), the rule of what a user sees of a
    // device.

    // Whether the request's user may use the resource (kind, id). When not,
    // the refusal (401 with a Digest challenge; 403 while no engine has
    // installed its XCHttpServiceHooks) has been written and the request
    // function only calls finish. For a right on a device the user sees
    // (forcing, set-up), never for whether the user sees it.
    bool requireRight(int kind, const wchar_t* id);
    // The same test silently: the editing area (kind 21) as the security
    // manager decides it; every other kind true while access control is off,
    // false without an authenticated user, else the user's right; false for
    // every kind while no engine has installed its XCHttpServiceHooks. The
    // kinds that say whether a user sees a device (2, 10 and 15) are asked
    // only through seesDevice: for them this is false.
    bool hasRight(int kind, const wchar_t* id);
    // A right of a device (forcing, set-up) named by the id a request gives:
    // asked of the resource devicePartOfId maps it to, so that a mirrored id
    // ("<building>.<device>") asks its building's right, as every other path
    // does. Every service that asks a device right by a request's id asks it
    // here.
    bool requireDeviceRight(int kind, const XCWString& id);
    bool hasDeviceRight(int kind, const XCWString& id);
    // Whether a forced variable, named as a request names it (with or
    // without its brackets), belongs to the device the request's id names
    // (driver, the device it resolved to): its device part is the driver's
    // name and the driver owns it under that id (a mirrored device only its
    // own variables). A forcing that names any other
    // variable is refused.
    static bool forcedVariableOfDevice(const XCWString& variable, const XCWString& id, XCDriver& driver);
    // 400 "The device '<id>' has no variable '<name>' that can be forced":
    // the one refusal of a forced variable of another device, an unknown one
    // or one this user may not see.
    int answerNotForceable(const XCWString& id, const XCWString& name);
    // A command on a mirrored device whose information its building has not
    // given yet (XCDriver::readMirroredDeviceInformation's status): refused in the
    // building's words, never as a variable the device lacks.
    int answerDeviceInformationUnread(int status, const char* what);
    // Records the event (whose ownership passes here) on behalf of the
    // request. Engine and editor events (code bit 0x2000) are recorded with
    // an empty text; every other event only while access control is on,
    // with the text, ";" and the user name of the request's Authorization.
    // A null event throws StdRuntimeException "NULL parameter received!".
    void postSystemEvent(SystemEvent* event, const XCWString& text);

    // Device commands. The query (and, for the device and parent
    // parameters, the body's "deviceParams" and "parentParams") describes a
    // device and the line or container it sits on; the configured driver
    // that matches is used, or a temporary one is made for the command.

    // Result bits of the device resolution: the device is ready, it is its
    // own target (first level), the device driver is temporary, the parent
    // driver is temporary, the device type is not available or its driver
    // could not be made, the same for the parent, the device type may not
    // be placed under the parent type.
    enum CommandDeviceFlags : int {
        CommandDeviceReady = 1,
        CommandDeviceFirstLevel = 2,
        CommandDeviceTemporary = 4,
        CommandParentTemporary = 8,
        CommandDeviceFailed = 16,
        CommandParentFailed = 32,
        CommandParentNotAllowed = 64,
    };
    // One name of a command table and its driver request number.
    struct DeviceCommandCode {
        const char* name;
        int code;
    };

    // A command's secrets (query parameters, the body root's children and
    // its "deviceParams" and "parentParams") given as the placeholder of a
    // masked answer become the stored ones of the configured device (or of
    // its configured parent) the command resolved to, so that device still
    // gets the real one; a device the query describes anew gets none. Any
    // other placeholder of the body becomes empty, which a set-up write
    // takes as "keep". The result is the clear access code of that stored
    // device, for a link value "access" given as the placeholder (empty
    // when it has none).
    XCWString restoreCommandSecrets(XmlDocument& body, int flags, XCDriver* device, XCDriver* parent);
    // Builds the device and parent descriptions from the query and the
    // body and resolves them (the factory's log line for types that cannot
    // be first level is not written).
    int resolveCommandDevice(XCDriver*& device, XCDriver*& parent, const XmlDocument& body);
    // The same resolution for descriptions given by the caller.
    int resolveCommandDeviceXml(XCDriver*& device, XCDriver*& parent, const XmlNode* deviceElement,
                                const XmlNode* parentElement, bool reportFirstLevel = true);
    // Deletes what the resolution made for the command (bits 4 and 8).
    static void releaseCommandDrivers(int flags, XCDriver* device, XCDriver* parent);
    // Runs the driver request on the resolved target: the device when it is
    // first level, else the parent line. The request's error code, 0 when
    // done.
    static int runCommandRequest(int flags, XCDriver* device, XCDriver* parent, int code,
                                 XCHttpTaskProgress* progress, XmlDocument* document);
    // The result part of a command that was done (the request document as
    // the driver left it) and the end of the multipart answer. Every secret
    // the document holds (the client's own, the stored ones put back, the
    // access codes of the query and of the link values a device answered)
    // is given only as set.
    int writeCommandAnswer(XmlDocument& document);
    // The error part of a command (errorCode and its text id) and the end
    // of the multipart answer.
    int writeCommandError(int code);
    // One part "<root><errors><error>" + the inner XML +
    // "</error></errors></root>" and the end of the multipart answer.
    int writeCommandFailure(const char* root, const char* innerXml);
    // For a client that cannot read a multipart stream: the same request is
    // made to this server (path plus every query parameter but "stream",
    // each percent-encoded) as the requesting user, and only its result is
    // answered.
    int forwardStreamingRequest(const char* servicePath);
    // The read command of the devices service: the command is looked up in
    // the table, the device resolved and the request run while progress
    // parts stream to the client; the result part ends the answer.
    int runDeviceCommand(const DeviceCommandCode* table, size_t count, const wchar_t* rootName,
                         const char* servicePath);
    // The text id of a command error code ("IDS_%05d" form).
    static int commandErrorTextId(int code);

    // Called by finish in JSON mode: the rest of the XML as JSON (nothing
    // when none was written), then the response's end. The keep-alive result.
    int writeJsonAnswer();

protected:
    // Binds the request as prepare does once the body is read: the head, the
    // response, the path, the user (authenticated with bodyDigest, the MD5
    // of the body as it arrived), the query document, help and JSON mode and
    // the content type. A service that takes the body itself calls this.
    void bindRequest(XCHttpRequestHeader& head, XCHttpResponse& response, const XCString& path,
                     const char* bodyDigest);

    // The path without one leading "/" (the request path as the services
    // see it) of the bound head.
    XCString getRequestPath() const;

private:
    void writeEndTag(const char* name);
    void readQuery(const XCString& query);

    XmlDocument m_uriParams;
    XCHttpRequestHeader* m_head;
    std::shared_ptr<const XCHttpRequestUser> m_user;
    bool m_jsonMode;
    // The JSON form of the answer being made, from its first byte to finish.
    struct JsonAnswer;
    std::unique_ptr<JsonAnswer> m_json;
    XCHttpResponse* m_response;
    XCString m_path;
    char* m_body;
    int m_bodyLength;
    char m_bodyDigest[33];
    struct BodyRoom;
    std::unique_ptr<BodyRoom> m_bodyRoom;
    bool m_helpMode;
    std::vector<XCString> m_helpList;
};

// The device part of an id or a variable reference: the text before its
// first "." (the whole text when it has none; empty when it begins with one,
// which names no device). Every handler cuts a device part with this.
XCWString devicePartOfId(const XCWString& id);

// The date of a query parameter, DDMMYYYY[hh[mm[ss[mmm]]]] in digits: the
// hour, minute and second arguments stand where the text has no such part,
// the milliseconds are 0 then. out is XCDateTime::set of the fields (the
// invalid value for fields out of range). No zone conversion is made.
void parseDateTimeParam(const XCString& text, XCDateTime& out, int hour, int minute, int second);

// True for a date text of the query form: 8 to 17 digits that
// parseDateTimeParam reads as a valid date.
bool isReadableDateParam(const XCString& text);

// Removes the control characters that XML 1.0 text cannot hold (below 32
// except tab, line feed and carriage return), so that an answer stays
// well-formed whatever a name or text holds.
void dropXmlControlCharacters(XCString& text);

// True for request paths (without a leading "/") whose answers are written
// as JSON by their handlers and never converted: those beginning with
// "services/system/modem-status.json" or "services/system/setup.json".
bool isJsonPassThroughPath(const XCString& requestPath);
