// A UDP socket that talks to one peer only. It is connected to the peer's address and port, so
// the kernel gives it the local address of the interface that reaches the peer (the loopback
// interface for a peer on this machine) and delivers to it only the datagrams that come from
// that address and port: a packet from anyone else never reaches the program, whatever its rate.
#pragma once

#include <cstddef>
#include <string>

namespace app {

class UdpPeer {
public:
    UdpPeer() = default;
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    // Connects to host (a name or a numeric address) and port; IPv4 addresses are tried before
    // the others, as OSC servers usually listen on IPv4. False, and closed, when none connects.
    bool connectTo(const std::string& host, const std::string& port);
    bool open() const { return fd >= 0; }

    // Takes one waiting datagram into buffer, without blocking; false when none waits. size is
    // its length, or 0 when it was empty or longer than the buffer (dropped whole).
    bool receive(void* buffer, std::size_t capacity, std::size_t& size);
    // Sends one datagram; false when the kernel refused it.
    bool send(const void* bytes, std::size_t size);
    // The local port the kernel gave the socket, 0 when closed.
    int localPort() const;

private:
    void close();

    int fd = -1;
};

}  // namespace app
