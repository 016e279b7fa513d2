#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

namespace selvaro {

// `text` as QString::toCaseFolded folds it. Names in ASCII and in the CJK
// scripts, which have no case, are folded in place without a heap
// allocation: the catalog check folds every file name it meets.
class FoldedText
{
public:
    explicit FoldedText(QStringView text);
    QStringView View() const { return m_other.isNull() ? QStringView(m_chars.constData(), m_chars.size()) : QStringView(m_other); }

private:
    QVarLengthArray<char16_t, 256> m_chars;
    QString m_other; // folded by Qt, for any other text
};

} // namespace selvaro
