// The icon singletons in QML, their enumerations and the fonts behind them.
#include "Oru/Icons/Qt/FontAwesome.h"
#include "Oru/Icons/Qt/Icons.h"

#include "support/QmlTesting.h"
#include "support/QmlTheme.h"

#include <QFont>
#include <QFontInfo>
#include <QMetaEnum>
#include <QRawFont>

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <vector>

using namespace Oru::Icons::Qt;
using Oru::Testing::RecordingEngine;

namespace {

class IconFontsTest : public ::testing::Test
{
protected:
    void SetUp() override { Oru::Testing::UseIconsAndTheme(); }

    // The value of a QML expression on the module "Oru.Icons".
    QVariant Evaluate(const QByteArray& expression)
    {
        auto object = engine.Create("import QtQml 2.12\nimport Oru.Icons 1.0\nQtObject { property var value: "
                                    + expression + " }");
        EXPECT_TRUE(object) << engine.errors.join('\n').toStdString();
        return object ? object->property("value") : QVariant();
    }

    RecordingEngine engine;
};

struct QmlValue
{
    const char* expression;
    QVariant expected;
};

// A name or family that QML reads differently from what the programs' QML relies on.
TEST_F(IconFontsTest, QmlReadsFamiliesAndCodePoints)
{
    const QmlValue cases[] = {
        {"Icons.fontFamily", QStringLiteral("oru-icons")},
        {"Icons.Loading", 0x46},
        {"Icons.Help", 0x4f},
        {"Icons.Clear", 0xe041},
        {"Icons.Close_small", 0xe10a},
        {"Icons.Sort_dsc", 0xe178},
        {"Icons.Angle_left", 0xe05e},
        {"Icons.Angle_right", 0xe05f},
        {"Icons.PlusBig", 0xe174},
        {"Icons.MinusBig", 0xe175},
        {"Icons.None", 0},
        {"FontAwesome.fontFamily", QStringLiteral("fontawesome-webfont")},
        {"FontAwesome.Car", 0xf1b9},
        {"FontAwesome.Automobile", 0xf1b9},
        {"FontAwesome.Glass", 0xf000},
        {"FontAwesome.ArrowCircleODown", 0xf01a},
        {"FontAwesome.None", 0},
    };
    for (const auto& [expression, expected] : cases) {
        const QVariant value = Evaluate(expression);
        EXPECT_EQ(value.toString(), expected.toString()) << expression;
    }
    EXPECT_TRUE(engine.warnings.isEmpty()) << engine.warnings.join('\n').toStdString();
}

// An icon handed to code as the wrong character, or as more than one.
TEST_F(IconFontsTest, ToStringIsTheOneCharacterOfTheCodePoint)
{
    const Icons* icons = Icons::GetInstance(nullptr, nullptr);
    EXPECT_EQ(icons->toString(Icons::Clear), QString(QChar(0xe041)));
    EXPECT_EQ(icons->toString(Icons::Loading), QStringLiteral("F"));
}

// Names that QML cannot read (it takes enumerators from an upper-case letter only).
TEST_F(IconFontsTest, CodeReadsTheNamesQmlCannot)
{
    EXPECT_EQ(FontAwesome::_500px, 0xf26e);
    EXPECT_EQ(FontAwesome::Car, FontAwesome::Automobile);
}

// An icon name whose code point the generated font has no glyph for, or a family that
// resolves to another font.
TEST_F(IconFontsTest, IconFontHasAGlyphAtEveryValue)
{
    QFont font(Icons::GetInstance(nullptr, nullptr)->GetFontFamily());
    ASSERT_EQ(QFontInfo(font).family(), QStringLiteral("oru-icons"));
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    const QMetaEnum type = QMetaEnum::fromType<Icons::Type>();
    ASSERT_GT(type.keyCount(), 0);
    for (int index = 0; index < type.keyCount(); ++index) {
        const int value = type.value(index);
        if (value != Icons::None) {
            EXPECT_TRUE(raw.supportsCharacter(static_cast<uint>(value))) << type.key(index);
        }
    }
}

// Neighbouring icons that draw alike (the bar of code points 13 to 15 modulo 16 ran into
// the frame, so that Angle_left and Angle_right looked the same): each glyph, drawn at the
// smallest sizes the interfaces use, differs from the glyph of the next code point.
TEST_F(IconFontsTest, NeighbouringGlyphsDrawDifferently)
{
    const QMetaEnum type = QMetaEnum::fromType<Icons::Type>();
    std::set<quint32> codePoints;
    for (int index = 0; index < type.keyCount(); ++index) {
        if (type.value(index) != Icons::None)
            codePoints.insert(static_cast<quint32>(type.value(index)));
    }
    ASSERT_GT(codePoints.size(), 2u);
    for (const int pixelSize : {12, 14}) {
        QFont font(Icons::GetInstance(nullptr, nullptr)->GetFontFamily());
        font.setPixelSize(pixelSize);
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid());
        const auto draw = [&](quint32 codePoint) {
            const QChar character(static_cast<char16_t>(codePoint));
            const QVector<quint32> glyphs = raw.glyphIndexesForString(QString(character));
            return glyphs.size() == 1 ? raw.alphaMapForGlyph(glyphs.first()) : QImage();
        };
        int alike = 0;
        QImage previous = draw(*codePoints.begin());
        for (auto next = std::next(codePoints.begin()); next != codePoints.end(); ++next) {
            const QImage image = draw(*next);
            ASSERT_FALSE(image.isNull()) << std::hex << *next;
            if (image == previous) {
                ++alike;
                ADD_FAILURE() << pixelSize << " px: U+" << std::hex << *std::prev(next) << " and U+" << *next
                              << " draw alike";
            }
            previous = image;
            if (alike > 5)
                break;
        }
    }
}

