#pragma once

// A time-and-sales control in a host window with a symbol loaded, for the
// tests that work on the loaded list.

#include "controls/timesales/window/listdlg.h"
#include "controls/timesales/window/timeandsalesctrl.h"
#include "outside/latticor/halvgridctrl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace halvtest {

struct TnsWindowHost {
    static constexpr int kLimitMs = 30000;

    // Opens the control and loads the symbol as typed with Enter; wait:
    // until the rows are displayed.
    bool open(const QString& symbol, bool wait = true)
    {
        host.resize(760, 460);
        ctrl = new halv::timesales::CTimeAndSalesCtrl(&host);
        ctrl->setGeometry(host.rect());
        host.show();
        list = ctrl->ListDlg();
        if (!list || !list->IsInitialised())
            return false;
        QLineEdit* edit = list->SymbolBox()->lineEdit();
        QTest::keyClicks(edit, symbol);
        QTest::keyClick(edit, Qt::Key_Return);
        return !wait || waitLoaded();
    }
    bool waitLoaded()
    {
        return QTest::qWaitFor([&] { return !list->IsBusy() && list->StatusText(0).startsWith("Displaying"); },
                               kLimitMs);
    }
    int column(const char* title) const
    {
        for (int c = 0; c < list->Grid()->GetColumnCount(); ++c)
            if (list->Grid()->GetItemText(0, c) == QLatin1String(title))
                return c;
        return -1;
    }

    QWidget host;
    halv::timesales::CTimeAndSalesCtrl* ctrl = nullptr;
    halv::timesales::CListDlg* list = nullptr;
};

} // namespace halvtest
