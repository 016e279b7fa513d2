#pragma once

// The work of the churn driver, laid out so that the check that kills it can
// tell, from the driver's last reported step, what the catalog and the
// settings file may hold.

#include "catalog/MovieRecord.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace selvaro::churn {

// One write of the driver. Iterations are numbered across runs, so every
// marker is unique in a catalog that several runs (and kills) have written.
enum class Step { Append, Overwrite, Remove, PictureFolder, MovieFolder };

struct Operation
{
    Step step;
    qint64 iteration;

    bool operator==(const Operation&) const = default;
};

QString StepName(Step step);
std::optional<Step> StepFromName(const QString& name);

// The writes of one iteration of a run that began at `firstIteration`:
// append a movie, rename the movie of the previous iteration, remove every
// other renamed movie, then write both folder settings (pictures first, as
// the editor saves them).
std::vector<Operation> IterationOperations(qint64 firstIteration, qint64 iteration);

// Markers: "a<n>" for the movie appended in iteration n, "o<n>" for that
// movie after the next iteration overwrote it.
QString AppendedMarker(qint64 iteration);
QString OverwrittenMarker(qint64 iteration);

// A movie whose seven texts all carry `marker`; its synopsis is long enough
// to spill over a database page, so a torn row cannot pass for a whole one.
MovieRecord RecordFor(const QString& marker);
// The marker of a whole movie of the driver; none for anything else.
std::optional<QString> MarkerOf(const MovieRecord& record);

// The folder settings written in an iteration; iteration 0 is the file's
// state before any run.
QString PictureFolderFor(qint64 iteration);
QString MovieFolderFor(qint64 iteration);

// The media server's settings file with its own sections and comments around
// the two keys, in code page 936 with CRLF line ends.
QByteArray SettingsFileBytes(qint64 pictureIteration, qint64 movieIteration);

// What the catalog and the settings file hold, as the plan sees it.
struct State
{
    QSet<QString> markers;
    qint64 pictureIteration = 0;
    qint64 movieIteration = 0;

    bool operator==(const State&) const = default;
};

State Applied(State state, const Operation& operation);

} // namespace selvaro::churn
