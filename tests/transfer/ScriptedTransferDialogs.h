/*
 * Stands in for the import and export dialogs in tests: each call takes the next answer a test
 * queued, and an empty queue answers as a cancelled dialog would (empty text or no value). Each
 * preview call runs the given preview source once with the queued choice, or a fallback when none
 * is queued, and keeps its result in previews, in call order for Access and CSV alike; the flags,
 * detected encodings and search counts each dialog was given are kept in their own vectors for the
 * test to check afterwards.
 */
#pragma once

#include "editor/transfer/TransferDialogs.h"

#include <QQueue>

namespace selvaro::test {

// Answers the import and export dialogs from queues; every preview is read
// for real once (so a broken preview fails the test) and recorded.
class ScriptedTransferDialogs final : public TransferDialogs
{
public:
    QQueue<QString> importFiles;          // empty text: cancelled
    QQueue<std::optional<ExportChoice>> exportChoices;
    QQueue<std::optional<Jet3CodePage>> codePages;
    QQueue<std::optional<CsvEncoding>> encodings;

    std::vector<Result<PreviewTable>> previews;
    std::vector<bool> codePageOffered;
    std::vector<CsvEncoding> detected;
    std::vector<std::optional<int>> exportShownBySearch; // as each export dialog was told

    QString ChooseImportFile(QWidget*, const QString&, const QString&, const QString&) override
    {
        return importFiles.isEmpty() ? QString() : importFiles.dequeue();
    }
    std::optional<ExportChoice> ChooseExportFile(QWidget*, const QString&, std::optional<int> shownBySearch) override
    {
        exportShownBySearch.push_back(shownBySearch);
        return exportChoices.isEmpty() ? std::nullopt : exportChoices.dequeue();
    }
    std::optional<Jet3CodePage> PreviewAccess(QWidget*, const QString&, bool codePageMatters,
                                              const AccessPreviewSource& source) override
    {
        // The answer is taken before the preview runs, so the preview shows the code page that
        // will be returned.
        const std::optional<Jet3CodePage> answer = codePages.isEmpty() ? std::nullopt : codePages.dequeue();
        codePageOffered.push_back(codePageMatters);
        // With no queued answer the preview is read as GB18030, though nullopt is what is
        // returned.
        previews.push_back(source(answer.value_or(Jet3CodePage::Gb18030)));
        return answer;
    }
    std::optional<CsvEncoding> PreviewCsv(QWidget*, const QString&, CsvEncoding detectedEncoding,
                                          const CsvPreviewSource& source) override
    {
        detected.push_back(detectedEncoding);
        const std::optional<CsvEncoding> answer = encodings.isEmpty() ? std::nullopt : encodings.dequeue();
        // With no queued answer the preview uses the encoding the caller detected.
        previews.push_back(source(answer.value_or(detectedEncoding)));
        return answer;
    }
};

} // namespace selvaro::test
