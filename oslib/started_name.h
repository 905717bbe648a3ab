#pragma once

namespace oslib {

// The name a program was started under, for its help and its messages: the last part of
// argv[0] ("gif2bmp" through the link /usr/bin/gif2bmp), or declared when the command line
// names none. Points into argv or at declared.
const char* started_name(int argc, char** argv, const char* declared);

} // namespace oslib
