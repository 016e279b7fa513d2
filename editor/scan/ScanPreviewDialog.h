#pragma once

#include "catalog/MovieRecord.h"
#include "scan/MovieScan.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace selvaro {

// The scan's proposal, one row per movie: a check box, the type (a drop-down
// of the catalog's types), title, actors, picture and files, every text
// editable, where the title came from and marks (a title the catalog has,
// no picture, parts joined, an NFO left aside). A title the catalog has
// starts unchecked. 添加 accepts; Esc and 取消 close.
class ScanPreviewDialog final : public QDialog
{
    Q_OBJECT

public:
    ScanPreviewDialog(const ScanReport& report, const QStringList& types, QWidget* parent = nullptr);

    // The checked rows as the operator left them.
    std::vector<MovieRecord> CheckedMovies() const;

    QTableWidget& Table() const { return *m_table; }
    QDialogButtonBox& Buttons() const { return *m_buttons; }

    enum Column { Add, Type, Title, Actors, Picture, Files, Source, Marks, Columns };

private:
    QTableWidget* m_table;
    QDialogButtonBox* m_buttons;
    std::vector<MovieRecord> m_proposed; // what the table does not show (date, synopsis)
};

} // namespace selvaro
