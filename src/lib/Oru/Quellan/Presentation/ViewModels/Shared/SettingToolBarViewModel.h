// The welcome screen's tool bar: a title and whether its menu shows.
#pragma once

#include <QObject>
#include <QString>

namespace Oru::Quellan::Presentation {

// Both properties are constant for the view: the setters emit nothing.
class SettingToolBarViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString titleText READ GetTitleText CONSTANT)
    Q_PROPERTY(bool menuVisible READ MenuVisible CONSTANT)

public:
    // An empty title and the menu visible.
    explicit SettingToolBarViewModel(QObject* parent = nullptr) : QObject(parent) {}

    QString GetTitleText() const { return _titleText; }
    void SetTitleText(const QString& text) { _titleText = text; }
    bool MenuVisible() const { return _menuVisible; }
    void SetMenuVisible(bool visible) { _menuVisible = visible; }

private:
    QString _titleText;
    bool _menuVisible = true;
};

} // namespace Oru::Quellan::Presentation
