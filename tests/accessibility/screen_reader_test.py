"""What a screen reader meets in the programs: every control's role and French name, where the
focus goes on Tab, and what is announced without the focus moving. Runs inside a D-Bus session
of its own (see ./run), on the X server named by DISPLAY; the folder of the programs is its
argument. Every wait is bounded, and every program started here is ended here."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

BINARIES = sys.argv[1]
# Generous: the machine may be loaded, and a wait that ends early fails the test.
WAIT = 60
context = GLib.MainContext.default()
failures = []
events = []  # (type, role, name, detail1), as they come


class OutOfTime(Exception):
    pass


def pump(seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, test, seconds=WAIT):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        result = test()
        if result:
            return result
        time.sleep(0.05)
    raise AssertionError("%s : rien après %d s" % (what, seconds))


def check(condition, message):
    if not condition:
        failures.append(message)
        print("ÉCHEC : " + message, flush=True)


def words(text):
    """A name as a screen reader speaks it: blanks and line ends are pauses."""
    return " ".join((text or "").split())


def role(node):
    return node.get_role_name()


def name(node):
    return words(node.get_name())


def on_event(event):
    try:
        events.append((event.type, role(event.source), name(event.source), event.detail1))
    except GLib.Error:
        pass  # the object is gone already


listener = Atspi.EventListener.new(on_event)
for kind in ("object:state-changed:focused", "object:state-changed:showing"):
    listener.register(kind)


def command(*arguments):
    return subprocess.run(arguments, check=True, timeout=WAIT, capture_output=True,
                          text=True).stdout


def tell_screen_reader_is_on():
    # What a screen reader does when it starts: the programs join the accessibility bus then.
    for prop in ("IsEnabled", "ScreenReaderEnabled"):
        command("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                "string:org.a11y.Status", "string:" + prop, "variant:boolean:true")


class Program:
    """A program of the suite, started on a home of its own, and its accessible tree."""

    def __init__(self, executable, arguments=(), prepare=None):
        self.home = tempfile.mkdtemp(prefix="lecteur-")
        self.data = os.path.join(self.home, "data")
        if prepare:
            prepare(self)
        env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=self.data, LANG="C.UTF-8",
                   QT_QPA_PLATFORM="xcb")
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        self.process = subprocess.Popen([os.path.join(BINARIES, executable), *arguments],
                                        cwd=self.home, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.app = wait_for("%s sur le bus d'accessibilité" % executable, self.find_app)
        self.window = wait_for("la fenêtre de %s" % executable,
                               lambda: command("xdotool", "search", "--onlyvisible", "--pid",
                                               str(self.process.pid)).split()[:1])[0]

    def find_app(self):
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except GLib.Error:
                continue
        return None

    def windows(self):
        self.app.clear_cache()
        # A window that is closing may be gone between the count and the look.
        windows = [self.app.get_child_at_index(i) for i in range(self.app.get_child_count())]
        return [window for window in windows if window is not None]

    def window_of_role(self, wanted):
        return wait_for("une fenêtre « %s »" % wanted,
                        lambda: next((w for w in self.windows() if role(w) == wanted), None))

    def activate(self):
        """Gives the keyboard to the program's newest window, and lets its focus settle."""
        windows = command("xdotool", "search", "--onlyvisible", "--pid",
                          str(self.process.pid)).split()
        command("xdotool", "windowfocus", "--sync", windows[-1])
        pump(0.5)

    def press(self, *keys):
        # Real keys, to the window that has the focus: Qt ignores synthetic ones.
        self.activate()
        for key in keys:
            command("xdotool", "key", key)

    def type(self, text):
        """Types in the focused box, in place of what it holds."""
        command("xdotool", "key", "ctrl+a")
        command("xdotool", "type", "--delay", "20", text)

    def end(self):
        """Quits as a user does, so that the program removes its working files; a program
        that does not end in time is killed."""
        try:
            if self.process.poll() is None:
                for _ in range(3):
                    if not [w for w in self.windows() if role(w) in ("dialog", "alert")]:
                        break
                    self.press("Escape")
                    pump(0.5)
                quit_button = next(n for n in nodes(self.window_of_role("frame"))
                                   if role(n) == "push button" and name(n) == "Quitter")
                quit_button.do_action(0)
                self.process.wait(WAIT)
        except (AssertionError, GLib.Error, StopIteration, subprocess.SubprocessError,
                OutOfTime):
            pass
        finally:
            if self.process.poll() is None:
                print("(tué : %s ne s'est pas fermé)" % self.process.args[0], flush=True)
                self.process.kill()
                self.process.wait()
            shutil.rmtree(self.home, ignore_errors=True)


