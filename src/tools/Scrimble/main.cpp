// Scrimble: one screenshot of the frame buffer under the next numbered file name.
#include "Oru/ResourcesLibrary/Tools/Scrimble.h"

#include <QCoreApplication>

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    try {
        // The application object lets Qt find its image plug-ins (JPEG).
        QCoreApplication application(argc, argv);
        Oru::ResourcesLibrary::Tools::Scrimble scrimble(argc, argv,
                                                        Oru::ResourcesLibrary::Image::FileNaming::defaultIndexPath);
        return scrimble.Run();
    } catch (const std::exception& e) {
        std::cerr << "Scrimble: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "Scrimble: unknown exception\n";
    }
    return 1;
}
