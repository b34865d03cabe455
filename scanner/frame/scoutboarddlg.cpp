/*
 * Builds the page of predefined scans and turns a click or slider move into settings that the base
 * class stores, copies to the document and sends. Two tables drive it: one gives each scan button
 * its field code, direction and percent column, the other gives each exchange button its mask.
 * Loading fills the same controls from the stored settings without sending; CSettingsView sends
 * the first scan after login if this page is shown. The destructor saves, so the document must
 * outlive the page.
 */
#include "scanner/frame/scoutboarddlg.h"

#include "scanner/doc/marketscandoc.h"
#include "scanner/engine/scanconstants.h"
#include "scanner/engine/scanlines.h"
#include "scanner/engine/scanvocabulary.h"

#include "common/listedmarkets.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace halv::scan {

namespace {

struct ExchangeButton {
    int id;
    const char* caption;
    // One bit per market: NYSE 1, NYSEALT 2 and NASDAQ 4, so ALL is 1 + 2 + 4 = 7. The buttons
    // stand in another order than the bits.
    int mask;
    int listedMarket; // the feed's id of the market that names the button; 0 for none
};

// NYSE, NASDAQ, NYSEALT, ALL.
constexpr ExchangeButton kExchangeButtons[4] = {
    {1009, "NYSE", 1, 7}, {1010, "NASDAQ", 4, 5}, {1011, "NYSEALT", 2, 6}, {1012, "ALL", 7, 0}};

} // namespace

// A scan is known by its field code and direction together: code 0 gives the gainers with
// direction 0 and the losers with direction 1, and so does code 13. LoadSettings finds the button
// by this pair, so no two rows may share one.
const std::array<CScoutboardDlg::Scan, 6> CScoutboardDlg::kScans = {{
    {1003, "Most Actives", false, 0, 37},
    {1004, "Greatest Gainers on Percentage Change", true, 0, 0},
    {1005, "Greatest Losers on Percentage Change", true, 1, 0},
    {1006, "Greatest Equity Volatility", true, 0, 38},
    {1007, "Greatest Gainers on Change", true, 0, 13},
    {1008, "Greatest Losers on Change", true, 1, 13},
}};

CScoutboardDlg::CScoutboardDlg(CMarketScanDoc* doc, QWidget* parent) : CSettingsDialog(parent)
{
    setObjectName(QStringLiteral("131"));
    SetDocument(doc);

    auto* criteria = new QGroupBox(QStringLiteral("Critera"), this);
    auto* criteriaLayout = new QVBoxLayout(criteria);
    auto* scanGroup = new QButtonGroup(this);
    for (size_t i = 0; i < kScans.size(); ++i) {
        const Scan& scan = kScans[i];
        m_scans[i] = new QRadioButton(QString::fromLatin1(scan.caption), criteria);
        m_scans[i]->setObjectName(QString::number(scan.id));
        scanGroup->addButton(m_scans[i]);
        criteriaLayout->addWidget(m_scans[i]);
        // The lambda keeps a reference into kScans, which is static and so outlives the page.
        // setChecked in LoadSettings does not raise the clicked signal, so checking a button there
        // sends no scan.
        connect(m_scans[i], &QRadioButton::clicked, this, [this, &scan] { OnScan(scan); });
    }

    auto* exchanges = new QGroupBox(QStringLiteral("Exchanges"), this);
    auto* exchangeLayout = new QVBoxLayout(exchanges);
    auto* exchangeGroup = new QButtonGroup(this);
    // The captions are the feed's own short names of the markets; the table
    // is only needed here.
    CListedMarkets markets;
    for (size_t i = 0; i < m_exchanges.size(); ++i) {
        const ExchangeButton& b = kExchangeButtons[i];
        const QString caption = b.listedMarket ? markets.GetShortName(unsigned(b.listedMarket))
                                               : QString::fromLatin1(b.caption);
        m_exchanges[i] = new QRadioButton(caption, exchanges);
        m_exchanges[i]->setObjectName(QString::number(b.id));
        exchangeGroup->addButton(m_exchanges[i]);
        exchangeLayout->addWidget(m_exchanges[i]);
        const int mask = b.mask;
        connect(m_exchanges[i], &QRadioButton::clicked, this, [this, mask] { SetExchange(mask, true); });
    }
    exchangeLayout->addStretch(1);

    auto* rowsTitle = new QLabel(QStringLiteral("Number of Rows"), this);
    m_rows = new QSlider(Qt::Horizontal, this);
    m_rows->setObjectName(QStringLiteral("1029"));
    m_rows->setRange(1, kMaxRowCount);
    m_rows->setTickPosition(QSlider::TicksBelow);
    m_rows->setTickInterval(5);
    m_rowsText = new QLabel(this);
    m_rowsText->setObjectName(QStringLiteral("1031"));
    m_rowsText->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000")));
    // A drag from 10 to 30 sends one request, at the release, since the value changes on the way
    // are skipped while the handle is down.
    connect(m_rows, &QSlider::sliderReleased, this, &CScoutboardDlg::OnRowsReleased);
    // Keys and clicks beside the handle move it without a drag to release.
    connect(m_rows, &QSlider::valueChanged, this, [this] {
        if (!m_rows->isSliderDown())
            OnRowsReleased();
    });
    auto* note = new QLabel(QStringLiteral("Note:  All Scout Board scans use a criteria of Vol>0 and Close>=2"), this);
    note->setWordWrap(true);

    auto* rowsLine = new QHBoxLayout;
    rowsLine->addWidget(rowsTitle);
    rowsLine->addWidget(m_rows, 1);
    rowsLine->addWidget(m_rowsText);
    auto* right = new QVBoxLayout;
    right->addWidget(exchanges, 1);
    right->addLayout(rowsLine);
    right->addWidget(note);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(criteria, 3);
    layout->addLayout(right, 2);
}

