/*
 * Asks for the delimiter, the name line and the write mode of an export. Each radio button's group
 * id is the option value itself, so the checked id is the answer without a mapping. DoModal resets
 * members and controls before showing the dialog, and accept copies the controls back on OK. After
 * a cancel the members hold the defaults, so the caller must look at the result first.
 */
#include "controls/listdialogs/csvoptionsdlg.h"

#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace halv {

namespace {

// The box must already have its layout, as the button is added to it. id only names the widget,
// while value becomes the group id that accept reads.
QRadioButton* addRadio(QGroupBox* box, QButtonGroup* group, const QString& text, int id, int value)
{
    auto* radio = new QRadioButton(text, box);
    radio->setObjectName(QString::number(id));
    group->addButton(radio, value);
    box->layout()->addWidget(radio);
    return radio;
}

} // namespace

CCSVOptionsDlg::CCSVOptionsDlg(QWidget* parent, const QString& caption) : QDialog(parent)
{
    setObjectName(QStringLiteral("218"));
    setWindowTitle(caption);

    auto* formatBox = new QGroupBox(QStringLiteral("File format options..."), this);
    formatBox->setLayout(new QVBoxLayout);
    m_delimiterGroup = new QButtonGroup(this);
    addRadio(formatBox, m_delimiterGroup, QStringLiteral("&Comma delimited"), 258, kComma);
    addRadio(formatBox, m_delimiterGroup, QStringLiteral("&Tab delimited"), 259, kTab);
    m_namesBox = new QCheckBox(QStringLiteral("&Include column names"), formatBox);
    m_namesBox->setObjectName(QStringLiteral("262"));
    formatBox->layout()->addWidget(m_namesBox);

    auto* writeBox = new QGroupBox(QStringLiteral("File write options..."), this);
    writeBox->setLayout(new QVBoxLayout);
    m_writeGroup = new QButtonGroup(this);
    addRadio(writeBox, m_writeGroup, QStringLiteral("&Append"), 260, kAppend);
    addRadio(writeBox, m_writeGroup, QStringLiteral("&Overwrite"), 261, kOverwrite);
    // layout() returns a plain QLayout without addStretch. The cast holds because a QVBoxLayout
    // was set on this box above.
    static_cast<QVBoxLayout*>(writeBox->layout())->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
    // QDialog::accept is virtual, so OK reaches the override that collects the choices.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* groups = new QVBoxLayout;
    groups->addWidget(formatBox);
    groups->addWidget(writeBox);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    // Ties the window to its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CCSVOptionsDlg::OnInitDialog()
{
    m_delimiter = kComma;
    m_writeMode = kOverwrite;
    m_includeNames = 0;
    // Looks the button up by its group id, so the members set above decide what is checked.
    m_delimiterGroup->button(m_delimiter)->setChecked(true);
    m_writeGroup->button(m_writeMode)->setChecked(true);
    m_namesBox->setChecked(false);
}

int CCSVOptionsDlg::DoModal()
{
    OnInitDialog();
    // The size must be settled before the move below, which centres by half of it.
    adjustSize();
    // Centred on the owner, or on the screen without one.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // The owner's top-level window is used because a child widget's geometry is relative to its
    // parent. For an area centred at 500,400 and a dialog of 200 by 100, rect().center() is 99,49
    // and the dialog moves to 401,351.
    const QRect area = owner ? owner->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
    return Dialogs::doModal(*this);
}

// OnInitDialog checked one button in each exclusive group, so checkedId has an answer for both.
// The members are set before the base call, which emits accepted, so slots on that signal see the
// new values.
void CCSVOptionsDlg::accept()
{
    m_delimiter = m_delimiterGroup->checkedId();
    m_writeMode = m_writeGroup->checkedId();
    m_includeNames = m_namesBox->isChecked() ? 1 : 0;
    QDialog::accept();
}

} // namespace halv
