// Build-time generator of the pinyin table: reads the Unihan readings that
// Debian's unicode-data ships (Unihan_Readings.txt.bz2) and writes every
// toneless reading of each character, from kMandarin, kHanyuPinyin and
// kXHC1983, as C++ arrays.
//
//     selvaro-pinyin-generator Unihan_Readings.txt.bz2 PinyinData.cpp
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <bzlib.h>

#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {

QByteArray Decompress(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return {};
    int error = BZ_OK;
    BZFILE* bz = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
    QByteArray text;
    char buffer[1 << 16];
    while (error == BZ_OK) {
        const int read = BZ2_bzRead(&error, bz, buffer, sizeof buffer);
        if (error == BZ_OK || error == BZ_STREAM_END)
            text.append(buffer, read);
    }
    const bool ended = error == BZ_STREAM_END;
    BZ2_bzReadClose(&error, bz);
    std::fclose(file);
    return ended ? text : QByteArray();
}

// "zhǒng" → "zhong"; ü (and u with a diaeresis) becomes "v", as typed on
// keyboards, and "u" as well, which many type instead.
QStringList Toneless(const QString& reading)
{
    const QString decomposed = reading.normalized(QString::NormalizationForm_D);
    QString plain;
    bool umlaut = false;
    for (const QChar c : decomposed) {
        if (c.unicode() == 0x0308) {
            if (!plain.isEmpty() && plain.back() == QLatin1Char('u')) {
                plain.back() = QLatin1Char('v');
                umlaut = true;
            }
            continue;
        }
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.unicode() < 'a' || c.unicode() > 'z')
            return {}; // not a plain pinyin syllable
        plain.append(c);
    }
    if (plain.isEmpty())
        return {};
    QStringList forms{plain};
    if (umlaut)
        forms.append(QString(plain).replace(QLatin1Char('v'), QLatin1Char('u')));
    return forms;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s Unihan_Readings.txt.bz2 output.cpp\n", argv[0]);
        return 64;
    }
    const QByteArray text = Decompress(argv[1]);
    if (text.isEmpty()) {
        std::fprintf(stderr, "%s: cannot read %s as bzip2 text\n", argv[0], argv[1]);
        return 1;
    }

    std::map<char32_t, std::set<QString>> readings;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("U+"))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 3)
            continue;
        const QByteArray& field = fields[1];
        if (field != "kMandarin" && field != "kHanyuPinyin" && field != "kXHC1983")
            continue;
        bool ok = false;
        const char32_t codePoint = fields[0].mid(2).toUInt(&ok, 16);
        if (!ok)
            continue;
        for (const QByteArray& entry : fields[2].trimmed().split(' ')) {
            // kHanyuPinyin and kXHC1983 entries are "places:reading,reading".
            const qsizetype colon = entry.indexOf(':');
            const QByteArray list = colon >= 0 ? entry.mid(colon + 1) : entry;
            for (const QByteArray& reading : list.split(','))
                for (const QString& form : Toneless(QString::fromUtf8(reading).toLower()))
                    readings[codePoint].insert(form);
        }
    }
    if (readings.size() < 20000) {
        std::fprintf(stderr, "%s: only %zu characters with readings in %s\n", argv[0], readings.size(), argv[1]);
        return 1;
    }

    // Syllables and reading sets, each stored once.
    std::map<QString, int> syllableIds;
    for (const auto& [codePoint, set] : readings)
        for (const QString& syllable : set)
            syllableIds.emplace(syllable, 0);
    QStringList syllables;
    for (auto& [syllable, id] : syllableIds) {
        id = static_cast<int>(syllables.size());
        syllables.append(syllable);
    }
    std::map<std::vector<int>, int> setIds;
    std::vector<std::vector<int>> sets{{}}; // set 0: no reading
    std::vector<std::pair<char32_t, int>> characters;
    for (const auto& [codePoint, set] : readings) {
        std::vector<int> ids;
        for (const QString& syllable : set)
            ids.push_back(syllableIds[syllable]);
        auto [found, added] = setIds.emplace(ids, static_cast<int>(sets.size()));
        if (added)
            sets.push_back(ids);
        characters.emplace_back(codePoint, found->second);
    }

    QByteArray out;
    out += "// Generated at build time from the Unihan readings of Debian's unicode-data;\n"
           "// do not edit.\n#include \"search/PinyinData.h\"\n\nnamespace selvaro::pinyin::data {\n\n";
    out += "const char* const Syllables[] = {";
    for (qsizetype i = 0; i < syllables.size(); ++i)
        out += (i % 12 == 0 ? "\n    \"" : " \"") + syllables[i].toLatin1() + "\",";
    out += "\n};\nconst int SyllableCount = " + QByteArray::number(syllables.size()) + ";\n\n";
    out += "const unsigned short SetSyllables[] = {";
    std::vector<int> starts;
    int flat = 0;
    for (const auto& set : sets) {
        starts.push_back(flat);
        for (const int id : set) {
            out += (flat % 16 == 0 ? "\n    " : " ") + QByteArray::number(id) + ",";
            ++flat;
        }
    }
    starts.push_back(flat);
    out += "\n    0};\nconst unsigned int SetStarts[] = {";
    for (std::size_t i = 0; i < starts.size(); ++i)
        out += (i % 16 == 0 ? "\n    " : " ") + QByteArray::number(starts[i]) + ",";
    out += "\n};\nconst int SetCount = " + QByteArray::number(qsizetype(sets.size())) + ";\n\n";
    out += "const Character Characters[] = {";
    for (std::size_t i = 0; i < characters.size(); ++i)
        out += (i % 8 == 0 ? "\n    " : " ") + QByteArray("{0x") + QByteArray::number(quint32(characters[i].first), 16) +
               ", " + QByteArray::number(characters[i].second) + "},";
    out += "\n};\nconst int CharacterCount = " + QByteArray::number(qsizetype(characters.size())) + ";\n\n}\n";

    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
