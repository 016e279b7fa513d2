// Parsing is libcsv's (Debian libcsv-dev), in strict mode; this file adds the
// decoding, the line numbers and the NULL/empty distinction.
#include "csv/CsvReader.h"

#include "csv/CsvFileOpen.h"

#include <QFile>
#include <QStringDecoder>

#include <csv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace selvaro {

namespace {

// Where one field of the record being read lies in ParseState::bytes.
struct FieldSpan
{
    std::size_t offset = 0;
    std::size_t size = 0;
    bool null = false;
};

struct ParseState
{
    const std::function<bool(qint64, std::span<const CsvFieldView>)>* handler = nullptr;
    // libcsv reuses its buffer for every field, so the record's fields are
    // gathered here; both keep their capacity from record to record.
    std::string bytes;
    std::vector<FieldSpan> fields;
    std::vector<CsvFieldView> views;
    qint64 recordLine = 1;  // where the record being read started
    qint64 breaksInside = 0; // line breaks inside its quoted fields
    int lastEnd = 0;         // the character that ended the previous record
    qint64 records = 0;
    bool stop = false;
};

// Line breaks in a field or a piece of the file: LF, CR LF and a lone CR
// each count once (a CR at the very end counts; see ReadCsvFields).
qint64 lineBreaks(const char* data, size_t size)
{
    if (size == 0)
        return 0; // an empty piece may have no storage at all, and memchr wants some
    const char* const end = data + size;
    qint64 breaks = 0;
    for (const char* at = data; (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))) != nullptr; ++at)
        ++breaks;
    for (const char* at = data; (at = static_cast<const char*>(std::memchr(at, '\r', size_t(end - at)))) != nullptr; ++at)
        if (at + 1 == end || at[1] != '\n')
            ++breaks;
    return breaks;
}

void onField(void* data, size_t size, void* context)
{
    auto* state = static_cast<ParseState*>(context);
    if (data == nullptr) {
        state->fields.push_back({0, 0, true});
        return;
    }
    const char* text = static_cast<const char*>(data);
    state->breaksInside += lineBreaks(text, size);
    state->fields.push_back({state->bytes.size(), size, false});
    state->bytes.append(text, size);
}

void onRecordEnd(int end, void* context)
{
    auto* state = static_cast<ParseState*>(context);
    if (state->fields.empty()) {
        // With CSV_REPALL_NL every CR and LF outside a record lands here: the
        // LF of a CR LF ending a record is no new line, anything else is a
        // blank line.
        if (!(end == '\n' && state->lastEnd == '\r'))
            ++state->recordLine;
        state->lastEnd = end;
        return;
    }
    const qint64 line = state->recordLine;
    state->recordLine += state->breaksInside + 1;
    state->breaksInside = 0;
    state->lastEnd = end;
    ++state->records;
    if (!state->stop) {
        state->views.clear();
        for (const FieldSpan& field : state->fields)
            state->views.push_back(field.null ? CsvFieldView()
                                              : CsvFieldView(std::string_view(state->bytes).substr(field.offset, field.size)));
        if (!(*state->handler)(line, state->views))
            state->stop = true;
    }
    state->fields.clear();
    state->bytes.clear();
}

// RFC 4180: spaces belong to the field.
int noSpace(unsigned char)
{
    return 0;
}

struct FreeParser
{
    void operator()(csv_parser* parser) const
    {
        csv_free(parser);
        delete parser;
    }
};

Failure notCsv(const QString& filePath, qint64 line, const QString& why)
{
    return Failure{EILSEQ, QStringLiteral("“%1” 第 %2 行不是有效的 CSV（%3）").arg(filePath).arg(line).arg(why)};
}

const char* decoderName(CsvEncoding encoding)
{
    switch (encoding) {
    case CsvEncoding::Gbk:
        return "GBK";
    case CsvEncoding::Gb18030:
        return "GB18030";
    case CsvEncoding::Utf8:
        break;
    }
    return "UTF-8";
}

// Where the first byte sequence that `encoding` cannot decode lies in
// `bytes` (whole lines): its line, counted from 0, and its column, counted in
// characters from 1. Lines end as lineBreaks counts them.
std::pair<qint64, qsizetype> firstUndecodable(QByteArrayView bytes, CsvEncoding encoding)
{
    qint64 line = 0;
    qsizetype start = 0;
    QStringDecoder decoder(decoderName(encoding));
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        // decode() converts only once its result is taken.
        [[maybe_unused]] const QString decoded = decoder.decode(bytes.sliced(at, 1));
        if (decoder.hasError()) {
            // The characters whole before the one that failed.
            QStringDecoder before(decoderName(encoding));
            return {line, QString(before.decode(bytes.sliced(start, at - start))).size() + 1};
        }
        const char c = bytes[at];
        if (c == '\n' || (c == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n'))) {
            ++line;
            start = at + 1;
            decoder.resetState();
        }
    }
    // A character cut short by the end.
    QStringDecoder before(decoderName(encoding));
    return {line, QString(before.decode(bytes.sliced(start))).size() + 1};
}

Failure undecodable(const QString& filePath, qint64 firstLine, QByteArrayView bytes, CsvEncoding encoding)
{
    const auto [line, column] = firstUndecodable(bytes, encoding);
    return Failure{EILSEQ, QStringLiteral("“%1” 第 %2 行第 %3 个字符处不是有效的 %4 文字，没有读入任何内容；"
                                          "请确认文件的编码（可另选编码）")
                               .arg(filePath)
                               .arg(firstLine + line)
                               .arg(column)
                               .arg(csvEncodingName(encoding))};
}

} // namespace

