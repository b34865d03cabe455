#pragma once

// One option alert put together: the watched option and column, the enabled
// box with its picture, and one line per type with its operator, other
// option and column, percent or value. OK checks the chosen type's fields.

#include "controls/optionchains/engine/alertfieldpositions.h"
#include "controls/optionchains/engine/optionalertrecord.h"

#include <QDialog>
#include <QPixmap>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace halv::optionchains {

class CAddEditDlg : public QDialog {
    Q_OBJECT
public:
    // record: the record to edit; empty for a new alert.
    CAddEditDlg(QWidget* parent, const QStringList& options, const QStringList& columns,
                const QString& record = {}, const AlertFieldPositions& at = {});

    // The alert as the controls hold it (valid after OK).
    const OptionAlertRecord& Alert() const { return m_alert; }
    bool IsEnabledPicture() const { return m_enabledPicture; }

public slots:
    void accept() override;

private:
    struct TypeLine {
        QRadioButton* radio = nullptr;
        QComboBox* op = nullptr;
        QComboBox* option = nullptr;
        QComboBox* column = nullptr;
        QLineEdit* amount = nullptr;
    };

    void ReadControls();
    void OnAlertEnabled();
    void Select(QComboBox* box, const QString& text);
    // The message and the focus of the first failing check; false then.
    bool Check(bool ok, const char* message, QWidget* focus);

    QComboBox* m_watchedOption = nullptr;
    QComboBox* m_watchedColumn = nullptr;
    QCheckBox* m_enabled = nullptr;
    QLabel* m_picture = nullptr;
    std::array<TypeLine, 4> m_types{};
    QPixmap m_onPicture;
    QPixmap m_offPicture;
    bool m_enabledPicture = true;
    OptionAlertRecord m_alert;
};

} // namespace halv::optionchains
