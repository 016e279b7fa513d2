// Times the picture preview ("测试图片") on large photographs and on posters:
// the editor's load of the picture named in the picture box, decoded for the
// 113x113 picture box, beside the plain way (QImage(path) decoded whole, then
// smooth-scaled to 113x113); also the whole click, which reaches the picture
// through a mounted share as on the server, and the peak memory of each.
//
//   picture_bench [runs]      default 7; the posters get three times as many
#include "editor/Form_Server.h"
#include "bench/editor/GifWriter.h"
#include "bench/measure/Measure.h"
#include "bench/editor/TestPictures.h"
#include "toolkit/PictureBox.h"
#include "tests/support/ScriptedToolkit.h"
#include "toolkit/TextBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

using namespace selvaro;

namespace {

// Side of the square picture box; main checks the form's box against it before timing anything,
// since the baseline scales to the box's real size.
constexpr int BoxSide = 113;
// Medians closer than this to each other count as the same time.
constexpr double NoiseMargin = 0.05;

// One picture to write and time: its label also names the file, and runsFactor multiplies the run
// count, so with the default 7 runs the posters get 21.
struct Sample
{
    const char* label;
    QSize size;
    const char* format; // as QImageWriter names it; "gif" is written here
    int quality;        // -1: the writer's default
    int runsFactor;
};

// Four large photographs, one in each format the bench writes, and two poster-sized pictures that
// are quick enough to afford more runs.
const Sample Samples[] = {
    {"photo 6000x4000 JPEG", {6000, 4000}, "jpeg", 85, 1},
    {"photo 6000x4000 PNG", {6000, 4000}, "png", -1, 1},
    {"photo 6000x4000 BMP", {6000, 4000}, "bmp", -1, 1},
    {"photo 6000x4000 GIF", {6000, 4000}, "gif", -1, 1},
    {"poster 800x1200 JPEG", {800, 1200}, "jpeg", 85, 3},
    {"poster 800x1200 PNG", {800, 1200}, "png", -1, 3},
};

// Returns an error text, empty on success. GIF goes to the bench's own writer because QImageWriter
// cannot write it; a quality of -1 keeps the writer's default.
QString WritePicture(const QImage& picture, const Sample& sample, const QString& path)
{
    if (QByteArray(sample.format) == "gif")
        return bench::WriteGif(picture, path);
    QImageWriter writer(path, sample.format);
    writer.setQuality(sample.quality);
    return writer.write(picture) ? QString() : writer.errorString();
}

// One way of showing the picture, timed, with the growth of the resident size
// above what the process held before it.
struct Way
{
    std::vector<double> times;
    long peakKb = 0;

    // Resets the peak and reads the resident size before the work, so the peak minus that reading
    // is the growth during this call; peakKb keeps the largest growth over all runs.
    void Run(const std::function<void()>& work)
    {
        bench::ResetPeakMemory();
        const long before = bench::StatusKilobytes("VmRSS");
        times.push_back(bench::Milliseconds(work));
        peakKb = std::max(peakKb, bench::StatusKilobytes("VmHWM") - before);
    }
};

// Mean difference per channel, in levels of 255, between two pictures of the
// box's size.
double MeanDifference(const QImage& a, const QImage& b)
{
    // Converting to RGB32 lets each scan line be read as QRgb values whatever the inputs' formats;
    // both pictures must be the same size, as main arranges.
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x)
            sum += std::abs(qRed(l[x]) - qRed(r[x])) + std::abs(qGreen(l[x]) - qGreen(r[x]))
                   + std::abs(qBlue(l[x]) - qBlue(r[x]));
    }
    // Divides by three channels per pixel, e.g. 113x113 pixels give 12769 × 3 = 38307 values.
    return sum / (3.0 * left.width() * left.height());
}

// Prints what failed with its detail to standard error and ends the process with status 1.
void Fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

} // namespace

