// The pages of the maintenance menu as a QML list model, with the page shown.
#include "Sources/ViewModels/ToolsCategoryViewModel.h"

#include "Sources/ViewModels/ViewModelTypes.h"

#include <algorithm>
#include <utility>

// Keeps the pages in the order they were added, and a current row that QML can bind to. Choosing
// by text, by page or by step ends in setCurrentIndex, which alone changes the row and signals it.
// The role table is static and shared by the models; the first constructor fills it and registers
// the types along the way.
QHash<int, QByteArray> ToolsCategoryViewModel::_roles;

ToolsCategoryViewModel::ToolsCategoryViewModel(QString&& name, QObject* parent) : QAbstractListModel(parent)
{
    setObjectName(std::move(name));
    InitializeRoles();
}

void ToolsCategoryViewModel::RegisterType()
{
    ToolsViewModel::RegisterType();
    Oru::Maintenance::Presentation::RegisterViewModelType<ToolsCategoryViewModel>("ToolsCategoryViewModel");
}

void ToolsCategoryViewModel::InitializeRoles()
{
    // A filled table also means that the types are registered, so later models skip both.
    if (!_roles.isEmpty())
        return;
    RegisterType();
    qRegisterMetaType<ToolsViewModel*>("ToolsViewModel*");
    // Role 13 names no property of a page: it reads as an invalid value.
    _roles = {{Qt::DisplayRole, "display"}, {13, "toolTip"}, {Qt::UserRole, "viewModel"}};
}

int ToolsCategoryViewModel::rowCount(const QModelIndex&) const
{
    return static_cast<int>(_pages.size());
}

QHash<int, QByteArray> ToolsCategoryViewModel::roleNames() const
{
    return _roles;
}

QVariant ToolsCategoryViewModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1 and fails the same check as a row past the end.
    const int row = index.row();
    if (row < 0 || row >= rowCount() || _pages[static_cast<std::size_t>(row)] == nullptr)
        return {};
    ToolsViewModel* page = _pages[static_cast<std::size_t>(row)];
    if (role == Qt::UserRole)
        return QVariant::fromValue(page);
    // "display" is not a property of the page, so the lookup by name below could not supply the
    // title.
    if (role == Qt::DisplayRole)
        return page->objectName();
    const auto name = _roles.constFind(role);
    if (name == _roles.constEnd())
        return {};
    return page->property(name->constData());
}

void ToolsCategoryViewModel::Add(ToolsViewModel* page)
{
    if (page == nullptr)
        return;
    // A page that already has a parent keeps it, and its lifetime stays with that parent; the list
    // holds a bare pointer.
    if (page->parent() == nullptr)
        page->setParent(this);
    _pages.push_back(page);
    emit countChanged();
}

ToolsViewModel* ToolsCategoryViewModel::Find(const QString& text) const
{
    for (ToolsViewModel* page : _pages) {
        // Any title contains the empty text, so an empty search gives the first page.
        if (page != nullptr && page->objectName().contains(text, Qt::CaseInsensitive))
            return page;
    }
    return nullptr;
}

int ToolsCategoryViewModel::GetIndex(const QString& text) const
{
    bool number = false;
    // The whole text must be a number: "2" gives row 2, while "2nd" goes on to the title search. A
    // page titled just "2" can therefore not be reached by its title here.
    const int index = text.toInt(&number, 10);
    if (number)
        return index;
    const int found = GetIndex(Find(text));
    return found < 0 ? 0 : found;
}

int ToolsCategoryViewModel::GetIndex(const ToolsViewModel* page) const
{
    if (page == nullptr)
        return -1;
    const auto found = std::find(_pages.begin(), _pages.end(), page);
    return found == _pages.end() ? -1 : static_cast<int>(found - _pages.begin());
}

void ToolsCategoryViewModel::SetCurrent(const QString& text)
{
    setCurrentIndex(GetIndex(text));
}

ToolsViewModel* ToolsCategoryViewModel::GetCurrentItem() const
{
    if (_currentIndex < 0 || _currentIndex >= rowCount())
        return nullptr;
    return _pages[static_cast<std::size_t>(_currentIndex)];
}

void ToolsCategoryViewModel::setCurrentIndex(int row)
{
    if (row == _currentIndex)
        return;
    // Stored before the signals, so a handler that asks for the current item gets the new page.
    _currentIndex = row;
    emit currentIndexChanged(row);
    emit currentItemChanged();
}

void ToolsCategoryViewModel::setCurrentItem(ToolsViewModel* item)
{
    // Null or a page outside the list gives -1 and leaves the selection alone.
    const int index = GetIndex(item);
    if (index >= 0)
        setCurrentIndex(index);
}

void ToolsCategoryViewModel::decrementCurrentIndex()
{
    if (_currentIndex - 1 >= 0)
        setCurrentIndex(_currentIndex - 1);
}

void ToolsCategoryViewModel::incrementCurrentIndex()
{
    // Stops at the end without wrapping: with three pages, row 2 stays, as 3 < 3 fails.
    if (_currentIndex + 1 < rowCount())
        setCurrentIndex(_currentIndex + 1);
}
