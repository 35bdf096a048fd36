#include "fileops/dirname.h"

#include "model/dirent.h"
#include "model/disk.h"
#include "model/diskmanager.h"
#include "platform/ascii.h"
#include "platform/caseresolve.h"
#include "platform/drives.h"
#include "platform/dirchain.h"
#include "platform/dirlist.h"
#include "platform/filecopy.h"
#include "fileops/diskreach.h"
#include "model/dirops.h"
#include "ui/dialogs.h"
#include "ui/globals.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace corvane {

namespace {

const QString kCaption = QStringLiteral("Directory Name Validation");

// One name of a path below a drive's root: as the disk spells it when it came from the
// image, otherwise as typed, to be found on the disk.
struct Tsegment {
    std::string name;
    bool onDisk = false;
};

struct TparsedPath {
    int driveIndex = -1;
    std::vector<Tsegment> segments;
};

std::vector<std::string> splitNames(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\\', start), text.size());
        if (end > start)
            names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// The directory of the image at a program path, when its disk is logged and the
// directory has been read.
const TdirEntry* imageDirectory(int driveIndex, const std::string& path)
{
    if (pGlobals == nullptr)
        return nullptr;
    const TdiskManager& manager = pGlobals->diskManager;
    const int position = manager.findByIndex(driveIndex);
    if (position < 0)
        return nullptr;
    std::string trimmed = path;
    if (trimmed.size() > 2 && trimmed.back() == '\\')
        trimmed.pop_back();
    return manager.findDirectory(manager[position], trimmed);
}

// The names of a program path below its drive, with their disk spelling where the image
// knows the directory.
std::vector<Tsegment> segmentsOf(int driveIndex, const std::string& path)
{
    std::vector<Tsegment> segments;
    if (const TdirEntry* dir = imageDirectory(driveIndex, lowerAscii(path))) {
        for (; dir->pParent != nullptr; dir = dir->pParent)
            segments.push_back({dir->diskName, true});
        std::reverse(segments.begin(), segments.end());
        return segments;
    }
    for (std::string& name : splitNames(path.size() > 2 ? path.substr(2) : std::string()))
        segments.push_back({std::move(name), false});
    return segments;
}

std::string programPathOf(const TparsedPath& parsed)
{
    std::string path(1, static_cast<char>('a' + parsed.driveIndex));
    path += ':';
    if (parsed.segments.empty())
        return path + '\\';
    for (const Tsegment& segment : parsed.segments)
        path += '\\' + lowerAscii(segment.name);
    return path;
}

// Names the image spells are taken as they are; the others are found on the disk from
// the first of them on. A name that does not exist takes the program's spelling.
std::string hostPathOfSegments(const TparsedPath& parsed)
{
    const Tdrive* drive = driveMap().find(parsed.driveIndex);
    if (drive == nullptr)
        return {};
    std::string host = drive->hostDir;
    std::size_t next = 0;
    for (; next < parsed.segments.size() && parsed.segments[next].onDisk; ++next)
        host = joinHostName(host, parsed.segments[next].name);
    std::vector<std::string> typed;
    for (; next < parsed.segments.size(); ++next)
        typed.push_back(parsed.segments[next].name);
    const TresolvedNames resolved = resolveNames(host, typed);
    host = resolved.hostPath;
    for (std::size_t i = resolved.existing; i < typed.size(); ++i)
        host = joinHostName(host, lowerAscii(typed[i]));
    return host;
}

bool refuse(QWidget* owner, const QString& text)
{
    messageBox(owner, text, kCaption, eMI_STOP);
    return false;
}

QString quoted(const std::string& path)
{
    return QStringLiteral("'") + QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())) +
           QStringLiteral("'");
}

// Applies the names of a typed path to `parsed`: "." stays, ".." goes up, but never
// above the first level below the root.
bool applyNames(QWidget* owner, const std::string& text, TparsedPath& parsed)
{
    for (std::string& name : splitNames(text)) {
        if (name == ".")
            continue;
        if (name == "..") {
            if (parsed.segments.size() <= 1)
                return refuse(owner, QStringLiteral("Directory name is invalid - bad relative path."));
            parsed.segments.pop_back();
            continue;
        }
        parsed.segments.push_back({std::move(name), false});
    }
    return true;
}

bool parseName(QWidget* owner, const std::string& name, const std::string& base, TparsedPath& parsed)
{
    if (name.size() >= 2 && name[1] == ':') {
        parsed.driveIndex = driveIndexOfLetter(upperAscii(name[0]));
        if (parsed.driveIndex < 0 || !isPossibleDisk(parsed.driveIndex))
            return refuse(owner,
                          QStringLiteral("Directory Name is invalid - refers to non-existent disk."));
        return applyNames(owner, name.substr(2), parsed);
    }
    parsed.driveIndex = base.empty() ? -1 : driveIndexOfLetter(upperAscii(base[0]));
    if (parsed.driveIndex < 0)
        return refuse(owner, QStringLiteral("Directory name is invalid - bad relative path."));
    if (name.empty() || name.front() != '\\')
        parsed.segments = segmentsOf(parsed.driveIndex, base);
    return applyNames(owner, name, parsed);
}

// What the disk holds along a typed directory, looked at from its drive's root down, one
// name at a time through a chain: nothing is followed that the chain would not enter.
struct TfoundPath {
    enum Tkind {
        eFP_DIRECTORY,  // every name is a directory there
        eFP_MISSING,    // a name is not there (this one and those after are as the program spells them)
        eFP_FILE,       // the last name is not a directory
        eFP_BARRED,     // a name is a symbolic link, another file system, or cannot be entered
    };
    Tkind kind = eFP_DIRECTORY;
    TchainRoute route;        // the names as the disk spells them (a barred path ends at its bar)
    std::size_t reached = 0;  // the names found
    int error = 0;
};

