// The content of a modal popup: title, text, busy flag, a row of buttons and visibility.
#pragma once

#include "Oru/Hsk/List.h"
#include "Oru/Quellan/Presentation/ViewModels/Shared/Dialogs/BaseDialogButtonViewModel.h"
#include "Oru/Wy/Qt/Core/Models/ListModel.h"

#include <QAbstractListModel>
#include <QObject>
#include <QString>

#include <memory>

namespace Oru::Quellan::Presentation {

class DialogViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Each button under the role "viewModel", shown left to right.
    Q_PROPERTY(QAbstractListModel* buttons READ buttons CONSTANT)
    Q_PROPERTY(bool visible READ visible NOTIFY visibleChanged)

public:
    // Hidden; publishes itself as "dialogViewModel" when a QML context is registered.
    DialogViewModel();

    QString title() const { return _title; }
    QString text() const { return _text; }
    bool loading() const { return _loading; }
    bool visible() const { return _visible; }
    QAbstractListModel* buttons() { return &_buttons; }

    void setTitle(const QString& title);
    void setText(const QString& text);
    void setLoading(bool loading);
    void SetButtons(const Oru::Hsk::List<std::shared_ptr<BaseDialogButtonViewModel>>& buttons);

    // Replaces the texts and makes the dialog visible.
    Q_INVOKABLE void show(QString title, QString text);
    // On a visible dialog: empties title and text and hides it; busy flag and buttons stay.
    Q_INVOKABLE void close();

signals:
    void titleChanged();
    void textChanged();
    void loadingChanged();
    void visibleChanged();

private:
    QString _title;
    QString _text;
    bool _loading = false;
    Oru::Wy::Qt::Core::ListModel<BaseDialogButtonViewModel> _buttons;
    bool _visible = false;
};

} // namespace Oru::Quellan::Presentation
