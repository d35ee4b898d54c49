// A keyboard that turns key codes into key presses.
#pragma once

namespace Oru::Wy::Qml::Core {

class IVirtualKeyboard
{
public:
    virtual ~IVirtualKeyboard() = default;

    // `key` is a Qt::Key code.
    virtual void OnKeyPressed(int key) = 0;
};

} // namespace Oru::Wy::Qml::Core