TfoundPath findPath(const std::string& rootHost, const std::vector<Tsegment>& segments)
{
    TfoundPath found;
    found.route.rootHost = rootHost;
    DirectoryChain chain;
    if (const int error = chain.openRoot(rootHost); error != 0) {
        found.kind = TfoundPath::eFP_BARRED;
        found.error = error;
        return found;
    }
    for (const Tsegment& segment : segments) {
        std::string name = segment.name;
        if (!segment.onDisk)
            name = findDiskName(DirectoryHandle::reopen(chain.directory()), segment.name).value_or(segment.name);
        int error = chain.enter(name);
        // The chain enters no link: one is told as such, not as a file.
        FileStatus status;
        if ((error == ENOTDIR || error == ELOOP) &&
            DirectoryHandle::reopen(chain.directory()).status(name, status))
            error = status.isSymbolicLink ? ELOOP : ENOTDIR;
        const bool last = found.reached + 1 == segments.size();
        if (error == ENOENT || (error == ENOTDIR && !last)) {
            found.kind = TfoundPath::eFP_MISSING;
            break;
        }
        if (error != 0) {
            found.kind = error == ENOTDIR ? TfoundPath::eFP_FILE : TfoundPath::eFP_BARRED;
            found.error = error;
            found.route.names.push_back(name);
            return found;
        }
        found.route.names.push_back(name);
        ++found.reached;
    }
    for (std::size_t missing = found.route.names.size(); missing < segments.size(); ++missing)
        found.route.names.push_back(lowerAscii(segments[missing].name));
    return found;
}

// The program's path of the first `count` names of a parsed path.
std::string programPathOf(const TparsedPath& parsed, std::size_t count)
{
    TparsedPath first = parsed;
    first.segments.resize(std::min(count, parsed.segments.size()));
    return programPathOf(first);
}

bool refuseBarred(QWidget* owner, const std::string& path, int error)
{
    QString why;
    switch (error) {
    case ELOOP: why = QStringLiteral(" is a symbolic link."); break;
    case EXDEV: why = QStringLiteral(" is on another file system."); break;
    default:
        why = QStringLiteral(" cannot be reached: ") + QString::fromLocal8Bit(systemErrorText(error).c_str()) +
              QLatin1Char('.');
        break;
    }
    return refuse(owner, QStringLiteral("Destination directory ") + quoted(path) + why);
}

bool createDirectory(QWidget* owner, const std::string& path, const TchainRoute& route)
{
    const QString question = QStringLiteral("Destination directory ") + quoted(path) +
                             QStringLiteral(" does not exist.\nWould you like to create it?");
    if (messageBox(owner, question, kCaption, eMI_QUESTION, eMB_YESNO) != eMA_YES)
        return false;
    TchainRoute parent = route;
    parent.names.pop_back();
    const std::optional<int> made = diskStep(path, [parent, name = route.names.back()] {
        return makeDirectoryAlong(parent, name);
    });
    if (made != 0)
        return refuse(owner, QStringLiteral("Unable to create destination Directory ") +
                                 quoted(path) + QStringLiteral("."));
    if (pGlobals != nullptr)
        pGlobals->diskManager.addDirectory(path);
    return true;
}

std::string joinedHostPath(const TchainRoute& route)
{
    std::string host = route.rootHost;
    for (const std::string& name : route.names)
        host = joinHostName(host, name);
    return host;
}

}  // namespace

std::string hostPathOf(const std::string& programPath)
{
    TparsedPath parsed;
    parsed.driveIndex =
        programPath.size() >= 2 && programPath[1] == ':' ? driveIndexOfLetter(upperAscii(programPath[0])) : -1;
    if (parsed.driveIndex < 0)
        return {};
    parsed.segments = segmentsOf(parsed.driveIndex, programPath);
    return hostPathOfSegments(parsed);
}

bool validateDirName(QWidget* owner, std::string& name, const std::string& base, bool mayCreate,
                     std::string* hostPath, TchainRoute* route)
{
    if (name.find_first_of("*?") != std::string::npos)
        return refuse(owner, QStringLiteral("Directory Name is invalid - contains wild cards."));
    TparsedPath parsed;
    if (!parseName(owner, name, base, parsed))
        return false;
    const Tdrive* drive = driveMap().find(parsed.driveIndex);
    const std::string path = programPathOf(parsed);

    TfoundPath found;
    found.route.rootHost = drive != nullptr ? drive->hostDir : std::string();
    if (!parsed.segments.empty()) {
        const std::optional<TfoundPath> looked =
            diskStep(path, [root = found.route.rootHost, segments = parsed.segments] {
                return findPath(root, segments);
            });
        if (!looked)
            return refuse(owner, QStringLiteral("Destination directory ") + quoted(path) +
                                     QStringLiteral(" cannot be reached: the disk did not answer."));
        found = *looked;
        switch (found.kind) {
        case TfoundPath::eFP_DIRECTORY:
            break;
        case TfoundPath::eFP_FILE:
            return refuse(owner, QStringLiteral("Destination directory ") + quoted(path) +
                                     QStringLiteral(" is a file."));
        case TfoundPath::eFP_BARRED:
            return refuseBarred(owner, programPathOf(parsed, found.route.names.size()), found.error);
        case TfoundPath::eFP_MISSING:
            if (!mayCreate)
                return refuse(owner, QStringLiteral("Directory name is invalid - does NOT exist."));
            if (!createDirectory(owner, path, found.route))
                return false;
            break;
        }
    }
    name = path;
    if (hostPath != nullptr)
        *hostPath = joinedHostPath(found.route);
    if (route != nullptr)
        *route = found.route;
    return true;
}

}  // namespace corvane