// Generated names out of the published order or beyond the last code point, or an
// alias that lost its icon.
TEST_F(IconFontsTest, FontAwesomeNamesFollowThePublishedList)
{
    const QMetaEnum type = QMetaEnum::fromType<FontAwesome::Type>();
    ASSERT_GT(type.keyCount(), 2);
    EXPECT_STREQ(type.key(0), "None");
    EXPECT_STREQ(type.key(1), "_500px");
    EXPECT_LT(type.keyToValue("ArrowUp"), 0xf2b5);
    int arrowUp = -1;
    int arrows = -1;
    std::set<int> codePoints;
    for (int index = 1; index < type.keyCount(); ++index) {
        if (qstrcmp(type.key(index), "ArrowUp") == 0)
            arrowUp = index;
        if (qstrcmp(type.key(index), "Arrows") == 0)
            arrows = index;
        EXPECT_GE(type.value(index), 0xf000) << type.key(index);
        EXPECT_LE(type.value(index), 0xf2b4) << type.key(index);
        codePoints.insert(type.value(index));
    }
    EXPECT_GT(arrowUp, 0);
    EXPECT_GT(arrows, arrowUp);
    EXPECT_EQ(codePoints.size(), 634u);
}

// Draws the label of the window in each family in turn, at the same place, and
// returns what the window showed each time.
std::vector<QImage> DrawInFamilies(QQuickWindow* window, const QStringList& families)
{
    std::vector<QImage> images;
    QObject* label = Oru::Testing::FindChild(window, "label");
    for (const QString& family : families) {
        QFont font = label->property("font").value<QFont>();
        font.setFamily(family);
        label->setProperty("font", font);
        images.push_back(Oru::Testing::GrabWindow(window));
    }
    return images;
}

// The published family draws nothing: it is not the family inside the file.
TEST_F(IconFontsTest, PublishedFontAwesomeFamilyDrawsTheFilesGlyphs)
{
    auto window = engine.Create(R"(
import QtQuick 2.12
import QtQuick.Window 2.12
import Oru.Icons 1.0
Window {
    width: 100; height: 100; color: "white"
    Text {
        objectName: "label"
        width: 100; height: 100; font.pixelSize: 64; color: "black"
        text: String.fromCharCode(FontAwesome.Car)
    }
}
)");
    ASSERT_TRUE(window) << engine.errors.join('\n').toStdString();
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    ASSERT_TRUE(Oru::Testing::ShowWindow(quickWindow));
    const auto images = DrawInFamilies(quickWindow, {FontAwesome::GetInstance(nullptr, nullptr)->GetFontFamily(),
                                                     QStringLiteral("FontAwesome"), QStringLiteral("DejaVu Sans")});
    ASSERT_FALSE(images[0].isNull());
    EXPECT_EQ(images[0], images[1]);
    // Without Font Awesome the code point draws otherwise: the comparison above saw the icon.
    EXPECT_NE(images[1], images[2]);
}

// The icon family draws the letter of the code point instead of the icon.
TEST_F(IconFontsTest, IconFamilyDrawsTheIconNotTheLetter)
{
    auto window = engine.Create(R"(
import QtQuick 2.12
import QtQuick.Window 2.12
import Oru.Icons 1.0
Window {
    width: 200; height: 100; color: "white"
    Text {
        width: 100; height: 100; font.family: Icons.fontFamily; font.pixelSize: 64
        text: String.fromCharCode(Icons.Loading)
    }
    Text {
        x: 100; width: 100; height: 100; font.family: "DejaVu Sans"; font.pixelSize: 64
        text: String.fromCharCode(Icons.Loading)
    }
}
)");
    ASSERT_TRUE(window) << engine.errors.join('\n').toStdString();
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    ASSERT_TRUE(Oru::Testing::ShowWindow(quickWindow));
    const QImage image = Oru::Testing::GrabWindow(quickWindow);
    const qreal ratio = image.width() / 200.0;
    const int side = static_cast<int>(100 * ratio);
    EXPECT_NE(image.copy(QRect(0, 0, side, side)), image.copy(QRect(side, 0, side, side)));
}

// A singleton deleted with the first engine, leaving a later engine a dead object.
TEST_F(IconFontsTest, SingletonsOutliveTheEngineThatAskedFirst)
{
    QObject* first = nullptr;
    {
        RecordingEngine firstEngine;
        auto object = firstEngine.Create("import QtQml 2.12\nimport Oru.Icons 1.0\n"
                                         "QtObject { property QtObject icons: Icons; property QtObject awesome: FontAwesome }");
        ASSERT_TRUE(object) << firstEngine.errors.join('\n').toStdString();
        first = object->property("icons").value<QObject*>();
        ASSERT_NE(first, nullptr);
    }
    RecordingEngine secondEngine;
    auto object = secondEngine.Create("import QtQml 2.12\nimport Oru.Icons 1.0\n"
                                      "QtObject { property QtObject icons: Icons; property string family: FontAwesome.fontFamily }");
    ASSERT_TRUE(object) << secondEngine.errors.join('\n').toStdString();
    EXPECT_EQ(object->property("icons").value<QObject*>(), first);
    EXPECT_EQ(object->property("icons").value<QObject*>(), Icons::GetInstance(nullptr, nullptr));
    EXPECT_EQ(Icons::GetInstance(nullptr, nullptr)->GetFontFamily(), QStringLiteral("oru-icons"));
    EXPECT_EQ(object->property("family").toString(), QStringLiteral("fontawesome-webfont"));
}

} // namespace
