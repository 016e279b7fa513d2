// Pictures of the real window, for trying it as an operator would: starts
// the window on a catalog folder under whatever display Qt is given (a
// virtual X display, for instance), and saves PNGs of it at its initial
// size, grown, and after searches typed into the search field. A movie
// 英雄 is added to the folder's catalog first, when it has none.
//
//   window_shots FOLDER OUTDIR
#include "catalog/CatalogStore.h"
#include "editor/Form_Server.h"
#include "editor/MovieSearch.h"
#include "toolkit/FlexGrid.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

using namespace selvaro;

namespace {

bool addHero(const QString& folder)
{
    Result<CatalogConnection> catalog = OpenCatalog(folder);
    if (!catalog)
        return false;
    const Result<std::vector<MovieSummary>> listed = ListMovies(catalog.value());
    if (!listed)
        return false;
    for (const MovieSummary& movie : listed.value())
        if (movie.name == QStringLiteral("英雄"))
            return true;
    const MovieRecord hero{QStringLiteral("动作"), QStringLiteral("yingxiong.mp4"), QStringLiteral("英雄"),
                           QStringLiteral("李连杰；梁朝伟；张曼玉"), QString(), QStringLiteral("2002-12-14"),
                           QStringLiteral("战国末年，一位无名剑客来到秦王殿前。")};
    return bool(AppendMovie(catalog.value(), hero));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_shots FOLDER OUTDIR\n");
        return 64;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!addHero(folder)) {
        std::fprintf(stderr, "cannot add a movie to the catalog in %s\n", argv[1]);
        return 1;
    }

    Form_Server form(folder);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was never shown\n");
        return 1;
    }
    int failures = 0;
    const auto shoot = [&](const char* name) {
        QTest::qWait(400);
        const QString path = out.filePath(QString::fromLatin1(name));
        if (!form.grab().save(path)) {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
            ++failures;
            return;
        }
        std::printf("%s: %dx%d, search \"%s\", %d rows listed\n", qPrintable(path), form.width(), form.height(),
                    qPrintable(form.Search().Field().text()), form.MSFlexGrid1().Rows() - 1);
    };
    const auto typeInSearch = [&](const QString& text) {
        form.Search().Field().clear();
        form.Search().FocusField();
        // Latin letters as keys; other text as an input method commits it.
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(&form.Search().Field(), char(c.unicode()));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QCoreApplication::sendEvent(&form.Search().Field(), &commit);
            }
        }
    };

    shoot("window-initial.png");
    form.resize(form.width() + 420, form.height() + 260);
    shoot("window-grown.png");
    typeInSearch(QStringLiteral("yx"));
    shoot("search-yx.png");
    typeInSearch(QStringLiteral("yingxiong"));
    shoot("search-yingxiong.png");
    typeInSearch(QStringLiteral("英"));
    shoot("search-ying-character.png");
    typeInSearch(QStringLiteral("dz"));
    shoot("search-dz.png");
    form.close();
    return failures == 0 ? 0 : 1;
}
