/*
 * Lets the user edit one alert and keeps the edits only when the checks on OK have passed. The
 * constructor fills the boxes from the given alert and the wave files in the registry, then runs
 * ApplyFieldRule and ApplyEmailRule, which run again when the field or the e-mail tick changes.
 * accept() reads the boxes into a copy of the alert, stops at the first bad entry with the dialog
 * still open, and otherwise updates what Symbol() and Alert() return. Positions carry meaning: the
 * operation box's index is the operation code, and the sound box's index tells None, Default and
 * files apart.
 */
#include "quoteboard/app/newalertdlg.h"

#include "quoteboard/core/alertvaluetext.h"
#include "quoteboard/core/quoteboardconstants.h"
#include "quoteboard/core/valuetext.h"

#include "feedwire/suiteconstants.h"
#include "platform/dialogs.h"
#include "platform/registrystore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace halv {

namespace {

// An extra last entry of the operation box, present only while the news field is chosen. It has no
// operation code: accept() stores a news alert without reading the box's index.
const QString kIsReceived = QStringLiteral("is received");
constexpr int kFirstSoundFile = 2; // after "None" and "Default"

// Slots count from one: the first wave file is kept under "SoundFile1", the tenth under
// "SoundFile10".
QString SoundFileValue(int i)
{
    return QStringLiteral("SoundFile%1").arg(i);
}

QComboBox* Combo(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QCheckBox* Check(const char* name, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The list file and the fired alert's text are cut at these.
} // namespace

CNewAlertDlg::CNewAlertDlg(const QStringList& symbols, const std::vector<int>& fieldIds, const QStringList& fieldNames,
                           const QString& symbol, const CAlertsMap::A_INFO& alert, bool hasField, QWidget* parent)
    : QDialog(parent), m_fieldIds(fieldIds), m_fieldNames(fieldNames), m_symbol(symbol), m_alert(alert),
      m_enabled(Check("275", QStringLiteral("&Enabled"), this)),
      m_skipZero(Check("276", QStringLiteral("&Do Not Fire Alert for Zero Values"), this)),
      m_symbols(Combo("270", this)), m_fields(Combo("267", this)), m_operations(Combo("268", this)),
      m_value(new QLineEdit(this)), m_sounds(Combo("1070", this)),
      m_repeat(Check("279", QStringLiteral("Repeat Sound Until Acknowledged"), this)),
      m_email(Check("278", QStringLiteral("E-&Mail"), this)), m_address(new QLineEdit(this)),
      m_omitBody(Check("280", QStringLiteral("Do Not Show E-Mail Body"), this))
{
    setObjectName(QStringLiteral("newAlertDialog"));
    setWindowTitle(QStringLiteral("Add New Alert"));
    m_value->setObjectName(QStringLiteral("269"));
    m_address->setObjectName(QStringLiteral("1051"));
    // Digits, ".", "/", blanks and "-" only.
    m_value->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9./ -]*")), m_value));

    // In sorted order an exact symbol comes before longer ones with the same start, so the prefix
    // search below meets it first: "AB" is found before "ABC". If only "ABC" is listed, "AB"
    // selects that.
    QStringList sorted = symbols;
    sorted.sort();
    m_symbols->addItems(sorted);
    // A combo box selects its first item when it is filled, so the selection is cleared; accept()
    // can then tell that nothing was chosen.
    m_symbols->setCurrentIndex(-1);
    if (!symbol.isEmpty())
        for (int i = 0; i < sorted.size(); ++i)
            if (sorted[i].startsWith(symbol)) {
                m_symbols->setCurrentIndex(i);
                break;
            }
    m_fields->addItems(fieldNames);
    m_fields->setCurrentIndex(-1);
    if (hasField)
        for (size_t i = 0; i < fieldIds.size(); ++i)
            if (fieldIds[i] == alert.field)
                m_fields->setCurrentIndex(int(i));
    // Entries go in by ascending code because the index is used as the code, both here and in
    // accept(). A new operation has to keep positions and codes equal.
    for (int op = kEqualTo; op <= kLessOrEqual; ++op)
        m_operations->addItem(GetOperationText(op));
    m_operations->setCurrentIndex(hasField ? alert.operation : -1);
    if (hasField)
        m_value->setText(QString::number(alert.threshold, 'f', 6));
    m_enabled->setChecked(alert.enabled);
    m_skipZero->setChecked(alert.skipZeroValues);

    m_sounds->addItems({QStringLiteral("None"), QStringLiteral("Default")});
    // Slots that are missing, empty or not a string are passed over, so the files move up: with
    // only slots 1 and 3 filled, they become items 2 and 3 of the box.
    for (int i = 1; i <= kMaxSoundFiles; ++i) {
        const auto v = RegistryStore::value(RegRoot::CurrentUser, kQuoteboardKey, SoundFileValue(i));
        if (v && v->type == REG_SZ_T && !v->text().isEmpty())
            m_sounds->addItem(v->text());
    }
    // Taken before the alert's own file may be added below, so that such an addition counts as a
    // change and is written on OK.
    m_soundFilesAsRead = SoundFiles();
    if (alert.sound == 2 && !alert.soundFile.isEmpty()) {
        if (m_sounds->findText(alert.soundFile) < 0)
            m_sounds->insertItem(kFirstSoundFile, alert.soundFile);
        m_sounds->setCurrentIndex(m_sounds->findText(alert.soundFile));
    } else {
        // Any other sound number, and a 2 without a file name, falls back to "Default".
        m_sounds->setCurrentIndex(alert.sound == 0 || alert.sound == 1 ? alert.sound : 1);
    }
    m_repeat->setChecked(alert.repeatSound);
    m_email->setChecked(alert.sendEmail);
    m_omitBody->setChecked(alert.omitEmailBody);
    m_address->setText(alert.emailAddress);

    auto* browse = new QPushButton(QStringLiteral("Browse"), this);
    browse->setObjectName(QStringLiteral("3"));
    connect(browse, &QPushButton::clicked, this, &CNewAlertDlg::OnBrowse);
    // Connected after the first selection, so filling the boxes does not set off the rules; the
    // constructor runs them itself once everything is built.
    connect(m_fields, &QComboBox::currentIndexChanged, this, &CNewAlertDlg::ApplyFieldRule);
    connect(m_email, &QCheckBox::toggled, this, &CNewAlertDlg::ApplyEmailRule);
    connect(m_sounds, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_repeat->setEnabled(i != 0); });

