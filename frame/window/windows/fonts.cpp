#include "frame/window/fonts.h"

namespace frame {

// Windows has both fonts: nothing stands in for them.
void provideWindowsFonts() {}

} // namespace frame
