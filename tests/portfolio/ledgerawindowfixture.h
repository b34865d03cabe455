/*
 * Runs the portfolio window inside a plain host widget, against settings that start out empty in
 * every case. A case first prepares what the window will meet, such as listed files, a login or
 * scripted answers to message boxes, and then calls Open, which fills the pointers that the list
 * and tree helpers go through. Those helpers need an open window. Teardown closes the window
 * before it takes back the login.
 */
#pragma once

// The portfolio window in a host of its own, for the window's tests: opening
// and closing it, answering its message boxes, reading its lists.

#include "controls/portfolio/engine/portfolioconstants.h"
#include "controls/portfolio/window/mainpopup.h"
#include "controls/portfolio/window/port1ctrl.h"
#include "controls/portfolio/window/portlist.h"
#include "controls/portfolio/window/porttreectrl.h"
#include "outside/corewell/corewell.h"
#include "platform/dialogs.h"
#include "platform/dialogscript.h"
#include "platform/registrystore.h"
#include "platform/windowbus.h"
#include "support/testenv.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace halvtest {

using namespace halv;
using namespace halv::portfolio;

inline constexpr int kLimitMs = 30000;
// An investment's price text before any price came.
inline const QString kNoPrice = QStringLiteral("0.0000");

// Compares text, not value: "" and "0.0000" are unpriced, while "0.00" would count as a price.
inline bool Priced(const QString& text)
{
    return !text.isEmpty() && text != kNoPrice;
}

inline QString Reg(const QString& name)
{
    return RegistryStore::readString(RegRoot::CurrentUser, kSettingsKey, name);
}

inline uint32_t RegNumber(const QString& name)
{
    // The all-ones default lets a case tell a missing value from a stored 0.
    return RegistryStore::readDword(RegRoot::CurrentUser, kSettingsKey, name, 0xFFFFFFFFu);
}

inline void ListFiles(const QStringList& paths)
{
    // Value names count from 1 while the list counts from 0: two paths store a count of 2, then
    // paths[0] under 1 and paths[1] under 2. A shorter list written later leaves the
    // higher-numbered values in place.
    RegistryStore::writeDword(RegRoot::CurrentUser, kSettingsKey, kValueFileCount, uint32_t(paths.size()));
    for (int n = 1; n <= paths.size(); ++n)
        RegistryStore::writeString(RegRoot::CurrentUser, kSettingsKey, kValueFileFormat.arg(n), paths[n - 1]);
}

class LedgeraWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const RegValue& v : RegistryStore::values(RegRoot::CurrentUser, kSettingsKey))
            RegistryStore::deleteValue(RegRoot::CurrentUser, kSettingsKey, v.name);
    }
    void TearDown() override
    {
        // Does nothing if the case has already closed the window, since resetting an empty host is
        // harmless.
        Close();
        if (m_loggedIn)
            WindowBus::instance().releaseInstance(Corewell::MainProgramName());
    }

    // This process stands in for the main program, so the window's login
    // check passes; every case ends logged out.
    void LogIn()
    {
        Corewell::IsSuiteRunning(0);
        m_loggedIn = true;
    }
    bool m_loggedIn = false;

    void Open(QSize size = QSize(900, 540))
    {
        host = std::make_unique<QWidget>();
        host->resize(size);
        ctrl = new CPort1Ctrl(host.get());
        ctrl->setGeometry(host->rect());
        host->show();
        window = ctrl->Dialog();
        // A failure here returns from Open only; the calling case runs on unless it checks for it.
        ASSERT_NE(window, nullptr);
    }
    void Close()
    {
        // The control goes with its parent, so both raw pointers are cleared rather than left
        // dangling.
        host.reset();
        ctrl = nullptr;
        window = nullptr;
    }
    // Every message box from now on goes to answer.
    void AnswerAll(const DialogScript::MessageBoxHandler& answer)
    {
        for (int n = 0; n < 40; ++n)
            script.answerMessageBox(answer);
    }
    // No feed: the connection question and the save question are answered No.
    void WithoutFeed()
    {
        halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(),
                                 halvtest::freePort());
        // The flag test picks out yes/no boxes: MB_YESNO with a question icon is 0x24, and 0x24 &
        // 4 is nonzero, giving IDNO. A plain MB_OK box is 0 and gets IDOK.
        AnswerAll([](const DialogRecord& r) { return r.flags & MB_YESNO ? IDNO : IDOK; });
    }
    // As WithoutFeed, but every question other than the connection's is
    // answered Yes: the save questions save.
    void SaveAtEveryQuestionWithoutAFeed()
    {
        halvtest::writeFeedPorts(halvtest::freePort(), halvtest::freePort(), halvtest::freePort(),
                                 halvtest::freePort());
        AnswerAll([](const DialogRecord& r) {
            // Must come before the flag test, which would answer this yes/no question with IDYES.
            if (r.text.startsWith(QStringLiteral("Connection attempt")))
                return IDNO;
            return r.flags & MB_YESNO ? IDYES : IDOK;
        });
    }
    CPortList* Summary() const { return window->SummaryList(); }
    CPortList* Detail() const { return window->DetailList(); }
    int Row(CPortList* list, const QString& first) const
    {
        // The first match wins when several rows start with the same text; -1 means none does.
        for (int row = 0; row < list->RowCount(); ++row)
            if (list->CellText(row, 0) == first)
                return row;
        return -1;
    }
    QString Cell(CPortList* list, const QString& first, const QString& column) const
    {
        return list->CellText(Row(list, first), list->ColumnIndex(column));
    }
    QStringList Column(CPortList* list, const QString& column) const
    {
        QStringList texts;
        for (int row = 0; row < list->RowCount(); ++row)
            texts.append(list->CellText(row, list->ColumnIndex(column)));
        return texts;
    }
    void Select(const QString& portfolio)
    {
        // Looks at top-level items only. An unknown name leaves the selection alone, and among
        // equal names the last ends up current.
        for (int i = 0; i < window->Tree()->topLevelItemCount(); ++i)
            if (window->Tree()->topLevelItem(i)->text(0) == portfolio)
                window->Tree()->setCurrentItem(window->Tree()->topLevelItem(i));
    }
    bool Shown(const QString& part) const
    {
        // Searches the boxes of the whole case, so an earlier one also matches.
        for (const DialogRecord& r : script.shown(DialogKind::MessageBox))
            if (r.text.contains(part))
                return true;
        return false;
    }

    // Declared before host so that it is destroyed after it.
    DialogScript script;
    std::unique_ptr<QWidget> host;
    CPort1Ctrl* ctrl = nullptr;
    MainPopUp* window = nullptr;
};


} // namespace halvtest
