#pragma once

#include "common/Result.h"

#include <QString>

#include <optional>

namespace selvaro {

// The names of the catalog folder's own files that a written file must never
// land on, beside the catalog file named by its path. Settings.h and
// BackupName.h name the same files; their users check that they agree.
inline constexpr char OwnedSettingsFileName[] = "mediaserver.ini";
inline constexpr char OwnedBackupFolderName[] = "tarvio-backups";

// What a written file is to the folder's owned files.
enum class OwnedTargetUse {
    // A file written on the operator's request (an export, a report): it may
    // land neither on an owned file nor anywhere in the backup folder.
    Request,
    // A new backup: a new name in the backup folder, never an existing file.
    NewBackup,
};

// Why the file at `target` must not be written, or nothing when it may be.
// `catalogPath` is the catalog file of the folder whose files are guarded:
// the catalog, its -journal, -wal and -shm, the settings file, every file in
// the backup folder, and an Access original or a damaged catalog kept beside
// it ("<catalog>.access…", "<catalog>.damaged-…"). Links are followed, and an
// existing target is compared by device and inode, so a symbolic link or a
// hard link to one of them is refused as the file itself is; a target that
// does not exist yet is compared by its folder and its name. The failure
// (EPERM) names `shownPath`, as the operator gave it, and what it is.
std::optional<Failure> OwnedTargetFailure(const QString& shownPath, const QString& catalogPath, const QString& kind,
                                          OwnedTargetUse use = OwnedTargetUse::Request);

} // namespace selvaro
