/*
 * Builds the export options dialog out of three pairs of exclusive radio buttons and a check box,
 * and turns their state into a CListExporter::Options. The constructor creates the widgets once,
 * the pairs through one helper, and Options() reads them at the moment it is called, so the
 * choices live nowhere but in the widgets.
 */
#include "quoteboard/app/quotedata.h"

#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halv {

namespace {
// Appends a titled box with two exclusive buttons below what the grid already holds. The box and
// the group are children of owner, so Qt deletes them with the dialog.
QButtonGroup* Radios(QWidget* owner, QGridLayout* grid, int column, const char* title, const char* first,
                     int firstId, const char* second, int secondId)
{
    auto* box = new QGroupBox(QString::fromLatin1(title), owner);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    int index = 0;
    for (const auto& [text, id] : {std::pair{first, firstId}, std::pair{second, secondId}}) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), box);
        radio->setObjectName(QString::number(id));
        // The group id is the position, 0 or 1, while the control id goes only into the object
        // name. For the file mode checkedId() thus gives 0 for "Append" and 1 for "Overwrite", not
        // 1018 or 1019.
        group->addButton(radio, index++);
        layout->addWidget(radio);
    }
    // One button is checked from the start, so checkedId() does not return -1 for an empty choice.
    group->button(0)->setChecked(true);
    grid->addWidget(box, grid->rowCount(), column);
    return group;
}
} // namespace

CQuoteData::CQuoteData(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("Quote Data Options"));
    auto* outer = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    m_fileMode = Radios(this, grid, 0, "File", "Append", kAppendId, "Overwrite", kOverwriteId);
    m_delimiter = Radios(this, grid, 0, "Delimiter", "Comma Delimited", kCommaId, "Tab Delimited", kTabId);
    m_content = Radios(this, grid, 0, "Content", "Data", kDataId, "DDE Formulas", kFormulasId);
    m_headers = new QCheckBox(QStringLiteral("Use Column Headers"), this);
    m_headers->setObjectName(QString::number(kHeadersId));
    m_headers->setChecked(true);
    grid->addWidget(m_headers, grid->rowCount(), 0);
    outer->addLayout(grid, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QString::number(IDOK));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(IDCANCEL));
    outer->addWidget(box, 0, Qt::AlignTop);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(300);
}

CListExporter::Options CQuoteData::Options() const
{
    CListExporter::Options options;
    options.fileMode = m_fileMode->checkedId();
    options.delimiter = m_delimiter->checkedId();
    options.headers = m_headers->isChecked();
    options.content = m_content->checkedId();
    return options;
}

} // namespace halv
