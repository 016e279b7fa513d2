#pragma once

#include "catalog/MovieBatch.h"

#include <QObject>

#include <optional>
#include <vector>

namespace selvaro {

class FlexGrid;
class MovieSearch;

// What a refresh should bring back: the chosen row ids and the current one.
struct SelectionMemory
{
    std::vector<qint64> rowids;
    std::optional<qint64> current;
};

// The movies chosen in the list: Ctrl+click, Shift+click, Shift+arrows and
// Ctrl+A (the movies shown, when a search narrows the list) choose several;
// the current row stays the one the boxes show. While more than one is
// chosen the status line says how many.
class ListSelection final : public QObject
{
    Q_OBJECT
public:
    ListSelection(FlexGrid& grid, MovieSearch& search, QObject* parent);

    // Movies chosen (rows of the list, shown or not counted once).
    qsizetype Count() const;
    // The chosen movies as the list shows them, in the list's order.
    std::vector<ListedMovie> Movies() const;

    // The catalog row id of a row of the list, counted as appended (shown
    // or not); 0 for a row the list does not have.
    qint64 RowIdOf(int sourceRow) const;

    SelectionMemory Remember() const;
    // Chooses again those of the remembered movies the new list shows, and
    // makes the remembered current one current (which loads it).
    void Restore(const SelectionMemory& memory);

private:
    std::vector<int> SelectedDataRows() const;
    void UpdateStatus();

    FlexGrid& m_grid;
    MovieSearch& m_search;
};

// The status line's addition for `count` chosen movies: nothing for one.
QString SelectedCountStatus(qsizetype count);

} // namespace selvaro
