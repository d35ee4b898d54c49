// The view model of the splash-screen window, published to QML as "splashScreenViewModel".
#pragma once

#include "Oru/Wy/Qt/Core/Initialization/ISplashScreenViewModel.h"

#include <QObject>
#include <QString>

#include <memory>

namespace Oru::Wy::Qt::Core {

// Visible from construction until the watched sequence ends or Close() is called. Every
// setter emits its signal, also for an unchanged value. Main thread only.
class SplashScreenViewModel : public QObject, public ISplashScreenViewModel
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    // Publishes itself on the library's root QML context when one is set.
    SplashScreenViewModel();

    bool isVisible() const;
    // "V " followed by the version.
    QString version() const;
    QString message() const;

    void Open() override;
    void Close() override;
    // Connections to an earlier sequence stay until that sequence is destroyed.
    void SetInitializationSequence(const std::shared_ptr<IInitializable>& sequence) override;
    void SetVersion(const QString& version) override;
    void SetMessage(const QString& message) override;

signals:
    void visibleChanged();
    void versionChanged();
    void messageChanged();

private slots:
    void OnInitializationFinished();

private:
    std::shared_ptr<IInitializable> _sequence;
    bool _visible = true;
    QString _version;
    QString _message;
};

} // namespace Oru::Wy::Qt::Core
