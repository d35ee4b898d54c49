// The registry of started asynchronous loops.
#include "Oru/Quellan/Domain/AsyncForLoop.h"

#include <algorithm>

namespace Oru::Quellan::Domain {

QList<std::shared_ptr<IAsyncForLoop>> AsyncFor::_list;

void AsyncFor::Start(std::shared_ptr<IAsyncForLoop> loop)
{
    QObject::connect(
        loop.get(), &IAsyncForLoop::Terminated, loop.get(),
        [](IAsyncForLoop& sender) {
            const auto found = std::find_if(_list.begin(), _list.end(),
                                            [&sender](const auto& entry) { return entry.get() == &sender; });
            if (found == _list.end())
                return;
            // Moved out first: the loop may be destroyed when this copy goes.
            const std::shared_ptr<IAsyncForLoop> entry = *found;
            _list.removeOne(entry);
        },
        Qt::DirectConnection);
    _list.append(loop);
    loop->Start();
}

} // namespace Oru::Quellan::Domain
