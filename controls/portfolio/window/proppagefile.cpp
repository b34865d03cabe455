/*
 * Shows a portfolio's name, file path and time stamps as selectable text. The constructor copies
 * the texts into labels and keeps no reference to the portfolio, so later changes to it do not
 * appear in an open page.
 */
#include "controls/portfolio/window/proppagefile.h"

#include "controls/portfolio/engine/portfolio.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace halv::portfolio {

CPropPageFile::CPropPageFile(const CPortfolio& p, QWidget* parent) : PropertyPage(tr("File Properties"), parent)
{
    setObjectName(QString::number(kTemplateId));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("123"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(32, 32));
    auto* head = new QHBoxLayout;
    head->addWidget(icon);
    auto* title = new QLabel(p.m_name, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    layout->addLayout(head);
    auto* form = new QFormLayout;
    form->setVerticalSpacing(10);
    // Adds one row to the form. Wrapping keeps a long path from widening the page, and selectable
    // text lets the user copy it.
    auto fact = [&](int id, const QString& label, const QString& text) {
        auto* value = new QLabel(text, this);
        value->setObjectName(QString::number(id));
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, value);
    };
    const QString unsaved = NotSavedText();
    fact(kNameId, tr("Ledgera Name:"), p.m_name);
    fact(kPathId, tr("Last saved file location:"), p.m_filePath.isEmpty() ? unsaved : p.m_filePath);
    fact(kCreatedId, tr("Created:"), p.m_created);
    // A portfolio without a change stamp shows its creation time here, not the unsaved text.
    fact(kModifiedId, tr("Modified:"), p.m_changed.isEmpty() ? p.m_created : p.m_changed);
    fact(kSavedId, tr("Last Saved:"), p.m_saved.isEmpty() ? unsaved : p.m_saved);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addStretch(1);
}

// Stands in for an empty path and an empty save stamp. The two are tested separately, so one can
// show this text while the other has a value.
QString CPropPageFile::NotSavedText()
{
    return tr("This document has not yet been saved.");
}

} // namespace halv::portfolio
