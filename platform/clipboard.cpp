/*
 * Passes plain text to and from the desktop clipboard, which needs a QGuiApplication.
 */
#include "platform/clipboard.h"

#include "platform/platformlog.h"

#include <QClipboard>
#include <QGuiApplication>

namespace halv {

bool Clipboard::setText(const QString& text)
{
    // The cast gives null both with no application object and with a console-only one, so
    // clipboard() is called only with a GUI.
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard) {
        qCWarning(lcClipboard) << "no clipboard to copy to";
        return false;
    }
    clipboard->setText(text);
    return true;
}

QString Clipboard::text()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    return QGuiApplication::clipboard()->text();
}

} // namespace halv
