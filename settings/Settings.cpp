#include "settings/Settings.h"

#include "settings/ProfileEditor.h"
#include "settings/ProfileEncoding.h"
#include "settings/ProfileFileAccess.h"
#include "settings/ProfileLines.h"
#include "settings/ProfileLookup.h"
#include "settings/ProfileValue.h"
#include "files/RegularFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace selvaro {

namespace {

// The media server reads a value into a buffer of 128 bytes, its last one
// the terminating NUL.
constexpr qsizetype ReadValueBytes = 127;
// A value is written from a work text of 128 characters.
constexpr qsizetype WrittenValueCharacters = 128;

// The part of `value` that is written: up to an embedded NUL, at most 128
// characters, never half of a surrogate pair.
QStringView writtenPart(QStringView value)
{
    if (const qsizetype nul = value.indexOf(QChar(u'\0')); nul >= 0)
        value.truncate(nul);
    if (value.size() > WrittenValueCharacters) {
        qsizetype size = WrittenValueCharacters;
        if (value[size - 1].isHighSurrogate() && value[size].isLowSurrogate())
            --size;
        value.truncate(size);
    }
    return value;
}

// Only spaces, as the reader's buffer was padded with them; the file's own
// blanks around the value are gone already.
QString trimSpaces(QStringView text)
{
    while (!text.isEmpty() && text.front() == u' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text.toString();
}

Failure notWritten(const QString& file, const QString& why, int number)
{
    return Failure{number, QStringLiteral("设置文件“%1”未写入：%2").arg(QDir::toNativeSeparators(file), why)};
}

// Names that the file could not give back as written: empty, padded with
// blanks (the reader trims them), holding a line break, or holding the
// character that ends them. Such a name would break the file's lines or add
// a new entry at every write.
bool isUsableName(QStringView name, QChar terminator)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    if (name.isEmpty() || isBlank(name.front()) || isBlank(name.back()))
        return false;
    if (name.contains(u'\r') || name.contains(u'\n') || name.contains(terminator))
        return false;
    return true;
}

// The file's bytes as the reader and the editor work on them: as they are,
// or, for a UTF-16 file, as UTF-8 behind a byte-order mark.
struct WorkingFile
{
    QByteArray bytes;
    std::optional<Utf16Profile> utf16;
};

Result<WorkingFile> workingCopy(QByteArray raw, const QString& file)
{
    const std::optional<Utf16Profile> utf16 = Utf16ProfileOf(raw);
    if (!utf16)
        return WorkingFile{std::move(raw), std::nullopt};
    Result<QByteArray> converted = Utf16ToWorkingBytes(raw, *utf16);
    if (!converted)
        return notWritten(file, converted.failure().description, converted.failure().number);
    return WorkingFile{std::move(converted).value(), utf16};
}

} // namespace

QString ReadSetting(const QString& file, const QString& section, const QString& key)
{
    const Result<std::optional<QByteArray>> loaded = LoadProfileFile(file);
    if (!loaded || !loaded.value())
        return {};
    const Result<WorkingFile> working = workingCopy(*loaded.value(), file);
    if (!working)
        return {};
    const QByteArray& bytes = working.value().bytes;
    const ProfileEncoding encoding = DetectProfileEncoding(bytes);

    const Result<QByteArray> sectionBytes = EncodeProfileText(section, encoding);
    const Result<QByteArray> keyBytes = EncodeProfileText(key, encoding);
    // A name the file's encoding cannot hold cannot be in the file either.
    if (!sectionBytes || !keyBytes)
        return {};

    const QList<ProfileLine> lines = SplitProfileLines(bytes, encoding);
    const ProfileKeyPlace place = FindProfileKey(lines, sectionBytes.value(), keyBytes.value(), encoding);
    if (!place.keyLine)
        return {};

    const QByteArrayView stored =
        CutToWidth(UnquoteValue(lines[*place.keyLine].value), ReadValueBytes, encoding);
    QString value = DecodeProfileText(stored, encoding);
    if (const qsizetype nul = value.indexOf(QChar(u'\0')); nul >= 0)
        value.truncate(nul);
    return trimSpaces(value);
}

std::optional<Failure> SettingsFileRefused(const QString& file)
{
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return std::nullopt;
    return NotRegularFileFailure(info.st_mode, file, QStringLiteral("设置文件"), QStringLiteral("无法读取"));
}

Status WriteSetting(const QString& file, const QString& section, const QString& key, const QString& value)
{
    if (!isUsableName(section, u']'))
        return notWritten(file, QStringLiteral("节名“%1”不能写入设置文件").arg(section), EINVAL);
    if (!isUsableName(key, u'=') || key.front() == u';' || key.front() == u'[')
        return notWritten(file, QStringLiteral("键名“%1”不能写入设置文件").arg(key), EINVAL);

    const QStringView written = writtenPart(value);
    // A line break would add lines of its own to the media server's file.
    if (written.contains(u'\r') || written.contains(u'\n'))
        return notWritten(file, QStringLiteral("%1 的值含有换行符").arg(key), EINVAL);

    const Result<std::optional<QByteArray>> loaded = LoadProfileFile(file);
    if (!loaded)
        return loaded.failure();
    const Result<WorkingFile> working = workingCopy(loaded.value().value_or(QByteArray()), file);
    if (!working)
        return working.failure();
    const QByteArray& before = working.value().bytes;
    const ProfileEncoding encoding = DetectProfileEncoding(before);

    const Result<QByteArray> sectionBytes = EncodeProfileText(section, encoding);
    if (!sectionBytes)
        return notWritten(file, sectionBytes.failure().description, sectionBytes.failure().number);
    const Result<QByteArray> keyBytes = EncodeProfileText(key, encoding);
    if (!keyBytes)
        return notWritten(file, keyBytes.failure().description, keyBytes.failure().number);
    const Result<QByteArray> valueBytes = EncodeProfileText(written, encoding);
    if (!valueBytes)
        return notWritten(file, valueBytes.failure().description, valueBytes.failure().number);

    const QByteArray after =
        SetProfileKey(before, sectionBytes.value(), keyBytes.value(), valueBytes.value(), encoding);
    if (loaded.value() && after == before)
        return Succeeded(); // already holds the value: leave the file alone
    if (const std::optional<Utf16Profile>& utf16 = working.value().utf16)
        return SaveProfileFile(file, WorkingBytesToUtf16(after, *utf16));
    return SaveProfileFile(file, after);
}

} // namespace selvaro