CScoutboardDlg::~CScoutboardDlg()
{
    // Called here and not in the base destructor, where the virtual SaveSettings would no longer
    // reach this class.
    SaveOnClose();
}

void CScoutboardDlg::OnScan(const Scan& scan)
{
    if (scan.percentChange)
        ShowPercentChangeColumn();
    else
        HidePercentChangeColumn();
    // Two requests, the second with both new values, as the page always sent them.
    SetDirection(scan.direction, true);
    // Going from Most Actives to Greatest Losers on Percentage Change, the first request has
    // direction 1 with field 37, the second direction 1 with field 0.
    SetScanField(scan.fieldCode, true);
}

void CScoutboardDlg::OnRowsReleased()
{
    SetRowCount(m_rows->value(), true);
    m_rowsText->setText(QString::number(m_rows->value()));
}

void CScoutboardDlg::ShowPercentChangeColumn()
{
    if (!IsColumnDisplayed(kPercentChangeColumn))
        AddColumn(kPercentChangeColumn);
}

void CScoutboardDlg::HidePercentChangeColumn()
{
    if (IsColumnDisplayed(kPercentChangeColumn))
        RemoveColumn(kPercentChangeColumn);
}

// A mask without a button of its own, such as 3, checks nothing; LoadSettings still keeps it and
// passes it to the document.
void CScoutboardDlg::CheckExchange(int mask)
{
    for (size_t i = 0; i < m_exchanges.size(); ++i)
        if (kExchangeButtons[i].mask == mask)
            m_exchanges[i]->setChecked(true);
}

void CScoutboardDlg::LoadSettings()
{
    QString field;
    int direction = 0, exchange = 0, rows = 0;
    m_reg.LoadScoutboardSettings(field, direction, exchange, rows);
    {
        // Without the blocker setValue could raise valueChanged with the handle up, and
        // OnRowsReleased would send a scan before the other settings are loaded.
        const QSignalBlocker quiet(m_rows);
        m_rows->setValue(rows);
    }
    SetRowCount(rows, false);
    m_rowsText->setText(QString::number(rows));

    CheckExchange(exchange);
    m_exchangeMask = exchange;
    if (m_pDoc)
        m_pDoc->SetExchangeMask(exchange);

    // The store holds the field's label, not its code; SaveSettings translates the other way
    // through the same table.
    const int code = ScanVocabulary::CriteriaFields()[size_t(ScanVocabulary::FindCriteriaField(field))].fieldCode;
    SetScanField(code, false);
    SetDirection(direction, false);
    for (size_t i = 0; i < kScans.size(); ++i)
        if (kScans[i].fieldCode == code && kScans[i].direction == direction)
            m_scans[i]->setChecked(true);
    ShowPercentChangeColumn();
    HidePercentChangeColumn();
    // The criteria are the same for all six scans, so they are set here and not stored.
    SetCriteria(ScanLines::ScoutboardCriteria(), false);
}

void CScoutboardDlg::SaveSettings()
{
    const auto& fields = ScanVocabulary::CriteriaFields();
    m_reg.SaveScoutboardSettings(QString::fromLatin1(fields[size_t(ScanVocabulary::FindCriteriaFieldCode(m_scanFieldCode))].label),
                                 m_direction, m_exchangeMask, m_rowCount);
}

} // namespace halv::scan
