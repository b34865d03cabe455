#pragma once

// "Colors" of the ticker's settings: the background, symbol, volume, up and
// down colours; a click on a swatch opens the colour chooser on it.

#include "common/propertypage.h"
#include "controls/ticker/engine/tickerconstants.h"

#include <array>
#include <cstdint>

class CColorSwatch;

namespace halv::ticker {

class CColorsPage : public PropertyPage {
    Q_OBJECT
public:
    explicit CColorsPage(QWidget* parent = nullptr);

    std::uint32_t m_backColor = ticker::kDefaultBackColor;
    std::uint32_t m_symbolColor = ticker::kDefaultSymbolColor;
    std::uint32_t m_volumeColor = ticker::kDefaultVolumeColor;
    std::uint32_t m_upColor = ticker::kDefaultUpColor;
    std::uint32_t m_downColor = ticker::kDefaultDownColor;

    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaultColors();
    CColorSwatch* Swatch(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<CColorSwatch*, 5> m_swatches{};
};

} // namespace halv::ticker
