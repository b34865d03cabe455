#pragma once

// Placing and deleting trendlines with the mouse: the placement states (0
// idle, 1 to 16 the kinds' clicks, 17 delete) with their prompts, the
// unfinished trendline following the mouse, and the cancel by right click.
// No widget: the window converts the mouse to bars and prices and shows
// the prompts; a delete asks through the confirm function.

#include <QColor>
#include <QString>

#include <array>
#include <functional>

namespace halv::chart {

class CBaseTrend;
class CTrendLists;
class CTrendSurface;

class CTrendPlacement {
public:
    static constexpr int kIdle = 0;
    static constexpr int kDelete = 17;
    static constexpr int kDeleteDistance = 10;

    struct KindStyle {
        QColor color;
        int width = 1;
        bool extendable = true;
    };
    // Yes to deleting the trendline (highlighted while asked).
    using Confirm = std::function<bool(CBaseTrend&)>;

    CTrendPlacement(CTrendLists& lists, CTrendSurface& surface);

    void SetStyle(int kind, const KindStyle& style) { m_styles[size_t(kind)] = style; }
    const KindStyle& Style(int kind) const { return m_styles[size_t(kind)]; }
    void SetConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    int State() const { return m_state; }
    CBaseTrend* Current() const { return m_current; }
    // True in the states where an unfinished trendline follows the mouse.
    bool IsPlacing() const;

    // A kind's command (or the delete command): the first prompt.
    QString Start(int kind);
    QString StartDelete();
    // A left click on the price pane at bar and price (pixel px, py for a
    // delete). The prompt to show; empty when the click changed nothing.
    QString Click(int bar, double price, int px, int py);
    // The mouse over the price pane: x, y in data units (x in display
    // points as the pane's axis counts them), m the axis minimum.
    void Move(double x, double y, int m);
    // Right click: a half-made trendline goes; "Ready".
    QString Cancel();
    // A new symbol or request: every trendline goes.
    void Reset();

    static QString FirstPrompt(int kind);

private:
    CTrendLists& m_lists;
    CTrendSurface& m_surface;
    std::array<KindStyle, 7> m_styles{};
    Confirm m_confirm;
    int m_state = kIdle;
    CBaseTrend* m_current = nullptr;
};

} // namespace halv::chart
