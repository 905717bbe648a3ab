#include "frame/x_server.h"

namespace frame {

// Qt opens no X display on Windows: no connection is ever held for it.
bool XServerHold::qtStartsWithX() {
    return false;
}

XServerHold::XServerHold(const std::string&) {}
XServerHold::~XServerHold() = default;

void XServerHold::Disconnect::operator()(xcb_connection_t*) const {}

} // namespace frame
