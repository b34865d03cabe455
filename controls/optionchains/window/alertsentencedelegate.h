#pragma once

// The alert list's "Alert" column shows a record's words as a sentence;
// the cell keeps the stored form, which the list reads back on OK.

#include <QStyledItemDelegate>

namespace halv::optionchains {

class CAlertSentenceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

} // namespace halv::optionchains