Result<CsvReadSummary> ReadCsv(const QString& filePath, const CsvReadOptions& options,
                               const std::function<bool(qint64, CsvRecord&&)>& record)
{
    return ReadCsvFields(filePath, options, [&record](qint64 line, std::span<const CsvFieldView> fields) {
        CsvRecord texts;
        texts.reserve(fields.size());
        for (const CsvFieldView& field : fields)
            texts.push_back(field ? CsvField(QString::fromUtf8(field->data(), qsizetype(field->size()))) : CsvField());
        return record(line, std::move(texts));
    });
}

Result<CsvReadSummary> ReadCsvFields(const QString& filePath, const CsvReadOptions& options,
                                     const std::function<bool(qint64, std::span<const CsvFieldView>)>& record)
{
    QFile file;
    if (Status opened = OpenCsvFile(file, filePath); !opened)
        return opened.failure();
    const qint64 fileSize = file.size();

    std::unique_ptr<csv_parser, FreeParser> parser(new csv_parser);
    if (csv_init(parser.get(), CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL | CSV_EMPTY_IS_NULL) != 0)
        return Failure{ENOMEM, QStringLiteral("无法准备 CSV 读取")};
    // libcsv grows a field's buffer by this much at a time, 128 bytes unless
    // told: a field of a mebibyte was then 8,000 reallocations, each a copy
    // of the whole field wherever realloc cannot grow it in place.
    csv_set_blk_size(parser.get(), 64 * 1024);
    csv_set_space_func(parser.get(), noSpace);

    ParseState state;
    state.handler = &record;
    const bool utf8 = options.encoding == CsvEncoding::Utf8;
    // Whole lines are decoded at a time, and only whole lines: no character
    // of these encodings holds a CR or LF byte, so a line never splits one.
    QStringDecoder decoder(decoderName(options.encoding), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return Failure{ENOTSUP, QStringLiteral("本机没有 %1 的转换器").arg(csvEncodingName(options.encoding))};

    QByteArray chunk(1 << 20, Qt::Uninitialized);
    QByteArray carried;     // what followed the last line break read so far
    QByteArray joined;      // carried and the next piece's whole lines
    qint64 total = 0;
    qint64 linesBefore = 1; // the line the current piece starts on
    bool endedInCr = false; // the previous piece, so a CR LF across two pieces counts once
    bool first = true;
    CsvReadSummary summary;
    for (bool atEnd = false; !atEnd;) {
        if (options.cancel != nullptr && options.cancel->load()) {
            summary.stopped = true;
            summary.records = state.records;
            return summary;
        }
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            return Failure{EIO, QStringLiteral("无法读取文件 “%1”（%2）").arg(filePath, file.errorString())};
        atEnd = read == 0;
        total += read;
        QByteArrayView raw(chunk.constData(), read);
        if (first && !atEnd) {
            first = false;
            if (raw.startsWith("\xEF\xBB\xBF")) {
                if (!utf8)
                    return Failure{EILSEQ, QStringLiteral("“%1” 以 UTF-8 的字节顺序标记（BOM）开头，却指定按 %2 读取；"
                                                          "没有读入任何内容，请改用 UTF-8")
                                               .arg(filePath, csvEncodingName(options.encoding))};
                raw = raw.sliced(3);
            } else if (options.encoding == CsvEncoding::Gb18030 && raw.startsWith("\x84\x31\x95\x33")) {
                raw = raw.sliced(4); // GB18030's own byte-order mark
            }
        }
        QByteArrayView piece;
        if (atEnd) {
            piece = carried;
        } else {
            const qsizetype lastBreak = std::max(raw.lastIndexOf('\n'), raw.lastIndexOf('\r'));
            if (lastBreak < 0) {
                carried.append(raw);
                continue;
            }
            if (carried.isEmpty()) {
                piece = raw.first(lastBreak + 1);
            } else {
                joined = carried;
                joined.append(raw.first(lastBreak + 1));
                piece = joined;
            }
            carried = raw.sliced(lastBreak + 1).toByteArray();
        }
        // CR and LF are the same bytes in every encoding read here.
        if (endedInCr && piece.startsWith('\n'))
            --linesBefore; // its CR was counted as a line of its own
        endedInCr = piece.endsWith('\r');

        QByteArray converted;
        if (utf8) {
            if (!piece.isValidUtf8())
                return undecodable(filePath, linesBefore, piece, options.encoding);
        } else {
            const QString text = decoder.decode(piece);
            if (decoder.hasError())
                return undecodable(filePath, linesBefore, piece, options.encoding);
            converted = text.toUtf8();
            piece = converted;
        }
        if (const qsizetype nul = piece.indexOf('\0'); nul >= 0)
            return notCsv(filePath, linesBefore + lineBreaks(piece.data(), size_t(nul)),
                          QStringLiteral("含有 NUL 字节，可能不是文字文件"));

        const size_t parsed = csv_parse(parser.get(), piece.data(), size_t(piece.size()), onField, onRecordEnd, &state);
        if (parsed != size_t(piece.size()))
            return notCsv(filePath, state.recordLine,
                          csv_error(parser.get()) == CSV_EPARSE
                              ? QStringLiteral("引号用错：没有引号的字段中有引号，或闭合引号后还有文字")
                              : QString::fromUtf8(csv_strerror(csv_error(parser.get()))));
        linesBefore += lineBreaks(piece.data(), size_t(piece.size()));
        if (state.stop) {
            summary.stopped = true;
            summary.records = state.records;
            return summary;
        }
        if (options.progress)
            options.progress(total, fileSize);
    }
    if (csv_fini(parser.get(), onField, onRecordEnd, &state) != 0 || csv_error(parser.get()) == CSV_EPARSE)
        return notCsv(filePath, state.recordLine, QStringLiteral("引号没有闭合"));
    summary.records = state.records;
    summary.stopped = state.stop;
    return summary;
}

} // namespace selvaro
