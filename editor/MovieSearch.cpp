#include "editor/MovieSearch.h"

#include "longwork/AwaitWork.h"
#include "longwork/OutOfMemory.h"
#include "editor/CommandMessages.h"
#include "search/PinyinOrder.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/GridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>

namespace selvaro {

namespace {

constexpr int TypeColumn = 0;
constexpr int TitleColumn = 1;
// How long a search runs before the status line says so.
constexpr int SearchingNoticeMs = 150;

// The index as work on the search's thread finds it: built already, or
// still being built by that thread ahead of the work, and then waited for
// there.
struct IndexWhenBuilt
{
    QFuture<std::shared_ptr<const search::SearchIndex>> building;
    std::shared_ptr<const search::SearchIndex> built;

    // Null when it was dropped unbuilt (a newer list came).
    std::shared_ptr<const search::SearchIndex> Get() const
    {
        if (built)
            return built;
        QFuture<std::shared_ptr<const search::SearchIndex>> waited = building;
        waited.waitForFinished();
        if (waited.isCanceled() || waited.resultCount() == 0)
            return nullptr;
        return waited.result();
    }
};

} // namespace

MovieSearch::MovieSearch(FlexGrid& grid, QLabel& status, QWidget* parent)
    : QObject(parent),
      m_grid(grid),
      m_status(status),
      m_field(new QLineEdit(parent)),
      m_index(std::make_shared<const search::SearchIndex>())
{
    m_indexThread.setMaxThreadCount(1);
    connect(&m_searchWatcher, &QFutureWatcherBase::finished, this, &MovieSearch::ShowFound);
    connect(&m_lookAheadWatcher, &QFutureWatcherBase::finished, this, &MovieSearch::TakeLookAhead);
    m_searchingNotice.setSingleShot(true);
    m_searchingNotice.setInterval(SearchingNoticeMs);
    connect(&m_searchingNotice, &QTimer::timeout, this, &MovieSearch::UpdateStatus);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("查找（Ctrl+F）"));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumWidth(180);
    // Reached by Ctrl+F, a click, or Tab after the layout's own controls.
    m_field->setFocusPolicy(Qt::StrongFocus);
    m_field->setAccessibleName(QStringLiteral("搜索"));
    m_field->setAccessibleDescription(
        QStringLiteral("输入片名、演员、类型、日期或拼音，列表只显示符合的电影；下箭头键或 Enter 转到列表，Esc 清空"));
    // The button that empties the field shows an icon only.
    for (QToolButton* button : m_field->findChildren<QToolButton*>())
        button->setAccessibleName(QStringLiteral("清空查找"));
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &MovieSearch::Apply);

    QHeaderView* header = m_grid.horizontalHeader();
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &MovieSearch::SortBy);
}

MovieSearch::~MovieSearch()
{
    // An index or a search begun stops early.
    if (m_stale)
        m_stale->store(true);
    StopSearching();
    // An index not begun is not worth waiting for at close.
    m_indexThread.clear();
}

