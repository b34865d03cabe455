#pragma once

// "General", the first page of the chain's settings sheet: the grid font,
// the grid colours, the frozen columns, decimal prices and the alert sound.
// The window fills the members before the sheet runs and reads them after
// OK. The regional quote colours live on the page only.

#include "common/propertypage.h"

#include <array>
#include <cstdint>

class CColorSwatch;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace halv::optionchains {

class CGeneralPage : public halv::PropertyPage {
    Q_OBJECT
public:
    // The colour boxes, by their control ids.
    enum Box : int {
        GridBack = 229, GridFore = 230, Up = 231, Down = 232,
        NyseAltBack = 233, NyseAltFore = 234, ChicagoBack = 235, ChicagoFore = 236,
        PacificBack = 237, PacificFore = 238, PhiladelphiaBack = 239, PhiladelphiaFore = 240,
        InternationalBack = 241, InternationalFore = 242,
    };
    static constexpr int kBoxCount = 14;

    explicit CGeneralPage(QWidget* parent = nullptr);

    QString m_fontText;
    QString m_frozenText;
    QString m_fontFace;
    int m_bold = 0;
    int m_italic = 0;
    int m_underline = 0;
    int m_strikeOut = 0;
    int m_fontSize = 0;
    int m_decimal = 0;
    int m_playSound = 0;
    std::uint32_t m_gridBack = 0;
    std::uint32_t m_gridFore = 0xFFFFFF;
    std::uint32_t m_up = 0x00FF00;
    std::uint32_t m_down = 0x0000FF;
    // Back and fore of NYSE Alt, Chicago, International, Pacific, Philadelphia.
    std::array<std::uint32_t, 10> m_regional{0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF};

    // "Arial,BOLD,Size: 8": the face, the style words, the size.
    static QString FontText(const QString& face, int bold, int italic, int underline, int strikeOut, int size);

    void OnInitPage() override;
    bool OnApply() override;
    void OnChooseFont();
    void OnChooseColor(int box);
    void UpdateFontText();

    std::uint32_t& ColorOf(int box);
    CColorSwatch* Swatch(int box) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_fontLabel;
    QLineEdit* m_frozenEdit;
    QCheckBox* m_decimalBox;
    QCheckBox* m_soundBox;
};

} // namespace halv::optionchains
