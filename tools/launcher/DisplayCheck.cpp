/*
 * Tests whether an X server would accept a client by opening a real connection and sending the
 * set-up request. DisplayProblem reads the environment and hands the display and authority file to
 * XDisplayProblem, which parses the name, connects by local socket or TCP, looks up the cookie and
 * performs the handshake. Results are strings: empty means no problem was found, anything else is
 * the reason for the user.
 */
#include "tools/launcher/DisplayCheck.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace qor {

namespace {

// Bounds the wait for the server's first answer byte; connecting is not covered by it.
constexpr int kTimeoutMs = 5000;
constexpr int kX11TcpPort = 6000;
constexpr const char* kCookieName = "MIT-MAGIC-COOKIE-1";

// Owns a descriptor and closes it once; copying is disabled because two owners would close the
// same number twice.
class TSocket {
public:
    explicit TSocket(int fd) : fd_(fd) {}
    ~TSocket() {
        if (fd_ >= 0) close(fd_);
    }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

struct TDisplayName {
    std::string Host;  // empty or "unix": the local socket
    int Number = 0;
};

std::optional<TDisplayName> ParseDisplay(const std::string& display) {
    // The last colon separates host from number, and whatever follows the digits, such as a
    // screen, is ignored: "localhost:10.0" gives Host "localhost" and Number 10.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos || colon + 1 >= display.size()) return std::nullopt;
    TDisplayName name{display.substr(0, colon), 0};
    std::size_t at = colon + 1;
    if (display[at] < '0' || display[at] > '9') return std::nullopt;
    // The limit stops the digits before int can overflow, so Number has six digits at most, which
    // also keeps the socket path in ConnectLocal short enough for sun_path.
    for (; at < display.size() && display[at] >= '0' && display[at] <= '9' && name.Number < 100000; ++at)
        name.Number = name.Number * 10 + (display[at] - '0');
    return name;
}

int ConnectLocal(int number) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // The abstract socket first, as xcb does, then the file.
    for (const bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte, left here by the zeroed address, so the path
        // moves one byte on. The length passed to connect must count that byte and end with the
        // name, since further zeros would be part of an abstract name.
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
        close(fd);
    }
    return -1;
}

// Numeric addresses and "localhost" only: a static program has no resolver
// it can trust to match the host's.
int ConnectTcp(const std::string& host, int number) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(kX11TcpPort + number));
    // -2 tells the caller that host is not a numeric IPv4 address, as opposed to -1 for a failed
    // connection. It is returned before a socket exists, so there is nothing to close.
    if (inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &address.sin_addr) != 1) return -2;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    return -1;
}

// The casts to unsigned char keep bytes above 0x7F from being sign-extended; the bytes 1 and 2
// give 258. The caller checks that at + 1 lies inside bytes.
std::uint16_t BigEndian16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1]));
}

// The cookie the authority file holds for display number; empty when none.
std::string Cookie(const std::string& xauthority, int number) {
    std::ifstream file(xauthority, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string wanted = std::to_string(number);
    std::size_t at = 0;
    // Reads one field, a two-byte length and then that many bytes, and moves at behind it. A field
    // that would run past the end gives false and leaves at alone, which ends the search in a
    // truncated file.
    const auto field = [&](std::string_view& out) {
        if (at + 2 > bytes.size()) return false;
        const std::size_t length = BigEndian16(bytes, at);
        if (at + 2 + length > bytes.size()) return false;
        out = std::string_view(bytes).substr(at + 2, length);
        at += 2 + length;
        return true;
    };
    while (at + 2 <= bytes.size()) {
        at += 2;  // the address family: any of ours will do
        std::string_view address, display, name, data;
        if (!field(address) || !field(display) || !field(name) || !field(data)) break;
        // An entry with an empty display number serves every display. The first match wins, and
        // the data is copied because the views point into the local bytes.
        if ((display.empty() || display == wanted) && name == kCookieName) return std::string(data);
    }
    return {};
}

// Rounds up to a multiple of four with zero bytes, as the X protocol lays out its strings: 18
// bytes become 20, 16 stay 16.
std::string Padded(std::string text) {
    text.resize((text.size() + 3) / 4 * 4, '\0');
    return text;
}

// Sends the connection set-up and reads the server's first answer byte.
std::string Handshake(int fd, const std::string& cookie) {
    const std::string name = cookie.empty() ? std::string() : kCookieName;
    // 'l' announces little-endian numbers, and 11 and 0 are the protocol version. The lengths that
    // follow are those before padding: the 18-byte cookie name and a 16-byte cookie make a request
    // of 12 + 20 + 16 = 48 bytes.
    std::string request = {'l', 0, 11, 0, 0, 0};
    request += static_cast<char>(name.size() & 0xFF);
    request += static_cast<char>(name.size() >> 8);
    request += static_cast<char>(cookie.size() & 0xFF);
    request += static_cast<char>(cookie.size() >> 8);
    request += std::string(2, '\0');
    request += Padded(name) + Padded(cookie);
    if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return "it closed the connection";
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, kTimeoutMs) != 1) return "it does not answer";
    char answer = 0;
    if (read(fd, &answer, 1) != 1) return "it closed the connection";
    // 1 is the protocol's success code; any other answer counts as a refusal.
    if (answer == 1) return {};
    return "it refuses the connection";
}

}  // namespace

std::string XDisplayProblem(const std::string& display, const std::string& xauthority) {
    const std::optional<TDisplayName> name = ParseDisplay(display);
    if (!name) return "DISPLAY=" + display + " names no display";
    const bool local = name->Host.empty() || name->Host == "unix";
    const int fd = local ? ConnectLocal(name->Number) : ConnectTcp(name->Host, name->Number);
    // This must come before the test for negative values, which would report -2 as a server that
    // does not answer.
    if (fd == -2) return {};  // a host name: the toolkit resolves it itself
    if (fd < 0) return "no X server answers at " + display;
    // Takes ownership before the handshake, so the trial connection is closed when this function
    // returns.
    const TSocket socket(fd);
    const std::string problem = Handshake(fd, xauthority.empty() ? std::string() : Cookie(xauthority, name->Number));
    return problem.empty() ? problem : "the X server at " + display + ": " + problem;
}

std::string DisplayProblem() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // getenv gives null for an unset variable, from which a string_view must not be built.
    const std::string_view chosen = platform ? platform : "";
    if (chosen == "offscreen") return {};  // the one screenless platform the runtime carries
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "no display";
    std::string xauthority;
    if (const char* file = std::getenv("XAUTHORITY"); file && *file)
        xauthority = file;
    else if (const char* home = std::getenv("HOME"))
        xauthority = std::string(home) + "/.Xauthority";
    return XDisplayProblem(display, xauthority);
}

}  // namespace qor
