// A one-line text that the keys window shows, published to QML as a read-only property.
#pragma once

#include <QObject>
#include <QString>

namespace Oru::DevireController::Sample {

// Threads: main (its thread of affinity); QML reads `text` there too.
class MessageViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ GetText NOTIFY textChanged)

public:
    MessageViewModel(const QString& text, QObject* parent);

    QString GetText() const { return _text; }
    // Emits textChanged only when the text differs.
    void SetText(const QString& text);

signals:
    void textChanged();

private:
    QString _text;
};

} // namespace Oru::DevireController::Sample
