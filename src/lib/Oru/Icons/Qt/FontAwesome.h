// Font Awesome 4.7 as the QML singleton "FontAwesome" of the module "Oru.Icons" 1.0.
#pragma once

#include "Oru/Icons/Qt/FontAwesomeTypes.h"

#include <QObject>
#include <QString>

class QJSEngine;
class QQmlEngine;

namespace Oru::Icons::Qt {

// Publishes the Font Awesome family and the code point of each icon name.
// Main thread only.
class FontAwesome : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString fontFamily READ GetFontFamily CONSTANT)

public:
    // None, then Font Awesome's published names up to U+F2B4, aliases included, in
    // alphabetical order: arrow-circle-o-down is ArrowCircleODown, 500px is _500px.
#define ORU_FONT_AWESOME_ENUMERATOR(name, codePoint) name = codePoint,
    enum Type { None = 0, ORU_FONT_AWESOME_TYPES(ORU_FONT_AWESOME_ENUMERATOR) };
#undef ORU_FONT_AWESOME_ENUMERATOR
    Q_ENUM(Type)

    // Registers the singleton "FontAwesome" in "Oru.Icons" 1.0, then adds the font to
    // the application's font database (the outcome is not checked) and maps the
    // family "fontawesome-webfont" to the family inside the file, which is another.
    static void Register();

    // The singleton provider: one object for the process and every engine.
    static FontAwesome* GetInstance(QQmlEngine* engine, QJSEngine* scriptEngine);

    QString GetFontFamily() const;

private:
    FontAwesome();
};

} // namespace Oru::Icons::Qt
