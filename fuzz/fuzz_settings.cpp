// The settings file as any editor may have left it: every key is read, then
// one setting is written, and the file must change only where that setting
// stands (the media server owns every other byte).
#include "fuzz/FuzzSupport.h"

#include "settings/ProfileEncoding.h"
#include "settings/ProfileLines.h"
#include "settings/ProfileLookup.h"
#include "settings/Settings.h"

#include <QList>
#include <QPair>

using namespace selvaro;
using namespace selvaro::fuzz;

namespace {

// The file's bytes as the reader works on them (UTF-16 turned into UTF-8).
std::optional<QByteArray> workingBytes(const QByteArray& raw)
{
    const std::optional<Utf16Profile> utf16 = Utf16ProfileOf(raw);
    if (!utf16)
        return raw;
    Result<QByteArray> converted = Utf16ToWorkingBytes(raw, *utf16);
    if (!converted)
        return std::nullopt;
    return std::move(converted).value();
}

struct KeyName
{
    QString section;
    QString key;
};

// Every key under a section, by name as the file spells it.
QList<KeyName> keysOf(const QByteArray& bytes, ProfileEncoding encoding)
{
    QList<KeyName> keys;
    QString section;
    bool inSection = false;
    for (const ProfileLine& line : SplitProfileLines(bytes, encoding)) {
        if (line.kind == ProfileLine::Kind::Section) {
            section = DecodeProfileText(line.name, encoding);
            inSection = true;
        } else if (line.kind == ProfileLine::Kind::Key && inSection && keys.size() < 64) {
            keys.append({section, DecodeProfileText(line.name, encoding)});
        }
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    StartQt();
    // The first byte chooses the setting written: the folder settings, or the
    // first key the file holds.
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    const QByteArray raw(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), qsizetype(size > 0 ? size - 1 : 0));
    const QString file = WriteScratchFile(QStringLiteral("mediaserver.ini"), raw);

    const std::optional<QByteArray> before = workingBytes(raw);
    const ProfileEncoding encoding = before ? DetectProfileEncoding(*before) : ProfileEncoding::CodePage936;
    const QList<KeyName> keys = before ? keysOf(*before, encoding) : QList<KeyName>{};
    QStringList valuesBefore;
    for (const KeyName& name : keys)
        valuesBefore.append(ReadSetting(file, name.section, name.key));

    KeyName written{QString::fromUtf8(SettingsSection), QString::fromLatin1(PictureFolderKey)};
    if ((choice & 1) && !keys.isEmpty())
        written = keys.first();
    const QString value = (choice & 2) ? QStringLiteral("\\\\srv\\图片") : QStringLiteral("/srv/pics");
    const Status status = WriteSetting(file, written.section, written.key, value);

    const QByteArray rawAfter = ReadScratchFile(file);
    if (!status) {
        if (rawAfter != raw)
            Fail("a refused write changed the file");
        return 0;
    }
    if (ReadSetting(file, written.section, written.key) != value)
        Fail("the written value does not read back", written.section + QLatin1Char('/') + written.key);

    // Every other key reads as before.
    const std::optional<QByteArray> after = workingBytes(rawAfter);
    if (!after)
        Fail("the written file is no longer readable");
    const Result<QByteArray> writtenSection = EncodeProfileText(written.section, encoding);
    const Result<QByteArray> writtenKey = EncodeProfileText(written.key, encoding);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Result<QByteArray> section = EncodeProfileText(keys[i].section, encoding);
        const Result<QByteArray> key = EncodeProfileText(keys[i].key, encoding);
        const bool same = section && key && writtenSection && writtenKey
                          && SameProfileName(section.value(), writtenSection.value(), encoding)
                          && SameProfileName(key.value(), writtenKey.value(), encoding);
        if (!same && ReadSetting(file, keys[i].section, keys[i].key) != valuesBefore[i])
            Fail("another key changed", keys[i].section + QLatin1Char('/') + keys[i].key);
    }

    // Bytewise: what changed lies inside the written key's line, or is only
    // added.
    if (!before)
        return 0;
    const QByteArray& old = *before;
    const QByteArray& now = *after;
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix
           && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const qsizetype changedEnd = old.size() - suffix;
    if (changedEnd <= prefix)
        return 0; // only added
    const QList<ProfileLine> lines = SplitProfileLines(old, encoding);
    const ProfileKeyPlace place = FindProfileKey(lines, writtenSection.value(), writtenKey.value(), encoding);
    if (!place.keyLine)
        Fail("bytes changed although the key was new");
    const ProfileLine& line = lines[*place.keyLine];
    if (prefix < line.begin || changedEnd > line.contentEnd)
        Fail("bytes outside the written line changed");
    return 0;
}
