#include "frame/x_server.h"

#include <QByteArray>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace frame {

namespace {

// Whether anything accepts a connection at a local display's socket, abstract or in the file
// system as libxcb tries them; nothing when the display is not local. A connection closed before
// the X handshake is no client to the server: it cannot make it reset.
std::optional<bool> listens(const std::string& display) {
    char* host = nullptr;
    int number = 0;
    if (xcb_parse_display(display.c_str(), &host, &number, nullptr) == 0) {
        return false;
    }
    const bool local = host[0] == '\0' || std::strcmp(host, "unix") == 0;
    std::free(host);
    if (!local) {
        return std::nullopt;
    }
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (const bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return false;
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t offset = abstract ? 1 : 0; // an abstract name begins with a zero byte
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                   path.size() + (abstract ? 0 : 1));
        const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
        close(fd);
        if (accepted) {
            return true;
        }
    }
    return false;
}

// libxcb writes a server's refusal on standard error at each try; Qt's own try says it once.
xcb_connection_t* connectQuietly(const std::string& display) {
    std::fflush(stderr);
    const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) {
        dup2(null, STDERR_FILENO);
    }
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (saved >= 0 && null >= 0) {
        dup2(saved, STDERR_FILENO);
    }
    for (const int fd : {saved, null}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    return connection;
}

} // namespace

void XServerHold::Disconnect::operator()(xcb_connection_t* connection) const {
    xcb_disconnect(connection);
}

XServerHold::XServerHold(const std::string& display) {
    using Clock = std::chrono::steady_clock;
    // A reset takes milliseconds; a loaded machine may hold the server off for far longer.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(3);
    for (;;) {
        connection_.reset(connectQuietly(display));
        if (xcb_connection_has_error(connection_.get()) == 0) {
            outcome_ = Outcome::held;
            return;
        }
        connection_.reset();
        const std::optional<bool> listening = listens(display);
        if (!listening) {
            outcome_ = Outcome::unknown;
            return;
        }
        if (!*listening) {
            outcome_ = Outcome::notListening;
            return;
        }
        if (Clock::now() >= deadline) {
            outcome_ = Outcome::refused;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

XServerHold::~XServerHold() = default;

bool XServerHold::qtStartsWithX() {
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) {
        // Qt's own order: Wayland first in a Wayland session, then X.
        const bool wayland =
            !qgetenv("WAYLAND_DISPLAY").isEmpty() || qgetenv("XDG_SESSION_TYPE") == "wayland";
        platforms = wayland ? "wayland;xcb" : "xcb";
    }
    return platforms.split(';').constFirst().split(':').constFirst() == "xcb";
}

} // namespace frame
