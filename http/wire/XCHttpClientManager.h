#pragma once

#include <memory>
#include <mutex>
#include <vector>

class XCHttpClient;

// The process-wide registry of open outgoing HTTP connections, one client
// per host and port, so that the devices and listeners reached again and
// again reuse their connection.
//
// The registry hands its clients out as shared pointers and has a lock of
// its own: a client that a caller still holds counts as in use. A request
// never takes a client in use (it makes a second one, which it registers
// only when no free one of that host and port exists by then), and removing
// clients only drops the registry's share: a client in use is closed by its
// last holder, never under it.
class XCHttpClientManager {
public:
    typedef std::shared_ptr<XCHttpClient> ClientPtr;

    XCHttpClientManager();
    virtual ~XCHttpClientManager();
    XCHttpClientManager(const XCHttpClientManager&) = delete;
    XCHttpClientManager& operator=(const XCHttpClientManager&) = delete;

    // The registry of the process.
    static XCHttpClientManager& instance();

    // Takes the free registered client of host and port, or makes one (with
    // target encoding), and runs the request. A result of -1 or -2 drops the
    // client; otherwise it is (or stays) registered. The client, for reading
    // the body, or null after -1 or -2.
    ClientPtr get(int& result, const char* host, int port, const char* target, const char* user,
                  const char* password);
    ClientPtr put(int& result, const char* host, int port, const char* target, const void* body,
                  int bodyLength, const char* user, const char* password);

    // Drops the clients of that host (every client for null).
    void removeClients(const char* host);
    // Drops the free clients whose connection has no peer any more.
    void removeDisconnected();
    // Registered clients.
    size_t size() const;

private:
    ClientPtr take(const char* host, int port, bool& registered);
    void settle(const ClientPtr& client, bool registered, int result);

    mutable std::mutex m_mutex;
    std::vector<ClientPtr> m_clients;
};

// Drops the registered outgoing connections of that host, every one for
// null (the security reload calls it, since credentials may have changed).
void dropHttpClients(const char* host);
