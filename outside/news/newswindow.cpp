/*
 * Shows headlines from two sources, the reply to a symbol's request and the live link, merged into
 * one sorted list, with the story of the current row below it. Choosing a symbol empties the list
 * and asks the feed for earlier headlines; making a row current asks for its story. Replies come
 * later as signals, so each is checked against the present symbol or row before it is shown. Typed
 * symbols, the start option and hand-offs from another process all pass through setSymbol, which
 * keeps the checks and the trace the same for each.
 */
#include "newswindow.h"

#include "feedwire/suiteconstants.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

using namespace halv;

namespace {

constexpr int kMaxRows = 500;
constexpr int kStoryIdRole = Qt::UserRole;
// Each row carries its sort key, so a new headline can be placed without parsing the row's text.
constexpr int kOrderRole = Qt::UserRole + 1;

} // namespace

// The feed's signals are connected before the feed is started, so no headline or change of state
// is missed. The first symbol is set before the start too, its request waiting in the feed's queue
// until the lookup link is up.
NewsWindow::NewsWindow(const NewsOptions& options, QWidget* parent)
    : QWidget(parent, Qt::Window),
      name_(options.name),
      feed_(new NewsFeed(this)),
      symbolEdit_(new QLineEdit(this)),
      list_(new QListWidget(this)),
      story_(new QPlainTextEdit(this)),
      status_(new QLabel(this)),
      handle_([this](MsgId m, WParam w, LParam l) { return windowProc(m, w, l); })
{
    setObjectName(QStringLiteral("newsWindow"));
    symbolEdit_->setObjectName(QStringLiteral("symbol"));
    symbolEdit_->setPlaceholderText(QStringLiteral("Symbol"));
    list_->setObjectName(QStringLiteral("headlines"));
    story_->setObjectName(QStringLiteral("story"));
    story_->setReadOnly(true);
    status_->setObjectName(QStringLiteral("status"));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(list_);
    splitter->addWidget(story_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(symbolEdit_);
    layout->addWidget(splitter, 1);
    layout->addWidget(status_);
    resize(560, 420);

    connect(symbolEdit_, &QLineEdit::returnPressed, this, [this] { setSymbol(symbolEdit_->text()); });
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // There is no item when the list loses its current row, as when it is cleared.
        if (item)
            feed_->requestStory(item->data(kStoryIdRole).toString());
    });
    connect(feed_, &NewsFeed::headline, this, [this](const NewsHeadline& h) {
        if (symbol_.isEmpty() || h.names(symbol_.toStdString())) {
            addHeadline(h);
            // Only when nothing is chosen: a live headline must not replace the story being read.
            // Making the row current also asks for its story.
            if (!list_->currentItem())
                list_->setCurrentRow(0);
        }
    });
    connect(feed_, &NewsFeed::headlines, this,
            [this](const QString& symbol, const std::vector<NewsHeadline>& found) {
                if (symbol != symbol_)
                    return; // asked for a symbol shown before
                for (const NewsHeadline& h : found)
                    addHeadline(h);
                if (list_->count() > 0)
                    list_->setCurrentRow(0); // the newest
            });
    connect(feed_, &NewsFeed::story, this, &NewsWindow::showStory);
    connect(feed_, &NewsFeed::level1StateChanged, this, [this](bool up) {
        status_->setText(up ? QStringLiteral("Connected") : QStringLiteral("Not connected"));
    });
    status_->setText(QStringLiteral("Not connected"));

    setWindowTitle(captionFor(name_));
    WindowBus::instance().attachHandle(this, handle_);
    // By the time this line is in the trace file, the caption is set and the handle is attached,
    // so a process that waits for it can look for the window.
    trace(QStringLiteral("start ") + options.symbol + QLatin1Char('|') + name_);
    // If this symbol is refused, symbol_ stays empty and the window shows all live headlines.
    setSymbol(options.symbol);
    feed_->start();
}

NewsWindow::~NewsWindow()
{
    // The handle's callback runs windowProc on this object, so the handle goes first, while the
    // members that windowProc uses still exist.
    handle_.destroyWindow();
}

QString NewsWindow::captionFor(const QString& name)
{
    const QString title = QStringLiteral("Nyro - News");
    return name.isEmpty() ? title : name + QStringLiteral(" ~ ") + title;
}

QString NewsWindow::handOffKey()
{
    return halv::kNewsKey;
}

