// WriteSetting on real files: the bytes before and after each call.

#include "settings/Settings.h"
#include "tests/settings/SettingsFixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;
using namespace selvaro::test;

// Runs WriteSetting on real files in a temporary folder and compares the whole file byte for byte
// afterwards. The table rows fix where a key is rewritten or added, how sections and keys match,
// which line endings and encoding the new bytes follow, and how the value is cut. Two more tests
// cover a missing file, which is created with the section, and a read-only file that already holds
// the value.
class WriteSettingTest : public QObject
{
    Q_OBJECT

private slots:
    void changesOnlyWhatItMust_data();
    void changesOnlyWhatItMust();
    void createsMissingFile_data();
    void createsMissingFile();
    void leavesFileAloneWhenValueIsAlreadyThere();
};

namespace {

// As a QString, the section is encoded to suit each file, hence GBK_SHEZHI or UTF8_SHEZHI in the
// expected bytes.
const QString Section = QString::fromUtf8("设置");

} // namespace

void WriteSettingTest::changesOnlyWhatItMust_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QString imagePath = QString::fromUtf8("\\\\服务器\\图片");

    // The key matches regardless of case and keeps the file's spelling ImageNetPath, but the
    // spaces around '=' and the old value go; every other line stays byte for byte.
    QTest::newRow("existing key rewritten in place, spelling and neighbours kept")
        << Bytes("; media server\r\n[" GBK_SHEZHI "]\r\nImageNetPath = old \r\nmovesnetpath=m\r\n\r\n[net]\r\nport=80\r\n")
        << Section << "imagenetpath" << imagePath
        << Bytes("; media server\r\n[" GBK_SHEZHI "]\r\nImageNetPath=\\\\" GBK_FUWUQI "\\" GBK_TUPIAN
                 "\r\nmovesnetpath=m\r\n\r\n[net]\r\nport=80\r\n");
    QTest::newRow("indented key line becomes key=value")
        << Bytes("[" GBK_SHEZHI "]\r\n  \timagenetpath\t=\told\t \r\nx=1\r\n") << Section << "imagenetpath" << "new"
        << Bytes("[" GBK_SHEZHI "]\r\nimagenetpath=new\r\nx=1\r\n");
    // Neither a line without '=' nor a comment is a key, so the new key goes right below
    // imagenetpath.
    QTest::newRow("new key after the last key, before comments and blank lines")
        << Bytes("[" GBK_SHEZHI "]\r\nimagenetpath=a\r\nloose text\r\n; note\r\n\r\n[net]\r\nport=80\r\n") << Section
        << "movesnetpath" << "b"
        << Bytes("[" GBK_SHEZHI "]\r\nimagenetpath=a\r\nmovesnetpath=b\r\nloose text\r\n; note\r\n\r\n[net]\r\nport=80\r\n");
    // With no key in the section, the new line goes directly under the heading.
    QTest::newRow("new key in a section with no keys goes under its heading")
        << Bytes("[" GBK_SHEZHI "]\r\n; none yet\r\n[net]\r\nport=80\r\n") << Section << "movesnetpath" << "b"
        << Bytes("[" GBK_SHEZHI "]\r\nmovesnetpath=b\r\n; none yet\r\n[net]\r\nport=80\r\n");
    // The missing break is supplied before the new key, yet the file still ends without one.
    QTest::newRow("new key after a last line without line break")
        << Bytes("[" GBK_SHEZHI "]\r\nimagenetpath=a") << Section << "movesnetpath" << "b"
        << Bytes("[" GBK_SHEZHI "]\r\nimagenetpath=a\r\nmovesnetpath=b");
    QTest::newRow("new section at the end")
        << Bytes("[net]\r\nport=80\r\n") << Section << "imagenetpath" << "a"
        << Bytes("[net]\r\nport=80\r\n[" GBK_SHEZHI "]\r\nimagenetpath=a\r\n");
    QTest::newRow("new section after a last line without line break")
        << Bytes("[net]\r\nport=80") << Section << "imagenetpath" << "a"
        << Bytes("[net]\r\nport=80\r\n[" GBK_SHEZHI "]\r\nimagenetpath=a\r\n");
    QTest::newRow("empty file gets the section") << Bytes("") << Section << "imagenetpath" << "a"
                                                 << Bytes("[" GBK_SHEZHI "]\r\nimagenetpath=a\r\n");
    // New lines take the ending the file already uses: here LF, and CR in the CR rows below.
    QTest::newRow("LF file: rewrite") << Bytes("[" GBK_SHEZHI "]\nimagenetpath=a\nmovesnetpath=b\n") << Section
                                      << "imagenetpath" << "c"
                                      << Bytes("[" GBK_SHEZHI "]\nimagenetpath=c\nmovesnetpath=b\n");
    QTest::newRow("LF file: new key") << Bytes("[" GBK_SHEZHI "]\nimagenetpath=a\n\n[net]\n") << Section
                                      << "movesnetpath" << "b"
                                      << Bytes("[" GBK_SHEZHI "]\nimagenetpath=a\nmovesnetpath=b\n\n[net]\n");
    QTest::newRow("LF file: new section without final line break")
        << Bytes("[net]\nport=80") << Section << "imagenetpath" << "a"
        << Bytes("[net]\nport=80\n[" GBK_SHEZHI "]\nimagenetpath=a\n");
    QTest::newRow("CR file: new key") << Bytes("[" GBK_SHEZHI "]\rimagenetpath=a\r[net]\r") << Section
                                      << "movesnetpath" << "b"
                                      << Bytes("[" GBK_SHEZHI "]\rimagenetpath=a\rmovesnetpath=b\r[net]\r");
    QTest::newRow("CR file: new section") << Bytes("[net]\rport=80\r") << Section << "imagenetpath" << "a"
                                          << Bytes("[net]\rport=80\r[" GBK_SHEZHI "]\rimagenetpath=a\r");
    // The rewritten line keeps its LF while its neighbours keep CRLF and CR.
    QTest::newRow("mixed endings: rewritten line keeps its own")
        << Bytes("[" GBK_SHEZHI "]\r\nimagenetpath=a\nmovesnetpath=b\r") << Section << "imagenetpath" << "c"
        << Bytes("[" GBK_SHEZHI "]\r\nimagenetpath=c\nmovesnetpath=b\r");
    // Only ASCII case is folded; the file's spellings Net and Port stay.
    QTest::newRow("section and key match without regard to ASCII case")
        << Bytes("[Net]\r\nPort=80\r\n") << "NET" << "pORT" << "81" << Bytes("[Net]\r\nPort=81\r\n");
    // Blanks inside the brackets are trimmed for matching; the heading, including the text after
    // ']', stays as it was.
    QTest::newRow("section name trimmed, text after the bracket ignored")
        << Bytes("[ " GBK_SHEZHI "\t] main\r\nimagenetpath=a\r\n") << Section << "imagenetpath" << "b"
        << Bytes("[ " GBK_SHEZHI "\t] main\r\nimagenetpath=b\r\n");
    // GBK_YI is a double-byte character whose second byte is 5D, the code of ']'. It is read as
    // one character, so the first heading is 乚x and takes the new value.
    QTest::newRow("trail byte 5D is no closing bracket")
        << Bytes("[" GBK_YI "x]\r\nk=1\r\n[" GBK_YI "]\r\nk=1\r\n") << QString::fromUtf8("乚x") << "k" << "2"
        << Bytes("[" GBK_YI "x]\r\nk=2\r\n[" GBK_YI "]\r\nk=1\r\n");
    QTest::newRow("section name ending in a 5D trail byte")
        << Bytes("[" GBK_YI "x]\r\nk=1\r\n[" GBK_YI "]\r\nk=1\r\n") << QString::fromUtf8("乚") << "k" << "2"
        << Bytes("[" GBK_YI "x]\r\nk=1\r\n[" GBK_YI "]\r\nk=2\r\n");
    // By the expected bytes, 乤 is written as GBK_JIA and finds no match in the GBK_SHANG line, so
    // a new line is added.
    QTest::newRow("trail bytes are not folded: key")
        << Bytes("[" GBK_SHEZHI "]\r\n" GBK_SHANG "=1\r\n") << Section << QString::fromUtf8("乤") << "2"
        << Bytes("[" GBK_SHEZHI "]\r\n" GBK_SHANG "=1\r\n" GBK_JIA "=2\r\n");
    QTest::newRow("trail bytes are not folded: section")
        << Bytes("[" GBK_JIA "]\r\nk=1\r\n") << QString::fromUtf8("丄") << "k" << "2"
        << Bytes("[" GBK_JIA "]\r\nk=1\r\n[" GBK_SHANG "]\r\nk=2\r\n");
    QTest::newRow("double-byte key matched exactly")
        << Bytes("[" GBK_SHEZHI "]\r\n" GBK_SHANG "=1\r\n" GBK_JIA "=1\r\n") << Section << QString::fromUtf8("乤")
        << "2" << Bytes("[" GBK_SHEZHI "]\r\n" GBK_SHANG "=1\r\n" GBK_JIA "=2\r\n");
    // Only the first section with the name is searched, so the key is added there although the
    // second section holds it.
    QTest::newRow("first of duplicate sections")
        << Bytes("[" GBK_SHEZHI "]\r\na=1\r\n[" GBK_SHEZHI "]\r\nk=old\r\n") << Section << "k" << "new"
        << Bytes("[" GBK_SHEZHI "]\r\na=1\r\nk=new\r\n[" GBK_SHEZHI "]\r\nk=old\r\n");
    // K equals k under case folding; only the first of the two is rewritten.
    QTest::newRow("first of duplicate keys")
        << Bytes("[" GBK_SHEZHI "]\r\nk=1\r\nK=2\r\n") << Section << "k" << "3"
        << Bytes("[" GBK_SHEZHI "]\r\nk=3\r\nK=2\r\n");
    QTest::newRow("same key in another section untouched")
        << Bytes("[net]\r\nk=1\r\n[" GBK_SHEZHI "]\r\n") << Section << "k" << "2"
        << Bytes("[net]\r\nk=1\r\n[" GBK_SHEZHI "]\r\nk=2\r\n");
    // A key above every heading is outside the section, so the key is added at the section's end.
    QTest::newRow("key before the first section belongs to none")
        << Bytes("k=1\r\n[" GBK_SHEZHI "]\r\nx=1\r\n") << Section << "k" << "2"
        << Bytes("k=1\r\n[" GBK_SHEZHI "]\r\nx=1\r\nk=2\r\n");
    // Lines starting with ';' or '#', even indented ones, are comments, not the key.
    QTest::newRow("commented-out key is not the key")
        << Bytes("[" GBK_SHEZHI "]\r\n  ;k=1\r\n#k=1\r\n") << Section << "k" << "2"
        << Bytes("[" GBK_SHEZHI "]\r\n  ;k=1\r\n#k=1\r\nk=2\r\n");
    // The old value is not parsed for quotes or inline comments: everything after '=' is replaced,
    // and the new value is written as given.
    QTest::newRow("quoted value with a semicolon replaced whole")
        << Bytes("[" GBK_SHEZHI "]\r\nk=\"old\" ; still the value\r\n") << Section << "k" << "'new'"
        << Bytes("[" GBK_SHEZHI "]\r\nk='new'\r\n");
    // The byte-order mark an editor put first stays first, the section
    // behind it is found, and the file keeps its encoding.
    QTest::newRow("byte-order mark before a GBK section: key rewritten")
        << Bytes(UTF8_BOM "[" GBK_SHEZHI "]\r\nimagenetpath=old\r\nmovesnetpath=m\r\n") << Section << "imagenetpath"
        << imagePath
        << Bytes(UTF8_BOM "[" GBK_SHEZHI "]\r\nimagenetpath=\\\\" GBK_FUWUQI "\\" GBK_TUPIAN "\r\nmovesnetpath=m\r\n");
    QTest::newRow("byte-order mark before a GBK section: key added")
        << Bytes(UTF8_BOM "[" GBK_SHEZHI "]\r\nimagenetpath=a\r\n") << Section << "movesnetpath" << "b"
        << Bytes(UTF8_BOM "[" GBK_SHEZHI "]\r\nimagenetpath=a\r\nmovesnetpath=b\r\n");
    // Here UTF-8 text follows the mark, and the value is written in UTF-8, unlike the rows above
    // where GBK bytes follow it.
    QTest::newRow("UTF-8 file: value written in UTF-8")
        << Bytes(UTF8_BOM "[" UTF8_SHEZHI "]\r\nimagenetpath=old\r\n[net]\r\nport=80\r\n") << Section
        << "imagenetpath" << QString::fromUtf8("\\\\服务器")
        << Bytes(UTF8_BOM "[" UTF8_SHEZHI "]\r\nimagenetpath=\\\\" UTF8_FUWUQI "\r\n[net]\r\nport=80\r\n");
    QTest::newRow("UTF-8 file: new section in UTF-8")
        << Bytes(UTF8_BOM "[net]\nport=80\n") << Section << "imagenetpath" << QString::fromUtf8("服务器")
        << Bytes(UTF8_BOM "[net]\nport=80\n[" UTF8_SHEZHI "]\nimagenetpath=" UTF8_FUWUQI "\n");
    // The row names pair Utf16's second argument true with little-endian and false with
    // big-endian; each file is rewritten in its own form.
    QTest::newRow("UTF-16LE file stays UTF-16LE")
        << Utf16(QStringLiteral("[设置]\r\nimagenetpath=old\r\n[net]\r\nport=80\r\n"), true) << Section << "imagenetpath"
        << imagePath << Utf16(QStringLiteral("[设置]\r\nimagenetpath=\\\\服务器\\图片\r\n[net]\r\nport=80\r\n"), true);
    QTest::newRow("UTF-16BE file: key added")
        << Utf16(QStringLiteral("[设置]\nimagenetpath=a\n"), false) << Section << "movesnetpath" << "b"
        << Utf16(QStringLiteral("[设置]\nimagenetpath=a\nmovesnetpath=b\n"), false);
    // A file holding only the mark is taken as UTF-8 and gets the section in UTF-8 with CRLF.
    QTest::newRow("byte-order mark alone") << Bytes(UTF8_BOM) << Section << "k" << "a"
                                           << Bytes(UTF8_BOM "[" UTF8_SHEZHI "]\r\nk=a\r\n");
    QTest::newRow("empty value") << Bytes("[" GBK_SHEZHI "]\r\nk=1\r\n") << Section << "k" << ""
                                 << Bytes("[" GBK_SHEZHI "]\r\nk=\r\n");
    QTest::newRow("surrounding spaces of the value written as given")
        << Bytes("[" GBK_SHEZHI "]\r\nk=1\r\n") << Section << "k" << "  a  "
        << Bytes("[" GBK_SHEZHI "]\r\nk=  a  \r\n");
    // Without a mark the file is written in code page 936, where the euro sign takes one byte.
    QTest::newRow("euro sign and Chinese in code page 936")
        << Bytes("") << Section << "k" << QString::fromUtf8("中€")
        << Bytes("[" GBK_SHEZHI "]\r\nk=" GBK_ZHONG GBK_EURO "\r\n");
    QTest::newRow("200 characters cut to 128")
        << Bytes("[" GBK_SHEZHI "]\r\nk=1\r\n") << Section << "k" << QString(200, u'x')
        << QByteArray("[" GBK_SHEZHI "]\r\nk=") + QByteArray(128, 'x') + "\r\n";
    // 128 Chinese characters, 256 bytes, are kept whole, so together with the row above the limit
    // is 128 characters, not bytes.
    QTest::newRow("128 Chinese characters written whole")
        << Bytes("") << Section << "k" << QString(128, QChar(0x4E2D))
        << QByteArray("[" GBK_SHEZHI "]\r\nk=") + Bytes(GBK_ZHONG).repeated(128) + "\r\n";
    // 127 x plus a surrogate pair is 129 UTF-16 units; the pair would straddle the limit and is
    // dropped whole.
    QTest::newRow("surrogate pair across character 128 left out whole")
        << Bytes("") << Section << "k" << QString(127, u'x') + QString::fromUtf8("😀")
        << QByteArray("[" GBK_SHEZHI "]\r\nk=") + QByteArray(127, 'x') + "\r\n";
    // The value ends at its first NUL, so cd never reaches the file.
    QTest::newRow("value ends at an embedded NUL")
        << Bytes("") << Section << "k" << QString::fromUtf8("ab\0cd", 5)
        << Bytes("[" GBK_SHEZHI "]\r\nk=ab\r\n");
    // The cut at 128 characters comes before the line break, so no second key line is written.
    QTest::newRow("line break past the 128th character is cut away")
        << Bytes("") << Section << "k" << QString(128, u'x') + "\r\ninjected=1"
        << QByteArray("[" GBK_SHEZHI "]\r\nk=") + QByteArray(128, 'x') + "\r\n";
}

