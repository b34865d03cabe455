/*
 * Collects live headlines into a short, sorted queue and drives the scrolling of whichever
 * subclass paints them. The feed delivers a headline to OnHeadline, which filters, places and
 * trims it, then updates the property, tells the subclass and asks for a repaint. Independently of
 * that, a timer calls the subclass's Step.
 */
#include "outside/newscontrols/headlinecontrol.h"

#include "outside/news/newsfeed.h"

#include <QTimer>

#include <algorithm>

using namespace halv;

HeadlineControl::HeadlineControl(QWidget* host)
    : HostedControl(host), m_feed(new NewsFeed(this)), m_timer(new QTimer(this))
{
    setProperty("headlines", QStringList());
    connect(m_feed, &NewsFeed::headline, this, &HeadlineControl::OnHeadline);
    // Step is pure virtual here. The timer fires from the event loop, not from start, so the
    // subclass is built by the time of the first call.
    connect(m_timer, &QTimer::timeout, this, [this] { Step(); });
    m_timer->start(kStepMs);
    m_feed->start();
}

HeadlineControl::~HeadlineControl()
{
    destroyHandle();
}

HResult HeadlineControl::putProperty(DispId id, const QVariant& value)
{
    switch (id) {
    case kDispStockSymbol:
        if (!value.canConvert<QString>())
            return DISP_E_TYPEMISMATCH;
        // The filter works on headlines as they arrive; those already kept stay when the symbol
        // changes.
        m_symbol = value.toString().trimmed().toUpper();
        return S_OK;
    case kDispResizeParentWindow:
        if (value.toBool() && hostWindow())
            hostWindow()->resize(PreferredHostSize());
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

QString HeadlineControl::DisplayText(const NewsHeadline& h)
{
    QStringList symbols;
    for (const std::string& s : h.symbols)
        symbols << QString::fromStdString(s);
    return symbols.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromStdString(h.text);
}

QStringList HeadlineControl::HeadlineTexts() const
{
    QStringList out;
    for (const NewsHeadline& h : m_headlines)
        out << DisplayText(h);
    return out;
}

void HeadlineControl::OnHeadline(const NewsHeadline& headline)
{
    if (!m_symbol.isEmpty() && !headline.names(m_symbol.toStdString()))
        return;
    // Oldest first, in the order they happened rather than arrived.
    const auto at = std::find_if(m_headlines.begin(), m_headlines.end(),
                                 [&](const NewsHeadline& h) { return h.isNewerThan(headline); });
    m_headlines.insert(at, headline);
    while (m_headlines.size() > kMaxHeadlines)
        m_headlines.pop_front();
    setProperty("headlines", HeadlineTexts());
    // Called after sorting and trimming, so an override sees the final queue.
    HeadlinesChanged();
    update();
}
