/*
 * Reads Access files through the separate reader program. The program runs as a child process, and
 * its standard output is fed into a FrameDecoder. Each decoded frame becomes a summary field, a
 * handler call or a Failure. runReader owns the process and the poll loop, and kills the reader
 * when a handler fails, asks to stop, or the cancel flag is set. ReadAccessTable decodes the byte
 * views of ReadAccessTableFields into QStrings, and ListAccessTables runs the same loop with
 * --list. ClassifyFile reads only the leading bytes in this process and uses the same classifier
 * the reader program uses.
 */
#include "access/AccessReader.h"

#include "files/FileFailure.h"
#include "access/FrameDecoder.h"
#include "files/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace selvaro {

namespace {

constexpr char ReaderName[] = "selvaro-access-reader";
constexpr int PollMilliseconds = 200;

// Header is sent as the literal "header", for which the reader sets no MDB_JET3_CHARSET and keeps
// the code page the file names. Gb18030 leaves the switch and shares the final return.
QString charsetArgument(Jet3CodePage codePage)
{
    switch (codePage) {
    case Jet3CodePage::Big5:
        return QStringLiteral("BIG5");
    case Jet3CodePage::Header:
        return QStringLiteral("header");
    case Jet3CodePage::Gb18030:
        break;
    }
    return QStringLiteral("GB18030");
}

// Maps the jet version from a Format frame the same way classifyFileHeader maps the format byte: 0
// is Jet3, 1 is Jet4, anything else is ACE.
FileKind kindOf(std::uint32_t jetVersion)
{
    switch (jetVersion) {
    case 0:
        return FileKind::AccessJet3;
    case 1:
        return FileKind::AccessJet4;
    default:
        return FileKind::AccessAce;
    }
}

// An Error frame carries kind and errno as its two numbers and the detail as its first name.
// `tables` comes from an earlier Tables frame. It is used only for NoSuchTable so the message can
// list what the file holds; an empty list shows a placeholder.
Failure readerFailure(const QString& filePath, const FrameDecoder::Frame& frame, const QStringList& tables)
{
    const auto kind = frames::ErrorKind(frame.numbers.at(0));
    const int code = int(frame.numbers.at(1));
    const QString detail = frame.names.value(0);
    switch (kind) {
    case frames::ErrorKind::CannotOpen:
        return Failure{code, QStringLiteral("无法打开 Access 文件 “%1”（%2）").arg(filePath, detail)};
    case frames::ErrorKind::NotAccess:
        return NotAccessFileFailure(filePath);
    case frames::ErrorKind::Encrypted:
        return Failure{26, QStringLiteral("“%1” 是设有密码（已加密）的 Access 文件，无法读取。"
                                          "请先在 Access 中去掉数据库密码，再导入。")
                               .arg(filePath)};
    case frames::ErrorKind::NoSuchTable:
        return Failure{1, QStringLiteral("Access 文件 “%1” 中没有表 %2。文件中的表：%3")
                              .arg(filePath, detail,
                                   tables.isEmpty() ? QStringLiteral("（无）") : tables.join(QStringLiteral("、")))};
    case frames::ErrorKind::Unreadable:
        return Failure{EIO, QStringLiteral("无法读取 Access 文件 “%1”（%2），文件可能已损坏").arg(filePath, detail)};
    case frames::ErrorKind::Conversion:
        return Failure{EINVAL, QStringLiteral("无法设置文字编码 %1").arg(detail)};
    case frames::ErrorKind::Usage:
        break;
    }
    // Usage, and any kind number the enum does not name, leave the switch and are reported as bad
    // arguments.
    return Failure{EINVAL, QStringLiteral("Access 读取程序的参数有误（%1）").arg(detail)};
}

bool cancelled(const AccessReadOptions& options)
{
    // A null pointer means the read cannot be cancelled.
    return options.cancel != nullptr && options.cancel->load();
}

// Runs the reader and hands its frames to `onFrame` until the reader ends,
// fails, or onFrame returns false.
Result<bool> runReader(const QString& filePath, const QStringList& arguments, const AccessReadOptions& options,
                       const std::function<Result<bool>(FrameDecoder::Frame&&)>& onFrame)
{
    // An empty path means no candidate was found, so the read fails before any process starts.
    const QString program = AccessReaderProgram();
    if (program.isEmpty())
        return Failure{ENOENT, QStringLiteral("找不到 Access 读取程序 %1（应在 %2 旁边）")
                                   .arg(QLatin1String(ReaderName), QCoreApplication::applicationDirPath())};

    QProcess reader;
    // What mdbtools prints on its error stream is not needed, and an unread
    // pipe would fill up and stall the reader.
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.start(program, arguments, QIODevice::ReadOnly);
    // -1 waits without a time limit, so a slow start is not mistaken for a failure.
    if (!reader.waitForStarted(-1))
        return Failure{ENOEXEC, QStringLiteral("无法启动 Access 读取程序 %1（%2）").arg(program, reader.errorString())};

    FrameDecoder decoder;
    bool ended = false;
    // Waiting after kill() means the child has ended before runReader returns.
    const auto stop = [&reader] {
        reader.kill();
        reader.waitForFinished(-1);
    };
    // Each pass first drains every whole frame already buffered. It then waits at most
    // PollMilliseconds for output, so the cancel flag is checked at least that often even while
    // the reader is silent.
    for (;;) {
        while (auto frame = decoder.next()) {
            // The tag is read before the frame is moved into onFrame.
            const bool isEnd = frame->tag == frames::End;
            const Result<bool> go = onFrame(std::move(*frame));
            if (!go) {
                stop();
                return go.failure();
            }
            // A handler returning false, or a cancel, ends the read with false rather than a
            // Failure. ReadAccessTableFields reports that as stopped.
            if (!go.value() || cancelled(options)) {
                stop();
                return false;
            }
            // End is only noted here. The loop goes on until the process has ended with nothing
            // left to read, so any bytes after End still reach the decoder.
            if (isEnd)
                ended = true;
        }
        if (decoder.malformed())
            break;
        // Both checks are needed. Output written just before the reader exits can still wait in
        // QProcess after the state becomes NotRunning.
        if (reader.state() == QProcess::NotRunning && reader.bytesAvailable() == 0)
            break;
        if (reader.bytesAvailable() == 0)
            reader.waitForReadyRead(PollMilliseconds);
        if (cancelled(options)) {
            stop();
            return false;
        }
        decoder.append(reader.readAllStandardOutput());
    }
    reader.waitForFinished(-1);
    if (reader.exitStatus() == QProcess::CrashExit)
        return Failure{EIO, QStringLiteral("读取 Access 文件 “%1” 时读取程序异常退出，文件可能已损坏").arg(filePath)};
    // Success needs an End frame, a well-formed stream with no partial frame left, and exit code
    // 0. For example, a Row frame cut short leaves pending() true and no End.
    if (!ended || decoder.malformed() || decoder.pending() || reader.exitCode() != 0)
        return Failure{EIO, QStringLiteral("读取 Access 文件 “%1” 时读取程序中途停止（退出码 %2），文件可能已损坏")
                                .arg(filePath)
                                .arg(reader.exitCode())};
    return true;
}

} // namespace

