#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;

namespace halv::scan {

class CMarketScanDoc;

// The About box: the version, the two servers and the message counters,
// refreshed every two seconds while it is open.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(CMarketScanDoc* doc, QWidget* parent = nullptr);

    // The program file's version, commas read as points and blanks dropped;
    // "Unknown" when the file carries none.
    static QString GetFileVersionText();
    // The same for another program file.
    static QString GetFileVersionText(const QString& programPath);
    void ShowCounters();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    static QString VersionText(const std::optional<QString>& version);

    CMarketScanDoc* m_pDoc;
    QLabel* m_version;
    QLabel* m_level1Server;
    QLabel* m_scanServer;
    QLabel* m_scanCount;
    QLabel* m_level1Count;
    int m_timerId = 0;
};

} // namespace halv::scan
