#pragma once

// "About Halv Nyro": the product, its version, the support address and a
// notice line.

#include "feedwire/suiteconstants.h"
#include <QDialog>
#include <QString>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr, const QString& productName = QString::fromLatin1(halv::kProductName),
                       const QString& version = QString::fromLatin1(halv::kSuiteVersion));

    // The text of control 1080 (the support address by default).
    QString Text() const;
    void SetText(const QString& text);

    static QString SupportAddress();
    static QString NoticeLine();
    // The product's icon, drawn at the given size.
    static QPixmap ProductIcon(int size);

private:
    QLabel* m_text = nullptr;
};
