#pragma once

// The news program's window: headlines for one symbol (all headlines without
// one), newest first, and the story of the chosen headline. Its caption is
// the window name followed by " ~ Nyro - News", or "Nyro - News" alone, and
// it is on the window bus under its own handle, where it takes
//   "NEWS_LAUNCHER_CHANGE_SYMBOL_MESSAGE" (posted, wParam 1): the new symbol
//       is the registry value "SharedMemory" under
//       "Software\Halv\HalvNyro\Applications\News";
//   "NEWS_LAUNCHER_CLOSE_NEWSAPP_MESSAGE" (sent): the window closes.
// With HALV_NEWS_TRACE naming a file, each start, symbol and close is
// appended to it as a line, so that a test in another process can follow.

#include "newsfeed.h"
#include "newsoptions.h"

#include "platform/windowhandle.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

class NewsWindow : public QWidget {
    Q_OBJECT
public:
    explicit NewsWindow(const NewsOptions& options, QWidget* parent = nullptr);
    ~NewsWindow() override;

    static QString captionFor(const QString& name);
    static QString handOffKey();
    static halv::MsgId changeSymbolMessage();
    static halv::MsgId closeMessage();

    QString symbol() const { return symbol_; }
    QString name() const { return name_; }
    halv::Hwnd hwnd() const { return handle_.hwnd(); }
    NewsFeed& feed() { return *feed_; }

    // Shows the symbol's headlines (upper-cased); an unsafe symbol is refused
    // with a note in the status line and changes nothing.
    bool setSymbol(const QString& symbol);
    // Closes the window as its close message does (traced "close").
    void closeNews();

signals:
    void symbolChanged(const QString& symbol);

private:
    halv::LResult windowProc(halv::MsgId msg, halv::WParam wParam, halv::LParam lParam);
    void takeHandOff();
    // At the top, once per story.
    void addHeadline(const NewsHeadline& headline);
    void showStory(const QString& storyId, const QStringList& lines);
    void trace(const QString& line) const;

    QString name_;
    QString symbol_;
    NewsFeed* feed_;
    QLineEdit* symbolEdit_;
    QListWidget* list_;
    QPlainTextEdit* story_;
    QLabel* status_;
    halv::WindowHandle handle_;
};
