// The base of selection objects that announce their changes.
#include "Oru/Wy/Qt/Core/Models/ItemSelectionBase.h"

namespace Oru::Wy::Qt::Core {

ItemSelectionBase::ItemSelectionBase(QObject* parent) : QObject(parent) {}

} // namespace Oru::Wy::Qt::Core
