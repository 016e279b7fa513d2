#pragma once

#include <QString>

namespace selvaro {

// The catalog folder the operator opened last, kept in the user's own
// configuration, the file that also keeps the window's size and place
// ($XDG_CONFIG_HOME/Selvaro/selvaro.ini, usually ~/.config/Selvaro/selvaro.ini),
// never beside the catalog.
class FolderMemory
{
public:
    // The user's configuration file.
    FolderMemory();
    // Another file, for tests.
    explicit FolderMemory(const QString& file);

    // Empty when nothing was remembered yet.
    QString LastFolder() const;
    // False when the configuration could not be written (no home folder).
    bool Remember(const QString& folder) const;

    QString FilePath() const { return m_file; }

private:
    QString m_file;
};

} // namespace selvaro
