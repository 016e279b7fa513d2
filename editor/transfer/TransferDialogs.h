#pragma once

#include "access/AccessReader.h"
#include "csv/CsvEncoding.h"
#include "common/Result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace selvaro {

// The first rows of a file as a preview shows them.
struct PreviewTable
{
    QStringList columns;
    std::vector<QStringList> rows;
};

// Reads the preview again in another code page or encoding.
using AccessPreviewSource = std::function<Result<PreviewTable>(Jet3CodePage)>;
using CsvPreviewSource = std::function<Result<PreviewTable>(CsvEncoding)>;

struct ExportChoice
{
    QString path;
    CsvEncoding encoding = CsvEncoding::Utf8;
    bool replaceConfirmed = false; // the file existed and the operator said to replace it
};

// The dialogs of importing and exporting, behind a seam that tests answer.
class TransferDialogs
{
public:
    virtual ~TransferDialogs() = default;

    // The file to import, or an empty text when cancelled.
    virtual QString ChooseImportFile(QWidget* parent, const QString& caption, const QString& filter,
                                     const QString& folder) = 0;
    // Where and how to export, or nothing when cancelled. While a search
    // filters the list, `shownBySearch` is the number of movies it shows:
    // only those are exported, and the dialog says so.
    virtual std::optional<ExportChoice> ChooseExportFile(QWidget* parent, const QString& folder,
                                                         std::optional<int> shownBySearch) = 0;
    // Shows the first rows; for Access 97 files the code page can be changed.
    // The chosen code page, or nothing when cancelled.
    virtual std::optional<Jet3CodePage> PreviewAccess(QWidget* parent, const QString& file, bool codePageMatters,
                                                      const AccessPreviewSource& source) = 0;
    // Shows the first rows in the detected encoding, which can be changed.
    virtual std::optional<CsvEncoding> PreviewCsv(QWidget* parent, const QString& file, CsvEncoding detected,
                                                  const CsvPreviewSource& source) = 0;
};

// The real dialogs.
std::unique_ptr<TransferDialogs> SystemTransferDialogs();

// The first `rows` rows of an Access file's table mov, or of a CSV file.
Result<PreviewTable> PreviewAccessRows(const QString& file, Jet3CodePage codePage, int rows = 20);
Result<PreviewTable> PreviewCsvRows(const QString& file, CsvEncoding encoding, int rows = 20);

} // namespace selvaro
