// The read width cut at the byte level. Decoding hides a half character at
// the end (Qt drops it), so only the bytes show whether one was cut in two.

#include "settings/ProfileValue.h"
#include "tests/settings/SettingsFixture.h"

#include <QTest>

using namespace selvaro;
using namespace selvaro::test;

// Checks CutToWidth at the byte level. Each row gives an encoded value, a width in bytes and the
// bytes that must remain, and the test compares them as hex. A double-byte character that would
// end past the width is left out whole, never split in two.
class ValueWidthTest : public QObject
{
    Q_OBJECT

private slots:
    void cutsBetweenCharacters_data();
    void cutsBetweenCharacters();
};

void ValueWidthTest::cutsBetweenCharacters_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("kept");

    QTest::newRow("shorter than the width") << Bytes("ab" GBK_ZHONG) << 127 << Bytes("ab" GBK_ZHONG);
    QTest::newRow("ASCII cut at the width") << Bytes("abcdef") << 4 << Bytes("abcd");
    QTest::newRow("double-byte character ends on the width") << Bytes("ab" GBK_ZHONG "c") << 4 << Bytes("ab" GBK_ZHONG);
    QTest::newRow("double-byte character across the width left out")
        << Bytes("abc" GBK_ZHONG) << 4 << Bytes("abc");
    // This character's trail byte falls in the ASCII range, yet it still goes out together with
    // its lead byte.
    QTest::newRow("trail byte that looks like ASCII stays with its lead")
        << Bytes("abc" GBK_JIA "x") << 4 << Bytes("abc");
    QTest::newRow("euro sign is one byte") << Bytes("abc" GBK_EURO GBK_ZHONG) << 4 << Bytes("abc" GBK_EURO);
    QTest::newRow("lone lead byte at the end counts as one")
        << Bytes("abc\xD6") << 4 << Bytes("abc\xD6");
    // 126 ASCII bytes plus a two-byte character make 128 bytes, one past the width of 127, so the
    // character goes.
    QTest::newRow("width 127 with Chinese across it")
        << QByteArray(126, 'a') + GBK_ZHONG << 127 << QByteArray(126, 'a');
}

void ValueWidthTest::cutsBetweenCharacters()
{
    QFETCH(QByteArray, value);
    QFETCH(int, maxBytes);
    QFETCH(QByteArray, kept);

    // Hex with spaces makes a failure show each byte.
    QCOMPARE(CutToWidth(value, maxBytes).toByteArray().toHex(' '), kept.toHex(' '));
}

QTEST_GUILESS_MAIN(ValueWidthTest)
#include "tst_value_width.moc"
