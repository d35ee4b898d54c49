// The title and version that the menu's top bar shows.
#pragma once

#include <QObject>
#include <QString>

namespace Oru::DevireController::Tool {

// Main thread only.
class TopBarViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ GetTitle NOTIFY titleChanged)
    Q_PROPERTY(QString version READ GetVersion CONSTANT)

public:
    TopBarViewModel(QString&& title, QString&& version, QObject* parent);

    // The uncreatable QML type "TopBarViewModel".
    static void RegisterType();

    QString GetTitle() const { return _title; }
    QString GetVersion() const { return _version; }
    // Signals the new title even when it equals the old one.
    void SetTitle(QString&& title);

public slots:
    void setTitle(QString title);

signals:
    void titleChanged(QString title);

private:
    QString _title;
    const QString _version;
};

} // namespace Oru::DevireController::Tool