def nodes(root):
    """Every accessible below root, hidden ones included, with whether it is showing."""
    found = []

    def walk(node):
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            if child is None:
                continue
            found.append(child)
            walk(child)

    walk(root)
    return found


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def labels_of(node):
    texts = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            texts += [name(relation.get_target(i)) for i in range(relation.get_n_targets())]
    return texts


# The roles a user meets and acts on: each must be named, by itself or by a label.
CONTROL_ROLES = {"push button", "check box", "radio button", "text", "slider", "combo box",
                 "list", "tree", "tree table", "table", "image", "spin button", "notification"}


def check_controls(where, root, expected, unnamed=()):
    """expected: (role, name, labelled by or None) of the controls that must be there.
    Every other showing control must have a name or a label too, but for the roles unnamed."""
    seen = [(role(n), name(n), labels_of(n), showing(n), n) for n in nodes(root)]
    for wanted_role, wanted_name, wanted_label in expected:
        match = [s for s in seen if s[0] == wanted_role and s[1] == wanted_name]
        check(match, "%s : pas de %s nommé « %s » ; vu : %s" % (
            where, wanted_role, wanted_name,
            sorted({(s[0], s[1]) for s in seen if s[0] in CONTROL_ROLES})))
        if match and wanted_label is not None:
            check(wanted_label in match[0][2], "%s : %s « %s » n'est pas étiqueté par « %s » (%s)"
                  % (where, wanted_role, wanted_name, wanted_label, match[0][2]))
    for node_role, node_name, labels, shown, node in seen:
        if node_role in CONTROL_ROLES and shown and node_role not in ("notification", *unnamed):
            check(node_name or any(labels), "%s : un %s sans nom ni étiquette" % (where, node_role))


def focus_after(program, keys, what):
    """Presses each key and gives the control that took the focus then: (role, name)."""
    spoken = []
    program.activate()
    for key in keys:
        start = len(events)
        command("xdotool", "key", key)
        focus = wait_for("%s : le focus après %s" % (what, key), lambda: next(
            (e for e in events[start:] if e[0] == "object:state-changed:focused" and e[3] == 1),
            None))
        spoken.append((focus[1], focus[2]))
    return spoken


def announced(since):
    return [e[2] for e in events[since:]
            if e[0] == "object:state-changed:showing" and e[1] == "notification" and e[3] == 1]


def window_controls(program):
    return program.window_of_role("frame")


def make_gif(path, width, height):
    command("convert", "-size", "%dx%d" % (width, height), "xc:#3080c0", "gif:" + path)


# --- Ravelin, and the open-file dialog through it ------------------------------------------


