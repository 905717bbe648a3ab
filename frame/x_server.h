#pragma once

#include <memory>
#include <string>

struct xcb_connection_t;

namespace frame {

// A connection to the X server that Qt is about to open, held while Qt opens its own.
//
// An X server that is not told otherwise (Xvfb, Xephyr, a bare Xorg) resets when its last client
// leaves, and drops every connection that arrives meanwhile: a program started just as the one
// before it ends would find the display gone. While this connection is open the server has a
// client and cannot reset; one dropped by a reset is opened again as long as the server listens.
class XServerHold {
public:
    enum class Outcome {
        held,         // the server accepted the connection
        notListening, // nothing listens at the display's address
        refused,      // the server listens but keeps refusing (its access control)
        unknown,      // a remote display, tried once
    };

    // Connects to the display named (DISPLAY's form); retries a dropped connection for a few
    // seconds while the server listens.
    explicit XServerHold(const std::string& display);
    ~XServerHold();
    XServerHold(const XServerHold&) = delete;
    XServerHold& operator=(const XServerHold&) = delete;

    Outcome outcome() const { return outcome_; }

    // Whether Qt tries an X display first here: QT_QPA_PLATFORM's first plugin, else Qt's own
    // choice (Wayland first where the session says Wayland).
    static bool qtStartsWithX();

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
    Outcome outcome_ = Outcome::unknown;
};

} // namespace frame