MsgId NewsWindow::changeSymbolMessage()
{
    // Registering the same text gives the same id in every process, which is how a launcher and
    // this window agree on it. The static keeps the id after the first call.
    static const MsgId id = registerWindowMessage(QStringLiteral("NEWS_LAUNCHER_CHANGE_SYMBOL_MESSAGE"));
    return id;
}

MsgId NewsWindow::closeMessage()
{
    static const MsgId id = registerWindowMessage(QStringLiteral("NEWS_LAUNCHER_CLOSE_NEWSAPP_MESSAGE"));
    return id;
}

// An empty symbol is valid and means all headlines. Setting the symbol already shown is not
// skipped: it empties the list and asks again.
bool NewsWindow::setSymbol(const QString& symbol)
{
    const QString wanted = symbol.trimmed().toUpper();
    if (!wanted.isEmpty() && !NewsFeed::isSafeSymbol(wanted)) {
        status_->setText(QStringLiteral("Not a symbol: ") + wanted.left(40));
        return false;
    }
    // Set before the request goes out, because the reply is dropped unless its symbol equals
    // symbol_.
    symbol_ = wanted;
    symbolEdit_->setText(symbol_);
    list_->clear();
    story_->clear();
    feed_->requestHeadlines(symbol_);
    trace(QStringLiteral("symbol ") + symbol_);
    emit symbolChanged(symbol_);
    return true;
}

LResult NewsWindow::windowProc(MsgId msg, WParam wParam, LParam)
{
    if (msg == changeSymbolMessage()) {
        // With another wParam the message is taken but changes nothing.
        if (wParam == 1)
            takeHandOff();
        return 0;
    }
    if (msg == closeMessage() || msg == WM_CLOSE) {
        closeNews();
        return 0;
    }
    return 0;
}

void NewsWindow::closeNews()
{
    trace(QStringLiteral("close"));
    close();
}

void NewsWindow::takeHandOff()
{
    // The value is the message's content; lParam (its length + 1) only
    // told the original reader how much to copy.
    const auto value = RegistryStore::value(RegRoot::CurrentUser, handOffKey(), QStringLiteral("SharedMemory"));
    if (!value || value->type != REG_SZ_T)
        return;
    setSymbol(value->text());
}

void NewsWindow::addHeadline(const NewsHeadline& h)
{
    const QString id = QString::fromStdString(h.storyId);
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->data(kStoryIdRole).toString() == id)
            return; // both links told us
    }
    QString symbols;
    for (const std::string& s : h.symbols)
        symbols += (symbols.isEmpty() ? QString() : QStringLiteral(":")) + QString::fromStdString(s);
    auto* item = new QListWidgetItem(QString::fromStdString(h.timeOfDay()) + QStringLiteral("  ") + symbols
                                     + QStringLiteral("  ") + QString::fromStdString(h.text));
    item->setData(kStoryIdRole, id);
    const QString key = QString::fromStdString(h.orderKey());
    item->setData(kOrderRole, key);
    // Newest first, whichever link (history or live) told of it first.
    int row = 0;
    // Stops at the first row that is not newer. With rows at 09:32 and 09:30, a headline of 09:31
    // passes one row and goes in at row 1.
    while (row < list_->count() && list_->item(row)->data(kOrderRole).toString() > key)
        ++row;
    list_->insertItem(row, item);
    // The last row is the oldest. takeItem hands the item over to the caller, so it has to be
    // deleted here. In a full list, a headline older than all the others is dropped as soon as it
    // is inserted.
    while (list_->count() > kMaxRows)
        delete list_->takeItem(list_->count() - 1);
}

void NewsWindow::showStory(const QString& storyId, const QStringList& lines)
{
    // The user may have moved to another row while the story was on its way; a late reply must not
    // appear under the wrong headline.
    const QListWidgetItem* current = list_->currentItem();
    if (!current || current->data(kStoryIdRole).toString() != storyId)
        return;
    story_->setPlainText(lines.isEmpty() ? QStringLiteral("No story available.") : lines.join(QLatin1Char('\n')));
}

void NewsWindow::trace(const QString& line) const
{
    const QString path = qEnvironmentVariable("HALV_NEWS_TRACE");
    if (path.isEmpty())
        return;
    QFile file(path);
    // The file is opened and closed for each line, so another process can read the line once this
    // call has returned. If it cannot be opened, the line is dropped and the program goes on.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write((line + QLatin1Char('\n')).toUtf8());
}
