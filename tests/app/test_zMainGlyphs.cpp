#include "app/zMainGlyphs.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

bool HasInk(const QPixmap& Pixmap)
{
    const QImage image = Pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// The glyphs are drawn when first shown; a copy taken before that draws the same picture.
TEST(MainGlyphs, DrawnOnFirstUseAtThreeSizes)
{
    int images = 0;
    for (int index = -1; index <= 18; ++index) {
        const QIcon icon = BrowserImage(index);
        if (icon.isNull())
            continue;
        ++images;
        const QIcon copy = icon;
        EXPECT_EQ(icon.availableSizes(), QList<QSize>({QSize(16, 16), QSize(24, 24), QSize(32, 32)})) << index;
        QIcon plain; // the same pictures in an ordinary icon
        for (int size : {16, 24, 32}) {
            const QPixmap pixmap = icon.pixmap(QSize(size, size));
            EXPECT_EQ(pixmap.size(), QSize(size, size)) << index;
            EXPECT_TRUE(HasInk(pixmap)) << index << " at " << size;
            EXPECT_EQ(copy.pixmap(QSize(size, size)).toImage(), pixmap.toImage()) << index;
            plain.addPixmap(pixmap);
        }
        // Between the drawn sizes it picks and scales as an ordinary icon does.
        for (const QSize& size : {QSize(20, 20), QSize(48, 48), QSize(12, 12)}) {
            EXPECT_EQ(icon.actualSize(size), plain.actualSize(size)) << index;
            EXPECT_EQ(icon.pixmap(size).toImage(), plain.pixmap(size).toImage()) << index;
            EXPECT_EQ(icon.pixmap(size, QIcon::Disabled).toImage(), plain.pixmap(size, QIcon::Disabled).toImage())
                << index;
        }
    }
    EXPECT_EQ(images, 15);
    EXPECT_TRUE(BrowserImage(1).isNull());
    EXPECT_TRUE(MainGlyph(QStringLiteral("NO SUCH GLYPH")).isNull());
}

} // namespace
