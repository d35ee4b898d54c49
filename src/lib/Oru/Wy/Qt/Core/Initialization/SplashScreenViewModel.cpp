// The view model of the splash-screen window, published to QML as "splashScreenViewModel".
#include "Oru/Wy/Qt/Core/Initialization/SplashScreenViewModel.h"

#include "Oru/Wy/Qml/Core/QmlContext.h"

namespace Oru::Wy::Qt::Core {

// Holds the visibility, version and message that QML binds to; setters store the value and emit
// the matching change signal. A sequence handed over closes the window through
// OnInitializationFinished(), whether it succeeds or fails. It has to be set before it ends,
// because only its signals are watched and its present state is not queried.
SplashScreenViewModel::SplashScreenViewModel()
{
    // A context property does not own its object, so this one must be kept alive by its C++ owner
    // while QML uses it.
    if (QQmlContext* context = Wy::Qml::Core::QmlContext::Get())
        context->setContextProperty(QStringLiteral("splashScreenViewModel"), this);
}

bool SplashScreenViewModel::isVisible() const
{
    return _visible;
}

QString SplashScreenViewModel::version() const
{
    return QStringLiteral("V ") + _version;
}

QString SplashScreenViewModel::message() const
{
    return _message;
}

void SplashScreenViewModel::Open()
{
    _visible = true;
    emit visibleChanged();
}

void SplashScreenViewModel::Close()
{
    _visible = false;
    emit visibleChanged();
}

void SplashScreenViewModel::SetInitializationSequence(const std::shared_ptr<IInitializable>& sequence)
{
    // Sharing ownership keeps the sequence alive while it is watched; null releases the one held
    // so far and connects nothing.
    _sequence = sequence;
    if (!_sequence)
        return;
    connect(_sequence.get(), &IInitializable::Initialized, this, &SplashScreenViewModel::OnInitializationFinished);
    connect(_sequence.get(), &IInitializable::InitializationFailed, this,
            &SplashScreenViewModel::OnInitializationFinished);
}

void SplashScreenViewModel::SetVersion(const QString& version)
{
    _version = version;
    emit versionChanged();
}

void SplashScreenViewModel::SetMessage(const QString& message)
{
    _message = message;
    emit messageChanged();
}

void SplashScreenViewModel::OnInitializationFinished()
{
    Close();
}

} // namespace Oru::Wy::Qt::Core
