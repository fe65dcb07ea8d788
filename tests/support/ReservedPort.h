#pragma once

#include <QTcpServer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback port held bound but not listening: connections to it are refused and no
// port the system picks (port 0) lands on it until listen() opens it for real. A port
// found free and let go again can be taken by a test running beside this one.
//
// Listener::Application: the application under test is to listen on the number, which a
// test must know before the application starts. The port is held with SO_REUSEADDR, so
// the application's QTcpServer (which sets it too) can listen on it while it is held.
class ReservedPort {
public:
    // Who is to listen on the port: the test, through listen(), or the application.
    enum class Listener { Test, Application };

    explicit ReservedPort(Listener listener = Listener::Test)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        if (fd_ >= 0 && listener == Listener::Application)
            ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0
            && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~ReservedPort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    quint16 port() const { return port_; }

    // Starts listening; `server` takes the socket over.
    bool listen(QTcpServer& server)
    {
        if (fd_ < 0 || ::listen(fd_, 8) != 0 || !server.setSocketDescriptor(fd_))
            return false;
        fd_ = -1;
        return true;
    }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};
