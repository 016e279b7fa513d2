#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// The Access files in fixtures/ (see its README) and what each must read as.
namespace selvaro::test {

inline QString accessFixture(const QString& name)
{
    return QStringLiteral(SELVARO_ACCESS_FIXTURES "/") + name;
}

// Unpacks fixtures/NAME.xz into `folder`; returns the unpacked path, or an
// empty string when xz failed.
inline QString unpackedFixture(const QString& name, const QString& folder)
{
    QProcess xz;
    xz.setStandardOutputFile(QDir(folder).filePath(name));
    xz.start(QStringLiteral("xz"), {QStringLiteral("-dc"), QStringLiteral("--"), accessFixture(name + QStringLiteral(".xz"))});
    if (!xz.waitForFinished(-1) || xz.exitStatus() != QProcess::NormalExit || xz.exitCode() != 0)
        return {};
    return QDir(folder).filePath(name);
}

inline QJsonObject expectedJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace selvaro::test
