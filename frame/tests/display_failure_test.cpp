#include "frame/display_failure.h"

#include <gtest/gtest.h>

namespace {

using frame::DisplayAttempt;
using frame::XServerHold;

const QString noPlugin = QStringLiteral(
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\nAvailable platform plugins are: "
    "minimal, offscreen, xcb.");
const QString notLoaded = QStringLiteral(
    "Could not load the Qt platform plugin \"xcb\" in \"\" even though it was found.");

struct FailureCase {
    const char* what;
    DisplayAttempt attempt;
    QString expected;
};

TEST(DisplayFailure, SaysWhichDisplayOrPluginFailedThenQtsWords) {
    const QString xvfb = QStringLiteral("Lancez /opt/Morvath depuis une session de bureau, ou sous "
                                        "xvfb-run -a /opt/Morvath.");
    const FailureCase cases[] = {
        {"no display named",
         {{"could not connect to display ", notLoaded, noPlugin}, "", "", std::nullopt},
         "Aucun écran graphique : DISPLAY ne nomme aucun écran X. " + xvfb +
             " Qt : could not connect to display"},
        {"no server at the display",
         {{"could not connect to display :9999", notLoaded, noPlugin},
          ":9999",
          "",
          XServerHold::Outcome::notListening},
         "Aucun écran graphique : aucun serveur X n'écoute à l'écran « :9999 ». " + xvfb +
             " Qt : could not connect to display :9999"},
        {"a server that refuses",
         {{"could not connect to display :5", notLoaded, noPlugin},
          ":5",
          "",
          XServerHold::Outcome::refused},
         "Aucun écran graphique : l'écran X « :5 » refuse la connexion (droits d'accès, voir "
         "xauth et xhost). " +
             xvfb + " Qt : could not connect to display :5"},
        {"the Wayland plugin missing",
         {{"Could not find the Qt platform plugin \"wayland\" in \"\"", noPlugin},
          ":0",
          "wayland-0",
          std::nullopt},
         "Aucun écran graphique : le greffon d'affichage « wayland » de Qt est absent (paquet "
         "qt6-wayland). Installez-le, ou nommez un greffon présent dans QT_QPA_PLATFORM (xcb "
         "pour X11). Qt : Could not find the Qt platform plugin \"wayland\" in \"\""},
        {"no compositor, then no X display",
         {{"Failed to create wl_display (No such file or directory)",
           "Could not load the Qt platform plugin \"wayland\" in \"\" even though it was found.",
           "could not connect to display ", notLoaded, noPlugin},
          "",
          "",
          std::nullopt},
         "Aucun écran graphique : aucun compositeur Wayland à « wayland-0 » ; DISPLAY ne nomme "
         "aucun écran X. " +
             xvfb +
             " Qt : Failed to create wl_display (No such file or directory) | could not "
             "connect to display"},
        {"only Qt's summary",
         {{noPlugin}, ":0", "", XServerHold::Outcome::held},
         "Aucun écran graphique : Qt n'ouvre aucun écran. " + xvfb +
             " Qt : This application failed to start because no Qt platform plugin could be "
             "initialized. Reinstalling the application may fix this problem."},
    };
    for (const FailureCase& c : cases) {
        EXPECT_EQ(frame::describeDisplayFailure(QStringLiteral("/opt/Morvath"), c.attempt),
                  c.expected)
            << c.what;
    }
}

} // namespace
