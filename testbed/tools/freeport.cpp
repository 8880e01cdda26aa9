// testbed-freeport: prints a TCP port on 127.0.0.1 that nothing listens on right now, for the pieces
// (mosquitto, nginx) that must be told their port instead of choosing one themselves.
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int main() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::perror("testbed-freeport");
        return 1;
    }
    std::printf("%d\n", ntohs(addr.sin_port));
    close(fd);
    return 0;
}
