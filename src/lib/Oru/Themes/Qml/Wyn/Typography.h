// The theme's typography: the Roboto families and five pixel sizes.
#pragma once

#include <QObject>
#include <QString>

class QJSEngine;
class QQmlEngine;

namespace Oru::Themes::Qml::Wyn {

// The QML singleton "Typography" of "Oru.Themes.Wyn" 2.12. Main thread only.
class Typography : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)
    Q_PROPERTY(int tiny READ tiny CONSTANT)
    Q_PROPERTY(int small READ small CONSTANT)
    Q_PROPERTY(int medium READ medium CONSTANT)
    Q_PROPERTY(int large READ large CONSTANT)
    Q_PROPERTY(int larger READ larger CONSTANT)

public:
    // The singleton provider: one object for the process and every engine, created on
    // the first call with the application as its parent.
    static Typography* instance(QQmlEngine* engine, QJSEngine* scriptEngine);

    QString family() const;
    QString monospaceFamily() const;
    int tiny() const;
    int small() const;
    int medium() const;
    int large() const;
    int larger() const;

private:
    Typography();
};

} // namespace Oru::Themes::Qml::Wyn
