// A shown window made of components of the module "Oru.Wy.Qml", with the icon fonts, the
// theme and the library's root QML context set as a program sets them.
#pragma once

#include "Oru/Wy/Qml/Core/PaginatedListModel.h"
#include "Oru/Wy/Qml/Core/QmlContext.h"

#include "support/QmlTesting.h"
#include "support/QmlTheme.h"

#include <QPoint>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace Oru::Testing {

// The items of that object name in the visual tree under `item`, `item` included. Items
// that a Repeater or a Loader makes are not QObject children of the window.
inline QList<QQuickItem*> FindItems(QQuickItem* item, const QString& objectName)
{
    QList<QQuickItem*> found;
    if (item->objectName() == objectName)
        found << item;
    for (QQuickItem* child : item->childItems())
        found << FindItems(child, objectName);
    return found;
}

class ModuleWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseIconsAndTheme();
        Oru::Wy::Qml::Core::PaginatedListModel::RegisterToQml();
        Oru::Wy::Qml::Core::QmlContext::Set(engine.engine->rootContext());
    }

    void TearDown() override
    {
        _object.reset();
        Oru::Wy::Qml::Core::QmlContext::Set(nullptr);
    }

    // Shows a window of the given content; the test fails when it cannot be made.
    bool Show(const QByteArray& content, int width = 640, int height = 480)
    {
        _object = engine.Create("import QtQuick 2.12\nimport QtQuick.Controls 2.12\nimport QtQuick.Window 2.12\n"
                                "import Oru.Wy.Qml 1.0\nWindow { width: "
                                + QByteArray::number(width) + "; height: " + QByteArray::number(height) + "\n"
                                + content + "\n}");
        window = qobject_cast<QQuickWindow*>(_object.get());
        if (window == nullptr) {
            ADD_FAILURE() << engine.errors.join(QStringLiteral("\n")).toStdString();
            return false;
        }
        return ShowWindow(window);
    }

    // The first item of that object name in the window's visual tree, or null.
    QQuickItem* Find(const QString& objectName) const
    {
        const QList<QQuickItem*> found = FindAll(objectName);
        return found.isEmpty() ? nullptr : found.first();
    }
    QQuickItem* Find(const char* objectName) const { return Find(QString::fromUtf8(objectName)); }

    QList<QQuickItem*> FindAll(const QString& objectName) const
    {
        return FindItems(window->contentItem(), objectName);
    }

    QPoint Middle(QQuickItem* item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    void Click(QQuickItem* item) const { QTest::mouseClick(window, ::Qt::LeftButton, {}, Middle(item)); }

    RecordingEngine engine;
    QQuickWindow* window = nullptr;

private:
    std::unique_ptr<QObject> _object;
};

} // namespace Oru::Testing
