#pragma once

#include "access/AccessHeader.h"
#include "common/Result.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace selvaro {

// The code page an Access 97 file's text is read in. Files from machines set
// up for Western languages name the wrong one in their header, so GB18030
// (a superset of GBK) comes first.
enum class Jet3CodePage { Gb18030, Big5, Header };

struct AccessReadOptions
{
    Jet3CodePage codePage = Jet3CodePage::Gb18030;
    QString table = QStringLiteral("mov"); // found without regard to case
    // Checked between rows and at least every 200 ms: the read stops soon after it is set.
    const std::atomic_bool* cancel = nullptr;
};

// One value: nullopt for NULL. mdbtools 1.0 reads an empty text as NULL too.
using AccessValue = std::optional<QString>;
using AccessRow = std::vector<AccessValue>;

struct AccessTableInfo
{
    FileKind kind = FileKind::Unknown;
    int headerCodePage = 0; // what the header names (meaningful for Access 97)
    QStringList columns;    // in table order
    qint64 rowCount = 0;    // as the table's definition says, for progress
};

struct AccessReadSummary
{
    AccessTableInfo table;
    qint64 rows = 0;
    bool stopped = false; // a handler asked to stop, or the read was cancelled
};

// Called once with the columns before any row; then once per row in table
// order. A handler that returns false stops the read (a preview has enough).
struct AccessRowHandlers
{
    std::function<bool(const AccessTableInfo&)> begin;
    std::function<bool(AccessRow&&)> row;
};

// Reads the table through the reader program, a child process. Blocks: call
// it off the window's thread. Failures name the file and say what to do.
Result<AccessReadSummary> ReadAccessTable(const QString& filePath, const AccessReadOptions& options,
                                          const AccessRowHandlers& handlers);

// One value as the reader sends it: UTF-8 bytes, valid only during the call
// that receives them; nullopt for NULL.
using AccessFieldView = std::optional<std::string_view>;

struct AccessFieldHandlers
{
    std::function<bool(const AccessTableInfo&)> begin;
    std::function<bool(std::span<const AccessFieldView>)> row;
};

// The same read with each row's values as bytes, kept exactly (a text that
// starts with U+FEFF keeps it) and never decoded: for copying whole tables.
Result<AccessReadSummary> ReadAccessTableFields(const QString& filePath, const AccessReadOptions& options,
                                                const AccessFieldHandlers& handlers);

// The user tables of an Access file.
Result<QStringList> ListAccessTables(const QString& filePath);

// What the first bytes of a file say it is (reads only those).
Result<FileKind> ClassifyFile(const QString& filePath);

// Error 26 for a file that is no Access file (a SQLite catalog, anything else).
Failure NotAccessFileFailure(const QString& filePath);

// The reader program: beside the running program, else in the installed
// libexec folder. Empty when neither holds it.
QString AccessReaderProgram();

} // namespace selvaro
