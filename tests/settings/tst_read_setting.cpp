// ReadSetting on real files: what comes back from given bytes, and what comes
// back from what WriteSetting wrote.

#include "settings/Settings.h"
#include "tests/settings/SettingsFixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace selvaro;
using namespace selvaro::test;

class ReadSettingTest : public QObject
{
    Q_OBJECT

private slots:
    void readsValue_data();
    void readsValue();
    void missingFileReadsEmpty();
    void unreadableFileReadsEmpty();
    void readsBackWhatWasWritten_data();
    void readsBackWhatWasWritten();
};

namespace {

const QString Section = QString::fromUtf8("设置");

} // namespace

void ReadSettingTest::readsValue_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray head = Bytes("[" GBK_SHEZHI "]\r\n");

    QTest::newRow("plain value") << head + Bytes("imagenetpath=\\\\" GBK_FUWUQI "\\" GBK_TUPIAN "\r\n") << Section
                                 << "imagenetpath" << QString::fromUtf8("\\\\服务器\\图片");
    QTest::newRow("spaces and tabs around key and value")
        << head + Bytes(" \tk \t=  \t a b \t \r\n") << Section << "k" << "a b";
    QTest::newRow("double quotes removed") << head + Bytes("k=\"a b\"\r\n") << Section << "k" << "a b";
    QTest::newRow("single quotes removed") << head + Bytes("k='a b'\r\n") << Section << "k" << "a b";
    QTest::newRow("only one pair of quotes removed") << head + Bytes("k=\"\"a\"\"\r\n") << Section << "k" << "\"a\"";
    QTest::newRow("spaces inside quotes trimmed") << head + Bytes("k=\"  a  \"\r\n") << Section << "k" << "a";
    QTest::newRow("unmatched quotes kept") << head + Bytes("k=\"a'\r\n") << Section << "k" << "\"a'";
    QTest::newRow("lone quote kept") << head + Bytes("k=\"\r\n") << Section << "k" << "\"";
    QTest::newRow("empty value") << head + Bytes("k=\r\n") << Section << "k" << "";
    QTest::newRow("value holds = ; and #") << head + Bytes("k=a=b ; c # d\r\n") << Section << "k" << "a=b ; c # d";
    QTest::newRow("value ends at a NUL") << head + Bytes("k=ab\0cd\r\n") << Section << "k" << "ab";
    QTest::newRow("euro sign and Chinese") << head + Bytes("k=" GBK_ZHONG GBK_EURO "\r\n") << Section << "k"
                                           << QString::fromUtf8("中€");
    QTest::newRow("LF file") << Bytes("[a]\nk=1\n[" GBK_SHEZHI "]\nk=2\n") << Section << "k" << "2";
    QTest::newRow("CR file") << Bytes("[a]\rk=1\r[" GBK_SHEZHI "]\rk=2\r") << Section << "k" << "2";
    QTest::newRow("last line without line break") << head + Bytes("k=2") << Section << "k" << "2";
    QTest::newRow("ASCII case ignored") << Bytes("[NeT]\r\nPoRt=80\r\n") << "net" << "PORT" << "80";
    QTest::newRow("section name trimmed, text after bracket ignored")
        << Bytes("[\t" GBK_SHEZHI " ] ; main\r\nk=1\r\n") << Section << "k" << "1";
    QTest::newRow("trail byte 5D: section 乚") << Bytes("[" GBK_YI "x]\r\nk=1\r\n[" GBK_YI "]\r\nk=2\r\n")
                                             << QString::fromUtf8("乚") << "k" << "2";
    QTest::newRow("trail byte 5D: section 乚x") << Bytes("[" GBK_YI "]\r\nk=2\r\n[" GBK_YI "x]\r\nk=1\r\n")
                                              << QString::fromUtf8("乚x") << "k" << "1";
    QTest::newRow("trail bytes not folded: 乤 is not 丄") << head + Bytes(GBK_SHANG "=1\r\n") << Section
                                                        << QString::fromUtf8("乤") << "";
    QTest::newRow("trail bytes not folded: 丄 found past 乤") << head + Bytes(GBK_JIA "=1\r\n" GBK_SHANG "=2\r\n")
                                                           << Section << QString::fromUtf8("丄") << "2";
    QTest::newRow("first of duplicate sections only")
        << Bytes("[" GBK_SHEZHI "]\r\na=1\r\n[" GBK_SHEZHI "]\r\nk=2\r\n") << Section << "k" << "";
    QTest::newRow("first of duplicate keys") << head + Bytes("k=1\r\nK=2\r\n") << Section << "k" << "1";
    QTest::newRow("comment is no key") << head + Bytes("  ; k=1\r\n") << Section << "k" << "";
    QTest::newRow("# starts a key name") << head + Bytes("#k=1\r\n") << Section << "#k" << "1";
    QTest::newRow("key before the first section belongs to none")
        << Bytes("k=1\r\n[" GBK_SHEZHI "]\r\n") << Section << "k" << "";
    QTest::newRow("key of another section") << Bytes("[a]\r\nk=1\r\n[" GBK_SHEZHI "]\r\nx=1\r\n") << Section << "k"
                                            << "";
    QTest::newRow("missing section") << Bytes("[a]\r\nk=1\r\n") << Section << "k" << "";
    QTest::newRow("missing key") << head + Bytes("x=1\r\n") << Section << "k" << "";
    QTest::newRow("empty file") << Bytes("") << Section << "k" << "";
    // An editor saved the file with a UTF-8 byte-order mark: over GBK bytes
    // the mark is only skipped; over UTF-8 the file is read as UTF-8.
    QTest::newRow("byte-order mark before a GBK section")
        << Bytes(UTF8_BOM "[" GBK_SHEZHI "]\r\nimagenetpath=\\\\" GBK_FUWUQI "\r\n") << Section << "imagenetpath"
        << QString::fromUtf8("\\\\服务器");
    QTest::newRow("UTF-8 file with byte-order mark")
        << Bytes(UTF8_BOM "[" UTF8_SHEZHI "]\r\nimagenetpath=\\\\" UTF8_FUWUQI "\r\n") << Section << "imagenetpath"
        << QString::fromUtf8("\\\\服务器");
    QTest::newRow("UTF-8 file: 乚 ends with no bracket byte")
        << Bytes(UTF8_BOM "[" UTF8_YI "]\nk=1\n") << QString::fromUtf8("乚") << "k" << "1";
    QTest::newRow("UTF-8 file: Chinese across byte 127 left out whole")
        << QByteArray(UTF8_BOM "[" UTF8_SHEZHI "]\nk=") + QByteArray(125, 'a') + UTF8_YI "\n" << Section << "k"
        << QString(125, u'a');
    QTest::newRow("byte-order mark alone") << Bytes(UTF8_BOM) << Section << "k" << "";
    // Saved as "Unicode" by Windows' editor.
    QTest::newRow("UTF-16LE file") << Utf16(QStringLiteral("[设置]\r\nimagenetpath=\\\\服务器\r\n"), true) << Section
                                   << "imagenetpath" << QString::fromUtf8("\\\\服务器");
    QTest::newRow("UTF-16BE file") << Utf16(QStringLiteral("[a]\nk=1\n[设置]\nk=2\n"), false) << Section << "k"
                                   << "2";

    const QByteArray a127(127, 'a');
    QTest::newRow("127 ASCII bytes whole") << head + "k=" + a127 + "\r\n" << Section << "k" << QString::fromLatin1(a127);
    QTest::newRow("128 ASCII bytes cut to 127") << head + "k=" + a127 + "b\r\n" << Section << "k" << QString::fromLatin1(a127);
    QTest::newRow("Chinese ending on byte 127 kept")
        << head + "k=" + QByteArray(125, 'a') + GBK_ZHONG "\r\n" << Section << "k"
        << QString(125, u'a') + QString::fromUtf8("中");
    QTest::newRow("Chinese across byte 127 left out whole")
        << head + "k=" + QByteArray(126, 'a') + GBK_ZHONG "\r\n" << Section << "k" << QString(126, u'a');
    QTest::newRow("64 Chinese cut to 63") << head + "k=" + Bytes(GBK_ZHONG).repeated(64) + "\r\n" << Section << "k"
                                          << QString(63, QChar(0x4E2D));
    QTest::newRow("spaces before the cut trimmed")
        << head + "k=" + QByteArray(120, 'a') + QByteArray(10, ' ') + "b\r\n" << Section << "k"
        << QString(120, u'a');
    QTest::newRow("quotes removed before the cut")
        << head + "k=\"" + a127 + "\"\r\n" << Section << "k" << QString::fromLatin1(a127);
}

