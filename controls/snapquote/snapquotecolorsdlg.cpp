/*
 * Edits four colours on swatches that start from the caller's values. The dialog keeps no colours
 * of its own: Colors reads the swatches when asked, so the caller must ask while the dialog still
 * exists and drop the result after Cancel. The numbers 229 to 232 name the swatches and are the
 * same ones Swatch looks up.
 */
#include "controls/snapquote/snapquotecolorsdlg.h"

#include "common/colorswatch.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace halv::snapquote {

namespace {

// The swatch starts without a parent; adding it to the form's row gives it to the group box that
// holds the form, which then deletes it.
CColorSwatch* addSwatch(QFormLayout* form, const QString& label, std::uint32_t colour, int id)
{
    auto* swatch = new CColorSwatch(nullptr, colour);
    swatch->setObjectName(QString::number(id));
    swatch->setFixedSize(72, 22);
    form->addRow(label, swatch);
    return swatch;
}

} // namespace

SnapQuoteColorsDlg::SnapQuoteColorsDlg(const SnapQuoteColors& colors, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Snap Quote Colors"));
    setObjectName(QStringLiteral("212"));
    auto* groups = new QHBoxLayout;
    auto* quoteBox = new QGroupBox(QStringLiteral("Snap Quote colors..."), this);
    auto* quoteForm = new QFormLayout(quoteBox);
    m_background = addSwatch(quoteForm, QStringLiteral("Background:"), colors.background, 229);
    m_foreground = addSwatch(quoteForm, QStringLiteral("Foreground:"), colors.foreground, 230);
    auto* trendBox = new QGroupBox(QStringLiteral("Trend indication colors"), this);
    auto* trendForm = new QFormLayout(trendBox);
    m_upward = addSwatch(trendForm, QStringLiteral("Upward trend:"), colors.upward, 231);
    m_downward = addSwatch(trendForm, QStringLiteral("Downward trend:"), colors.downward, 232);
    groups->addWidget(quoteBox);
    groups->addWidget(trendBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
}

SnapQuoteColors SnapQuoteColorsDlg::Colors() const
{
    // The values go in by position: background, foreground, upward, downward. A new order of the
    // fields in SnapQuoteColors needs the same order here.
    return {m_background->Color(), m_foreground->Color(), m_upward->Color(), m_downward->Color()};
}

// An id outside 229 to 232 gives null, so a caller with a computed id has to check the result.
CColorSwatch* SnapQuoteColorsDlg::Swatch(int id) const
{
    switch (id) {
    case 229: return m_background;
    case 230: return m_foreground;
    case 231: return m_upward;
    case 232: return m_downward;
    default: return nullptr;
    }
}

} // namespace halv::snapquote
