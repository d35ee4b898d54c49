// Builds gzip tar archives and package files for the package-tool tests with Debian's tar.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Oru::Testing {

// Members as (name, content); a name may hold sub-folders.
using ArchiveMembers = std::vector<std::pair<std::string, std::string>>;

// Writes the members into a fresh folder `stage` and packs them at the top level
// of `archive` with `tar czf`. `renamed` (from, to) stores a member under another
// name, absolute or with "..", as a hostile archive would.
inline void MakeArchive(const std::filesystem::path& archive, const std::filesystem::path& stage,
                        const ArchiveMembers& members,
                        const std::vector<std::pair<std::string, std::string>>& renamed = {})
{
    std::filesystem::remove_all(stage);
    std::filesystem::create_directories(stage);
    QStringList arguments{QStringLiteral("-czPf"), QString::fromStdString(archive.string()), QStringLiteral("-C"),
                          QString::fromStdString(stage.string())};
    for (const auto& [from, to] : renamed)
        arguments << QStringLiteral("--transform=s,^%1$,%2,").arg(QString::fromStdString(from), QString::fromStdString(to));
    for (const auto& [name, content] : members) {
        const auto path = stage / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        arguments << QString::fromStdString(name);
    }
    QProcess tar;
    tar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tar.start(QStringLiteral("tar"), arguments);
    if (!tar.waitForFinished(60000) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        throw std::runtime_error("tar could not pack " + archive.string());
}

// Packs `names`, already arranged in `stage` (links, FIFOs, device nodes, modes and all),
// at the top level of `archive` with `tar czf`.
inline void PackFolder(const std::filesystem::path& archive, const std::filesystem::path& stage,
                       const std::vector<std::string>& names)
{
    QStringList arguments{QStringLiteral("-czf"), QString::fromStdString(archive.string()), QStringLiteral("-C"),
                          QString::fromStdString(stage.string())};
    for (const std::string& name : names)
        arguments << QString::fromStdString(name);
    QProcess tar;
    tar.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tar.start(QStringLiteral("tar"), arguments);
    if (!tar.waitForFinished(60000) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0)
        throw std::runtime_error("tar could not pack " + archive.string());
}

// The members of an ordinary package file; each script appends its name to `trace`.
inline ArchiveMembers PackageMembers(const std::string& metadata, const std::string& dataArchive,
                                     const std::filesystem::path& trace)
{
    ArchiveMembers members{{"metadata.json", metadata},
                           {"pre-install.sh", "echo pre >> '" + trace.string() + "'\n"},
                           {"post-install.sh", "echo post >> '" + trace.string() + "'\n"}};
    if (!dataArchive.empty())
        members.emplace_back("data.tar.gz", dataArchive);
    return members;
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace Oru::Testing