void ReadSettingTest::readsValue()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(SettingsFileName);
    QVERIFY(WriteBytes(path, file));

    QCOMPARE(ReadSetting(path, section, key), expected);
    QCOMPARE(ReadBytes(path), file);
}

void ReadSettingTest::missingFileReadsEmpty()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(SettingsFileName);

    QCOMPARE(ReadSetting(path, QString::fromUtf8(SettingsSection), PictureFolderKey), QString());
    QVERIFY(!QFile::exists(path));
}

void ReadSettingTest::unreadableFileReadsEmpty()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadOther | QFile::ExeOther));
    const QString path = folder.filePath(SettingsFileName);
    QVERIFY(WriteBytes(path, Bytes("[" GBK_SHEZHI "]\r\nimagenetpath=a\r\n")));
    QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));

    ActAsOrdinaryUser ordinary;
    if (!ordinary.ok())
        QSKIP("cannot drop root rights here");
    QCOMPARE(ReadSetting(path, QString::fromUtf8(SettingsSection), PictureFolderKey), QString());
}

void ReadSettingTest::readsBackWhatWasWritten_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("network folder") << QString::fromUtf8("\\\\服务器\\电影 2024") << QString::fromUtf8("\\\\服务器\\电影 2024");
    QTest::newRow("euro sign") << QString::fromUtf8("价格€") << QString::fromUtf8("价格€");
    QTest::newRow("surrounding spaces dropped") << "  a b  " << "a b";
    QTest::newRow("128 ASCII read back as 127") << QString(128, u'p') << QString(127, u'p');
    QTest::newRow("200 ASCII read back as 127") << QString(200, u'p') << QString(127, u'p');
    QTest::newRow("100 Chinese read back as 63") << QString(100, QChar(0x4E2D)) << QString(63, QChar(0x4E2D));
    QTest::newRow("empty") << QString() << QString();
}

void ReadSettingTest::readsBackWhatWasWritten()
{
    QFETCH(QString, written);
    QFETCH(QString, readBack);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(SettingsFileName);
    const QString section = QString::fromUtf8(SettingsSection);

    QVERIFY(WriteSetting(path, section, MovieFolderKey, written).ok());
    QCOMPARE(ReadSetting(path, section, MovieFolderKey), readBack);
}

QTEST_GUILESS_MAIN(ReadSettingTest)
#include "tst_read_setting.moc"