    // Laying widgets out inside a group box makes that box their parent in place of the dialog.
    // They are still destroyed with the dialog, through the box.
    auto* set = new QGroupBox(QStringLiteral("Set an alert"), this);
    auto* setForm = new QFormLayout(set);
    setForm->addRow(QStringLiteral("&Symbol:"), m_symbols);
    setForm->addRow(QStringLiteral("&when the:"), m_fields);
    auto* condition = new QHBoxLayout;
    condition->addWidget(m_operations, 1);
    condition->addWidget(m_value, 1);
    // The row's field is a layout, for which the form sets no buddy, so the label is made by hand
    // to let its shortcut reach the operation box.
    auto* isLabel = new QLabel(QStringLiteral("&is:"), set);
    isLabel->setBuddy(m_operations);
    setForm->addRow(isLabel, condition);
    setForm->addRow(m_enabled);
    setForm->addRow(m_skipZero);

    auto* notify = new QGroupBox(QStringLiteral("Notification"), this);
    auto* notifyBox = new QVBoxLayout(notify);
    auto* audible = new QGroupBox(QStringLiteral("Audible"), notify);
    auto* audibleBox = new QVBoxLayout(audible);
    auto* soundRow = new QHBoxLayout;
    soundRow->addWidget(m_sounds, 1);
    soundRow->addWidget(browse);
    audibleBox->addLayout(soundRow);
    audibleBox->addWidget(m_repeat);
    notifyBox->addWidget(audible);
    auto* mailRow = new QHBoxLayout;
    mailRow->addWidget(m_email);
    mailRow->addWidget(m_address, 1);
    notifyBox->addLayout(mailRow);
    // A stored address is shown as it is; one no mail can go to says so.
    auto* invalid = new QLabel(QStringLiteral("This address holds \",\" or \";\": no alert e-mail goes to it until "
                                              "it is corrected."),
                               notify);
    invalid->setObjectName(QStringLiteral("addressInvalid"));
    invalid->setWordWrap(true);
    invalid->setStyleSheet(QStringLiteral("color: #b00000;"));
    invalid->setVisible(!IsUsableEmailAddress(alert.emailAddress));
    // The label is also the connection's context, so the lambda cannot run after the label is
    // gone.
    connect(m_address, &QLineEdit::textChanged, invalid,
            [invalid](const QString& text) { invalid->setVisible(!IsUsableEmailAddress(text)); });
    notifyBox->addWidget(invalid);
    notifyBox->addWidget(m_omitBody);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewAlertDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(set);
    layout->addWidget(notify);
    layout->addWidget(buttons);
    setMinimumWidth(440);

