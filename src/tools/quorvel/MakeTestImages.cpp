// Draws the test-pattern program's eleven 800 by 480 images into a folder, at build time.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <iostream>

namespace {

// Paints each image in memory, then saves the set as PNG files. The drawing functions all start
// from Blank and so share one size and pixel format. The font is loaded before any drawing, since
// three of the images carry text, and all images exist before the first one is written. The exit
// code is 2 for wrong arguments, 1 for a font or file failure and 0 when every image was saved.
constexpr int Width = 800;
constexpr int Height = 480;

QImage Blank(const QColor& colour)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A test card: a grey field with a grid, a centred circle, colour bars and corner marks.
QImage TestCard(const QString& family)
{
    QImage image = Blank(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 1));
    // The last step, x = 800, lies outside the image and is clipped, so the last visible vertical
    // line is at 760. The rectangle drawn after the grid closes the field at the edges.
    for (int x = 0; x <= Width; x += 40)
        painter.drawLine(x, 0, x, Height - 1);
    for (int y = 0; y <= Height; y += 40)
        painter.drawLine(0, y, Width - 1, y);
    // Qt's one-pixel outline reaches one pixel beyond the given size, so 799 by 479 puts the right
    // and bottom lines on the last column and row.
    painter.drawRect(0, 0, Width - 1, Height - 1);
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue, Qt::black};
    // Eight bars of 50 pixels fill x 200 to 599, the same span as the grey ramp below them.
    const int barWidth = 400 / 8;
    for (int i = 0; i < 8; ++i)
        painter.fillRect(200 + i * barWidth, 160, barWidth, 100, bars[i]);
    QLinearGradient ramp(200, 0, 600, 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    painter.fillRect(200, 260, 400, 60, ramp);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    // A radius of 220 around (400, 240) reaches from y 20 to y 460, clear of the top and bottom
    // edges.
    painter.drawEllipse(QPoint(Width / 2, Height / 2), 220, 220);
    // Column 779 is as far from the last column, 799, as column 20 is from column 0, so the marks
    // are symmetrical.
    for (const QPoint corner : {QPoint(20, 20), QPoint(Width - 21, 20), QPoint(20, Height - 21),
                                QPoint(Width - 21, Height - 21)})
        painter.drawEllipse(corner, 15, 15);
    painter.setFont(QFont(family, 20));
    painter.drawText(QRect(200, 110, 400, 40), Qt::AlignCenter, QStringLiteral("800 x 480"));
    return image;
}

// Fields of one-pixel lines and checkerboards of growing pitch.
QImage Sharpness()
{
    QImage image = Blank(Qt::white);
    const int fieldWidth = Width / 4;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The four fields of a row, each 200 by 240 pixels, use cells of 1, 2, 3 and 4 pixels.
            const int pitch = column + 1;
            const int left = column * fieldWidth;
            const int top = row * (Height / 2);
            for (int y = top; y < top + Height / 2; ++y) {
                for (int x = left; x < left + fieldWidth; ++x) {
                    // Integer division groups pixels into cells: at pitch 3, offsets 0 to 2 are
                    // cell 0 and dark, 3 to 5 are cell 1 and light.
                    const int u = (x - left) / pitch;
                    const int v = (y - top) / pitch;
                    bool dark = false;
                    // In the top row, columns 0 and 2 get vertical lines and columns 1 and 3
                    // horizontal ones; the bottom row gets checkerboards, where cells with an even
                    // sum are dark.
                    if (row == 0)
                        dark = column % 2 == 0 ? u % 2 == 0 : v % 2 == 0;
                    else
                        dark = (u + v) % 2 == 0;
                    if (dark)
                        image.setPixel(x, y, qRgb(0, 0, 0));
                }
            }
        }
    }
    return image;
}

// Squares of the darkest grey levels on black, each labelled with its level.
QImage BlackLevel(const QString& family)
{
    QImage image = Blank(Qt::black);
    QPainter painter(&image);
    painter.setFont(QFont(family, 10));
    constexpr int Columns = 8;
    constexpr int Size = 80;
    for (int level = 1; level <= 32; ++level) {
        // Levels start at 1, hence the subtraction: level 8 ends the first row at column 7, and
        // level 9 opens the second at column 0.
        const int column = (level - 1) % Columns;
        const int row = (level - 1) / Columns;
        // The last square, level 32, starts at (670, 360) and ends at (749, 439). Its label takes
        // y 441 to 460, so the grid still fits; a larger Size or more levels would need new
        // spacing.
        const QRect square(40 + column * (Size + 10), 30 + row * (Size + 30), Size, Size);
        painter.fillRect(square, QColor(level, level, level));
        // The labels keep one grey, brighter than the brightest square, so that they stay legible
        // on black.
        painter.setPen(QColor(96, 96, 96));
        painter.drawText(QRect(square.left(), square.bottom() + 2, Size, 20), Qt::AlignCenter, QString::number(level));
    }
    return image;
}

