/*
 * Implements the churn plan. It names each step, lists the writes of one iteration, builds the
 * marked movie records and the settings file bytes, and replays operations on an expected State so
 * a check can compare what is on disk with the last reported step.
 */
#include "tests/reliability/ChurnPlan.h"

#include <QStringEncoder>

namespace selvaro::churn {

QString StepName(Step step)
{
    switch (step) {
    case Step::Append:
        return QStringLiteral("append");
    case Step::Overwrite:
        return QStringLiteral("overwrite");
    case Step::Remove:
        return QStringLiteral("remove");
    case Step::PictureFolder:
        return QStringLiteral("picture-folder");
    case Step::MovieFolder:
        return QStringLiteral("movie-folder");
    }
    // Reached only for a value outside the enum; the empty name matches no step in StepFromName.
    return {};
}

std::optional<Step> StepFromName(const QString& name)
{
    for (Step step : {Step::Append, Step::Overwrite, Step::Remove, Step::PictureFolder, Step::MovieFolder}) {
        if (StepName(step) == name)
            return step;
    }
    return std::nullopt;
}

std::vector<Operation> IterationOperations(qint64 firstIteration, qint64 iteration)
{
    // With firstIteration 5, iteration 5 only appends and writes both folders. Iteration 6 also
    // overwrites a5. Iteration 7 overwrites a6 and removes o5. Iteration 8 removes nothing, and
    // iteration 9 removes o7.
    std::vector<Operation> operations{{Step::Append, iteration}};
    // Only movies of this run are touched: whatever an earlier, killed run
    // left half done is never relied on.
    if (iteration - 1 >= firstIteration)
        operations.push_back({Step::Overwrite, iteration});
    if (iteration - 2 >= firstIteration && (iteration - firstIteration) % 2 == 0)
        operations.push_back({Step::Remove, iteration});
    operations.push_back({Step::PictureFolder, iteration});
    operations.push_back({Step::MovieFolder, iteration});
    return operations;
}

QString AppendedMarker(qint64 iteration)
{
    return QStringLiteral("a%1").arg(iteration);
}

QString OverwrittenMarker(qint64 iteration)
{
    return QStringLiteral("o%1").arg(iteration);
}

namespace {

const QString TitlePrefix = QStringLiteral("片名 ");

} // namespace

MovieRecord RecordFor(const QString& marker)
{
    QString note;
    // The synopsis is repeated until it reaches at least 2000 characters.
    while (note.size() < 2000)
        note += QStringLiteral("剧情简介 %1。第二行\r\n").arg(marker);
    return MovieRecord{
        QStringLiteral("类型 %1").arg(marker),
        QStringLiteral("\\\\srv\\影片\\%1\\上.avi;\\\\srv\\影片\\%1\\下.avi").arg(marker),
        TitlePrefix + marker,
        QStringLiteral("演员 %1, 另一位 %1").arg(marker),
        QStringLiteral("\\\\srv\\图片\\%1.jpg").arg(marker),
        QStringLiteral("2024-06-01 %1").arg(marker),
        note,
    };
}

std::optional<QString> MarkerOf(const MovieRecord& record)
{
    if (!record.name.startsWith(TitlePrefix))
        return std::nullopt;
    const QString marker = record.name.mid(TitlePrefix.size());
    // Every field must equal a freshly built record for the marker, so any partly written row
    // yields none; an empty marker is rejected too.
    if (marker.isEmpty() || record != RecordFor(marker))
        return std::nullopt;
    return marker;
}

QString PictureFolderFor(qint64 iteration)
{
    return QStringLiteral("\\\\srv\\图片\\第%1期").arg(iteration);
}

QString MovieFolderFor(qint64 iteration)
{
    return QStringLiteral("\\\\srv\\影片\\第%1期").arg(iteration);
}

QByteArray SettingsFileBytes(qint64 pictureIteration, qint64 movieIteration)
{
    const QString text = QStringLiteral(
                             "; 多媒体服务器的设置\r\n"
                             "[服务器]\r\n"
                             "端口=8080\r\n"
                             "名称=多媒体服务器 一号\r\n"
                             "\r\n"
                             "[设置]\r\n"
                             "; 图片和影片所在的网络文件夹\r\n"
                             "imagenetpath=%1\r\n"
                             "movesnetpath=%2\r\n"
                             "播放列表=默认\r\n"
                             "\r\n"
                             "[客户端]\r\n"
                             "最大连接数=32\r\n")
                             .arg(PictureFolderFor(pictureIteration), MovieFolderFor(movieIteration));
    // The text, with its CRLF line ends written into the literal, is encoded with the GB18030
    // codec.
    QStringEncoder gbk("GB18030");
    return gbk.encode(text);
}

// The state is taken by value and the updated copy is returned.
State Applied(State state, const Operation& operation)
{
    const qint64 n = operation.iteration;
    switch (operation.step) {
    case Step::Append:
        state.markers.insert(AppendedMarker(n));
        break;
    case Step::Overwrite:
        // Overwrite turns the previous iteration's a<n-1> into o<n-1>.
        state.markers.remove(AppendedMarker(n - 1));
        state.markers.insert(OverwrittenMarker(n - 1));
        break;
    case Step::Remove:
        // Remove drops the movie overwritten two iterations back, o<n-2>.
        state.markers.remove(OverwrittenMarker(n - 2));
        break;
    case Step::PictureFolder:
        state.pictureIteration = n;
        break;
    case Step::MovieFolder:
        state.movieIteration = n;
        break;
    }
    return state;
}

} // namespace selvaro::churn
