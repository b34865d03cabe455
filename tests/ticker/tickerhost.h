#pragma once

// A ticker opened as the bar opens it (a popup by ProgID, at the bottom
// strip, with a watch list's name), against nyrolink with its client log,
// and the watch lists it can show.

#include "common/popupdialog.h"
#include "common/quoteboardreg.h"
#include "controls/ticker/window/brxticker2ctrl.h"
#include "outside/corewell/corewell.h"
#include "platform/controlhost.h"
#include "support/testenv.h"
#include "support/testfeed.h"
#include "watchlistfile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace tickertest {

constexpr int kLimitMs = 30000;

class TickerHost : public testing::Test {
protected:
    TickerHost()
        : logPath(halvtest::tempRoot() + QStringLiteral("/nyrolink-ticker.log")),
          feed(halvtest::TestFeed::Where::Process, {"--manual-clock", "--news-interval", "0", "--log", logPath})
    {
    }
    void SetUp() override
    {
        QFile::remove(logPath);
        ASSERT_TRUE(feed.start()) << feed.why().toStdString();
        ASSERT_TRUE(halv::ControlHost::registerServer(QStringLiteral(HALV_CONTROLS_DIR "/halv_ticker.so")));
        Corewell::IsSuiteRunning(0); // this process is the main program
        WriteList(QStringLiteral("Tech"), {"IBM", "MSFT", "INTC"});
    }
    void TearDown() override
    {
        for (const QPointer<halv::CPopupDialog>& popup : popups)
            if (popup)
                popup->DestroyWindow();
        for (const QPointer<QWidget>& host : hosts)
            delete host.data();
        QApplication::processEvents();
    }

    // Opens a ticker for the list (none: the chooser) in a host window, as a
    // popup does: the resize flag first, then the list's name.
    halv::ticker::CBrxTicker2Ctrl* Open(const QString& list)
    {
        auto* host = new QWidget;
        hosts << host;
        host->resize(800, 99);
        auto* ticker = new halv::ticker::CBrxTicker2Ctrl(host);
        ticker->setGeometry(host->rect());
        ticker->putProperty(5, true);
        if (!list.isEmpty())
            ticker->putProperty(halv::kDispStockSymbol, list);
        host->show();
        return ticker;
    }
    // The ticker as the bar opens it: a popup that makes the control by its ProgID.
    halv::CPopupDialog* OpenPopup(const QString& list)
    {
        auto* popup = new halv::CPopupDialog;
        popup->m_strCaption = halv::SuiteControls::caption(halv::SuiteControl::Ticker);
        popup->m_strProgId = halv::SuiteControls::progId(halv::SuiteControl::Ticker);
        popup->m_nCommandId = halv::SuiteControls::commandId(halv::SuiteControl::Ticker);
        popup->m_bResize = true;
        popup->m_strSymbol = list;
        popups << popup;
        popup->Create();
        return popup;
    }
    // Closes a ticker's host, which ends the ticker.
    void Close(halv::ticker::CBrxTicker2Ctrl* ticker)
    {
        delete ticker->hostWindow();
    }
    // Each connection's lines of the log, in order, with its "+" and "-".
    QMap<QByteArray, QList<QByteArray>> Connections() const
    {
        QMap<QByteArray, QList<QByteArray>> out;
        QFile file(logPath);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& entry : file.readAll().split('\n')) {
                if (!entry.startsWith(QByteArray::number(feed.level1) + ' '))
                    continue;
                const qsizetype first = entry.indexOf(' ');
                const qsizetype second = entry.indexOf(' ', first + 1);
                out[entry.mid(first + 1, second - first - 1)] << entry.mid(second + 1);
            }
        }
        return out;
    }
    // The lines of the only (or the n-th) connection.
    QList<QByteArray> Logged(int n = 0) const
    {
        const auto all = Connections();
        return n < all.size() ? all.values().at(n) : QList<QByteArray>();
    }
    // Moves the market on until the ticker has shown at least count ticks.
    bool WaitForTicks(const halv::ticker::CBrxTicker2Ctrl* ticker, size_t count)
    {
        return QTest::qWaitFor(
            [&] {
                if (ticker->Tape().Display().size() < count && ticker->Tape().Queued() == 0)
                    feed.step(1);
                return ticker->Tape().Display().size() >= count;
            },
            kLimitMs);
    }
    static void Shot(QWidget* window, const QString& name)
    {
        EXPECT_TRUE(window->grab().save(halvtest::outputDir() + u'/' + name)) << name.toStdString();
    }

    QString logPath;
    halvtest::TestFeed feed;
    QList<QPointer<halv::CPopupDialog>> popups;
    QList<QPointer<QWidget>> hosts;
};

} // namespace tickertest
