#pragma once

// What the new-portfolio wizard's pages share: the banner at the left edge
// (control 128: the sponsor library's bitmap 105, else the program's bitmap
// 306) beside the page's own body, and the wizard's message box caption.

#include "common/propertypage.h"

#include <QPixmap>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace halv::portfolio {

class CPortfolio;

class CPortWizPage : public PropertyPage {
    Q_OBJECT
public:
    static constexpr int kBannerId = 128;

    CPortWizPage(const QString& caption, int templateId, QWidget* parent = nullptr);

    // The program's own banner, bitmap 306.
    static QPixmap ProgramBitmap();
    // Bitmap 105 of the sponsor library at that path, or the program's own.
    void LoadBanner(const QString& sponsorLibrary);
    QPixmap Banner() const { return m_banner; }

protected:
    QVBoxLayout* Body() const { return m_body; }
    // A message box of the wizard.
    int Message(const QString& text, unsigned flags);

private:
    QLabel* m_picture = nullptr;
    QVBoxLayout* m_body = nullptr;
    QPixmap m_banner;
};

} // namespace halv::portfolio
