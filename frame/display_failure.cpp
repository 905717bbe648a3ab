/*
 * Turns the messages Qt printed while failing to open a display into one line of French for the
 * user. Each message is matched against known wordings to give a reason, with the outcome of the X
 * connection attempt refining the X case. The line then holds the reasons, one piece of advice,
 * and Qt's own words so that nothing specific is lost.
 */
#include "frame/display_failure.h"

#include <QRegularExpression>

namespace frame {

namespace {

QString quoted(const QString& text) {
    return QStringLiteral("« %1 »").arg(text);
}

QString xReason(const DisplayAttempt& attempt) {
    if (attempt.xDisplay.isEmpty()) {
        return QStringLiteral("DISPLAY ne nomme aucun écran X");
    }
    const QString display = quoted(attempt.xDisplay);
    // An attempt without an outcome counts as unknown. That case and held say nothing about why Qt
    // failed, so both fall through to the general sentence.
    switch (attempt.xServer.value_or(XServerHold::Outcome::unknown)) {
    case XServerHold::Outcome::notListening:
        return QStringLiteral("aucun serveur X n'écoute à l'écran %1").arg(display);
    case XServerHold::Outcome::refused:
        return QStringLiteral("l'écran X %1 refuse la connexion (droits d'accès, voir xauth et "
                              "xhost)")
            .arg(display);
    case XServerHold::Outcome::held:
    case XServerHold::Outcome::unknown:
        break;
    }
    return QStringLiteral("l'écran X %1 ne s'ouvre pas").arg(display);
}

} // namespace

QString describeDisplayFailure(const QString& program, const DisplayAttempt& attempt) {
    static const QRegularExpression missing(
        QStringLiteral("Could not find the Qt platform plugin \"([^\"]*)\""));
    QStringList reasons;
    QStringList qtWords;
    bool pluginMissing = false;
    for (const QString& message : attempt.qtMessages) {
        // Folds line breaks and runs of spaces into single spaces, so the patterns below match
        // however Qt wrapped the message.
        const QString line = message.simplified();
        if (const QRegularExpressionMatch match = missing.match(line); match.hasMatch()) {
            const QString plugin = match.captured(1);
            QString reason =
                QStringLiteral("le greffon d'affichage %1 de Qt est absent").arg(quoted(plugin));
            if (plugin.startsWith(QLatin1String("wayland"))) {
                reason += QStringLiteral(" (paquet qt6-wayland)");
            }
            reasons << reason;
            pluginMissing = true;
        } else if (line.startsWith(QLatin1String("could not connect to display"))) {
            reasons << xReason(attempt);
        } else if (line.startsWith(QLatin1String("Failed to create wl_display"))) {
            // An empty name means the Wayland default socket, wayland-0, so that is the one to
            // report.
            const QString socket = attempt.waylandDisplay.isEmpty() ? QStringLiteral("wayland-0")
                                                                    : attempt.waylandDisplay;
            reasons << QStringLiteral("aucun compositeur Wayland à %1").arg(quoted(socket));
        } else if (line.contains(QLatin1String("even though it was found")) ||
                   line.startsWith(QLatin1String("This application failed to start"))) {
            // Qt's summary of the lines above, and its advice to reinstall: nothing of its own.
            continue;
        }
        // Recognised messages land here too: they give a reason and are also quoted. Only the
        // summaries skipped above stay out.
        qtWords << line;
    }
    if (reasons.isEmpty()) {
        reasons << QStringLiteral("Qt n'ouvre aucun écran");
        // Only Qt's summary was said: it is all there is to show.
        for (const QString& message : attempt.qtMessages) {
            // The first line is cut before simplifying, which would otherwise turn the line breaks
            // into spaces and keep the whole text.
            qtWords << message.section(QLatin1Char('\n'), 0, 0).simplified();
        }
    }
    // Two messages with the same cause, such as two failed X connections, give one reason. The
    // quoted Qt words keep their repeats.
    reasons.removeDuplicates();
    const QString advice =
        pluginMissing
            ? QStringLiteral("Installez-le, ou nommez un greffon présent dans QT_QPA_PLATFORM "
                             "(xcb pour X11).")
            : QStringLiteral("Lancez %1 depuis une session de bureau, ou sous xvfb-run -a %1.")
                  .arg(program);
    // Both values go in with one call, so a "%2" inside a reason, say from a display name, is not
    // taken for a placeholder.
    QString line = QStringLiteral("Aucun écran graphique : %1. %2")
                       .arg(reasons.join(QStringLiteral(" ; ")), advice);
    if (!qtWords.isEmpty()) {
        line += QStringLiteral(" Qt : ") + qtWords.join(QStringLiteral(" | "));
    }
    return line;
}

} // namespace frame
