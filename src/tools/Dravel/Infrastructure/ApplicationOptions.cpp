// The viewer's options: defaults chosen by the display the program runs on, then the command line.
#include "Dravel/Infrastructure/ApplicationOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <iostream>

namespace Oru::Viewer::Infrastructure {

namespace {

QString BoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool IsTrue(const QString& value)
{
    // Any other text counts as false, also "1" and "yes".
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           value.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0;
}

} // namespace

ApplicationOptions::ApplicationOptions()
{
    const QString frameBuffer = qEnvironmentVariable("QT_QPA_EGLFS_FB");
    // The members' initial values suit the panel's display. The HDMI output changes them here,
    // before Parse offers them as the defaults of the command line.
    if (frameBuffer.compare(QLatin1String("/dev/fb2"), Qt::CaseInsensitive) == 0) {
        _hdmi = true;
        _scale = 2.0;
        _fullScreen = false;
        _mouse = true;
    }
}

void ApplicationOptions::Parse(int argc, char** argv, char const* description)
{
    QCommandLineParser parser;
    if (description != nullptr)
        parser.setApplicationDescription(QString::fromUtf8(description));
    // The present member value is the option's default, so an option that is not given hands back
    // what the constructor chose.
    const QCommandLineOption mouse({"m", "mouse"}, "Display mouse", "bool", BoolText(_mouse));
    const QCommandLineOption fullScreen({"f", "fullscreen"}, "Fullscreen mode", "bool", BoolText(_fullScreen));
    // One significant digit is enough for the defaults 1 and 2, which become "1" and "2". A
    // default such as 1.5 would be rounded to "2".
    const QCommandLineOption scale({"s", "scale"}, "Scale x", "value", QString::number(_scale, 'g', 1));
    const QCommandLineOption frameRate({"r", "rate", "frameRate"}, "Display frame rate", "bool",
                                       BoolText(_frameRate));
    parser.addOption(mouse);
    parser.addOption(fullScreen);
    parser.addOption(scale);
    parser.addOption(frameRate);
    parser.addPositionalArgument("file", "directory or file with wildcard (*.png or *.jpg)");

    QStringList arguments;
    // The parser takes the first entry for the program's name and skips it, so argv[0] has to stay
    // in the list.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLatin1(argv[i]);
    // parse() reports an error by its result and leaves the reaction to the caller. An option not
    // added above ends the program here.
    if (!parser.parse(arguments)) {
        std::cerr << parser.errorText().toStdString() << std::endl;
        std::exit(1);
    }

    _mouse = IsTrue(parser.value(mouse));
    _fullScreen = IsTrue(parser.value(fullScreen));
    _frameRate = IsTrue(parser.value(frameRate));
    bool converted = false;
    const double value = parser.value(scale).toDouble(&converted);
    // Text that is no number, such as "big", leaves the scale as the constructor set it.
    if (converted)
        _scale = value;
    // The first positional argument names what to show and further ones are ignored. Without one
    // the file stays empty, which main passes on to the search as an empty name.
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty())
        _file = positional.first().toStdString();
}

std::ostream& ApplicationOptions::Log(std::ostream& stream) const
{
    return stream << "ARM" << " build" << " hmdi:" << (_hdmi ? 1 : 0) << " fullscreen:" << (_fullScreen ? 1 : 0)
                  << " scale: " << _scale << " mouse:" << (_mouse ? 1 : 0) << " frameRate:" << (_frameRate ? 1 : 0);
}

} // namespace Oru::Viewer::Infrastructure