// Rows of ramps from black to each of the primary and secondary colours and white.
QImage ColourBands()
{
    QImage image = Blank(Qt::black);
    QPainter painter(&image);
    const QColor ends[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow, Qt::white, Qt::white};
    const int rowHeight = Height / 8;
    for (int row = 0; row < 8; ++row) {
        QLinearGradient ramp(0, 0, Width, 0);
        // Row 7 runs from white to black, the reverse of row 6 above it.
        ramp.setColorAt(0, row == 7 ? Qt::white : Qt::black);
        ramp.setColorAt(1, row == 7 ? Qt::black : ends[row]);
        painter.fillRect(0, row * rowHeight, Width, rowHeight, ramp);
    }
    return image;
}

// A horizontal grey ramp from black to near white.
QImage GreyRamp()
{
    QImage image = Blank(Qt::black);
    for (int x = 0; x < Width; ++x) {
        // Dividing by Width - 1 lets the last column reach the full 250: x = 0 gives 0, x = 400
        // gives 125 and x = 799 gives 250. Each level is about three columns wide.
        const int level = x * 250 / (Width - 1);
        for (int y = 0; y < Height; ++y)
            image.setPixel(x, y, qRgb(level, level, level));
    }
    return image;
}

// Text at several sizes, dark on light and light on dark.
QImage TextSample(const QString& family)
{
    QImage image = Blank(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QString sample = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789");
    int y = 10;
    for (int size : {6, 8, 10, 12, 14, 18, 24}) {
        painter.setFont(QFont(family, size));
        painter.setPen(Qt::black);
        painter.drawText(QRect(10, y, Width - 20, size * 2), Qt::AlignLeft | Qt::AlignVCenter, sample);
        // Each line takes twice its font size plus a gap of 4. The seven sizes add up to 92, so y
        // ends at 10 + 184 + 28 = 222, where the black part begins.
        y += size * 2 + 4;
    }
    painter.fillRect(0, y, Width, Height - y, Qt::black);
    y += 6;
    for (int size : {8, 12, 18}) {
        painter.setFont(QFont(family, size));
        painter.setPen(Qt::white);
        painter.drawText(QRect(10, y, Width - 20, size * 2), Qt::AlignLeft | Qt::AlignVCenter, sample);
        y += size * 2 + 4;
    }
    return image;
}

} // namespace

// MakeTestImages <folder> <font file>
int main(int argc, char** argv)
{
    // Built first because Qt's font functions need it, and because Qt takes the options it knows,
    // such as -platform, out of argc before the count is checked.
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: MakeTestImages <folder> <font file>\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int font = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
    // The second test matters for first() below, which must not be called on an empty list.
    if (font < 0 || QFontDatabase::applicationFontFamilies(font).isEmpty()) {
        std::cerr << "cannot load the font " << argv[2] << "\n";
        return 1;
    }
    const QString family = QFontDatabase::applicationFontFamilies(font).first();
    // The whole set stays in memory until main ends, at four bytes a pixel about 1.5 MB for each
    // image.
    const struct
    {
        const char* name;
        QImage image;
    } images[] = {
        {"mire.png", TestCard(family)},     {"sharpness.png", Sharpness()},
        {"blacktest.png", BlackLevel(family)}, {"colorbands.png", ColourBands()},
        {"grayscale.png", GreyRamp()},      {"text.png", TextSample(family)},
        {"white.png", Blank(QColor(0xFF, 0xFF, 0xFF))}, {"black.png", Blank(QColor(0, 0, 0))},
        {"red.png", Blank(QColor(0xFF, 0, 0))}, {"green.png", Blank(QColor(0, 0xFF, 0))},
        {"blue.png", Blank(QColor(0, 0, 0xFF))},
    };
    for (const auto& entry : images) {
        const QString path = folder.filePath(QString::fromLatin1(entry.name));
        // The first failure ends the run; images saved before it stay in the folder.
        if (!entry.image.save(path, "PNG")) {
            std::cerr << "cannot write " << path.toStdString() << "\n";
            return 1;
        }
    }
    return 0;
}