int main(int argc, char* argv[])
{
    // The offscreen platform lets the bench run without a display; a platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A run count below 1, or one that is not a number, becomes 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    QTemporaryDir folder;
    const QString programFolder = folder.filePath(QStringLiteral("program"));
    const QString imageFolder = folder.filePath(QStringLiteral("images"));
    if (!folder.isValid() || !QDir().mkpath(programFolder) || !QDir().mkpath(imageFolder))
        Fail("cannot make the folders", folder.path());

    // The pictures lie on the server's share \\mediaserver\images, mounted
    // here; the picture box holds the stored network path.
    const QString mountTable = folder.filePath(QStringLiteral("mounts"));
    {
        // One line in mount-table form maps the share to the images folder, so the form resolves
        // the stored network path to the files written here.
        QFile mounts(mountTable);
        if (!mounts.open(QIODevice::WriteOnly)
            || mounts.write("//mediaserver/images " + QFile::encodeName(imageFolder) + " cifs rw 0 0\n") < 0)
            Fail("cannot write the mount table", mountTable);
    }

    ScriptedToolkit kit;
    // Kept before Take hands the toolkit to the form, so the messages the window shows can be read
    // and cleared.
    ScriptedMessageBox* messages = kit.messages;
    Form_Server form(programFolder, kit.Take());
    form.SetMountTable(mountTable);
    form.show();
    // Lets the show take effect before Form_Load runs.
    QCoreApplication::processEvents();
    form.Form_Load();
    // Messages at start are only reported; the history is cleared so that the check after each run
    // sees only that run's messages.
    for (const auto& shown : messages->History())
        std::fprintf(stderr, "at start the window reported: %s\n", qPrintable(shown.text));
    messages->ClearHistory();
    const QSize box = form.Image1().contentsRect().size();
    if (box != QSize(BoxSide, BoxSide))
        Fail("the picture box is not 113x113", QStringLiteral("%1x%2").arg(box.width()).arg(box.height()));

    // Also tells whether the peak can be reset here; when it cannot, every peak figure is the
    // process's peak since start, as the heading warns.
    const bool peaksPerCall = bench::ResetPeakMemory();
    std::printf("Picture preview into the %dx%d box, medians in ms (%d runs, posters %d); baseline = QImage(path) "
                "decoded whole, then smooth-scaled to %dx%d\n",
                BoxSide, BoxSide, runs, 3 * runs, BoxSide, BoxSide);
    std::printf("loader = the editor's picture load the button makes; click = the whole \"测试图片\" click "
                "(path through the mounted share, load off the window's thread, show)\n");
    std::printf("peak MB = growth of the resident size during one call%s\n",
                peaksPerCall ? "" : " (UNAVAILABLE here: figures are the process's peak since start)");
    std::printf("%-21s %8s | %9s %9s %6s %9s | %9s %9s | %7s\n", "picture", "file MB", "baseline", "loader",
                "ratio", "click", "peak base", "peak load", "diff");

    std::vector<QString> slower;
    // Incremented before each picture, so every sample gets its own picture and a rerun paints the
    // same ones.
    std::uint32_t seed = 20240611;
    for (const Sample& sample : Samples) {
        // For example "photo 6000x4000 JPEG" becomes photo-6000x4000-JPEG.jpeg.
        const QString fileName = QString::fromLatin1(sample.label).replace(QLatin1Char(' '), QLatin1Char('-'))
                                 + QLatin1Char('.') + QString::fromLatin1(sample.format);
        const QString path = QDir(imageFolder).filePath(fileName);
        std::fprintf(stderr, "writing %s...\n", qPrintable(fileName));
        {
            const QImage picture = bench::PaintTestPicture(sample.size, ++seed);
            if (const QString error = WritePicture(picture, sample, path); !error.isEmpty())
                Fail("cannot write the picture", error);
        }
        // The network path as the picture box stores it; the click resolves it through the mount
        // table.
        const QString storedPath = QStringLiteral("\\\\mediaserver\\images\\") + fileName;

        Way baseline, loader, click;
        QImage baselineShown, loaderShown;
        const int sampleRuns = runs * sample.runsFactor;
        for (int run = 0; run <= sampleRuns; ++run) { // run 0 warms the file cache
            baseline.Run([&] {
                const QImage whole(path);
                baselineShown = whole.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            });
            // Any failure of the editor's load ends the whole bench.
            loader.Run([&] {
                Result<QImage> loaded = form.LoadPicture(path);
                if (!loaded)
                    Fail("the loader failed", loaded.failure().description);
                loaderShown = std::move(loaded.value());
            });
            click.Run([&] {
                form.Text2(3).SetText(storedPath);
                form.Command2_Click();
                // The picture loads off the window's thread; the click ends
                // when it is shown.
                while (form.PictureLoading())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            });
            // Discards the warm-up run's times and peaks, so each way keeps sampleRuns timings.
            if (run == 0)
                baseline = loader = click = Way();
            // Any message the window shows during a run ends the bench.
            if (!messages->History().isEmpty())
                Fail("the click reported", messages->History().first().text);
            if (form.Image1().Picture().size() != box)
                Fail("the click showed no picture", fileName);
            // Cleared so that the next click must show the picture again for the size check to
            // mean anything.
            form.Image1().ClearPicture();
        }
        if (baselineShown.size() != box)
            Fail("the baseline did not fit the box", fileName);
        // The loader may return a picture that is not the box's size; it is scaled here only for
        // the comparison, outside the timing.
        const QImage shownByLoader = loaderShown.size() == box
                                         ? loaderShown
                                         : loaderShown.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

        // Only the loader and baseline medians are compared; the click median is printed but not
        // judged.
        const double base = bench::Median(baseline.times);
        const double load = bench::Median(loader.times);
        std::printf("%-21s %8.2f | %9.2f %9.2f %6.2f %9.2f | %9.1f %9.1f | %7.2f\n", sample.label,
                    double(QFileInfo(path).size()) / (1024.0 * 1024.0), base, load, load / base,
                    bench::Median(click.times), double(baseline.peakKb) / 1024.0, double(loader.peakKb) / 1024.0,
                    MeanDifference(shownByLoader, baselineShown));
        std::fflush(stdout);
        // Slower means beyond the noise margin, e.g. a 10 ms baseline lets the loader take up to
        // 10.5 ms.
        if (load > base * (1 + NoiseMargin))
            slower.push_back(QStringLiteral("%1 (%2 ms against %3 ms)")
                                 .arg(QString::fromLatin1(sample.label))
                                 .arg(load, 0, 'f', 2)
                                 .arg(base, 0, 'f', 2));
        // Each picture is deleted after its timing, so only one lies in the folder at a time.
        QFile::remove(path);
    }
    std::printf("diff = mean difference per channel (0-255) between the loader's picture and the baseline's\n");
    for (const QString& line : slower)
        std::printf("loader SLOWER than the baseline by more than %.0f %%: %s\n", NoiseMargin * 100, qPrintable(line));
    if (slower.empty())
        std::printf("loader no slower than the baseline (within %.0f %%) for every picture\n", NoiseMargin * 100);
    // VmHWM here is the peak since start or since the last reset.
    std::printf("process peak resident size (VmHWM) at the end: %.1f MB\n",
                double(bench::StatusKilobytes("VmHWM")) / 1024.0);
    return 0;
}
