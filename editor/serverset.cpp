#include "editor/serverset.h"

#include "longwork/AwaitWork.h"
#include "editor/CommandMessages.h"
#include "editor/EntryTexts.h"
#include "editor/ListedMovies.h"
#include "editor/Form_Server.h"
#include "editor/MovieSearch.h"
#include "longwork/WorkGate.h"
#include "catalog/MovieTexts.h"
#include "paths/NetworkMount.h"
#include "settings/Settings.h"
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextLine.h"

#include <QDate>
#include <QDir>
#include <QLabel>

#include <algorithm>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace selvaro::serverset {

namespace {

constexpr int TitleColumn = 1;

// Both folder settings from the path boxes, in the order the media server's
// file has always been written: pictures, then movies. Stops at the first
// that cannot be written.
std::optional<UnwrittenSetting> WriteFolderSettings(const Form_Server& form)
{
    const QString& file = form.State().SettingsPath;
    const QString section = QString::fromUtf8(SettingsSection);
    for (const auto& [key, box] : {std::pair{PictureFolderKey, 1}, std::pair{MovieFolderKey, 2}}) {
        const QString keyText = QString::fromUtf8(key);
        if (Status written = WriteSetting(file, section, keyText, form.Text1(box).Text()); !written)
            return UnwrittenSetting{keyText, form.Label1(box).text(), written.failure()};
    }
    return std::nullopt;
}

// A new list begins: the search's index of it starts building (first, so
// that the index never holds more movies than the grid), and the grid is
// emptied down to its header.
FlexGrid& beginList(Form_Server& form, const std::shared_ptr<const ListedMovies>& listing)
{
    form.Search().BuildIndex(listing);
    FlexGrid& grid = form.MSFlexGrid1();
    grid.SetRows(1);
    grid.Clear();
    grid.SetFormatString(QString::fromUtf8(CatalogHeader));
    return grid;
}

// Said once for each catalog file, and again only when this opening had to
// switch it from WAL back to the rollback journal.
void WarnOfNetworkCatalog(Form_Server& form)
{
    EditorState& state = form.State();
    const CatalogConnection& catalog = state.CatalogConnection;
    const std::optional<MountEntry> mount = catalog.networkMount();
    if (!mount || (state.NetworkWarningShownFor == catalog.filePath() && !catalog.walSwitchedOff()))
        return;
    state.NetworkWarningShownFor = catalog.filePath();
    form.MsgBox(NetworkCatalogWarning(catalog.filePath(), MountText(*mount), catalog.walSwitchedOff()), MsgStyleOk);
}

// Selects the first type in the list. A catalog without types has no first
// type: the box is left empty for the operator to type one.
Status SelectFirstType(ComboBox& typeBox)
{
    if (typeBox.ListCount() == 0) {
        typeBox.SetText(QString());
        return Succeeded();
    }
    return typeBox.SetListIndex(0);
}

// The fields of `entry` that differ from `loaded`, in column order.
std::vector<MovieText> ChangedTexts(const MovieRecord& loaded, const MovieRecord& entry)
{
    const QString MovieRecord::*const fields[] = {&MovieRecord::type, &MovieRecord::ul,   &MovieRecord::name,
                                                  &MovieRecord::man,  &MovieRecord::page, &MovieRecord::date,
                                                  &MovieRecord::note};
    std::vector<MovieText> changed;
    for (int column = 0; column < 7; ++column) {
        const QString MovieRecord::*field = fields[column];
        if (entry.*field != loaded.*field)
            changed.push_back(MovieText{column, entry.*field});
    }
    return changed;
}

} // namespace

QString TodayText()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

Status StartUp(Form_Server& form)
{
    EditorState& state = form.State();
    state.CatalogConnection = CatalogConnection();
    // Opening a catalog without a name index adds one, which takes seconds
    // on a large catalog: off the window's thread, which says so meanwhile.
    Result<CatalogConnection> opened = AwaitWork<Result<CatalogConnection>>(
        form.Work().CatalogReads(), &form.Label3(), QStringLiteral("正在打开目录（第一次打开时为片名建立索引）……"),
        [folder = form.ProgramFolder(), timeout = form.CatalogBusyTimeout(), mounts = form.MountTable()] {
            return OpenCatalog(folder, timeout, mounts);
        });
    if (!opened)
        return opened.failure();
    state.CatalogConnection = std::move(opened).value();

    const Status refreshed = RefreshCatalog(form);
    // Over the list, which is there to work on.
    WarnOfNetworkCatalog(form);
    if (!refreshed)
        return refreshed;
    state.AddMode = true;
    // The window is ready, with empty folder settings; the operator learns
    // why, rather than at the first save.
    if (std::optional<Failure> refused = SettingsFileRefused(state.SettingsPath))
        return *refused;
    return Succeeded();
}

