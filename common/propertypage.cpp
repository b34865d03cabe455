/*
 * Stores a page's caption and modified flag, announcing the first by signal and the second by
 * calling the sheet, if one is set.
 */
#include "propertypage.h"

#include "bkpropertysheet.h"

namespace halv {

PropertyPage::PropertyPage(const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(caption)
{
}

PropertyPage::~PropertyPage() = default;

void PropertyPage::setCaption(const QString& caption)
{
    m_caption = caption;
    emit captionChanged(caption);
}

void PropertyPage::SetModified(bool changed)
{
    m_modified = changed;
    if (m_sheet)
        m_sheet->updateButtons();
}

// OnOK cannot report failure, so a page that may refuse its data overrides this instead.
bool PropertyPage::OnApply()
{
    OnOK();
    return true;
}

} // namespace halv
