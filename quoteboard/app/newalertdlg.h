#pragma once

// "Add New Alert": one alert's symbol, field, operation and value, its
// sound and its e-mail. A news alert has no operation or value.

#include "quoteboard/core/alertsmap.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace halv {

class CNewAlertDlg : public QDialog {
    Q_OBJECT
public:
    CNewAlertDlg(const QStringList& symbols, const std::vector<int>& fieldIds, const QStringList& fieldNames,
                 const QString& symbol, const CAlertsMap::A_INFO& alert, bool hasField, QWidget* parent = nullptr);

    QString Symbol() const { return m_symbol; }
    const CAlertsMap::A_INFO& Alert() const { return m_alert; }
    // The wave files the list offers, newest first (at most ten).
    QStringList SoundFiles() const;
    // Puts a chosen wave file first in the list.
    void AddSoundFile(const QString& path);

    void accept() override;

    static constexpr int kMaxSoundFiles = 10;

private:
    void ApplyFieldRule();
    void ApplyEmailRule();
    void OnBrowse();
    bool IsNews() const;
    bool Refuse(const char* text, QWidget* focus);

    std::vector<int> m_fieldIds;
    QStringList m_fieldNames;
    QString m_symbol;
    CAlertsMap::A_INFO m_alert;
    QCheckBox* m_enabled;
    QCheckBox* m_skipZero;
    QComboBox* m_symbols;
    QComboBox* m_fields;
    QComboBox* m_operations;
    QLineEdit* m_value;
    QComboBox* m_sounds;
    // The wave files as the settings held them when the dialog opened.
    QStringList m_soundFilesAsRead;
    QCheckBox* m_repeat;
    QCheckBox* m_email;
    QLineEdit* m_address;
    QCheckBox* m_omitBody;
};

} // namespace halv