def test_ravelin():
    program = Program("Ravelin")
    try:
        frame = window_controls(program)
        check(name(frame) == "Conversion Gif-Bmp (Résultat en C:\\Windows\\Temp\\GifBmp)",
              "Ravelin : fenêtre nommée « %s »" % name(frame))
        check_controls("Ravelin", frame, [
            ("push button", "Ouvrir", None), ("push button", "Quitter", None),
            ("check box", "Oui", "Dossier complet"), ("label", "Dossier complet", None),
            ("image", "Aperçu", None), ("text", "État de la conversion", None),
            ("text", "Largeur", "Taille"), ("text", "Hauteur", "Taille"),
            ("text", "Fichier", None), ("text", "État du dossier", None),
            ("text", "Dossier des résultats", None)])
        check(focus_after(program, ["Tab", "Tab", "Tab"], "Ravelin") == [
            ("push button", "Quitter"), ("check box", "Oui"), ("push button", "Ouvrir")],
            "Ravelin : le focus ne suit pas Tab dans l'ordre des contrôles visibles")

        test_dialog(program)

        # A file whose folder is gone: listed, and said without the focus moving.
        start = len(events)
        program.press("Return")
        program.window_of_role("dialog")
        program.type("/nulle/part/chat.gif")
        program.press("Return")
        wait_for("Ravelin : l'annonce de l'échec", lambda: "Erreur conversion" in announced(start))
        check(not [w for w in program.windows() if role(w) in ("dialog", "alert")],
              "Ravelin : une boîte reste ouverte après un fichier dont le dossier manque")

        # A picture converted: the preview is described by the file's name and size.
        gif = os.path.join(program.home, "chat.gif")
        make_gif(gif, 30, 20)
        start = len(events)
        program.press("Return")
        program.window_of_role("dialog")
        program.type(gif)
        program.press("Return")
        preview = next(n for n in nodes(frame) if role(n) == "image")

        def description():
            preview.clear_cache()
            return preview.get_description()

        wait_for("Ravelin : la description de l'aperçu", description)
        check(description() == "chat.gif, 30 × 20 pixels",
              "Ravelin : l'aperçu est décrit « %s »" % description())
        check("Aperçu : chat.gif, 30 × 20 pixels" in announced(start),
              "Ravelin : l'aperçu n'est pas annoncé : %s" % announced(start))
    finally:
        program.end()


def test_dialog(program):
    start = len(events)
    program.press("Return")
    dialog = program.window_of_role("dialog")
    check(name(dialog) == "Ouvrir", "dialogue nommé « %s »" % name(dialog))
    # The list fills as the folder is read; its views are named whatever they hold.
    wait_for("le dialogue : le focus au nom de fichier", lambda: any(
        e[0] == "object:state-changed:focused" and e[3] == 1 for e in events[start:]))
    check_controls("dialogue", dialog, [
        ("push button", "Précédent", None), ("push button", "Suivant", None),
        ("push button", "Dossier parent", None), ("push button", "Créer un nouveau dossier", None),
        ("check box", "Affichage liste", None), ("check box", "Affichage détaillé", None),
        ("list", "Emplacements", None), ("tree", "Fichiers, affichage détaillé", None),
        ("list", "Fichiers, affichage liste", None),
        ("combo box", program.home, None), ("combo box", "Fichiers Gif (*.gif)", None),
        ("text", "Nom de fichier :", None), ("push button", "Ouvrir", None),
        ("push button", "Annuler", None)])
    # No container without a name that a screen reader would speak on the way to the list.
    panes = [name(n) for n in nodes(dialog) if role(n) == "layered pane"]
    check(not panes, "dialogue : un calque sans nom, que le lecteur d'écran annonce : %s" % panes)
    # Tab goes round every control that takes the focus, each named, back to the name box.
    reached = focus_after(program, ["Tab"] * 16, "dialogue")
    check(("text", "Nom de fichier :") in reached,
          "dialogue : Tab ne revient pas au nom de fichier : %s" % reached)
    for control_role, control_name in reached:
        check(control_name, "dialogue : Tab mène à un %s sans nom" % control_role)
    program.press("Escape")
    wait_for("le dialogue se ferme",
             lambda: not [w for w in program.windows() if role(w) == "dialog"])


