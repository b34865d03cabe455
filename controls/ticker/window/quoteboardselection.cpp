/*
 * Shows a modal choice of one name from m_names. exec() fills the list and centres the window
 * before the event loop starts, so the names must be set by then. OK and a double click both end
 * in OnOK(), which leaves the choice in m_chosenName.
 */
#include "controls/ticker/window/quoteboardselection.h"

#include "controls/ticker/window/okcancelbuttons.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace halv::ticker {

CQuoteboardSelection::CQuoteboardSelection(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("6602"));
    setWindowTitle(QStringLiteral("Open a Watch List"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Available Watch Lists..."), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_list = new QListWidget(group);
    m_list->setObjectName(QStringLiteral("1003"));
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    groupLayout->addWidget(m_list);
    layout->addWidget(group);
    QDialogButtonBox* buttons = OkCancelButtons(this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CQuoteboardSelection::OnOK);
    // OnOK() reads the current item, so the clicked one is made current first.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_list->setCurrentItem(item);
        OnOK();
    });
    resize(260, 240);
}

void CQuoteboardSelection::OnInitDialog()
{
    // Sorted as the platform's list box sorts: case does not count.
    QStringList sorted = m_names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    m_list->clear();
    m_list->addItems(sorted);
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The area's origin is added because a screen need not start at 0,0. A 260 by 240 dialog
        // on a 1920 by 1080 screen at 0,0 goes to 830,420.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

int CQuoteboardSelection::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CQuoteboardSelection::OnOK()
{
    // An empty list has no current item: m_chosenName then keeps its value, and the dialog is
    // still accepted.
    if (const QListWidgetItem* item = m_list->currentItem())
        m_chosenName = item->text();
    accept();
}

} // namespace halv::ticker
