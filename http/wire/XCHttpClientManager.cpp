#include "http/wire/XCHttpClientManager.h"

#include <algorithm>

#include "http/wire/XCHttpClient.h"

XCHttpClientManager::XCHttpClientManager() = default;

XCHttpClientManager::~XCHttpClientManager() = default;

XCHttpClientManager& XCHttpClientManager::instance() {
    static XCHttpClientManager manager;
    return manager;
}

XCHttpClientManager::ClientPtr XCHttpClientManager::take(const char* host, int port, bool& registered) {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const ClientPtr& client : m_clients) {
        // The registry's own share only: nobody uses it.
        if (client.use_count() == 1 && client->getPort() == port && client->getHost().equals(host)) {
            registered = true;
            return client;
        }
    }
    registered = false;
    return ClientPtr(new XCHttpClient(1));
}

void XCHttpClientManager::settle(const ClientPtr& client, bool registered, int result) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto at = std::find(m_clients.begin(), m_clients.end(), client);
    if (result == -1 || result == -2) {
        if (at != m_clients.end())
            m_clients.erase(at);
        return;
    }
    if (registered || at != m_clients.end())
        return;
    for (const ClientPtr& other : m_clients)
        if (other.use_count() == 1 && other->getPort() == client->getPort() &&
            other->getHost().equals(client->getHost().data()))
            return;
    m_clients.push_back(client);
}

XCHttpClientManager::ClientPtr XCHttpClientManager::get(int& result, const char* host, int port,
                                                        const char* target, const char* user,
                                                        const char* password) {
    bool registered = false;
    ClientPtr client = take(host ? host : "", port, registered);
    result = client->get(host, port, target, user, password);
    settle(client, registered, result);
    return result == -1 || result == -2 ? ClientPtr() : client;
}

XCHttpClientManager::ClientPtr XCHttpClientManager::put(int& result, const char* host, int port,
                                                        const char* target, const void* body, int bodyLength,
                                                        const char* user, const char* password) {
    bool registered = false;
    ClientPtr client = take(host ? host : "", port, registered);
    result = client->put(host, port, target, body, bodyLength, user, password);
    settle(client, registered, result);
    return result == -1 || result == -2 ? ClientPtr() : client;
}

void XCHttpClientManager::removeClients(const char* host) {
    std::vector<ClientPtr> dropped;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            if (!host || (*it)->getHost().equals(host)) {
                dropped.push_back(*it);
                it = m_clients.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Free clients close here, outside the lock; a client in use closes
    // when its holder lets it go.
}

void XCHttpClientManager::removeDisconnected() {
    std::vector<ClientPtr> dropped;
    std::lock_guard<std::mutex> guard(m_mutex);
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (it->use_count() == 1 && !(*it)->isConnected()) {
            dropped.push_back(*it);
            it = m_clients.erase(it);
        } else {
            ++it;
        }
    }
}

size_t XCHttpClientManager::size() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_clients.size();
}

void dropHttpClients(const char* host) {
    XCHttpClientManager::instance().removeClients(host);
}
