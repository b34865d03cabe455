#pragma once

// The suite's pictures of its applications, as the bar's buttons show them
// and other windows' launch buttons repeat them: drawn with QPainter on a
// 24 x 25 canvas (scale the painter for other sizes), no image files. Image
// numbers: 1 workspaces, 3 time and sales, 4 help, 5 portfolio, 6 watch
// list, 11 market depth, 13 news, 16 option chains, 22 scanner, 23 snap
// quote, 24 chart, 28 broadcast message, 33 ticker; others draw nothing.

class QPainter;

namespace halv {

void DrawApplicationImage(QPainter& p, int image);

} // namespace halv