void MovieSearch::FocusField()
{
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void MovieSearch::BuildIndex(std::shared_ptr<const ListedMovies> listing)
{
    // The old index goes first: two of them need not be held at once. Work
    // still queued for an older list is dropped unstarted, with the listing
    // it holds: refreshes in quick succession would otherwise pile up.
    StopSearching();
    m_index = std::make_shared<const search::SearchIndex>();
    m_indexThread.clear();
    // Work begun for an older list stops early: refreshes in quick
    // succession (saves one after another) would otherwise keep its listing
    // and keep this list's index waiting.
    if (m_stale)
        m_stale->store(true);
    m_stale = std::make_shared<std::atomic_bool>(false);
    // The title order is made when first asked for: an operator who never
    // sorts by title pays nothing for it. Once made, it stays for as long as
    // the titles do (a change of actors, dates or types keeps it).
    if (m_titleOrder && !(m_listing && m_listing->Listing().SameTitles(listing->Listing())))
        m_titleOrder.reset();
    m_listing = listing;
    m_building = QtConcurrent::run(&m_indexThread, [listing = std::move(listing), stale = m_stale] {
        return std::make_shared<const search::SearchIndex>(listing, stale.get());
    });
}

void MovieSearch::ReleaseIndex()
{
    StopSearching();
    m_indexThread.clear();
    if (m_stale)
        m_stale->store(true);
    m_building = QFuture<std::shared_ptr<const search::SearchIndex>>();
    m_index = std::make_shared<const search::SearchIndex>();
    // Only what is shown stays while the new list is read.
    if (!m_typed.empty())
        m_typed.erase(m_typed.begin(), m_typed.end() - 1);
}

void MovieSearch::KeepListing()
{
    if (m_listing)
        BuildIndex(m_listing);
}

void MovieSearch::SetListing()
{
    StopSearching();
    m_typed.clear();
    m_matched.reset();
    ComputeOrder();
    // The refresh writes the status line afterwards (StatusRefreshed).
    Filter();
}

void MovieSearch::WaitForIndex()
{
    (void)Index();
}

std::shared_ptr<const search::SearchIndex> MovieSearch::Index()
{
    if (m_building.isValid()) {
        m_index = m_building.result();
        m_building = QFuture<std::shared_ptr<const search::SearchIndex>>();
    }
    return m_index;
}

const std::vector<int>& MovieSearch::TitleOrder()
{
    if (!m_titleOrder) {
        // The grid's rows are the listing's, in its order.
        const std::shared_ptr<const ListedMovies> listing =
            m_listing ? m_listing : std::make_shared<const ListedMovies>(std::make_shared<const MovieListing>());
        m_titleOrder = AwaitWork<std::vector<int>>(m_indexThread, &m_status, QStringLiteral("正在按片名排序……"),
                                                   [listing] {
                                                       const MovieListing& movies = listing->Listing();
                                                       return search::PinyinOrder(movies.Size(), [&](std::size_t row) {
                                                           return movies.Title(row);
                                                       });
                                                   });
    }
    return *m_titleOrder;
}

int MovieSearch::ShownCount()
{
    WaitForSearch();
    return m_matched ? int(m_matched->size()) : -1;
}

std::optional<std::vector<qint64>> MovieSearch::ShownRowIds()
{
    WaitForSearch();
    if (!m_matched)
        return std::nullopt;
    const GridModel& list = m_grid.Model();
    std::vector<qint64> shown;
    shown.reserve(m_matched->size());
    for (const int movie : *m_matched)
        if (movie >= 0 && movie < list.SourceRows())
            shown.push_back(list.SourceRowData(movie));
    std::sort(shown.begin(), shown.end());
    return shown;
}

void MovieSearch::Clear()
{
    m_field->clear();
}

void MovieSearch::StatusRefreshed()
{
    m_baseStatus = m_status.text();
    UpdateStatus();
}

void MovieSearch::Apply()
{
    Filter();
    UpdateStatus();
}

void MovieSearch::Filter()
{
    const QString text = m_field->text();
    const search::SearchQuery query(text);
    // What was worked out ahead is kept if it is done; a search of an older
    // text is of no use any more.
    TakeLookAhead();
    StopSearching();
    if (query.IsEmpty()) {
        m_matched.reset();
        Show();
        return;
    }
    // A text typed before, on the way to the one shown, is shown again as
    // it was found; typing on only narrows what the text before it found.
    std::shared_ptr<const std::vector<int>> within;
    for (auto typed = m_typed.rbegin(); typed != m_typed.rend() && !within; ++typed) {
        if (typed->text == text) {
            Matched(text, typed->movies);
            return;
        }
        if (!text.startsWith(typed->text))
            continue;
        within = typed->movies;
        // One letter more than a text whose next letters are known.
        const quint32 added = typed->nextLetters ? query.AddedLetter(search::SearchQuery(typed->text)) : 0;
        if (added != 0) {
            const std::vector<quint32>& letters = *typed->nextLetters;
            std::vector<int> found;
            found.reserve(letters.size()); // room untouched takes no memory
            for (std::size_t place = 0; place < letters.size(); ++place)
                if (letters[place] & added)
                    found.push_back((*within)[place]);
            Matched(text, std::make_shared<const std::vector<int>>(std::move(found)));
            return;
        }
    }
    const std::size_t count = within ? within->size() : std::size_t(m_grid.Model().SourceRows());
    if (count < m_backgroundFrom) {
        Matched(text, std::make_shared<const std::vector<int>>(Index()->Matching(query, within.get())));
        return;
    }

    m_searchStop = std::make_shared<std::atomic_bool>(false);
    const quint64 serial = ++m_searchSerial;
    // An index still being built is taken where the search runs: it runs
    // after the index, in the same thread.
    const IndexWhenBuilt indexed{m_building, m_building.isValid() ? nullptr : m_index};
    m_searching = QtConcurrent::run(
        &m_indexThread, [indexed, within = std::move(within), query, stop = m_searchStop, serial, text] {
            try {
                const std::shared_ptr<const search::SearchIndex> index = indexed.Get();
                if (!index)
                    return Found{};
                return Found{serial, text, index->Matching(query, within.get(), stop.get())};
            } catch (const std::bad_alloc&) {
                return Found{serial, text, {}, true};
            }
        });
    m_searchWatcher.setFuture(m_searching);
    m_searchingNotice.start();
}

void MovieSearch::StopSearching()
{
    if (m_searchStop)
        m_searchStop->store(true);
    m_searchStop.reset();
    if (m_lookAheadStop)
        m_lookAheadStop->store(true);
    m_lookAheadStop.reset();
    m_lookingAhead = QFuture<LookedAhead>();
    ++m_searchSerial;
    m_searching = QFuture<Found>();
    m_searchingNotice.stop();
}

void MovieSearch::ShowFound()
{
    if (!m_searching.isValid() || !m_searching.isFinished())
        return;
    QFuture<Found> done = m_searching;
    m_searching = QFuture<Found>();
    m_searchingNotice.stop();
    if (done.isCanceled() || done.resultCount() == 0) {
        UpdateStatus();
        return;
    }
    // Taken, not copied: the movies of a short text number a million.
    Found found = done.takeResult();
    if (found.outOfMemory && found.serial == m_searchSerial) {
        // The list stays as it was; the operator learns why it did not follow.
        UpdateStatus();
        m_status.setText(m_status.text() + QStringLiteral("；") + OutOfMemoryFailure().description);
        m_status.setToolTip(m_status.text());
        return;
    }
    if (found.serial == m_searchSerial)
        Matched(found.text, std::make_shared<const std::vector<int>>(std::move(found.movies)));
    UpdateStatus();
}

void MovieSearch::WaitForSearch()
{
    if (!m_searching.isValid())
        return;
    m_searching.waitForFinished();
    ShowFound();
}

void MovieSearch::Matched(const QString& text, std::shared_ptr<const std::vector<int>> movies)
{
    // The texts kept are those on the way to this one, and it.
    while (!m_typed.empty() && !text.startsWith(m_typed.back().text))
        m_typed.pop_back();
    if (m_typed.empty() || m_typed.back().text != text)
        m_typed.push_back({text, movies, nullptr});
    // At most about three lists' worth, enough for the first letters of a
    // word at a million movies (each finds most of them): the shortest
    // texts, which found the most, go first. Typing happens well below the
    // peak that reading the list reaches.
    const std::size_t most = 3 * std::size_t(m_grid.Model().SourceRows()) + 1024;
    std::size_t kept = 0;
    for (const Typed& typed : m_typed)
        kept += typed.movies->size();
    while (kept > most && m_typed.size() > 1) {
        kept -= m_typed.front().movies->size();
        m_typed.erase(m_typed.begin());
    }
    m_matched = std::move(movies);
    Show();
    if (!m_typed.back().nextLetters)
        LookAhead(text, m_matched);
}

void MovieSearch::LookAhead(const QString& text, const std::shared_ptr<const std::vector<int>>& movies)
{
    // Few movies are searched at once anyway.
    if (movies->size() < m_backgroundFrom || movies->empty())
        return;
    const search::SearchQuery query(text);
    // A word of no letter is matched as it is: a letter added makes it one
    // matched by pinyin, which is searched as usual.
    if (query.IsEmpty() || query.Words().back().letters == 0)
        return;
    m_lookAheadStop = std::make_shared<std::atomic_bool>(false);
    const IndexWhenBuilt indexed{m_building, m_building.isValid() ? nullptr : m_index};
    m_lookingAhead = QtConcurrent::run(&m_indexThread, [indexed, movies, query, stop = m_lookAheadStop, text] {
        const std::shared_ptr<const search::SearchIndex> index = indexed.Get();
        if (!index)
            return LookedAhead{};
        return LookedAhead{text, movies, index->NextLetters(query, *movies, stop.get())};
    });
    m_lookAheadWatcher.setFuture(m_lookingAhead);
}

void MovieSearch::TakeLookAhead()
{
    if (!m_lookingAhead.isValid() || !m_lookingAhead.isFinished())
        return;
    QFuture<LookedAhead> done = m_lookingAhead;
    m_lookingAhead = QFuture<LookedAhead>();
    if (done.isCanceled() || done.resultCount() == 0)
        return;
    LookedAhead ahead = done.takeResult();
    // Kept with its text's movies, if they are still kept and it was not
    // stopped halfway (then it has no letters).
    if (ahead.letters.size() != (ahead.movies ? ahead.movies->size() : 0) || ahead.letters.empty())
        return;
    for (Typed& typed : m_typed)
        if (typed.text == ahead.text && typed.movies == ahead.movies)
            typed.nextLetters = std::make_shared<const std::vector<quint32>>(std::move(ahead.letters));
}

void MovieSearch::Show()
{
    if (!m_matched) {
        m_grid.ShowRows(m_order.empty() ? std::nullopt : std::optional<std::vector<int>>(m_order));
        return;
    }
    if (m_order.empty()) {
        m_grid.ShowRows(*m_matched);
        return;
    }
    std::vector<bool> matched(std::size_t(m_grid.Model().SourceRows()), false);
    for (const int row : *m_matched)
        matched[std::size_t(row)] = true;
    std::vector<int> shown;
    shown.reserve(m_matched->size());
    for (const int row : m_order)
        if (matched[std::size_t(row)])
            shown.push_back(row);
    m_grid.ShowRows(std::move(shown));
}

void MovieSearch::SortBy(int column)
{
    if (column == TypeColumn && m_sortColumn != -1 && m_sortColumn != TypeColumn) {
        m_sortColumn = -1; // back to the list's own order
        m_descending = false;
    } else if (column == m_sortColumn || (column == TypeColumn && m_sortColumn == -1)) {
        m_sortColumn = column;
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = false;
    }
    ComputeOrder();
    Show();
}

void MovieSearch::ComputeOrder()
{
    const GridModel& model = m_grid.Model();
    const int rows = model.SourceRows();
    QHeaderView* header = m_grid.horizontalHeader();
    m_order.clear();
    if (m_sortColumn == -1 || (m_sortColumn == TypeColumn && !m_descending)) {
        header->setSortIndicatorShown(m_sortColumn == TypeColumn);
        header->setSortIndicator(TypeColumn, Qt::AscendingOrder);
        return;
    }
    if (m_sortColumn == TitleColumn) {
        m_order = TitleOrder();
    } else {
        m_order.resize(std::size_t(rows));
        std::iota(m_order.begin(), m_order.end(), 0);
    }
    if (m_sortColumn != TitleColumn && m_sortColumn != TypeColumn) {
        const int column = m_sortColumn;
        std::stable_sort(m_order.begin(), m_order.end(), [&](int left, int right) {
            return model.SourceText(left, column) < model.SourceText(right, column);
        });
    }
    if (m_descending)
        std::reverse(m_order.begin(), m_order.end());
    header->setSortIndicatorShown(true);
    header->setSortIndicator(m_sortColumn, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void MovieSearch::SetSelectionStatus(const QString& status)
{
    if (status == m_selectionStatus)
        return;
    m_selectionStatus = status;
    UpdateStatus();
}

void MovieSearch::UpdateStatus()
{
    QString text = m_baseStatus;
    if (m_matched)
        text += ShownCountStatus(qsizetype(m_matched->size()));
    text += m_selectionStatus;
    if (Searching() && !m_searchingNotice.isActive())
        text += SearchingStatus();
    m_status.setText(text);
    // Whole where the window is too narrow for it.
    m_status.setToolTip(m_status.text());
}

bool MovieSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            m_field->clear();
            m_grid.setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            // The first movie of the text typed, not of an older one.
            WaitForSearch();
            if (m_grid.Rows() > 1) {
                m_grid.setFocus(Qt::OtherFocusReason);
                (void)m_grid.SetCurrentCell(1, TitleColumn);
            }
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace selvaro
