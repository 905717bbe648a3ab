#pragma once

#include <string>

namespace oslib {

// The French text for a system error number (errno), in UTF-8, starting in lower case:
// "fichier ou dossier introuvable". The system's own texts are never used, since they follow
// the locale only where French messages are installed; a number without a text of its own
// reads "erreur système N".
std::string describe_error(int number);

// Why a file that is not a regular one (a FIFO, a device, a folder) is refused as a source: it is
// never read, since reading it could wait forever or never end.
inline constexpr const char* not_a_regular_file = "ce n'est pas un fichier ordinaire";

} // namespace oslib
