// The launcher program's steps that need no composition root.
#include "Launcher.h"

#include <QByteArray>
#include <QCursor>

// Generated with the launcher library's resource collections.
int qInitResources_quellan_();
int qInitResources_quellan__images();

namespace Oru::Quellan {

void RegisterLibraryResources()
{
    qInitResources_quellan_();
    qInitResources_quellan__images();
}

void ApplyCursor(const Oru::Quellan::Domain::IApplicationOptions& options)
{
    if (options.IsMouse())
        qputenv("QT_QPA_EGLFS_HIDECURSOR", QByteArrayLiteral("0"));
    else
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

} // namespace Oru::Quellan
