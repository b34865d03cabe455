#pragma once

// "Colors", the second page of the time-and-sales settings: the nine row
// colours as swatches; a click opens the colour dialog, and "Reset to
// Default colors" brings the defaults back. The window reads the colours
// only when the sheet is accepted.

#include "common/propertypage.h"
#include "controls/timesales/pages/tnscolors.h"

#include <array>

class CColorSwatch;

namespace halv::timesales {

class CColorsPage : public halv::PropertyPage {
    Q_OBJECT
public:
    explicit CColorsPage(QWidget* parent = nullptr);
    ~CColorsPage() override;

    TnsColors Colors() const { return m_colors; }
    void SetColors(const TnsColors& colors);

    // The swatch of a control id (229-237), or null.
    CColorSwatch* Swatch(int id) const;
    // Opens the colour dialog for a swatch; true when a colour was taken.
    bool OnChooseColor(int id);
    void OnReset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::uint32_t* Field(int id);
    void ShowColors();

    TnsColors m_colors;
    std::array<CColorSwatch*, 9> m_swatches{};
};

} // namespace halv::timesales