Status RefreshCatalog(Form_Server& form)
{
    EditorState& state = form.State();

    // The listing is read before the grid is touched, so a failed read
    // leaves the list the operator was looking at. It is read off the
    // window's thread, which meanwhile goes on painting and says so.
    const CatalogConnection& catalog = state.CatalogConnection;
    form.Search().ReleaseIndex();
    Result<std::shared_ptr<const MovieListing>> read = AwaitWork<Result<std::shared_ptr<const MovieListing>>>(
        form.Work().CatalogReads(), &form.Label3(), QStringLiteral("正在读取目录……"),
        [&catalog] { return ReadListing(catalog); });
    if (!read) {
        form.Search().KeepListing();
        return read.failure();
    }

    // The grid, the search and the title order all read the one listing.
    const auto listing = std::make_shared<const ListedMovies>(std::move(read).value());
    FlexGrid& grid = beginList(form, listing);
    const MovieListing& movies = listing->Listing();
    const std::size_t movieCount = movies.Size();
    // A row that is gone may be given to the next new movie: the editor
    // keeps its title for the messages, but no longer aims at that row.
    if (state.CurrentRow) {
        bool listed = false;
        for (std::size_t movie = 0; movie < movieCount && !listed; ++movie)
            listed = movies.RowId(movie) == *state.CurrentRow;
        if (!listed)
            state.CurrentRow.reset();
    }
    // Each grid row keeps its movie's row id: titles repeat.
    grid.AddRows(listing);
    form.Label3().setText(MovieCountStatus(qsizetype(movieCount)));
    // The search text stays and applies to the new list.
    form.Search().SetListing();

    state.SettingsPath = QDir(form.ProgramFolder()).filePath(QString::fromUtf8(SettingsFileName));
    const QString section = QString::fromUtf8(SettingsSection);
    form.Text1(1).SetText(ReadSetting(state.SettingsPath, section, QString::fromUtf8(PictureFolderKey)));
    form.Text1(2).SetText(ReadSetting(state.SettingsPath, section, QString::fromUtf8(MovieFolderKey)));

    ComboBox& typeBox = form.Combo1();
    typeBox.clear();
    // The listing is in type order: its types, as they change, are the
    // distinct types in that order (types stored differently that read the
    // same are one).
    QStringList types;
    for (const QString& type : movies.Types())
        if (types.isEmpty() || types.constLast() != type)
            types.append(type);
    typeBox.AddItems(types);
    form.Label3().setText(form.Label3().text() + TypeCountStatus(types.size()));
    form.Search().StatusRefreshed();
    if (Status selected = SelectFirstType(typeBox); !selected)
        return selected;

    form.Text2(4).SetText(TodayText());
    return Succeeded();
}

void ShowNoList(Form_Server& form)
{
    beginList(form, std::make_shared<const ListedMovies>(std::make_shared<const MovieListing>()));
    form.Label3().setText(QString()); // setText, not clear: screen readers hear the change
    form.Search().SetListing();
    form.Search().StatusRefreshed();
}

Status LoadMovie(Form_Server& form, qint64 rowid)
{
    Result<std::optional<MovieRecord>> fetched = FetchMovie(form.State().CatalogConnection, rowid);
    if (!fetched)
        return fetched.failure();
    if (!fetched.value())
        return Succeeded();
    const MovieRecord& movie = *fetched.value();
    form.Combo1().SetText(movie.type);
    form.Text2(0).SetText(movie.ul);
    form.Text2(1).SetText(movie.name);
    form.Text2(2).SetText(movie.man);
    form.Text2(3).SetText(movie.page);
    form.Text2(4).SetText(movie.date);
    form.Text2(5).SetText(movie.note);
    return Succeeded();
}

Status SelectMovie(Form_Server& form)
{
    const FlexGrid& grid = form.MSFlexGrid1();
    const Result<QString> title = grid.TextMatrix(grid.Row(), TitleColumn);
    if (!title)
        return title.failure();
    const Result<qint64> rowid = grid.RowData(grid.Row());
    if (!rowid)
        return rowid.failure();
    if (Status loaded = LoadMovie(form, rowid.value()); !loaded)
        return loaded;
    EditorState& state = form.State();
    state.LoadedEntry = EntryRecord(form);
    state.CurrentRow = rowid.value();
    state.CurrentName = title.value();
    state.AddMode = false;
    return Succeeded();
}

Status ClearEntry(Form_Server& form)
{
    if (Status selected = SelectFirstType(form.Combo1()); !selected)
        return selected;
    for (int index = 0; index <= 3; ++index)
        form.Text2(index).SetText(QString());
    form.Text2(4).SetText(TodayText());
    form.Text2(5).SetText(QString::fromUtf8(DefaultSynopsis));
    return Succeeded();
}

MovieRecord EntryRecord(const Form_Server& form)
{
    return MovieRecord{form.Combo1().Text(), form.Text2(0).Text(), form.Text2(1).Text(), form.Text2(2).Text(),
                       form.Text2(3).Text(), form.Text2(4).Text(), form.Text2(5).Text()};
}

SaveOutcome AddMovie(Form_Server& form)
{
    SaveOutcome outcome;
    outcome.unwrittenSetting = WriteFolderSettings(form);
    if (outcome.unwrittenSetting)
        return outcome;
    const MovieRecord entry = EntryRecord(form);
    outcome.written = AppendMovie(form.State().CatalogConnection, entry);
    return outcome;
}

SaveOutcome UpdateMovie(Form_Server& form, qint64 rowid)
{
    SaveOutcome outcome;
    outcome.unwrittenSetting = WriteFolderSettings(form);
    if (outcome.unwrittenSetting)
        return outcome;
    const MovieRecord entry = EntryRecord(form);
    // Only what the operator changed is written: a box cannot always give
    // back what the catalog holds (NULL, BLOB, bytes that are no UTF-8, line
    // breaks other than CR LF), and an untouched field keeps it.
    outcome.written = ChangeMovieTexts(form.State().CatalogConnection, rowid,
                                       ChangedTexts(form.State().LoadedEntry, entry));
    if (!outcome.written || outcome.written.value() != WriteOutcome::Done)
        return outcome;
    // The editor follows the movie, renamed or not: its row stays the key.
    form.State().LoadedEntry = entry;
    form.State().CurrentName = entry.name;
    return outcome;
}

} // namespace selvaro::serverset
