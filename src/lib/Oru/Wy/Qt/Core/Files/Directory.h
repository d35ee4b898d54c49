// A directory bound to one absolute path, copying and moving through cp and mv children.
#pragma once

#include "Oru/Wy/Core/Logging/ILogger.h"
#include "Oru/Wy/Qt/Core/Files/IDirectory.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace Oru::Wy::Qt::Core {

class IFileFactory;
class IProcess;
class IProcessFactory;

// Written for derivation: the operations reach IsValid(), Path(), Files() and
// SubDirectories() through the interface. Used on the Qt main thread; `done`
// of Move and Copy runs there from the event loop, also after the object died.
class Directory : public IDirectory
{
public:
    // The factories are kept by reference and must outlive the object.
    // Without a path: not valid until a derived class binds one.
    Directory(IFileFactory& fileFactory, Wy::Core::ILoggerFactory& loggerFactory, IProcessFactory& processFactory,
              bool sync);
    // Creates the directory with its missing parents; throws PreCondition for a relative path.
    Directory(IFileFactory& fileFactory, Wy::Core::ILoggerFactory& loggerFactory, IProcessFactory& processFactory,
              const std::string& path, bool sync);
    // Makes `path` a symbolic link to the directory `link`, keeping a link already there;
    // throws PreCondition for a relative path or a relative or missing `link`.
    Directory(IFileFactory& fileFactory, Wy::Core::ILoggerFactory& loggerFactory, IProcessFactory& processFactory,
              const std::string& path, const std::string& link, bool sync);

    bool IsValid() override;
    std::vector<std::shared_ptr<IFile>> Files() override;
    std::vector<std::shared_ptr<IFile>> Files(const std::string& filter) override;
    std::vector<std::shared_ptr<IDirectory>> SubDirectories() override;
    void Walk(std::function<void(const std::shared_ptr<IFile>&)> onFile,
              std::function<void(const std::shared_ptr<IDirectory>&)> onDirectory) override;
    // Throws PreCondition for an empty name or an invalid directory, and the file's write failures.
    void WriteFile(const std::string& name, const QByteArray& data) override;
    // Throws PreCondition for a relative `from` before anything starts.
    void Move(const std::string& from, const std::string& to, const std::function<void(bool)>& done) override;
    void Copy(const std::vector<std::shared_ptr<IFile>>& files, const std::function<void(bool)>& done) override;
    void Copy(const std::shared_ptr<IDirectory>& source, const std::function<void(bool)>& done) override;
    // Without a path nothing happens; a failure is not reported.
    void SetCurrent() override;
    // Without a path nothing is removed and the answer is false.
    bool RemoveRecursively() override;
    std::string Name() override;
    std::string Path() override;

    // Binds the object to `path`: false for an empty path, PreCondition for a relative one.
    bool SetPath(const std::string& path);

protected:
    // Starts `program` in a child kept in `slot`; `done` hears once whether it exited with 0,
    // from the event loop, also after the object died.
    void Run(std::shared_ptr<IProcess>& slot, const QString& program, const QStringList& arguments,
             const std::function<void(bool)>& done);

    // Relative (the current directory) while no path is bound.
    QDir _directory;

private:
    void CreateLink(const std::string& path, const std::string& link);
    bool HasPath() const;
    std::vector<std::shared_ptr<IFile>> ListFiles(const QStringList& nameFilters);

    std::shared_ptr<Wy::Core::ILogger> _logger;
    IFileFactory& _fileFactory;
    Wy::Core::ILoggerFactory& _loggerFactory;
    IProcessFactory& _processFactory;
    std::shared_ptr<IProcess> _moveProcess;
    std::shared_ptr<IProcess> _copyProcess;
    bool _sync;
};

} // namespace Oru::Wy::Qt::Core
