// A connected, non-blocking UDP socket.
#include "app/keeping/udp_peer.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace app {

namespace {

// Interruptions and a refusal reported for an earlier datagram are tried again this often.
constexpr int kAttempts = 4;

}  // namespace

UdpPeer::~UdpPeer() {
    close();
}

void UdpPeer::close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool UdpPeer::connectTo(const std::string& host, const std::string& port) {
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
    std::vector<const addrinfo*> candidates;
    for (const addrinfo* at = found; at != nullptr; at = at->ai_next)
        candidates.push_back(at);
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const addrinfo* at) { return at->ai_family == AF_INET; });
    for (const addrinfo* at : candidates) {
        const int made = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                  at->ai_protocol);
        if (made < 0) continue;
        if (::connect(made, at->ai_addr, at->ai_addrlen) == 0) {
            fd = made;
            break;
        }
        ::close(made);
    }
    ::freeaddrinfo(found);
    return fd >= 0;
}

bool UdpPeer::receive(void* buffer, std::size_t capacity, std::size_t& size) {
    size = 0;
    if (fd < 0) return false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // MSG_TRUNC: the datagram's real length, so that one cut short is known and dropped.
        const ssize_t got = ::recv(fd, buffer, capacity, MSG_TRUNC);
        if (got < 0) {
            // A refusal the kernel heard for an earlier send (no one listened yet) is reported
            // once, and is no datagram.
            if (errno == EINTR || errno == ECONNREFUSED) continue;
            return false;
        }
        if (got > 0 && static_cast<std::size_t>(got) <= capacity)
            size = static_cast<std::size_t>(got);
        return true;
    }
    return false;
}

bool UdpPeer::send(const void* bytes, std::size_t size) {
    if (fd < 0) return false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == ECONNREFUSED)) continue;
        return sent == static_cast<ssize_t>(size);
    }
    return false;
}

int UdpPeer::localPort() const {
    if (fd < 0) return 0;
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    if (local.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    if (local.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
    return 0;
}

}  // namespace app
