#pragma once

// "Backup Watch Lists": the folder the lists are copied into. OK takes only
// a folder that can be entered; it becomes the backup folder setting.

#include <QDialog>

class QLineEdit;

namespace halv {

class CQuoteboardFileManager;

class CDirectoryDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 10104;
    static constexpr int kFolderId = 272;
    static constexpr int kBrowseId = 1069;

    explicit CDirectoryDlg(CQuoteboardFileManager& files, QWidget* parent = nullptr);

    QString Folder() const;
    void OnBrowse();

    // Whether the folder can be entered, as a current directory would be.
    static bool CanEnter(const QString& folder);
    // A chosen folder without its trailing separator (a root stays "/").
    static QString WithoutTrailingSeparator(const QString& folder);

protected:
    void accept() override;

private:
    CQuoteboardFileManager& m_files;
    QLineEdit* m_folder = nullptr;
};

} // namespace halv
