// The size-limited child of the catalog-write tests: the real window, headless,
// on FOLDER; it types an entry (a new movie, or the movie TITLE changed), sets
// RLIMIT_FSIZE to LIMIT bytes and saves, as the operator would. It prints what
// the window showed and kept, as JSON.
//   limited_editor LIMIT FOLDER [TITLE]
#include "tests/editor/CatalogWriteRefusal.h"
#include "files/DurableFile.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

using namespace selvaro;
using namespace selvaro::testing;

int main(int argc, char* argv[])
{
    if (argc < 3)
        return 64;
    // As the program's own main does.
    IgnoreFileSizeLimitSignal();
    QApplication app(argc, argv);
    const rlim_t limit = std::strtoull(argv[1], nullptr, 10);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString title = argc > 3 ? QString::fromUtf8(argv[3]) : QString();

    EditorWindow window(folder);
    if (!window.Open() || !TypeEntry(window.form, title))
        return 65;
    window.kit.messages->ClearHistory();
    window.kit.messages->SetDefaultAnswer(MsgAnswerCancel);

    struct rlimit before {};
    if (::getrlimit(RLIMIT_FSIZE, &before) != 0)
        return 66;
    const struct rlimit limited {limit, before.rlim_max};
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
        return 66;
    QTest::mouseClick(&window.form.Command3(1), Qt::LeftButton);
    if (::setrlimit(RLIMIT_FSIZE, &before) != 0)
        return 66;

    QJsonArray messages;
    for (const QString& text : MessageTexts(*window.kit.messages))
        messages.append(text);
    const QJsonObject report{{QStringLiteral("messages"), messages},
                             {QStringLiteral("entry"), QString::fromLatin1(EntryHash(EntryRecordTexts(window.form)))},
                             {QStringLiteral("addMode"), window.form.State().AddMode},
                             {QStringLiteral("currentName"), window.form.State().CurrentName}};
    const QByteArray json = QJsonDocument(report).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    return 0;
}
