// Records an item model's change notifications as texts, in the order they were sent.
#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QVector>

#include <string>
#include <vector>

namespace Oru::Testing {

// "rowsAboutToBeInserted 0 1", "rowsInserted 0 1", the removal, move and reset brackets,
// "layoutChanged" and "dataChanged <row> <column> <row> <column> [roles]"; Also(...) adds
// argument-less signals of the model or of other objects. Main thread only.
class ModelSignalLog
{
public:
    explicit ModelSignalLog(QAbstractItemModel* model) : _model(model)
    {
        using M = QAbstractItemModel;
        // These signals share the arguments parent, first and last. The parent is not recorded, so
        // rows inserted under a child item read the same as top-level ones.
        Rows(&M::rowsAboutToBeInserted, "rowsAboutToBeInserted");
        Rows(&M::rowsInserted, "rowsInserted");
        Rows(&M::rowsAboutToBeRemoved, "rowsAboutToBeRemoved");
        Rows(&M::rowsRemoved, "rowsRemoved");
        Rows(&M::columnsInserted, "columnsInserted");
        Rows(&M::columnsRemoved, "columnsRemoved");
        // Both parents are dropped. The last number is the row before which the block lands,
        // counted before the move: row 0 moved behind row 2 gives "rowsMoved 0 0 3".
        Keep(QObject::connect(model, &M::rowsMoved, [this](const QModelIndex&, int first, int last,
                                                           const QModelIndex&, int to) {
            Add("rowsMoved " + std::to_string(first) + " " + std::to_string(last) + " " + std::to_string(to));
        }));
        Keep(QObject::connect(model, &M::modelAboutToBeReset, [this] { Add("modelAboutToBeReset"); }));
        Keep(QObject::connect(model, &M::modelReset, [this] { Add("modelReset"); }));
        Keep(QObject::connect(model, &M::layoutChanged, [this] { Add("layoutChanged"); }));
        // Roles 0 and 2 changed in column 1 of rows 0 to 2 give "dataChanged 0 1 2 1 [0,2]"; an
        // empty role list gives "[]", which in Qt means that any role may have changed.
        Keep(QObject::connect(model, &M::dataChanged,
                              [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QVector<int>& roles) {
                                  std::string text = "dataChanged " + std::to_string(topLeft.row()) + " " +
                                                     std::to_string(topLeft.column()) + " " +
                                                     std::to_string(bottomRight.row()) + " " +
                                                     std::to_string(bottomRight.column()) + " [";
                                  for (int i = 0; i < roles.size(); ++i)
                                      text += (i ? "," : "") + std::to_string(roles[i]);
                                  Add(text + "]");
                              }));
    }

    // The handlers capture this and have no context object that would end them, so a model that
    // outlives the log would otherwise call into a destroyed object.
    ~ModelSignalLog()
    {
        for (const auto& connection : _connections)
            QObject::disconnect(connection);
    }

    // A copy's connections would still write to the original's texts.
    ModelSignalLog(const ModelSignalLog&) = delete;
    ModelSignalLog& operator=(const ModelSignalLog&) = delete;

    // Records an argument-less signal of the model or of any other object under `name`.
    template <typename Object, typename Signal>
    ModelSignalLog& Also(Object* sender, Signal signal, const std::string& name)
    {
        // The name is captured by value because the caller's string may be gone when the signal
        // comes.
        Keep(QObject::connect(sender, signal, [this, name] { Add(name); }));
        return *this;
    }

    // Refers to the live list: later signals extend it and ClearTexts empties it, so copy it to
    // keep a snapshot.
    const std::vector<std::string>& Texts() const { return _texts; }
    void ClearTexts() { _texts.clear(); }

private:
    // A template because these Qt signals end in a private parameter type that cannot be named
    // here.
    template <typename Signal>
    void Rows(Signal signal, const std::string& name)
    {
        Keep(QObject::connect(_model, signal, [this, name](const QModelIndex&, int first, int last) {
            Add(name + " " + std::to_string(first) + " " + std::to_string(last));
        }));
    }

    void Keep(const QMetaObject::Connection& connection) { _connections.push_back(connection); }
    // Runs directly in the emitting thread and takes no lock.
    void Add(const std::string& text) { _texts.push_back(text); }

    QAbstractItemModel* _model;
    std::vector<QMetaObject::Connection> _connections;
    std::vector<std::string> _texts;
};

} // namespace Oru::Testing
