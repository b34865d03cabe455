// halv_popuphost: opens one control in a popup as the bar does, for tests
// and for looking at a control by hand.
#include "common/popupdialog.h"
#include "feedwire/suitecontrols.h"
#include "outside/corewell/corewell.h"
#include "platform/commandline.h"
#include "platform/controlhost.h"
#include "platform/dialogscript.h"
#include "platform/registrystore.h"
#include "platform/application.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

using namespace halv;

namespace {

// Parses the command line, registers the control libraries of the build folder, opens one control
// in a popup and prints what the popup and any message boxes showed. The order matters: --set
// values are written before the control is created, texts are read while the popup is alive, and
// --dump-key is read after the popup was told to go, because the control saves its settings then.
// VisibleTexts serves both the --wait poll and the final report, so the regex is tested against
// the same kind of text that gets printed. Error messages go to stderr, which leaves stdout to the
// report lines.
const char* const kHelp =
    "Usage: halv_popuphost --progid PROGID [options]\n"
    "Registers every control library in the build's controls folder, then opens PROGID\n"
    "in a popup as the bar does and prints what it shows:\n"
    "  caption: <caption>, geometry: x,y,w,h, text: <text> per visible label, edit and\n"
    "  combo box, dialog: <caption>|<text> per message box, value: <name>=<text> per value\n"
    "  of --dump-key (other types in hex).\n"
    "\n"
    "  --progid PROGID     the control to open\n"
    "  --symbol SYMBOL     the symbol the popup gives the control\n"
    "  --return            presses Enter in the popup once it is open, as a user asks\n"
    "                      for the symbol's data (the option chains' Get Data)\n"
    "  --resize            the control places its popup (else --size)\n"
    "  --size WxH          the popup's size (640x480)\n"
    "  --set 'KEY|NAME|TEXT'  writes a text value first (may be repeated)\n"
    "  --logged-out        does not claim the main program's name\n"
    "  --wait REGEX        waits for a visible text, or a message box's caption|text,\n"
    "                      matching REGEX\n"
    "  --timeout MS        limit of --wait (30000)\n"
    "  --settle MS         without --wait, waits this long (500)\n"
    "  --grab FILE         saves the popup as a PNG\n"
    "  --dump-key KEY      prints the values of KEY after the popup closed\n"
    "  -h, --help, --version\n"
    "Exit status 1 when --wait timed out, 2 for a bad command line.\n";

// Visibility is tested relative to root, so hidden pages are left out even when root itself is not
// on screen. Empty labels are dropped, but an empty edit or combo box still adds an empty string
// and so prints a blank text line.
QStringList VisibleTexts(QWidget* root)
{
    QStringList texts;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        // An editable combo box owns a QLineEdit whose parent is the combo, so the last branch
        // passes over such an edit. Without that check its text would be listed twice.
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty())
            texts << label->text();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            texts << combo->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !qobject_cast<QComboBox*>(edit->parentWidget()))
            texts << edit->text();
    }
    return texts;
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine commandLine(argc, argv, QString::fromLatin1(kHelp), QStringLiteral("1.0"));
    if (const auto status = commandLine.answerHelpOrVersion())
        return *status;
    QString progId, symbol, wait, grab, dumpKey;
    QStringList sets;
    QSize size(640, 480);
    bool resize = false, loggedOut = false, pressReturn = false;
    int timeoutMs = 30000, settleMs = 500;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // True when another argument follows, whatever it looks like: in "--symbol --return" the
        // symbol becomes "--return" and Enter is not pressed.
        const bool hasValue = i + 1 < argc;
        // Moves i on, so the loop does not read the value as an option. It must not run on the
        // last argument; the !hasValue branch stands before the branches that call it for that
        // reason, and a new option with a value belongs below that branch.
        const auto next = [&] { return QString::fromLocal8Bit(argv[++i]); };
        if (arg == "--resize")
            resize = true;
        else if (arg == "--logged-out")
            loggedOut = true;
        else if (arg == "--return")
            pressReturn = true;
        else if (!hasValue && arg.startsWith("--"))
            return commandLine.fail(arg + QStringLiteral(" needs a value"));
        else if (arg == "--progid")
            progId = next();
        else if (arg == "--symbol")
            symbol = next();
        else if (arg == "--wait")
            wait = next();
        else if (arg == "--grab")
            grab = next();
        else if (arg == "--dump-key")
            dumpKey = next();
        else if (arg == "--set")
            sets << next();
        else if (arg == "--timeout" || arg == "--settle") {
            // toInt clears ok for text that is not a number and for one too large for an int. Zero
            // is accepted.
            bool ok = false;
            const int ms = next().toInt(&ok);
            if (!ok || ms < 0)
                return commandLine.fail(arg + QStringLiteral(" needs milliseconds"));
            (arg == "--timeout" ? timeoutMs : settleMs) = ms;
        } else if (arg == "--size") {
            // Two to four digits on each side: "800x600" gives QSize(800, 600), while "5x5" is
            // refused. So few digits cannot overflow toInt.
            static const QRegularExpression kSize(QStringLiteral("^(\\d{2,4})x(\\d{2,4})$"));
            const auto match = kSize.match(next());
            if (!match.hasMatch())
                return commandLine.fail(QStringLiteral("--size needs WIDTHxHEIGHT"));
            size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        } else {
            return commandLine.unknownOption(arg);
        }
    }
    if (progId.isEmpty())
        return commandLine.fail(QStringLiteral("--progid is needed"));
    // Checked before anything is opened, because an invalid expression matches nothing and would
    // only use up the whole timeout. An empty pattern means that --wait was not given.
    const QRegularExpression waitRegex(wait);
    if (!wait.isEmpty() && !waitRegex.isValid())
        return commandLine.fail(QStringLiteral("--wait needs a regular expression"));

    halv::Application app(argc, argv);
    // Must exist before the popup is created, so that message boxes raised while the control
    // starts can be found later by --wait and the dialog lines.
    DialogScript script;
    for (const QString& set : sets) {
        // split keeps empty parts, so "KEY||TEXT" passes with an empty name. A text that itself
        // holds a "|" makes four parts and is refused.
        const QStringList parts = set.split(QLatin1Char('|'));
        if (parts.size() != 3)
            return commandLine.fail(QStringLiteral("--set needs KEY|NAME|TEXT"));
        RegistryStore::writeString(RegRoot::CurrentUser, parts[0], parts[1], parts[2]);
    }
    const QDir controls(QStringLiteral(HALV_CONTROLS_DIR));
    for (const QString& file : controls.entryList({QStringLiteral("*.so")}, QDir::Files))
        ControlHost::registerServer(controls.filePath(file));
    // Called for its effect, which --logged-out leaves out; the result is not used.
    if (!loggedOut)
        Corewell::IsSuiteRunning(0);

    // The bar's caption and command for a suite control, else the popup's own.
    WorkspacePopup request;
    request.progId = progId;
    request.caption = progId;
    request.commandId = kDefaultPopupCommandId;
    // Takes Chart as the last SuiteControl value. A control added after it would not be looked up
    // and would open with the default caption and command set above.
    for (int c = 0; c <= int(SuiteControl::Chart); ++c) {
        const auto& entry = SuiteControls::entry(SuiteControl(c));
        if (progId == QLatin1String(entry.progId)) {
            request.caption = QString::fromLatin1(entry.caption);
            request.commandId = entry.commandId;
            request.helpTopic = QString::fromLatin1(entry.helpTopic);
        }
    }
    request.symbol = symbol;
    request.resize = resize;
    // Not deleted here: the wait after DestroyWindow() expects the popup to delete itself.
    auto* popup = new CPopupDialog(request);
    if (!popup->Create()) {
        std::fprintf(stderr, "halv_popuphost: %s could not be created\n", qPrintable(progId));
        return 1;
    }
    if (!resize)
        popup->resize(size);
    // Sent to the popup itself, not to the child that has the focus, and before the wait begins,
    // so that texts brought up by the key can satisfy --wait.
    if (pressReturn)
        QTest::keyClick(popup, Qt::Key_Return);
    int rc = 0;
    if (!wait.isEmpty()) {
        // qWaitFor handles events between its polls, so the control goes on working while the
        // texts are checked again. Each text is matched alone; an expression cannot span two
        // labels.
        const bool seen = QTest::qWaitFor(
            [&] {
                for (const QString& t : VisibleTexts(popup))
                    if (waitRegex.match(t).hasMatch())
                        return true;
                // Caption and text are joined as in the dialog lines, so a pattern such as
                // "^Error\|" can pick a box by its caption.
                for (const DialogRecord& d : script.shown(DialogKind::MessageBox))
                    if (waitRegex.match(d.caption + QLatin1Char('|') + d.text).hasMatch())
                        return true;
                return false;
            },
            timeoutMs);
        // A timeout only sets the exit status. The grab and the report still follow, so a failed
        // run shows what the popup held.
        rc = seen ? 0 : 1;
    } else {
        QTest::qWait(settleMs);
    }
    if (!grab.isEmpty() && !popup->grab().save(grab, "PNG"))
        std::fprintf(stderr, "halv_popuphost: cannot save %s\n", qPrintable(grab));
    std::printf("caption: %s\n", qPrintable(popup->windowTitle()));
    const QRect g = popup->geometry();
    std::printf("geometry: %d,%d,%d,%d\n", g.x(), g.y(), g.width(), g.height());
    for (const QString& t : VisibleTexts(popup))
        std::printf("text: %s\n", qPrintable(t));
    for (const DialogRecord& d : script.shown(DialogKind::MessageBox))
        std::printf("dialog: %s|%s\n", qPrintable(d.caption), qPrintable(d.text));
    // The control saves its settings as the popup goes.
    QPointer<CPopupDialog> alive(popup);
    popup->DestroyWindow();
    // The QPointer turns null once the popup is destroyed, so popup must not be used from here on.
    // The --timeout limit applies here too, even without --wait.
    if (!QTest::qWaitFor([&] { return alive.isNull(); }, timeoutMs))
        std::fprintf(stderr, "halv_popuphost: the popup did not go\n");
    if (!dumpKey.isEmpty())
        for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, dumpKey)) {
            // Other types print their raw bytes: 01 00 00 00 comes out as "01000000". The
            // temporary strings live until printf returns, which keeps the pointers passed to it
            // valid.
            const bool text = v.type == REG_SZ_T || v.type == REG_EXPAND_SZ_T;
            std::printf("value: %s=%s\n", qPrintable(v.name),
                        text ? qPrintable(v.text()) : v.data.toHex().constData());
        }
    std::fflush(stdout);
    return rc;
}
