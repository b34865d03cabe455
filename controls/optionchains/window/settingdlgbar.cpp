/*
 * Lays out a label and a narrow volatility field in one row; the edit is a child of the bar, which
 * deletes it.
 */
#include "controls/optionchains/window/settingdlgbar.h"

#include "controls/optionchains/engine/optionchainsconstants.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace halv::optionchains {

CSettingDlgBar::CSettingDlgBar(QWidget* parent) : QWidget(parent), m_volatility(new QLineEdit(this))
{
    setObjectName(QStringLiteral("10101"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 2, 0);
    auto* label = new QLabel(QString::fromLatin1(kHistoricalVolatilityLabel), this);
    m_volatility->setObjectName(QString::number(IDC_HISTORICAL_VOLATILITY));
    m_volatility->setMaximumWidth(70);
    row->addWidget(label);
    row->addWidget(m_volatility);
    // The stretch takes the spare width, so label and field stay together at the left.
    row->addStretch(1);
}

} // namespace halv::optionchains
