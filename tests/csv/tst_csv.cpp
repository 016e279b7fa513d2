// CSV reading and writing on real files: RFC 4180's cases, line numbers of
// what is not CSV, encodings, the round trip and header matching.
#include "csv/CsvEncoding.h"
#include "csv/CsvHeader.h"
#include "csv/CsvReader.h"
#include "csv/CsvWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace selvaro;

// Lets CsvRecord serve as a QTest data column, as in matchesHeaders_data.
Q_DECLARE_METATYPE(selvaro::CsvRecord)

namespace {

// Returns the new file's path, or an empty string when the file cannot be opened or not every byte
// was written.
QString writeFile(const QTemporaryDir& folder, const QByteArray& bytes, const QString& name = QStringLiteral("in.csv"))
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// lines[i] is the line number the reader gave for records[i].
struct Read
{
    std::vector<CsvRecord> records;
    std::vector<qint64> lines;
};

// The callback always returns true and keeps each record with its line. When the read fails, only
// the failure is returned and the records gathered so far are dropped.
Result<Read> readAll(const QString& path, CsvEncoding encoding = CsvEncoding::Utf8)
{
    Read read;
    CsvReadOptions options;
    options.encoding = encoding;
    const auto summary = ReadCsv(path, options, [&](qint64 line, CsvRecord&& record) {
        read.lines.push_back(line);
        read.records.push_back(std::move(record));
        return true;
    });
    if (!summary)
        return summary.failure();
    return read;
}

// A nullptr becomes a default CsvField (NULL) and "" becomes an empty text. This mirrors the
// reader's rule that an unquoted empty field is NULL and a quoted one is empty.
CsvRecord texts(std::initializer_list<const char*> values)
{
    CsvRecord record;
    for (const char* value : values)
        record.emplace_back(value == nullptr ? CsvField() : CsvField(QString::fromUtf8(value)));
    return record;
}

// The hard cases of a catalog, one record each.
std::vector<CsvRecord> hardRecords(bool beyondGbk)
{
    // Builds a note of 70 paragraphs, each holding quotes, commas, spaces and a CR LF, which makes
    // it far longer than any other field.
    QString longNote;
    for (int i = 0; i < 70; ++i)
        longNote += QStringLiteral("第%1段：戏园子里的锣鼓一响，台下的喝彩声便像潮水一样涌来，\"引号\"，逗号，还有空格。\r\n").arg(i);
    // The records cover backslash paths, doubled quotes, an embedded LF, a NULL next to empty
    // texts, fields of spaces only, a lone quote, a lone comma, a CR LF alone and traditional
    // characters.
    std::vector<CsvRecord> records = {
        texts({"动作", "\\\\mediasrv\\mov\\英雄.avi;\\\\mediasrv\\mov\\英雄2.avi", "英雄", "李连杰", "\\\\mediasrv\\pic\\英雄.jpg", "2002-12-14", "战国末年。"}),
        texts({"喜剧", "a,b", "他说\"再见\"的100%'夏天'", "", nullptr, "2015-07-18", "第一行\n第二行"}),
        texts({nullptr, "  夜行者  ", " ", "\"", "\"\"", ",", "\r\n"}),
        texts({"剧情", "", "臥虎藏龍", "周潤發", "", "", ""}),
    };
    records.push_back(texts({"剧情", "x", "长简介", "y", "z", "2001-01-01", ""}));
    // The note is put in after construction because texts only takes C strings.
    records.back()[6] = longNote;
    // The record with characters beyond the basic plane is added only for UTF-8, since the emoji
    // is refused by the GBK writer (see refusesWhatGbkCannotHold).
    if (beyondGbk)
        records.push_back(texts({"科幻", "\\\\mediasrv\\mov\\星际𠀀之旅.avi", "星际🎬𠀀之旅", "周一帆", "é", "2023-03-03", "€ ½"}));
    return records;
}

} // namespace

