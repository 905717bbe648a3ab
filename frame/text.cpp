#include "frame/text.h"

#include <algorithm>

namespace frame {

qsizetype lastSeparator(const QString& text, qsizetype start) {
    if (start <= 0 || text.isEmpty()) {
        return 0;
    }
    const qsizetype from = std::min(start, text.size()) - 1;
    return text.lastIndexOf(QLatin1Char('\\'), from) + 1;
}

} // namespace frame
