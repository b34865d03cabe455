#pragma once

// The Properties sheet's "Appearance" page: shading, logo, the background
// and caption colours, and the workspace launched at connect. Apply hands
// the values to the bar (WM_APPLY_APPEARANCE with the page as lParam, and
// the applied signal); the bar stores them at exit.

#include "common/propertypage.h"
#include "platform/windowmessages.h"

#include <QString>

class CColorBox;
class QCheckBox;
class QComboBox;
class QLabel;

inline constexpr halv::MsgId WM_APPLY_APPEARANCE = 0x464;

// The bar's appearance settings as the page exchanges them: colours are
// decimal COLORREF texts and indexes decimal texts, as the bar keeps them.
struct AppearanceSettings {
    bool showLogo = true;
    bool showShading = true;
    QString bkColor = QStringLiteral("12632256"); // 0xC0C0C0
    QString bkIndex = QStringLiteral("13");
    QString capColor = QStringLiteral("8388608"); // 0x800000
    QString capIndex = QStringLiteral("10");
    bool launchWorkspace = false;
    QString workspace;

    bool operator==(const AppearanceSettings&) const = default;
};

class CBkPropAppearance : public halv::PropertyPage {
    Q_OBJECT
public:
    explicit CBkPropAppearance(QWidget* parent = nullptr);

    // Before the sheet is shown.
    void SetSettings(const AppearanceSettings& settings) { m_settings = settings; }
    // The values as last applied (or as given, before any Apply).
    const AppearanceSettings& Settings() const { return m_settings; }
    // The window WM_APPLY_APPEARANCE goes to; none by default.
    void SetNotifyWindow(halv::Hwnd window) { m_notify = window; }

    void OnInitPage() override;
    bool OnApply() override;

signals:
    void applied(const AppearanceSettings& settings);

private:
    void BuildControls();
    void UpdateEnabling();
    static int IndexOf(const QString& indexText, int count);

    AppearanceSettings m_settings;
    halv::Hwnd m_notify = halv::kNoWindow;

    QCheckBox* m_shading = nullptr;
    QCheckBox* m_logo = nullptr;
    QCheckBox* m_launch = nullptr;
    QComboBox* m_workspaces = nullptr;
    CColorBox* m_bkColor = nullptr;
    CColorBox* m_capColor = nullptr;
    QLabel* m_capLabel = nullptr;
};
