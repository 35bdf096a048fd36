#pragma once

// Checks of a logged image against the disk, independent of the code under test: each
// directory of the image is either complete (its lists hold exactly what the disk holds
// now) or not logged at all (neither list), never half read.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/dirent.h"
#include "model/fileent.h"
#include "model/filelist.h"

namespace corvane::testing {

struct ImageCheck {
    int complete = 0;   // directories whose lists match the disk
    int notLogged = 0;  // directories with neither list
    std::vector<std::string> faults;
};

// The sub-directories and the other entries of a host directory, as sorted names.
inline void diskEntries(const std::string& host, std::vector<std::string>& dirs,
                        std::vector<std::string>& files)
{
    DIR* listing = opendir(host.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (lstat((host + "/" + name).c_str(), &st) != 0)
            continue;
        (S_ISDIR(st.st_mode) ? dirs : files).push_back(name);
    }
    closedir(listing);
    std::sort(dirs.begin(), dirs.end());
    std::sort(files.begin(), files.end());
}

// Walks the image below `root`; with `withFiles` a complete directory must have its files.
inline ImageCheck checkImage(const TdirEntry& root, bool withFiles)
{
    ImageCheck check;
    std::vector<const TdirEntry*> pending{&root};
    while (!pending.empty()) {
        const TdirEntry* dir = pending.back();
        pending.pop_back();
        if (dir->pDirsSorted == nullptr && dir->pFiles == nullptr) {
            ++check.notLogged;
            continue;
        }
        std::vector<std::string> dirs, files, imageDirs, imageFiles;
        diskEntries(dir->hostPath(), dirs, files);
        if (dir->pDirsSorted != nullptr) {
            for (const TdirEntry* sub : *dir->pDirsSorted) {
                imageDirs.push_back(sub->diskName);
                pending.push_back(sub);
            }
        }
        if (dir->pFiles != nullptr) {
            for (TfileListIter it(*dir->pFiles); it; ++it)
                imageFiles.push_back(it.current()->diskName());
        }
        std::sort(imageDirs.begin(), imageDirs.end());
        std::sort(imageFiles.begin(), imageFiles.end());
        if (dir->pDirsSorted == nullptr || imageDirs != dirs)
            check.faults.push_back(dir->path + ": sub-directories differ from the disk");
        else if (withFiles && (dir->pFiles == nullptr || imageFiles != files))
            check.faults.push_back(dir->path + ": files differ from the disk");
        else
            ++check.complete;
    }
    return check;
}

}  // namespace corvane::testing
