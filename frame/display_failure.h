#pragma once

#include "frame/x_server.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace frame {

// What was tried when Qt could open no display: Qt's messages meanwhile, in order, the displays
// the environment names, and how the X server answered the connection held for Qt, if one was
// tried.
struct DisplayAttempt {
    QStringList qtMessages;
    QString xDisplay;
    QString waylandDisplay;
    std::optional<XServerHold::Outcome> xServer;
};

// The one French line a program says when no display opens: which display or plugin failed and
// why, what to do, and Qt's own words after it.
QString describeDisplayFailure(const QString& program, const DisplayAttempt& attempt);

} // namespace frame
