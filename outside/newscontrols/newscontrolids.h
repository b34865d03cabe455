#pragma once

// ProgIDs and class ids of the news controls the bar hosts.

inline constexpr char kNewsTickerProgId[] = "NyroFeed.NewsTicker.1";
inline constexpr char kNewsTickerClsid[] = "{3E5B7A10-6C2D-4F81-9B3A-5D0E7C4A2B01}";
inline constexpr char kScrollingNewsProgId[] = "Brisko.ScrollingNews.1";
// The bar opens it under application code 86.
inline constexpr unsigned kScrollingNewsCommandId = 20086;
inline constexpr char kScrollingNewsClsid[] = "{3E5B7A10-6C2D-4F81-9B3A-5D0E7C4A2B02}";
inline constexpr char kBroadcastProgId[] = "Brisko.SendBroadcastMsgsCtrl.1";
inline constexpr char kBroadcastClsid[] = "{3E5B7A10-6C2D-4F81-9B3A-5D0E7C4A2B03}";