def test_failure_box():
    """A failure the program cannot answer shows in an alert, spoken as it shows."""

    def temp_is_a_file(program):
        os.makedirs(os.path.join(program.data, "convimages", "drive_c", "windows"))
        open(os.path.join(program.data, "convimages", "drive_c", "windows", "temp"), "w").close()

    start = len(events)
    program = Program("Ravelin", prepare=temp_is_a_file)
    try:
        alert = program.window_of_role("alert")
        # Its text is its summary, a label of its own that a screen reader reads with the title.
        summary = [name(n) for n in nodes(alert) if role(n) == "label" and name(n)]
        check(len(summary) == 1 and "C:\\Windows\\Temp" in summary[0],
              "boîte d'échec : son texte n'est pas son résumé : %s" % summary)
        check("Conversion Gif-Bmp" in name(alert), "boîte d'échec nommée « %s »" % name(alert))
        # Its icon says nothing the text does not: it needs no name.
        check_controls("boîte d'échec", alert, [("push button", "OK", None)], unnamed=("image",))
        check(any(e[0] == "object:state-changed:focused" and e[2] == "OK" for e in events[start:]),
              "boîte d'échec : le focus n'est pas sur OK")
        program.press("Return")
        wait_for("la boîte d'échec se ferme",
                 lambda: not [w for w in program.windows() if role(w) == "alert"])
    finally:
        program.end()


def test_tassock():
    program = Program("Tassock")
    try:
        frame = window_controls(program)
        check_controls("Tassock", frame, [
            ("push button", "Ouvrir", None), ("push button", "Quitter", None),
            ("check box", "Oui", "Dossier complet"), ("text", "État", None),
            ("text", "Fichier", None)])
        check(focus_after(program, ["Tab", "Tab", "Tab"], "Tassock") == [
            ("push button", "Quitter"), ("check box", "Oui"), ("push button", "Ouvrir")],
            "Tassock : le focus ne suit pas Tab dans l'ordre des contrôles visibles")
    finally:
        program.end()


def test_quorlen():
    program = Program("Quorlen")
    try:
        frame = window_controls(program)
        check_controls("Quorlen", frame, [
            ("push button", "Ouvrir", None), ("push button", "Quitter", None),
            ("radio button", "Gif to Jpeg", None), ("radio button", "Jpeg to Gif", None),
            ("radio button", "Multifichier", None), ("panel", "Qualité (0 à 100)", None),
            ("slider", "Qualité (0 à 100)", None),
            ("text", "Remarque", None)])
        reached = focus_after(program, ["Tab"] * 6, "Quorlen")
        check(reached == [("push button", "Quitter"), ("radio button", "Gif to Jpeg"),
                          ("radio button", "Multifichier"), ("slider", "Qualité (0 à 100)"),
                          ("text", "Remarque"), ("push button", "Ouvrir")],
              "Quorlen : le focus après Tab : %s" % reached)
    finally:
        program.end()


def test_morvath():
    program = Program("Morvath")
    try:
        frame = window_controls(program)
        check_controls("Morvath", frame, [
            ("push button", "Ouvrir", None), ("push button", "Quitter", None),
            ("text", "Résultat", None)])
        check(focus_after(program, ["Tab", "Tab", "Tab"], "Morvath") == [
            ("push button", "Quitter"), ("text", "Résultat"), ("push button", "Ouvrir")],
            "Morvath : le focus ne suit pas Tab")
        # The result changes without the focus moving there: it is announced.
        start = len(events)
        program.press("Return")
        program.window_of_role("dialog")
        program.press("Escape")
        wait_for("Morvath : l'annonce du résultat",
                 lambda: "Conversion impossible" in announced(start))
    finally:
        program.end()


def out_of_time(signum, _frame):
    raise OutOfTime("arrêté par le signal %d" % signum)


def main():
    # Whatever hangs, the test ends, and each program with it (their finally blocks).
    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, out_of_time)
    signal.alarm(480)
    tell_screen_reader_is_on()
    for test in (test_ravelin, test_failure_box, test_tassock, test_quorlen, test_morvath):
        print("--", test.__name__, flush=True)
        try:
            test()
        except (AssertionError, GLib.Error, subprocess.SubprocessError) as error:
            check(False, "%s : %s" % (test.__name__, error))
    if failures:
        print("%d échec(s)" % len(failures))
        return 1
    print("tout est nommé et annoncé")
    return 0


if __name__ == "__main__":
    sys.exit(main())
