#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCProcessHttpRequest;
class XCHttpRequestHeader;
class XCSocket;

// Makes a new handler for one request; the dispatcher deletes it.
typedef XCProcessHttpRequest* (*XCHttpHandlerFactory)();

// Silent, from the head alone, for a request routed to the service (path:
// the path after the service's name and its "/"): true when the service
// refuses it whatever its body, so that the body is never read. Quick,
// never waits, and may run on the connection loop's thread.
typedef bool (*XCHttpHeadRefusal)(const XCHttpRequestHeader& head, const XCString& path,
                                  const XCSocket* socket);

// The services the dispatcher routes to, by the first step of the path
// after "services/" and by the way they are reached:
//   Get          GET services/<name>[/...] (events, reports and the file
//                downloads included);
//   Put          PUT services/<name>/...;
//   PutUnlocked  PUT services/<name>/... reached only while no editing lock
//                is held, once Put has no such name;
//   PutLocked    PUT services/<lock id>/<name>/... while the lock is held;
//   Post         POST services/<name>/....
// A name that no table holds has no handler, and the request is answered
// 404. The map is filled before the first request and only read afterwards.
class XCHttpServiceMap {
public:
    enum Table { Get, Put, PutUnlocked, PutLocked, Post, TableCount };

    XCHttpServiceMap();

    // The services of this build; made once, on first use, safely against
    // concurrent first requests.
    static const XCHttpServiceMap& instance();

    // Registers the factory of a service name (without "/") in a table, with
    // the service's refusal from the head when it has one, and the requests
    // of the service whose answer is as long as the request asks (records
    // of a span, a table, stored events, a file), by the beginning of their
    // path after the service's name and its "/" (as matchesRequest takes
    // them), in the order the service tries them: a name that begins with
    // "!" is a light request whose path begins like a long one listed after
    // it (the service answers it first), and is no long answer.
    void add(Table table, const char* name, XCHttpHandlerFactory factory,
             XCHttpHeadRefusal refusesFromHead = nullptr, std::vector<std::string> longAnswers = {});

    // The factory for path: in the Get table the name is the path up to its
    // first "/" (the whole path when it has none); in the other tables the
    // path must go on with "/" after the name. remainder receives the path
    // after the name and its "/", and refusal (when given) the service's
    // refusal from the head (null without one), and longAnswer (when given)
    // whether the remainder begins with one of the service's long answers.
    // Null when the table has no such name.
    XCHttpHandlerFactory find(Table table, const XCString& path, XCString& remainder,
                              XCHttpHeadRefusal* refusal = nullptr, bool* longAnswer = nullptr) const;

    // The service names of a table, in name order (what a client may ask
    // each for with its request "help").
    std::vector<std::string> names(Table table) const;

private:
    struct Entry {
        XCHttpHandlerFactory factory;
        XCHttpHeadRefusal refusesFromHead;
        std::vector<std::string> longAnswers;
    };
    std::map<std::string, Entry> m_tables[TableCount];
};
