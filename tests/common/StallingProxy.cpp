/*
 * Relays TCP connections from a loopback port to a target server and can hold all traffic without
 * closing anything. One thread accepts clients and starts a relay thread for each, which connects
 * to the target and copies bytes both ways. The threads watch m_bEnding, and the relays also
 * m_bStalled.
 */
#include "tests/common/StallingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "framework/odbc/ConnectString.h"

namespace kestrel::test {

namespace {

// The host must be a numeric IPv4 address, as inet_pton resolves no names. The caller owns the
// descriptor returned; -1 means no connection.
int ConnectTo(const std::string& host, int nPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

CStallingProxy::CStallingProxy(std::string host, int nPort)
    : m_host(std::move(host)), m_nTargetPort(nPort) {
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; m_nPort is read back before the thread starts, so Through can
    // use it once the constructor is done.
    address.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0) {
        throw std::runtime_error("the relay cannot listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_nPort = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { Accept(); });
}

CStallingProxy::~CStallingProxy() {
    // Both flags are set first, so that relays leave their loops. The shutdown wakes the blocked
    // accept, and joining the acceptor before the relays ensures that none is added during the
    // loop.
    m_bEnding = true;
    m_bStalled = false;
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    m_acceptor.join();
    // Held while joining, so Relay must never take m_mutex.
    const std::lock_guard lock(m_mutex);
    for (std::thread& relay : m_relays) {
        relay.join();
    }
}

std::string CStallingProxy::Through(const std::string& connect) const {
    std::string result = WithConnectValue(connect, "Server", "127.0.0.1");
    return WithConnectValue(result, "Port", std::to_string(m_nPort));
}

void CStallingProxy::Accept() {
    while (!m_bEnding) {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        const std::lock_guard lock(m_mutex);
        // A finished relay keeps its place in m_relays until the destructor joins it.
        m_relays.emplace_back([this, client] { Relay(client); });
    }
}

void CStallingProxy::Relay(int client) {
    const int server = ConnectTo(m_host, m_nTargetPort);
    if (server < 0) {
        ::close(client);
        return;
    }
    char buffer[65536];
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    while (!m_bEnding) {
        if (m_bStalled) {
            // Nothing passes; the bytes wait in the sockets.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // The 50 ms limit lets an idle relay notice a change of the flags.
        if (::poll(fds, 2, 50) <= 0) {
            continue;
        }
        bool bClosed = false;
        for (int i = 0; i < 2 && !bClosed; ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            // A hang-up or error is also read here: recv then returns what is left, and 0 or -1
            // after that.
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                bClosed = true;
                break;
            }
            const int to = fds[1 - i].fd;
            // send may take only part: of 1000 bytes with 600 taken, the next round sends the
            // other 400. MSG_NOSIGNAL turns a closed peer into an error return instead of a
            // SIGPIPE that would end the test.
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t k =
                    ::send(to, buffer + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
                if (k <= 0) {
                    bClosed = true;
                    break;
                }
                sent += k;
            }
        }
        if (bClosed) {
            break;
        }
    }
    ::close(client);
    ::close(server);
}

}  // namespace kestrel::test
