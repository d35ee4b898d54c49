// Dravel: shows an HTML page, one image or a swipeable series of images of the design folder.
#include "Dravel/Console.h"
#include "Dravel/Infrastructure/ApplicationOptions.h"
#include "Dravel/Infrastructure/Files.h"
#include "Dravel/Network.h"

#include <QCursor>
#include <QDir>
#include <QFileSelector>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlFileSelector>
#include <QQuickView>
#include <QStringListModel>
#include <QtGlobal>
#ifdef ORU_DRAVEL_WEBVIEW
#include <QtWebView>
#endif

#include <iostream>
#include <memory>
#include <sstream>

using Oru::Viewer::Infrastructure::ApplicationOptions;
using Oru::Viewer::Infrastructure::Files;

namespace {

const char* const DesignFolder = "/media/DESIGN/";

int ShowUsage()
{
    // Qt's version is the one the program was built with, taken from the header's macros.
    std::cerr << "Qt : " << QT_VERSION_MAJOR << "." << QT_VERSION_MINOR << "." << QT_VERSION_PATCH << ".0\n"
              << "usage:\n"
              << "  Dravel file.html\n"
              << "  Dravel image.jpg/png\n"
              << "  Dravel dir\n"
              << "  Dravel dir/Clip_*\n"
              << std::flush;
    // The shell sees this result of main as exit status 255.
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    ApplicationOptions options;
    // The options are needed before the application object exists, because the file they name
    // decides whether the web view must be initialized first.
    options.Parse(argc, argv, nullptr);

    // Names on the command line are relative to the design folder when it exists, otherwise to the
    // current directory. An absolute name is not affected.
    const QDir folder(QDir(DesignFolder).exists() ? QString::fromLatin1(DesignFolder) : QDir::currentPath());
    const QString file = QString::fromStdString(options.GetFile());
    Files files;
    // A list file named directly is read as such, and its entries without suffix get ".png": the
    // line "home" stands for "home.png" beside the list.
    if (file.endsWith(QLatin1String("list.txt"), Qt::CaseInsensitive))
        files.Fill(folder.filePath(file), QStringLiteral(".png"));
    else
        files.Fill(folder, file, false);
    for (const QString& problem : files.Problems())
        std::cerr << problem << "\n";
    std::cerr << std::flush;
    // A folder that holds nothing but "thumb_" images would otherwise count as empty.
    if (files.Images().isEmpty() && !files.Thumbnails().isEmpty())
        files.UseThumbnailsAsImages();

    if (files.Images().isEmpty() && files.SourceFile().isEmpty()) {
        // The count is also above 1 when only options were given. The file name is then empty, and
        // the message names the searched folder instead.
        if (argc > 1) {
            std::cerr << "File not found ";
            if (file.isEmpty())
                std::cerr << "in " << folder.absolutePath();
            else
                std::cerr << file;
            std::cerr << std::endl;
        }
        return ShowUsage();
    }

    // Images win over a source file: a page or a single image is shown only when the list is
    // empty.
    const bool webPage = files.Images().isEmpty() && Oru::Viewer::Infrastructure::IsHtml(files.SourceFile());
#ifdef ORU_DRAVEL_WEBVIEW
    // The web view's back end must set itself up before the application object exists.
    if (webPage)
        QtWebView::initialize();
#endif

    // The console lines of a page's scripts come as Qt messages of the category "js",
    // which shows only warnings by default; QT_LOGGING_RULES still overrides this.
    QLoggingCategory::setFilterRules(QStringLiteral("js=true"));

    QGuiApplication application(argc, argv);
    if (!options.IsMouse())
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    // "-touch" is refused by the option parser, so no "touch" selector is ever added.
    const QStringList selectors{QStringLiteral("arm")};

    // Declared before the view: its engine holds them until it is destroyed.
    std::unique_ptr<Oru::Viewer::NetworkAccessManagerFactory> factory;
    Oru::Viewer::UrlInterceptor interceptor;
    QStringListModel images;
    QQuickView view;
    QQmlEngine* engine = view.engine();
    // The manager is fetched before the factory is set, so the engine makes its own plain one
    // here. It then serves as the model for those the factory builds.
    factory = std::make_unique<Oru::Viewer::NetworkAccessManagerFactory>(engine->networkAccessManager());
    engine->setNetworkAccessManagerFactory(factory.get());
    engine->setUrlInterceptor(&interceptor);
    // Null means that no selector is attached to this engine yet; the new one is then owned by the
    // application object.
    QQmlFileSelector* fileSelector = QQmlFileSelector::get(engine);
    if (fileSelector == nullptr)
        fileSelector = new QQmlFileSelector(engine, &application);
    // With the selector "arm", a file in a "+arm" folder beside the requested one takes its place,
    // such as qml/+arm/image.qml for qml/image.qml.
    fileSelector->setExtraSelectors(selectors);
    // Qt.quit() in a page merely emits this signal, so without the connection the program would
    // run on.
    QObject::connect(engine, &QQmlEngine::quit, &application, &QGuiApplication::quit);

    QString page;
    if (files.Images().isEmpty()) {
        page = webPage ? "web" : "image";
        const QString source = "file://" + files.SourceFile();
        engine->rootContext()->setContextProperty("_source", source);
        Oru::Viewer::WriteOutput("Loading " + source.toStdString() + "\n");
    } else {
        std::ostringstream text;
        text << "images:" << files.Images().size() << " thumbs:" << files.Thumbnails().size() << "\n";
        Oru::Viewer::WriteOutput(text.str());
        page = "images";
        images.setStringList(files.Images());
        // Context properties are set before setSource, so that the page's bindings find them when
        // it loads. The context does not own the model.
        engine->rootContext()->setContextProperty("_images", &images);
    }

    const QUrl url("qrc:///qml/" + page + ".qml");
    engine->rootContext()->setContextProperty("_screen", url);
    // The selected URL serves the console line alone; the view below gets the plain one.
    if (QFileSelector* selector = fileSelector->selector())
        Oru::Viewer::WriteOutput("Loading screen " + selector->select(url).toDisplayString().toStdString() + "\n");

    view.setSource(url);
    view.resize(800, 480);
    view.show();
    return application.exec();
}
