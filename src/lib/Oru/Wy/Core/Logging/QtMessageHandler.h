// Routes Qt's own messages into the log.
#pragma once

#include <QtGlobal>
#include <QString>

namespace Oru::Wy::Core {

// Qt's message handler: logs to the logger named after the message's category
// with a capital first letter ("Qt" for Qt's default category, the root logger
// for no category); a fatal message then aborts the process. Any thread.
void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

} // namespace Oru::Wy::Core