// Candidates are tried in order: beside the running program, then ../libexec/selvaro, then the
// built-in SELVARO_LIBEXEC_DIR when defined. The first executable file wins, returned as an
// absolute path.
QString AccessReaderProgram()
{
    const QString folder = QCoreApplication::applicationDirPath();
    QStringList candidates = {folder + QLatin1Char('/') + QLatin1String(ReaderName),
                              folder + QStringLiteral("/../libexec/selvaro/") + QLatin1String(ReaderName)};
#ifdef SELVARO_LIBEXEC_DIR
    candidates.append(QStringLiteral(SELVARO_LIBEXEC_DIR "/") + QLatin1String(ReaderName));
#endif
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

Failure NotAccessFileFailure(const QString& filePath)
{
    return Failure{26, QStringLiteral("“%1” 不是 Access 数据库文件").arg(filePath)};
}

Result<FileKind> ClassifyFile(const QString& filePath)
{
    // Never a plain open: a FIFO would wait for a writer for ever.
    RegularFileOpening opening = OpenRegularFile(filePath);
    if (!opening.ok()) {
        // A nonzero `found` goes to NotRegularFileFailure; otherwise `opening.error` is reported
        // as the errno of the open.
        if (opening.found != 0)
            return *NotRegularFileFailure(opening.found, filePath, QStringLiteral("文件"), QStringLiteral("无法打开"));
        return FileFailure(QStringLiteral("无法打开"), QStringLiteral("文件"), filePath, opening.error);
    }
    // Only `size` bytes are passed on, so the zeroed tail of a short file is never taken as
    // header.
    unsigned char head[FileHeaderSize] = {};
    std::size_t size = 0;
    // read() may return fewer bytes than asked. The loop keeps going until FileHeaderSize bytes or
    // end of file, and retries on EINTR.
    while (size < sizeof head) {
        const ssize_t read = ::read(opening.fd.get(), head + size, sizeof head - size);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return FileFailure(QStringLiteral("无法读取"), QStringLiteral("文件"), filePath, errno);
        if (read == 0)
            break;
        size += std::size_t(read);
    }
    return classifyFileHeader(head, size);
}

// Each byte view is decoded from UTF-8 into an owned QString during the call, while the decoder's
// buffer still holds it. NULL views become empty optionals.
Result<AccessReadSummary> ReadAccessTable(const QString& filePath, const AccessReadOptions& options,
                                          const AccessRowHandlers& handlers)
{
    AccessFieldHandlers fields;
    fields.begin = handlers.begin;
    // Without a row handler, fields.row stays empty and rows are only counted.
    if (handlers.row)
        fields.row = [&handlers](std::span<const AccessFieldView> values) {
            AccessRow row;
            row.reserve(values.size());
            for (const AccessFieldView& value : values)
                row.push_back(value ? AccessValue(QString::fromUtf8(value->data(), qsizetype(value->size()))) : AccessValue());
            return handlers.row(std::move(row));
        };
    return ReadAccessTableFields(filePath, options, fields);
}

Result<AccessReadSummary> ReadAccessTableFields(const QString& filePath, const AccessReadOptions& options,
                                                const AccessFieldHandlers& handlers)
{
    AccessReadSummary summary;
    QStringList tables;
    // "--" makes the file the reader's last argument, so a path that starts with "-" is not taken
    // as an option.
    const QStringList arguments = {QStringLiteral("--jet3-charset"), charsetArgument(options.codePage),
                                   QStringLiteral("--table"), options.table, QStringLiteral("--"), filePath};
    const Result<bool> run = runReader(filePath, arguments, options, [&](FrameDecoder::Frame&& frame) -> Result<bool> {
        switch (frame.tag) {
        case frames::Format:
            summary.table.kind = kindOf(frame.numbers.at(0));
            summary.table.headerCodePage = int(frame.numbers.at(1));
            return true;
        case frames::Tables:
            tables = frame.names;
            return true;
        case frames::Columns:
            summary.table.columns = frame.names;
            summary.table.rowCount = frame.numbers.at(0);
            // A begin handler returning false stops the read before any row.
            return !handlers.begin || handlers.begin(summary.table);
        case frames::Row:
            ++summary.rows;
            // The row is counted before its handler runs, so a row whose handler stops the read is
            // included in `rows`.
            return !handlers.row || handlers.row(frame.row);
        case frames::End:
            return true;
        case frames::Error:
            // Returning the Failure makes runReader kill the reader and return it.
            return readerFailure(filePath, frame, tables);
        }
        return true;
    });
    if (!run)
        return run.failure();
    // `stopped` is true only when a handler or the cancel flag ended the read early.
    summary.stopped = !run.value();
    return summary;
}

Result<QStringList> ListAccessTables(const QString& filePath)
{
    QStringList tables;
    // Empty options carry no cancel flag, so a listing always runs to the end.
    const Result<bool> run = runReader(filePath, {QStringLiteral("--list"), QStringLiteral("--"), filePath}, {},
                                       [&](FrameDecoder::Frame&& frame) -> Result<bool> {
                                           if (frame.tag == frames::Error)
                                               return readerFailure(filePath, frame, {});
                                           if (frame.tag == frames::Tables)
                                               tables = frame.names;
                                           return true;
                                       });
    if (!run)
        return run.failure();
    return tables;
}

} // namespace selvaro