class CsvTest : public QObject
{
    Q_OBJECT

private slots:
    // A row's lines are physical lines, so line breaks inside quotes and blank lines move the
    // count on.
    void readsRfc4180_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::vector<CsvRecord>>("records");
        QTest::addColumn<std::vector<qint64>>("lines");
        QTest::newRow("plain, CR LF") << QByteArray("a,b\r\nc,d\r\n") << std::vector<CsvRecord>{texts({"a", "b"}), texts({"c", "d"})}
                                      << std::vector<qint64>{1, 2};
        QTest::newRow("LF only, no final break") << QByteArray("a,b\nc,d") << std::vector<CsvRecord>{texts({"a", "b"}), texts({"c", "d"})}
                                                 << std::vector<qint64>{1, 2};
        QTest::newRow("quoted comma, doubled quote")
            << QByteArray("\"a,1\",\"say \"\"hi\"\"\"\r\n") << std::vector<CsvRecord>{texts({"a,1", "say \"hi\""})} << std::vector<qint64>{1};
        QTest::newRow("line breaks inside quotes, lines counted")
            << QByteArray("\"x\r\ny\nz\",1\r\nnext,2\r\n") << std::vector<CsvRecord>{texts({"x\r\ny\nz", "1"}), texts({"next", "2"})}
            << std::vector<qint64>{1, 4};
        QTest::newRow("blank lines counted") << QByteArray("a\r\n\r\n\nb\r\n") << std::vector<CsvRecord>{texts({"a"}), texts({"b"})}
                                             << std::vector<qint64>{1, 4};
        QTest::newRow("spaces belong to the field") << QByteArray("  a  , b\r\n") << std::vector<CsvRecord>{texts({"  a  ", " b"})}
                                                    << std::vector<qint64>{1};
        QTest::newRow("empty without quotes is NULL, quoted is empty")
            << QByteArray(",\"\",x\r\n") << std::vector<CsvRecord>{texts({nullptr, "", "x"})} << std::vector<qint64>{1};
        QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBFtype,name\r\n") << std::vector<CsvRecord>{texts({"type", "name"})}
                                                 << std::vector<qint64>{1};
        // An empty file and a file with only a byte-order mark both read as zero records, without
        // failure.
        QTest::newRow("empty file") << QByteArray() << std::vector<CsvRecord>{} << std::vector<qint64>{};
        QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << std::vector<CsvRecord>{}
                                               << std::vector<qint64>{};
    }
    void readsRfc4180()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::vector<CsvRecord>, records);
        QFETCH(std::vector<qint64>, lines);
        QTemporaryDir folder;
        const auto read = readAll(writeFile(folder, bytes));
        QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.failure().description));
        QCOMPARE(read.value().records, records);
        QCOMPARE(read.value().lines, lines);
    }

    // A row's bytes must be refused with a description naming line N as "第 N 行".
    void refusesWhatIsNotCsv_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::newRow("quote inside an unquoted field") << QByteArray("a,b\r\nc,d\"e\r\n") << 2;
        QTest::newRow("text after a closing quote") << QByteArray("a\r\n\"x\r\ny\"z,1\r\n") << 2;
        QTest::newRow("quote never closed") << QByteArray("a,b\r\nc,\"d\r\ne\r\n") << 2;
        // The explicit length of 15 keeps the NUL and what follows it, which the C-string
        // constructor would cut off.
        QTest::newRow("NUL byte") << QByteArray("a,b\r\nc,d\r\ne\0f\r\n", 15) << 3;
        QTest::newRow("invalid UTF-8") << QByteArray("a,b\r\n\xFF\xFE,c\r\n") << 2;
        // The reader takes the file in 1 MiB pieces; a character cut by a
        // piece's end is checked once its end arrives.
        const QByteArray firstPiece = QByteArray("a\r\n") + QByteArray((1 << 20) - 4, 'b');
        // firstPiece is 3 + (2^20 - 4) = 2^20 - 1 bytes long, so \xE8 is the first piece's last
        // byte and \x8B opens the second piece.
        QTest::newRow("broken character across pieces") << firstPiece + QByteArray("\xE8\x8B" "c\r\n") << 2;
        const QByteArray crAtPieceEnd = QByteArray("a") + QByteArray((1 << 20) - 2, 'b') + '\r';
        QTest::newRow("CR LF across pieces, then NUL") << crAtPieceEnd + QByteArray("\nc\0d\r\n", 6) << 2;
        QTest::newRow("CR LF across pieces, then invalid UTF-8") << crAtPieceEnd + QByteArray("\nc\xFF\r\n") << 2;
        // chopped(1) leaves 2^20 - 2 bytes, so \xF8 is the second-to-last byte of the first piece
        // and its following bytes run into the second.
        QTest::newRow("invalid lead byte at a piece's end") << firstPiece.chopped(1) + QByteArray("\xF8\x88\x80\x80\r\n") << 2;
    }
    void refusesWhatIsNotCsv()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QTemporaryDir folder;
        const auto read = readAll(writeFile(folder, bytes));
        QVERIFY(!read.ok());
        QVERIFY2(read.failure().description.contains(QStringLiteral("第 %1 行").arg(line)),
                 qPrintable(read.failure().description));
    }

    // Every non-UTF-8 row here expects Gb18030, never Gbk.
    void detectsTheEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        const QByteArray gbk = QByteArray("name\r\n") + QByteArray("\xD3\xA2\xD0\xDB\r\n"); // 英雄
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFname\r\n英雄\r\n") << int(CsvEncoding::Utf8);
        QTest::newRow("UTF-8 without mark") << QByteArray("name\r\n英雄\r\n") << int(CsvEncoding::Utf8);
        QTest::newRow("GBK") << gbk << int(CsvEncoding::Gb18030);
        // 3 MiB of ASCII before the GBK line means the detector has to look past the first pieces.
        QTest::newRow("GBK far down") << QByteArray(3 << 20, 'a') + gbk << int(CsvEncoding::Gb18030);
        // At 2^20 - 1 bytes, 英's first byte ends the first piece and its other two bytes start the
        // next; the detector must join them and still answer UTF-8.
        QByteArray straddling((1 << 20) - 1, 'a'); // 英 crosses the first piece's end
        QTest::newRow("UTF-8 character across pieces") << straddling + QByteArray("英雄") << int(CsvEncoding::Utf8);
        // A file that ends inside a UTF-8 sequence is not taken as UTF-8.
        QTest::newRow("ends inside a character") << QByteArray("name\r\n\xE8\x8B") << int(CsvEncoding::Gb18030);
        QTest::newRow("broken character across pieces") << straddling + QByteArray("\xE8\x8Bx") << int(CsvEncoding::Gb18030);
        // Read as GB18030, every UTF-8 title would turn to nonsense; read as
        // UTF-8, the one GBK line is refused with its place.
        QTest::newRow("mostly UTF-8, one GBK line")
            << QByteArray("name\r\n英雄\r\n") + QByteArray("\xD3\xA2\xD0\xDB\r\n") + QByteArray("卧虎藏龙\r\n")
            << int(CsvEncoding::Utf8);
    }

    // Bytes the file's encoding cannot decode are refused with their line and
    // column (in characters), never read as U+FFFD; so is a UTF-8 byte-order
    // mark in a file read as GBK.
    void refusesUndecodableText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        // Columns count characters from 1, so a multibyte character counts as one.
        QTest::addColumn<QString>("place");
        const QByteArray badTrail = QByteArray("a,b\r\n\xD3\xA2,\x81\x20\r\n");
        QTest::newRow("GBK: a lead byte without its trail") << badTrail << int(CsvEncoding::Gbk) << "第 2 行第 3 个字符";
        QTest::newRow("GB18030: a lead byte without its trail") << badTrail << int(CsvEncoding::Gb18030)
                                                                << "第 2 行第 3 个字符";
        // b and c come first, so the four-byte sequence that CR cuts off after \x81\x30 is
        // character 3.
        QTest::newRow("GB18030: a four-byte character cut by the line's end")
            << QByteArray("a\r\nbc\x81\x30\r\n") << int(CsvEncoding::Gb18030) << "第 2 行第 3 个字符";
        QTest::newRow("GB18030: cut by the file's end") << QByteArray("a\r\nb\x81") << int(CsvEncoding::Gb18030)
                                                       << "第 2 行第 2 个字符";
        // 英 and 雄 count as one character each and the comma as the third, so \xFF is character 4
        // although it is byte 8.
        QTest::newRow("UTF-8: column in characters") << QByteArray("a\r\n英雄,\xFF\r\n") << int(CsvEncoding::Utf8)
                                                     << "第 2 行第 4 个字符";
        const QByteArray lineAcrossPieces = QByteArray("a\r\n") + QByteArray((1 << 20) - 4, 'b');
        QTest::newRow("GBK: a line across pieces") << lineAcrossPieces + QByteArray("\x81\x20\r\n")
                                                   << int(CsvEncoding::Gbk) << QStringLiteral("第 2 行第 %1 个字符").arg((1 << 20) - 3);
        // Here the description names the byte-order mark instead of a line and column.
        QTest::newRow("UTF-8 mark read as GBK") << QByteArray("\xEF\xBB\xBF" "a\r\n") << int(CsvEncoding::Gbk)
                                                << "字节顺序标记";
    }
    void refusesUndecodableText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, place);
        QTemporaryDir folder;
        const auto read = readAll(writeFile(folder, bytes), CsvEncoding(encoding));
        QVERIFY(!read.ok());
        QCOMPARE(read.failure().number, EILSEQ);
        QVERIFY2(read.failure().description.contains(place), qPrintable(read.failure().description));
    }
    void detectsTheEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QTemporaryDir folder;
        const auto detected = DetectCsvEncoding(writeFile(folder, bytes));
        QVERIFY(detected.ok());
        QCOMPARE(int(detected.value()), encoding);
    }

    // Both GBK characters here have \x5C (ASCII backslash) as their second byte, and each must
    // still decode as one character, quoted or not.
    void readsGbkAsGb18030()
    {
        QTemporaryDir folder;
        const auto read = readAll(writeFile(folder, QByteArray("\"\xD5\x5C\x8C\x8D\",\xDF\x5C\r\n")), CsvEncoding::Gb18030);
        QVERIFY(read.ok());
        QCOMPARE(read.value().records.at(0), texts({"誠實", "運"}));
    }

    void roundTripsEveryText_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("UTF-8") << int(CsvEncoding::Utf8);
        QTest::newRow("GBK") << int(CsvEncoding::Gbk);
    }
    void roundTripsEveryText()
    {
        QFETCH(int, encoding);
        // Only the UTF-8 run gets the extra record, the one with characters GBK cannot hold.
        const bool utf8 = CsvEncoding(encoding) == CsvEncoding::Utf8;
        const std::vector<CsvRecord> records = hardRecords(utf8);
        CsvWriter writer{CsvEncoding(encoding)};
        QVERIFY(writer.isValid());
        QVERIFY(writer.writeHeader(catalogCsvColumns()).ok());
        for (std::size_t i = 0; i < records.size(); ++i)
            QVERIFY(writer.write(qint64(i) + 2, records[i]).ok());
        QTemporaryDir folder;
        const QByteArray bytes = writer.take();
        // Only UTF-8 output starts with a byte-order mark.
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), utf8);
        const QString path = writeFile(folder, bytes);

        const auto detected = DetectCsvEncoding(path);
        QVERIFY(detected.ok());
        // GBK output is detected as Gb18030, which also reads GBK bytes (see readsGbkAsGb18030).
        QCOMPARE(detected.value(), utf8 ? CsvEncoding::Utf8 : CsvEncoding::Gb18030);
        const auto read = readAll(path, detected.value());
        QVERIFY(read.ok());
        // The header comes back as the first record, so there is one record more than were
        // written.
        QCOMPARE(read.value().records.size(), records.size() + 1);
        for (std::size_t i = 0; i < records.size(); ++i)
            QCOMPARE(read.value().records.at(i + 1), records.at(i));
    }

    void writesGbkBytesASpreadsheetReads()
    {
        CsvWriter writer(CsvEncoding::Gbk);
        QVERIFY(writer.write(2, texts({"英雄", nullptr, "", "a\"b"})).ok());
        // A NULL is written as nothing between commas and an empty text as "". The non-empty texts
        // here come out quoted, with inner quotes doubled, in GBK bytes, with no byte-order mark
        // and a CR LF at the end.
        QCOMPARE(writer.take(), QByteArray("\"\xD3\xA2\xD0\xDB\",,\"\",\"a\"\"b\"\r\n"));
    }

    void refusesWhatGbkCannotHold()
    {
        CsvWriter writer(CsvEncoding::Gbk);
        QVERIFY(writer.write(2, texts({"英雄"})).ok());
        // The error must give the record number passed to write, the column counted from 1 and the
        // code point GBK cannot hold.
        const Status refused = writer.write(3, texts({"科幻", "星际🎬之旅"}));
        QVERIFY(!refused.ok());
        QCOMPARE(refused.failure().number, EILSEQ);
        QVERIFY2(refused.failure().description.contains(QStringLiteral("第 3 条记录的第 2 列")), qPrintable(refused.failure().description));
        QVERIFY(refused.failure().description.contains(QStringLiteral("U+1F3AC")));
        // The refused record left nothing behind.
        QCOMPARE(writer.take(), QByteArray("\"\xD3\xA2\xD0\xDB\"\r\n"));
    }

    void refusesNulCharacters()
    {
        CsvWriter writer(CsvEncoding::Utf8);
        CsvRecord record = texts({"a", "b"});
        // A NUL is refused even in UTF-8 output, with its record and column named.
        record[1] = QStringLiteral("x") + QChar(0) + QStringLiteral("y");
        const Status refused = writer.write(7, record);
        QVERIFY(!refused.ok());
        QVERIFY(refused.failure().description.contains(QStringLiteral("第 7 条记录的第 2 列")));
    }

    void matchesHeaders_data()
    {
        QTest::addColumn<CsvRecord>("header");
        // The rows match English names in any case and map the window's captions to column names.
        // They keep unknown columns as spelled and refuse duplicate matches, a nameless column,
        // headers with no catalog column, and rowid, oid or _rowid_ in any case.
        QTest::addColumn<QStringList>("columns"); // empty: refused
        QTest::newRow("English, any case") << texts({"Type", "UL", "name", "man", "page", "date", "NOTE"}) << catalogCsvColumns();
        QTest::newRow("the window's captions, reordered")
            << texts({"片名", "类型", "电影文件", "演员", "图片", "收录日期", "简介"})
            << QStringList{"name", "type", "ul", "man", "page", "date", "note"};
        QTest::newRow("extra columns kept") << texts({"ID", "name", "rating"}) << QStringList{"ID", "name", "rating"};
        QTest::newRow("twice") << texts({"name", "片名"}) << QStringList();
        QTest::newRow("a nameless column") << texts({"name", ""}) << QStringList();
        QTest::newRow("no catalog column") << texts({"a", "b"}) << QStringList();
        QTest::newRow("rowid") << texts({"name", "RowId"}) << QStringList();
        QTest::newRow("oid") << texts({"OID", "name"}) << QStringList();
        QTest::newRow("_rowid_") << texts({"name", "_rowid_"}) << QStringList();
    }
    void matchesHeaders()
    {
        QFETCH(CsvRecord, header);
        QFETCH(QStringList, columns);
        const auto matched = MatchCsvHeader(header);
        QCOMPARE(matched.ok(), !columns.isEmpty());
        if (matched)
            QCOMPARE(matched.value().columns, columns);
    }

    // The columns an import would add: neither the seven nor one mov has.
    void namesTheColumnsItWouldAdd()
    {
        // The second argument lists the table's current columns. Header names matching none of
        // them, in any case ("Rating" matches rating), come back as added in header order; the
        // misspelled "tpye" is one of them.
        const auto matched = MatchCsvHeader(texts({"name", "tpye", "ID", "Rating", "片名2"}),
                                            {"type", "ul", "name", "man", "page", "date", "note", "rating"});
        QVERIFY(matched.ok());
        QCOMPARE(matched.value().added, (QStringList{"tpye", "ID", "片名2"}));
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(CsvTest)
#include "tst_csv.moc"
