#pragma once

// The Tallybar's own layer over the docking bar: its interface settings,
// painting, cursors, the feed state flags and the exit.

#include "appbar/appbar.h"
#include "appbar/tallybarsettings.h"

#include <QString>

class CBkAppBar : public CAppBar {
    Q_OBJECT
public:
    // The docked thickness, without the frame (the bar draws its own).
    static constexpr int kThickness = 36;

    explicit CBkAppBar(QWidget* parent = nullptr);

    const QString& Title() const { return m_title; }
    bool IsFeedConnected() const { return m_connected; }
    bool HasFeedLink() const { return m_link; }
    const TallybarSettings& Settings() const { return m_settings; }
    // The Appearance page's settings: used at once, stored at exit.
    void ApplyAppearance(const TallybarSettings& settings);
    const QString& MyListsFolder() const { return m_myListsFolder; }
    bool IsMenuAllowed() const { return m_menuAllowed; }

    // Saves the state and settings, tells every watch list program to close
    // and closes the workspace's news window. True when the bar ended; when
    // the news program refuses, the message shows and the bar stays as it
    // was.
    bool ExitBar();
    static const QString& CloseQuoteboardsMessage();
    // What "InstalledTo" records at exit: the program's own folder.
    static QString InstalledFolder();

    // Enter and Esc do not end the bar.
    void accept() override {}
    void reject() override {}

protected:
    // Settings, the lists folder (written back at once), and the one-time
    // conversion of registry watch lists.
    void InitInterface();
    void OnAppBarStateChange(bool proposed, int edge) override;
    virtual void SetWindowShape(bool docked);
    // Asks the news program of that window name to close.
    virtual bool CloseNewsProgram(const QString& name);
    // Runs once the exit is certain: the bar lets go of its resources.
    virtual void ReleaseForExit() {}
    // The text at the foot of the floating panel.
    virtual QString FeedStateText() const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QString m_title = QStringLiteral("Halv Nyro");
    bool m_connected = false;
    bool m_link = false;
    bool m_menuAllowed = true;
    bool m_autoConnect = false;
    TallybarSettings m_settings;
    QString m_myListsFolder;
};
