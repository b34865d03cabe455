#pragma once

// The bar's whole docking state: the 48-byte record stored as the binary
// value "Toolbar". Other programs read and delete the value, so the layout
// is fixed: twelve 32-bit little-endian numbers in this order.

#include <QByteArray>
#include <QRect>

#include <cstdint>

// Edges of the record; -1 exists only at run time (not registered).
inline constexpr int ABE_FLOAT = -2;
inline constexpr int ABE_UNKNOWN = -1;

struct AppBarState {
    static constexpr int kSize = 48;

    std::int32_t size = kSize;
    std::int32_t edge = 3; // 0 left, 1 top, 2 right, 3 bottom, -2 floating
    std::int32_t autoHide = 0;
    std::int32_t alwaysOnTop = 0;
    // Full window width (left, right) or height (top, bottom) when docked.
    std::int32_t thicknessLeft = 0;
    std::int32_t thicknessTop = 0;
    std::int32_t thicknessRight = 0;
    std::int32_t thicknessBottom = 0;
    // Floating rectangle, screen pixels, right and bottom exclusive.
    std::int32_t floatLeft = 0;
    std::int32_t floatTop = 0;
    std::int32_t floatRight = 0;
    std::int32_t floatBottom = 0;

    // The thickness for a docked edge (0 to 3); 0 for any other.
    int thickness(int edgeIndex) const;
    void setThickness(int edgeIndex, int pixels);

    QRect floatRect() const;
    void setFloatRect(const QRect& rect);

    // The 48 stored bytes.
    QByteArray toBytes() const;
    // Overwrites the record's leading bytes with as many of data's as it
    // holds (at most 48).
    void overlay(const QByteArray& data);
    // Whether the edge is one a stored record may hold: floating or 0 to 3.
    static bool isStoredEdge(int edge);

    bool operator==(const AppBarState&) const = default;
};
