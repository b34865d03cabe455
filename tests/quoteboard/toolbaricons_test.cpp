/*
 * Renders the listed toolbar pictures at 20 by 20 pixels and compares each image with the ones
 * rendered before it, so a new picture is checked only once it is put into the array.
 */
#include "quoteboard/app/toolbaricons.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <vector>

using namespace halv;
using P = ToolbarIcons::Picture;

// Every picture is drawn, none is blank and no two look the same.
TEST(ToolbarIcons, EveryPictureIsDrawnAndTellsItselfApart)
{
    const P all[] = {P::Open,      P::Save,      P::Print,     P::InsertRow, P::DeleteRow,
                     P::Copy,      P::Paste,     P::Chart,     P::SnapQuote, P::TimeSales,
                     P::News,      P::Help,      P::MoveOnReturn, P::Ellipsis, P::GridLines};
    std::vector<QImage> images;
    for (P picture : all) {
        SCOPED_TRACE(int(picture));
        const QImage image = ToolbarIcons::Drawn(picture).pixmap(QSize(20, 20)).toImage();
        ASSERT_EQ(image.size(), QSize(20, 20));
        // Counts pixels more than half opaque. Over 40 of the 400 must be, a tenth of the area, so
        // a few faint strokes do not pass.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(inked, 40);
        for (const QImage& other : images)
            EXPECT_NE(image, other);
        images.push_back(image);
        // With no theme picture the drawn one is used.
        EXPECT_FALSE(ToolbarIcons::Icon(picture).isNull());
    }
}
