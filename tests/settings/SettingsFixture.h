#pragma once

// Helpers shared by the settings-file tests: raw bytes in and out of real
// files, and the code page 936 bytes of the names the tables use.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

// Code page 936 bytes, kept as separate literals so that a hex escape never
// swallows the letter after it.
#define GBK_SHEZHI "\xC9\xE8\xD6\xC3"     // 设置
#define GBK_ZHONG "\xD6\xD0"              // 中
#define GBK_YI "\x81\x5D"                 // 乚: its trail byte is "]"
#define GBK_SHANG "\x81\x41"              // 丄: trail byte "A"
#define GBK_JIA "\x81\x61"                // 乤: trail byte "a", else as 丄
#define GBK_FUWUQI "\xB7\xFE\xCE\xF1\xC6\xF7" // 服务器
#define GBK_TUPIAN "\xCD\xBC\xC6\xAC"     // 图片
#define GBK_EURO "\x80"                   // €

namespace selvaro::test {

// A byte literal whole, embedded NULs included.
template <qsizetype N>
QByteArray Bytes(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tests run as root in CI, and root ignores file permissions. While this
// lives, a root process acts as "nobody" so that a read-only folder or file
// stops it as it stops the operator. Folders the test makes must be
// reachable by that user (mode 0755 or wider). The group changes too, or
// root's group would decide instead of "others"; and the real ids change,
// since access(2) asks about them. The saved ids stay root: the way back.
class ActAsOrdinaryUser
{
public:
    ActAsOrdinaryUser()
    {
        if (geteuid() == 0) {
            m_groupSwitched = setresgid(NobodyId, NobodyId, 0) == 0;
            m_userSwitched = setresuid(NobodyId, NobodyId, 0) == 0;
        }
        m_ok = geteuid() != 0 && getuid() != 0;
    }
    ~ActAsOrdinaryUser()
    {
        if (m_userSwitched)
            (void)!setresuid(0, 0, 0);
        if (m_groupSwitched)
            (void)!setresgid(0, 0, 0);
    }
    ActAsOrdinaryUser(const ActAsOrdinaryUser&) = delete;
    ActAsOrdinaryUser& operator=(const ActAsOrdinaryUser&) = delete;

    // False when the process stays root, so permissions cannot be tested.
    bool ok() const { return m_ok; }

private:
    static constexpr id_t NobodyId = 65534; // "nobody" and "nogroup"
    bool m_userSwitched = false;
    bool m_groupSwitched = false;
    bool m_ok = false;
};

} // namespace selvaro::test
