#pragma once

// Many movies changed or deleted at once, found by their row ids: each batch
// in one transaction, checked first against the list the operator chose from,
// and recorded so that it can be taken back and made again exactly.
#include "catalog/CatalogStore.h"
#include "catalog/StoredValue.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace selvaro {

// Error numbers of a refused batch. A movie changed by another program since
// it was listed is refused with 1101, as undo's refusals are.
enum BatchError : int {
    BatchChangedMeanwhile = 1101,
    NothingChosen = 1201,       // no field of the batch is chosen
    NoMovieChosen = 1202,       // no movie is selected
    EmptyType = 1203,
    TypeTooLong = 1204,
    TypeWithControls = 1205,    // a line break or tab in a type
    BadBatchDate = 1206,
    NotAFolderPath = 1207,
    UnreadableStoredText = 1208, // appending to, or moving, bytes that are no text
    NothingToAppend = 1209,
    SameTypeName = 1210,
    NoMovieOfType = 1211,
    BatchDroppedByTrigger = 1212, // the catalog's own triggers kept rows from changing
};

// The longest type the batch and the rename accept: a type is a genre's name
// shown in a narrow column, never a text.
inline constexpr qsizetype MaxTypeLength = 50;

// The separators an appended text gets: actors as the catalog lists them,
// a synopsis on a new line as the synopsis box writes it.
inline constexpr char16_t ActorsSeparator[] = u"；";
inline constexpr char16_t SynopsisSeparator[] = u"\r\n";

// A movie as the list showed it. A batch changes it only while its row still
// holds these texts.
struct ListedMovie
{
    qint64 rowid = 0;
    QString type;
    QString name;
    QString date;
};

enum class TextEdit { Replace, Append };

// What a batch change sets; only the fields given change.
struct BatchEdit
{
    std::optional<QString> type;
    std::optional<QString> actors;
    TextEdit actorsEdit = TextEdit::Replace;
    std::optional<QString> date; // "yyyy-mm-dd"
    // Replaces the folder part of each picture path; the file's name stays.
    std::optional<QString> pictureFolder;
    std::optional<QString> synopsis;
    TextEdit synopsisEdit = TextEdit::Replace;
};

// The one rule for a type, wherever one is typed (the window's type box, the
// batch edit, rename-type, scan --type): not empty nor only spaces, at most
// MaxTypeLength characters, no line breaks, tabs or other control characters.
Status CheckTypeName(const QString& type);

// Every chosen field checked before anything is read or written.
Status CheckBatchEdit(const BatchEdit& edit);

// The picture path moved into `folder`, keeping its file name; an empty path
// stays empty. The folder's own separator style is used.
QString PictureInFolder(const QString& folder, const QString& picturePath);

// One row a batch changed: the values of the columns it wrote, before and
// after, and fingerprints of the whole row before and after, by which undo
// and redo tell that no other program changed the row in between.
struct BatchedRow
{
    qint64 rowid = 0;
    QString title;
    std::vector<StoredValue> before;
    std::vector<StoredValue> after;
    quint64 wholeBefore = 0;
    quint64 wholeAfter = 0;
};

struct BatchRecord
{
    QStringList columns; // the columns written, as mov names them
    std::vector<BatchedRow> rows;
};

// Changes the listed movies in one transaction. A movie that is gone, or whose
// type, title or date is no longer what the list showed, stops the batch
// before anything is written, and the failure names it. A text that a
// column's type would store as something else is refused the same way.
Result<BatchRecord> ChangeMovies(CatalogConnection& catalog, const std::vector<ListedMovie>& movies,
                                 const BatchEdit& edit);

// The number of movies of each type, in the order of ListTypes.
struct TypeCount
{
    QString type;
    qsizetype movies = 0;
};
Result<std::vector<TypeCount>> CountTypes(const CatalogConnection& catalog);

// Gives every movie of type `from` the type `to` (a type that exists already
// merges the two), in one transaction. With `listed`, the movies of type
// `from` must be exactly those: one that another program changed, added or
// removed meanwhile stops the rename and is named.
Result<BatchRecord> RenameType(CatalogConnection& catalog, const QString& from, const QString& to,
                               const std::optional<std::vector<ListedMovie>>& listed = std::nullopt);

enum class BatchDirection { Back, Forward };

// Takes a batch back (Back) or makes it again (Forward), in one transaction.
// A row that another program changed since stops it before anything is
// written: the value is then that movie's title (none when it was done).
Result<std::optional<QString>> RewriteBatch(CatalogConnection& catalog, const BatchRecord& record,
                                            BatchDirection direction);

// Movies a batch deleted, every column as stored.
struct RemovedRows
{
    QStringList columns; // every column of mov, in table order
    std::vector<StoredRow> rows;
    std::vector<QString> titles;
};

// Deletes the listed movies in one transaction, checked as ChangeMovies checks.
Result<RemovedRows> RemoveMovies(CatalogConnection& catalog, const std::vector<ListedMovie>& movies);

// Puts deleted rows back under their own row ids (Back), or deletes them again
// (Forward), in one transaction. When another program took a row id or
// changed a row meanwhile nothing is written and the value is that movie's
// title.
Result<std::optional<QString>> RewriteRemoval(CatalogConnection& catalog, const RemovedRows& removed,
                                              BatchDirection direction);

} // namespace selvaro
