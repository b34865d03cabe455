#pragma once

// Waiting for the chart window to have looked at its record: a look is one
// timeout of its poll, and the window's own handler is connected first, so
// once the spy has seen n timeouts the window has handled them.

#include "controls/chart/window/chartdlg.h"

#include <QSignalSpy>
#include <QTest>

namespace charttest {

inline bool ProgressTurns(const halv::chart::CChartDlg* chart, int turns, int limitMs = 20000)
{
    if (!chart->ProgressTimer().isActive())
        return false;
    QSignalSpy spy(&chart->ProgressTimer(), &QTimer::timeout);
    return QTest::qWaitFor([&] { return spy.count() >= turns; }, limitMs);
}

} // namespace charttest
