#pragma once

// The base of the news controls that scroll nyrolink's live headlines: it
// keeps the newest headlines (optionally only those naming one symbol) and
// a scroll offset that a timer advances; subclasses paint. The headline
// texts are also the control's "headlines" property, newest last.

#include "outside/news/newsheadline.h"
#include "platform/hostedcontrol.h"

#include <QStringList>
#include <deque>

class NewsFeed;
class QTimer;

class HeadlineControl : public halv::HostedControl {
    Q_OBJECT
public:
    static constexpr int kMaxHeadlines = 50;

    explicit HeadlineControl(QWidget* host);
    ~HeadlineControl() override;

    // Symbol (1): only headlines naming it; empty for all.
    halv::HResult putProperty(halv::DispId id, const QVariant& value) override;

    QString Symbol() const { return m_symbol; }
    // "SYM: text" per headline, oldest first.
    QStringList HeadlineTexts() const;
    static QString DisplayText(const NewsHeadline& headline);

protected:
    // Pixels per step; steps come every kStepMs.
    static constexpr int kStepMs = 40;
    virtual void Step() = 0;
    virtual void HeadlinesChanged() {}
    // Called by the resize flag put (2).
    virtual QSize PreferredHostSize() const = 0;

    const std::deque<NewsHeadline>& Headlines() const { return m_headlines; }

private:
    void OnHeadline(const NewsHeadline& headline);

    NewsFeed* m_feed;
    QTimer* m_timer;
    QString m_symbol;
    std::deque<NewsHeadline> m_headlines;
};
