/*
 * Builds on the shared filter dialog's finished window: the constructor rewords one label and fits
 * two more buttons into the existing layout, and clearing works through the base's own buttons.
 */
#include "controls/ticker/window/filterdlg.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace halv::ticker {

CFilterDlg::CFilterDlg(QWidget* owner) : CFilterSearchDlg(owner)
{
    setObjectName(QStringLiteral("201"));
    for (QLabel* label : findChildren<QLabel*>())
        if (label->text().startsWith(QLatin1String("Value")))
            label->setText(QStringLiteral("Value to check\nin column. Enter \"NULL\" for blank."));
    auto* clearAll = new QPushButton(QStringLiteral("Clear ALL filter conditions"), this);
    clearAll->setObjectName(QStringLiteral("232"));
    connect(clearAll, &QPushButton::clicked, this, &CFilterDlg::OnClearAll);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        // The insertion pushes the last item down one, so count() - 1 finds that same item again:
        // of 4 items, it moves from index 3 to 4.
        box->insertWidget(box->count() - 1, clearAll, 0, Qt::AlignRight);
        if (auto* buttons = qobject_cast<QBoxLayout*>(box->itemAt(box->count() - 1)->layout()))
            buttons->addWidget(cancel);
    }
}

void CFilterDlg::OnClearAll()
{
    // Clicking runs whatever is connected to each button; an id not found is skipped.
    for (const char* id : {"228", "229", "230"})
        if (auto* button = findChild<QPushButton*>(QLatin1String(id)))
            button->click();
}

} // namespace halv::ticker
