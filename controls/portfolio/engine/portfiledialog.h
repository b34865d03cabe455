#pragma once

// The dialog that asks where to save a portfolio, with the name rules.

#include <QString>
#include <vector>

class QWidget;

namespace halv::portfolio {

class CPortfolio;

class CPortFileDialog {
public:
    CPortFileDialog(const QString& initialName, const std::vector<CPortfolio*>& portfolios, const CPortfolio* except,
                    QWidget* parent = nullptr);
    virtual ~CPortFileDialog() = default;

    void SetTitle(const QString& title) { m_title = title; }
    void SetInitialFolder(const QString& folder) { m_folder = folder; }
    // True with ChosenPath() set; false when cancelled.
    bool DoModal();
    const QString& ChosenPath() const { return m_chosen; }

    // The settings of the save command: "<name>.prt" in the suite's data
    // folder, titled "Save Ledgera to File", no portfolio excepted. The path
    // chosen, or "" when cancelled.
    static QString AskSaveFileName(const QString& name, const QString& folder,
                                   const std::vector<CPortfolio*>& portfolios, QWidget* parent = nullptr);

private:
    bool AcceptName(QString& path);

    QString m_initialName;
    std::vector<CPortfolio*> m_portfolios;
    const CPortfolio* m_except;
    QWidget* m_parent;
    QString m_title;
    QString m_folder;
    QString m_chosen;
};

} // namespace halv::portfolio
