#pragma once

// "Search for Company": looks symbols up by symbol or by description through
// the symbol lookup server, optionally limited to chosen listed markets or
// security types. Run it with DoModal; on IDOK ChosenSymbol holds the symbol
// of the chosen row. Control ids are the widgets' object names.

#include "common/listedmarkets.h"
#include "common/securitytypes.h"
#include "platform/windowhandle.h"

#include <QDialog>
#include <memory>

class CSymbolRequest;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

class CSymbolSearch : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        IDC_SEARCH_BY = 252,
        IDC_BY_SYMBOL = 249,
        IDC_BY_DESCRIPTION = 251,
        IDC_SEARCH_TEXT = 235,
        IDC_SEARCH = 234,
        IDC_RESULTS = 250,
        IDC_USE_SELECTED = 1,
        IDC_CANCEL = 2,
        IDC_OPTIONS = 248,
        IDC_LIMIT_TO = 253,
        IDC_LISTED_MARKET = 247,
        IDC_SECURITY_TYPE = 246,
        IDC_FILTERS = 245,
    };
    enum FilterMode { NoFilterShown = 0, ListedMarkets = 1, SecurityTypes = 2 };

    static constexpr int kWidth = 335;
    static constexpr int kHeightHidden = 310;
    static constexpr int kHeightShown = 500;

    // Fetches both lookup tables from the feed client (each exchange is held
    // to the tables' time limit). parent: a widget of the window that asks,
    // whose question it is and over which it opens.
    explicit CSymbolSearch(QWidget* parent = nullptr);
    ~CSymbolSearch() override;

    // IDOK when a row was chosen, else IDCANCEL.
    int DoModal();
    QString ChosenSymbol() const { return m_chosenSymbol; }
    // The text the search starts with (the caller's typed symbol).
    void SetSearchText(const QString& text);

    FilterMode filterMode() const { return m_filterMode; }
    bool optionsHidden() const { return m_optionsHidden; }
    halv::Hwnd hwnd() const { return m_window.hwnd(); }

    void OnSearch();
    void OnToggleOptions();
    void OnListedMarkets();
    void OnSecurityTypes();
    void OnUseSelected();

private:
    void OnInitDialog();
    void OnRequestDone(int count);
    void AddFilterRow(const std::string& shortName, const std::string& description, int code);

    QString m_chosenSymbol;
    CListedMarkets m_listedMarkets;
    CSecurityTypes m_securityTypes;
    FilterMode m_filterMode = NoFilterShown;
    bool m_optionsHidden = false;
    std::unique_ptr<CSymbolRequest> m_request;
    halv::WindowHandle m_window;

    QRadioButton* m_bySymbol = nullptr;
    QRadioButton* m_byDescription = nullptr;
    QLineEdit* m_text = nullptr;
    QPushButton* m_search = nullptr;
    QTreeWidget* m_results = nullptr;
    QPushButton* m_options = nullptr;
    QWidget* m_optionsPanel = nullptr;
    QRadioButton* m_listed = nullptr;
    QRadioButton* m_types = nullptr;
    QTreeWidget* m_filters = nullptr;
};
