/*
 * Asks how the trades and book of one symbol are to be exported and writes them to a file. The
 * first show sets the default choices; accept copies the buttons into the m_delimiter, m_writeMode
 * and m_includeNames members, asks for a path and calls Export. Export looks only at those
 * members, not at the buttons, so they must be set before it runs.
 */
#include "controls/depth/filesavedialog.h"

#include "controls/depth/depthlog.h"
#include "datalayer/l1datastore.h"
#include "datalayer/l1symbolrec.h"
#include "datalayer/l2datastore.h"
#include "platform/dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halv {

namespace {

// The same texts for tab files too: they are the ones users know.
constexpr char kOpenFailed[] = "Could not create Comma Delimited file.";
constexpr char kWriteFailed[] = "Error creating Comma Delimited file.";

// The id becomes the object name, by which the button can be found. The button gets its parent
// from the widget that owns the layout.
QRadioButton* Radio(QLayout* layout, int id, const char* text)
{
    auto* r = new QRadioButton(QString::fromLatin1(text));
    r->setObjectName(QString::number(id));
    layout->addWidget(r);
    return r;
}

} // namespace

CFileSaveDialog::CFileSaveDialog(const QString& symbol, QWidget* parent) : QDialog(parent), m_symbol(symbol)
{
    setObjectName(QStringLiteral("218"));
    setWindowTitle(QStringLiteral("CSV Options"));
    auto* format = new QGroupBox(QStringLiteral("File format options..."), this);
    auto* formatColumn = new QVBoxLayout(format);
    m_comma = Radio(formatColumn, 258, "&Comma delimited");
    m_tab = Radio(formatColumn, 259, "&Tab delimited");
    m_names = new QCheckBox(QStringLiteral("&Include column names"), format);
    m_names->setObjectName(QStringLiteral("262"));
    formatColumn->addWidget(m_names);
    auto* write = new QGroupBox(QStringLiteral("File write options..."), this);
    auto* writeColumn = new QVBoxLayout(write);
    m_append = Radio(writeColumn, 260, "&Append");
    m_overwrite = Radio(writeColumn, 261, "&Overwrite");
    writeColumn->addStretch();
    // Each pair is a group of its own, though both sit in one dialog.
    auto* delimiters = new QButtonGroup(this);
    delimiters->addButton(m_comma);
    delimiters->addButton(m_tab);
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_append);
    modes->addButton(m_overwrite);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* groups = new QHBoxLayout;
    groups->addWidget(format);
    groups->addWidget(write);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    // Ties the dialog to its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Showing the same dialog again must not put the defaults back over the user's choices, so they
// are set on the first show only. They are in place before the base class handles the event.
void CFileSaveDialog::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CFileSaveDialog::OnInitDialog()
{
    // Every export starts from comma, overwrite, no names.
    m_delimiter = 0;
    m_writeMode = 1;
    m_includeNames = 0;
    m_comma->setChecked(true);
    m_overwrite->setChecked(true);
    m_names->setChecked(false);
}

// Only delimiter 1 means tab: symbol "XY" gives "XYTS.txt" for 1 and "XYTS.csv" for any other
// value.
QString CFileSaveDialog::ProposedName(const QString& symbol, int delimiter)
{
    return symbol + QStringLiteral("TS") + (delimiter == 1 ? QStringLiteral(".txt") : QStringLiteral(".csv"));
}

void CFileSaveDialog::accept()
{
    // The choices are read first, because the proposed name, the filter order, the flags and
    // Export all depend on them.
    m_delimiter = m_tab->isChecked() ? 1 : 0;
    m_writeMode = m_append->isChecked() ? 0 : 1;
    m_includeNames = m_names->isChecked() ? 1 : 0;
    const bool tab = m_delimiter == 1;
    FileDialogOptions options;
    options.fileName = ProposedName(m_symbol, m_delimiter);
    options.defaultExt = tab ? QStringLiteral("txt") : QStringLiteral("csv");
    options.filter = tab ? QStringLiteral("Text files (*.txt)|*.txt|Comma Delimited files (*.csv)|*.csv||")
                         : QStringLiteral("Comma Delimited files (*.csv)|*.csv|Text files (*.txt)|*.txt||");
    options.title = tab ? QStringLiteral("Where do you want tab delimited file saved ?")
                        : QStringLiteral("Where do you want comma delimited file saved ?");
    // Appending asks for a file that exists, while overwriting asks for an existing folder and a
    // prompt before a file is replaced. The working directory is to stay as it was.
    options.flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                    (m_writeMode == 0 ? OFN_FILEMUSTEXIST : OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
    // A cancelled file choice gives no path, so nothing is written. Export's result can be
    // dropped, since it shows its own message on failure.
    if (const auto path = Dialogs::getSaveFileName(this, options))
        Export(*path);
    QDialog::accept();
}

// Works on the symbol given at construction and fetches its records at the time of the call. A
// failure to open is told apart from a failure to write by its message, and both go to the log
// with the path and the system's reason.
bool CFileSaveDialog::Export(const QString& path)
{
    QFile file(path);
    // Write mode 0 adds to the end of the file; any other value, including the -1 held before the
    // first show, empties it on opening.
    const QIODevice::OpenMode mode =
        m_writeMode == 0 ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!file.open(mode)) {
        qCWarning(lcDepth) << "depth export: cannot open" << path << file.errorString();
        messageBox(this, QString::fromLatin1(kOpenFailed), windowTitle(), MB_OK);
        return false;
    }
    const std::string symbol = m_symbol.toStdString();
    CL2SymbolRec* book = nullptr;
    CL2DataStore::Instance().LookupSymbol(symbol, book);
    CL1SymbolRec* level1 = nullptr;
    std::vector<sTimeAndSalesRec> trades;
    // Both a successful lookup and a non-null record are needed before the record is used.
    const bool haveTrades = CL1DataStore::Instance().LookupSymbol(symbol, level1) && level1;
    if (haveTrades)
        trades = level1->Trades();
    const DelimitedExport format(m_delimiter == 1 ? DelimitedExport::Tab : DelimitedExport::Comma,
                                 m_includeNames != 0);
    // A null trades pointer says that there is no level-1 record, which differs from a record with
    // an empty trade list.
    const bool written = format.Write(file, book, haveTrades ? &trades : nullptr);
    // Closing flushes what is still buffered, so an error such as a full disk may appear only now.
    // That is why the file's error is checked after it, besides the result of Write.
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        qCWarning(lcDepth) << "depth export: write failed" << path << file.errorString();
        messageBox(this, QString::fromLatin1(kWriteFailed), windowTitle(), MB_OK);
        return false;
    }
    return true;
}

} // namespace halv
