/*
 * Provides the transfer dialogs, built on the platform's file dialogs and PreviewDialog. The index
 * chosen in each preview box is turned back into a value through a table kept in the same order as
 * the box's names. The same table feeds the preview source on each change. The export dialog picks
 * the encoding from the name filter that is selected.
 */
#include "editor/transfer/PreviewDialog.h"
#include "editor/transfer/TransferDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace selvaro {

namespace {

// In the same order as the three code-page names in PreviewAccess.
const Jet3CodePage CodePages[] = {Jet3CodePage::Gb18030, Jet3CodePage::Big5, Jet3CodePage::Header};
// In the same order as the two encoding names in PreviewCsv.
const CsvEncoding ImportEncodings[] = {CsvEncoding::Utf8, CsvEncoding::Gb18030};

class SystemDialogs final : public TransferDialogs
{
public:
    QString ChooseImportFile(QWidget* parent, const QString& caption, const QString& filter,
                             const QString& folder) override
    {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }

    std::optional<ExportChoice> ChooseExportFile(QWidget* parent, const QString& folder,
                                                 std::optional<int> shownBySearch) override
    {
        const QString utf8 = QStringLiteral("CSV 文件，UTF-8 (*.csv)");
        const QString gbk = QStringLiteral("CSV 文件，GBK (*.csv)");
        // A count from the search means only the movies the search shows are exported, and the
        // title says so.
        const QString title = shownBySearch
            ? QStringLiteral("导出 CSV：只导出查找显示的 %1 部电影（清空查找可导出全部）").arg(*shownBySearch)
            : QStringLiteral("导出 CSV：全部电影");
        QFileDialog dialog(parent, title, folder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({utf8, gbk});
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        // The dialog itself asks before an existing file is chosen.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        ExportChoice choice;
        choice.path = dialog.selectedFiles().constFirst();
        // Any filter but the GBK one exports UTF-8.
        choice.encoding = dialog.selectedNameFilter() == gbk ? CsvEncoding::Gbk : CsvEncoding::Utf8;
        // An existing path at this point has already passed the dialog's overwrite question.
        choice.replaceConfirmed = QFileInfo::exists(choice.path);
        return choice;
    }

    std::optional<Jet3CodePage> PreviewAccess(QWidget* parent, const QString& file, bool codePageMatters,
                                              const AccessPreviewSource& source) override
    {
        // When the code page does not matter, the box holds one name and is disabled; its index 0
        // stands for the first entry of CodePages.
        const QStringList names = codePageMatters
            ? QStringList{QStringLiteral("GB18030（简体中文）"), QStringLiteral("Big5（繁体中文）"), QStringLiteral("文件头所写的代码页")}
            : QStringList{QStringLiteral("Unicode（Access 2000 及以后的文件）")};
        PreviewDialog dialog(parent, QStringLiteral("导入 Access 目录：%1").arg(QFileInfo(file).fileName()),
                             QStringLiteral("文字编码："), names, 0,
                             [&](int index) { return source(CodePages[index]); });
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return CodePages[dialog.Choice()];
    }

    std::optional<CsvEncoding> PreviewCsv(QWidget* parent, const QString& file, CsvEncoding detected,
                                          const CsvPreviewSource& source) override
    {
        // A detected UTF-8 starts on the first name; any other detected encoding starts on
        // GB18030.
        PreviewDialog dialog(parent, QStringLiteral("导入 CSV：%1").arg(QFileInfo(file).fileName()),
                             QStringLiteral("文件编码："), {QStringLiteral("UTF-8"), QStringLiteral("GB18030（含 GBK）")},
                             detected == CsvEncoding::Utf8 ? 0 : 1,
                             [&](int index) { return source(ImportEncodings[index]); });
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return ImportEncodings[dialog.Choice()];
    }
};

} // namespace

std::unique_ptr<TransferDialogs> SystemTransferDialogs()
{
    return std::make_unique<SystemDialogs>();
}

} // namespace selvaro
