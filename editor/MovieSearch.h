#pragma once

#include "editor/ListedMovies.h"
#include "search/SearchIndex.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QWidget;

namespace selvaro {

class FlexGrid;

// Find-as-you-type over the list and the list's sort order. The field sits at
// the end of the menu bar; as the operator types, the list shows only the
// movies that match (see search::SearchIndex) and the status line adds how
// many it shows. Esc empties the field and returns to the list; Enter or Down
// makes the first movie shown current, which loads it as a click would.
// A search of many movies runs off the window's thread, so that typing never
// waits for it: each keystroke stops the one before, and only the newest
// text's movies are shown.
// A click on a column header sorts by it (type and title in pinyin order,
// date), a second click reverses; the type header brings back the list's own
// order (by type, then as the catalog holds them).
class MovieSearch final : public QObject
{
    Q_OBJECT
public:
    MovieSearch(FlexGrid& grid, QLabel& status, QWidget* parent);
    ~MovieSearch() override;

    QLineEdit& Field() const { return *m_field; }
    void FocusField();

    // A refresh has read a new list, in the order it will be listed: the
    // search's index of its movies is built off the window's thread, started
    // as soon as the list is read so that it goes on while the grid is
    // filled; a search waits for it only when typed before it is done.
    void BuildIndex(std::shared_ptr<const ListedMovies> listing);
    // A refresh begins to read a new list: meanwhile the index of the list
    // shown is let go, so that two are never held at once (the window takes
    // no typing while it reads).
    void ReleaseIndex();
    // The refresh could not read the new list: the list shown stays, and its
    // index is built again.
    void KeepListing();
    // The refresh listed those movies into the grid, each row keeping its
    // catalog row id: the present search and sort are applied to them.
    void SetListing();
    // Waits until the index of the present list is built.
    void WaitForIndex();
    // Whether a search typed now would find the index built.
    bool IndexReady() const { return !m_building.isValid() || m_building.isFinished(); }
    // The refresh wrote its status line; the count shown is added to it.
    void StatusRefreshed();

    // Movies shown; -1 while the whole list is shown. Waits for a search
    // still running, as the movies it will show are meant.
    int ShownCount();
    // The row ids of the movies the search shows, ascending; nullopt while
    // the whole list is shown. Waits for a search still running.
    std::optional<std::vector<qint64>> ShownRowIds();
    // Whether a search of the text typed is still running off the window's
    // thread; its movies are shown when it ends.
    bool Searching() const { return m_searching.isValid(); }
    // Whether the letters that may follow the text shown are still being
    // worked out for its movies (see search::SearchIndex::NextLetters).
    bool LookingAhead() const { return m_lookingAhead.isValid(); }
    // Waits until the search of the text typed has shown its movies.
    void WaitForSearch();
    // From how many movies to read a search runs off the window's thread;
    // fewer are searched in place, at once.
    void SetBackgroundFrom(std::size_t movies) { m_backgroundFrom = movies; }
    // The one thread the index, the searches and the title order run on, one
    // after another. A test may hold it to make a search last.
    QThreadPool& SearchThread() { return m_indexThread; }
    // Empties the field: the whole list shows again.
    void Clear();
    // What the status line adds after the count shown (the movies chosen).
    void SetSelectionStatus(const QString& status);

    // A click on the header of `column`.
    void SortBy(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The result of a search that ran off the window's thread.
    struct Found
    {
        quint64 serial = 0;
        QString text;
        std::vector<int> movies;
        // The search ran out of memory: the list shown stays as it was.
        bool outOfMemory = false;
    };

    // What a search of one more letter would find of a text's movies,
    // worked out on the search's thread while the operator is yet to type
    // it: the next keystroke then costs one look at each movie.
    struct LookedAhead
    {
        QString text;
        std::shared_ptr<const std::vector<int>> movies;
        std::vector<quint32> letters;
    };

    void Apply();
    void Filter();
    void StopSearching();
    void LookAhead(const QString& text, const std::shared_ptr<const std::vector<int>>& movies);
    void TakeLookAhead();
    void ShowFound();
    void Matched(const QString& text, std::shared_ptr<const std::vector<int>> movies);
    std::shared_ptr<const search::SearchIndex> Index();
    const std::vector<int>& TitleOrder();
    void Show();
    void ComputeOrder();
    void UpdateStatus();

    FlexGrid& m_grid;
    QLabel& m_status;
    QLineEdit* m_field;
    // Its own: a busy shared pool never holds up the search. One thread, in
    // which the index, the searches and the title order follow each other:
    // a search queued behind the index is started once the index is built.
    QThreadPool m_indexThread;
    QFuture<std::shared_ptr<const search::SearchIndex>> m_building;
    // Set when a newer list comes: what is still built for this one stops.
    std::shared_ptr<std::atomic_bool> m_stale;
    std::shared_ptr<const search::SearchIndex> m_index;
    // The search running off the window's thread, if any; set its flag and
    // it stops early. Each search has a serial: a result whose serial is not
    // the last one's is from an older text, and is dropped.
    QFuture<Found> m_searching;
    QFutureWatcher<Found> m_searchWatcher;
    std::shared_ptr<std::atomic_bool> m_searchStop;
    quint64 m_searchSerial = 0;
    std::size_t m_backgroundFrom = 20000;
    // Says in the status line that the search is still running, if it is
    // after a moment: a quick one would only make the line flicker.
    QTimer m_searchingNotice;
    QFuture<LookedAhead> m_lookingAhead;
    QFutureWatcher<LookedAhead> m_lookAheadWatcher;
    std::shared_ptr<std::atomic_bool> m_lookAheadStop;
    // The listing the grid shows, which the index and the title order read.
    std::shared_ptr<const ListedMovies> m_listing;
    // The list's rows in title order, made off the window's thread on the
    // first sort by title and kept while the titles stay: reversing it or
    // coming back to it costs no collation.
    std::optional<std::vector<int>> m_titleOrder;
    QString m_baseStatus;
    QString m_selectionStatus;
    // What the texts typed on the way to the one shown found, each text a
    // start of the next, the one shown last: typing on narrows the last,
    // and deleting back to one of them shows it again without a search.
    struct Typed
    {
        QString text;
        std::shared_ptr<const std::vector<int>> movies;
        // For each movie, the letters that added to the text keep it found
        // (search::SearchIndex::NextLetters); null until worked out.
        std::shared_ptr<const std::vector<quint32>> nextLetters;
    };
    std::vector<Typed> m_typed;
    // The movies the search shows, ascending; null: no search. Shared with
    // a search that narrows it off the window's thread.
    std::shared_ptr<const std::vector<int>> m_matched;
    int m_sortColumn = -1;                     // -1: the list's own order
    bool m_descending = false;
    std::vector<int> m_order;                  // empty: the list's own order
};

} // namespace selvaro