    ApplyFieldRule();
    // ApplyFieldRule has just cleared the operation of a field other than news, so the stored one
    // is selected again.
    if (hasField && !IsNews())
        m_operations->setCurrentIndex(alert.operation);
    ApplyEmailRule();
    m_repeat->setEnabled(m_sounds->currentIndex() != 0);
}

// Compares the shown name and not the field id, so the names passed to the constructor must spell
// the news field exactly as this constant does.
bool CNewAlertDlg::IsNews() const
{
    return m_fields->currentText() == qb::Text(qb::kNewsName);
}

// Switches the condition row between news and other fields. News gets "is received" as its fixed
// operation and no value box. Each change to another field, even from one non-news field to the
// next, clears the operation, so the user has to pick it anew. Removing the extra entry moves no
// code, since it stands last.
void CNewAlertDlg::ApplyFieldRule()
{
    const bool news = IsNews();
    const int received = m_operations->findText(kIsReceived);
    if (news) {
        if (received < 0)
            m_operations->addItem(kIsReceived);
        m_operations->setCurrentIndex(m_operations->findText(kIsReceived));
    } else {
        if (received >= 0)
            m_operations->removeItem(received);
        m_operations->setCurrentIndex(-1);
    }
    m_operations->setEnabled(!news);
    m_skipZero->setEnabled(!news);
    m_value->setVisible(!news);
}

void CNewAlertDlg::ApplyEmailRule()
{
    m_address->setEnabled(m_email->isChecked());
    if (m_email->isChecked())
        m_address->setFocus();
}

// Skips "None" and "Default", so the first file in the result is item 2 of the box.
QStringList CNewAlertDlg::SoundFiles() const
{
    QStringList files;
    for (int i = kFirstSoundFile; i < m_sounds->count(); ++i)
        files << m_sounds->itemText(i);
    return files;
}

// A new path goes in ahead of the other files; one already listed is only selected and keeps its
// place. The box is then cut to 12 items, two fixed and ten files. An eleventh file makes 13
// items, so the last is dropped, or the one before it if the last is the path just chosen.
void CNewAlertDlg::AddSoundFile(const QString& path)
{
    if (m_sounds->findText(path) < 0)
        m_sounds->insertItem(kFirstSoundFile, path);
    m_sounds->setCurrentIndex(m_sounds->findText(path));
    while (m_sounds->count() > kFirstSoundFile + kMaxSoundFiles) {
        const int last = m_sounds->count() - 1;
        m_sounds->removeItem(m_sounds->itemText(last) == path ? last - 1 : last);
    }
}

