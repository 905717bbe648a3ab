#pragma once

namespace frame {

// Makes the fonts the programs name ("MS Sans Serif", "MS Serif") show: on Windows they are the
// system's own; elsewhere each is mapped, once, to faces that the scripts install.
void provideWindowsFonts();

} // namespace frame
