/*
 * Orders strings by a Chinese (China) collator and breaks its ties by Unicode code point, giving
 * sort a strict order that is the same on every run.
 */
#include "catalog/TypeOrder.h"

#include <QLocale>

#include <algorithm>

namespace selvaro {

namespace {

bool codePointLess(const QString& left, const QString& right)
{
    // QString's own order compares UTF-16 units, which puts characters beyond
    // U+FFFF before U+E000..U+FFFF.
    const QList<uint> l = left.toUcs4();
    const QList<uint> r = right.toUcs4();
    // Example: U+1F600 is stored as D83D DE00, so by UTF-16 units it sorts before U+FF01, but by
    // code point it sorts after it.
    return std::lexicographical_compare(l.begin(), l.end(), r.begin(), r.end());
}

} // namespace

TypeOrder::TypeOrder() : m_collator(QLocale(QLocale::Chinese, QLocale::China)) {}

bool TypeOrder::less(const QString& left, const QString& right) const
{
    const int order = m_collator.compare(left, right);
    if (order != 0)
        return order < 0;
    return codePointLess(left, right);
}

void TypeOrder::sort(QStringList& types) const
{
    std::sort(types.begin(), types.end(),
              [this](const QString& left, const QString& right) { return less(left, right); });
}

} // namespace selvaro