void CNewAlertDlg::OnBrowse()
{
    FileDialogOptions options;
    options.filter = QStringLiteral("Wave File (*.wav) | *.wav||");
    options.defaultExt = QStringLiteral("wav");
    options.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    // A cancelled dialog gives no path and leaves the list and its selection alone.
    if (const auto path = Dialogs::getOpenFileName(this, options))
        AddSoundFile(*path);
}

// The false result is discarded by accept(), whose early return is what keeps the dialog open.
bool CNewAlertDlg::Refuse(const char* text, QWidget* focus)
{
    messageBox(this, QString::fromLatin1(text), QString(), MB_OK | MB_ICONEXCLAMATION);
    if (focus)
        focus->setFocus();
    return false;
}

void CNewAlertDlg::accept()
{
    if (m_symbols->currentIndex() < 0)
        return (void)Refuse("Please select a Symbol.", m_symbols);
    if (m_fields->currentIndex() < 0)
        return (void)Refuse("Please select a Field Name.", m_fields);
    // Work goes on in a copy, so a refusal further down leaves m_alert as it was.
    CAlertsMap::A_INFO a = m_alert;
    // The name's position picks the id, so both lists given to the constructor must have the same
    // length and order.
    a.field = m_fieldIds[size_t(m_fieldNames.indexOf(m_fields->currentText()))];
    const bool news = IsNews();
    if (news) {
        // News is stored as "equal to 1", whatever the hidden value box holds.
        a.operation = kEqualTo;
        a.threshold = 1.0;
    } else if (m_operations->currentIndex() < 0) {
        return (void)Refuse("Please select an Operation.", m_operations);
    } else {
        a.operation = m_operations->currentIndex();
    }
    // Both address checks apply only while e-mail is ticked; with it off, an unusable address does
    // not block OK and is kept for later.
    if (m_email->isChecked() && m_address->text().trimmed().isEmpty())
        return (void)Refuse("Please provide an E-Mail Address or Deselect the E-Mail Operation.", m_address);
    if (m_email->isChecked() && !IsUsableEmailAddress(m_address->text()))
        return (void)Refuse("An E-Mail Address may not hold \",\" or \";\".", m_address);
    const int sound = m_sounds->currentIndex();
    if (sound < kFirstSoundFile) {
        a.sound = sound;
        a.soundFile.clear();
    } else {
        // Checked here and not in OnBrowse, because a path can also come from the registry or from
        // the stored alert.
        if (m_sounds->currentText().contains(QLatin1Char(',')) || m_sounds->currentText().contains(QLatin1Char(';')))
            return (void)Refuse("A sound file's path may not hold \",\" or \";\".", m_sounds);
        a.sound = 2;
        a.soundFile = m_sounds->currentText();
    }
    if (!news) {
        // The validator limits only the characters, so text such as "1/-/" can still be typed; the
        // conversion decides whether it is a number.
        const auto value = AlertValueText(m_value->text());
        if (!value)
            return (void)Refuse("The Value entered was invalid.\n\nPlease enter a new Value.", m_value);
        a.threshold = *value;
    }
    a.enabled = m_enabled->isChecked();
    a.skipZeroValues = m_skipZero->isChecked();
    a.repeatSound = m_repeat->isChecked();
    a.sendEmail = m_email->isChecked();
    a.omitEmailBody = m_omitBody->isChecked();
    a.emailAddress = m_address->text().trimmed();
    // Unchanged, the list is not written back over what another list may
    // have stored since.
    const QStringList files = SoundFiles();
    // Written only after the last refusal, so a rejected OK leaves the registry untouched. The
    // first file goes to slot 1, which keeps the order for the next dialog.
    if (files != m_soundFilesAsRead)
        for (int i = 0; i < files.size(); ++i)
            RegistryStore::writeString(RegRoot::CurrentUser, kQuoteboardKey, SoundFileValue(i + 1), files[i]);
    // Set only here: after Cancel, Symbol() and Alert() still give what the constructor received.
    m_symbol = m_symbols->currentText();
    m_alert = a;
    QDialog::accept();
}

} // namespace halv
