#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

namespace selvaro {

// The order in which a Chinese reader expects movie types: pinyin order of
// Simplified Chinese. Distinct texts that the collation holds equal are put
// in code point order, so the order is total and the same on every run.
class TypeOrder
{
public:
    TypeOrder();

    bool less(const QString& left, const QString& right) const;

    // Sorts distinct types in place.
    void sort(QStringList& types) const;

private:
    QCollator m_collator;
};

} // namespace selvaro
