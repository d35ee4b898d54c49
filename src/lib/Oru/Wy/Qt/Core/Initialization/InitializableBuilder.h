// Collects start-up steps and builds them into a sequence.
#pragma once

#include "Oru/Hsk/List.h"
#include "Oru/Wy/Qt/Core/Initialization/IInitializableBuilder.h"

namespace Oru::Wy::Core {
class ILoggerFactory;
} // namespace Oru::Wy::Core

namespace Oru::Wy::Qt::Core {

class InitializableBuilder : public IInitializableBuilder
{
public:
    // The logger factory must outlive the builder.
    explicit InitializableBuilder(Wy::Core::ILoggerFactory& loggerFactory);

    // Null steps are not filtered.
    IInitializableBuilder& WithInitializable(const std::shared_ptr<IInitializable>& initializable) override;
    // An InitializationSequence of the steps given so far; the builder is empty again afterwards.
    std::shared_ptr<IInitializable> Build() override;

private:
    Oru::Hsk::List<std::shared_ptr<IInitializable>> _items;
    Wy::Core::ILoggerFactory& _loggerFactory;
};

} // namespace Oru::Wy::Qt::Core
