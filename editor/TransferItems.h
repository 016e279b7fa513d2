#pragma once

#include "transfer/CsvExport.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace selvaro {

class CatalogWindow;
class TransferDialogs;
struct ImportedRows;

// 文件 → 导入 Access 目录…, 导入 CSV…, 导出 CSV…, and the offer to convert an
// Access catalog found at start-up: the window's part that brings whole
// catalogs in and takes them out. Its dialogs sit behind a seam that tests
// answer.
class TransferItems final : public QObject
{
    Q_OBJECT
public:
    // Adds the menu items to `window`'s 文件 menu.
    explicit TransferItems(CatalogWindow& window);
    ~TransferItems() override;

    void SetDialogs(std::unique_ptr<TransferDialogs> dialogs);

    // At start-up: an Access tarvio.mdb is offered for conversion. True when
    // the conversion was started (the start-up then follows it).
    bool OfferAccessConversion();

private:
    TransferDialogs& Transfers();
    void ImportAccessCatalog();
    // With `skipBadRows` the import is tried again without the refused rows,
    // after the first try's check and backup; `addColumns`: the operator
    // agreed to the header's new columns.
    void ImportCsvFile(bool skipBadRows, QString file, std::optional<CsvEncoding> encoding, bool addColumns);
    // Before an import: its source checked, then the catalog backed up; false
    // (the operator told why, or choosing not to go on) when it must not start.
    bool ReadyToImport(const Status& sourceChecked);
    // After an import: the list refreshed, the report shown, and the movies it
    // added recorded as one undo step.
    void FinishImport(const Result<QString>& result, const QString& file, const ImportedRows& added);
    void ExportCsvFile();

    CatalogWindow& m_window;
    QWidget* m_widget;
    std::unique_ptr<TransferDialogs> m_dialogs;
};

} // namespace selvaro