void WriteSettingTest::changesOnlyWhatItMust()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(SettingsFileName);
    QVERIFY(WriteBytes(path, before));

    const Status written = WriteSetting(path, section, key, value);
    // failure() is read only when the status is not ok.
    QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.failure().description));
    QCOMPARE(ReadBytes(path).toHex(' '), after.toHex(' '));
}

void WriteSettingTest::createsMissingFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // A new file gets the section heading in code page 936 and CRLF endings.
    QTest::newRow("picture folder") << PictureFolderKey << QString::fromUtf8("\\\\服务器\\图片")
                                    << Bytes("[" GBK_SHEZHI "]\r\nimagenetpath=\\\\" GBK_FUWUQI "\\" GBK_TUPIAN "\r\n");
    QTest::newRow("empty value") << MovieFolderKey << QString() << Bytes("[" GBK_SHEZHI "]\r\nmovesnetpath=\r\n");
}

void WriteSettingTest::createsMissingFile()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(SettingsFileName);

    QVERIFY(WriteSetting(path, QString::fromUtf8(SettingsSection), key, value).ok());
    QCOMPARE(ReadBytes(path).toHex(' '), after.toHex(' '));
}

void WriteSettingTest::leavesFileAloneWhenValueIsAlreadyThere()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // QTemporaryDir gives only its owner access. Others get read and search rights so they can
    // reach the file as nobody, but no write right, so nothing can be created in the folder.
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadOther | QFile::ExeOther));
    const QString path = folder.filePath(SettingsFileName);
    const QByteArray before = Bytes("[" GBK_SHEZHI "]\r\nimagenetpath=a\r\n");
    QVERIFY(WriteBytes(path, before));
    // The file is read-only for everyone, so any write to it would fail.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    // Nothing to change, so even a read-only file is no obstacle.
    ActAsOrdinaryUser ordinary;
    // ok() is false only when the process stays root; a run as an ordinary user goes on.
    if (!ordinary.ok())
        QSKIP("cannot drop root rights here");
    // Writing the value the file already holds must succeed and leave the file untouched.
    const Status written = WriteSetting(path, QString::fromUtf8(SettingsSection), PictureFolderKey, "a");
    QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.failure().description));
    QCOMPARE(ReadBytes(path), before);
}

QTEST_GUILESS_MAIN(WriteSettingTest)
#include "tst_write_setting.moc"
