#pragma once
// A TCP relay on the loopback address in front of a test server: Kestrel
// connects through it, and the test can make the server stop answering
// (Stall: nothing more passes either way, the connections stay open, as with
// a server stopped by SIGSTOP) and answer again (Resume). The real servers
// stay untouched, so the tests that use them meanwhile go on.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::test {

class CStallingProxy {
public:
    // Relays to host:port.
    CStallingProxy(std::string host, int nPort);
    ~CStallingProxy();
    CStallingProxy(const CStallingProxy&) = delete;
    CStallingProxy& operator=(const CStallingProxy&) = delete;

    int Port() const { return m_nPort; }
    void Stall() { m_bStalled = true; }
    void Resume() { m_bStalled = false; }
    // The connect string with its Server and Port turned to the relay.
    std::string Through(const std::string& connect) const;

private:
    void Accept();
    void Relay(int client);

    std::string m_host;
    int m_nTargetPort;
    int m_listener = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStalled{false};
    std::atomic<bool> m_bEnding{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_relays;
};

}  // namespace kestrel::test
