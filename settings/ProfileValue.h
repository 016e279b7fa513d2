#pragma once

#include "settings/ProfileEncoding.h"

#include <QByteArrayView>

namespace selvaro {

// A stored value as the reader hands it out: wrapped in one matching pair of
// quotes (' or "), it loses that pair.
QByteArrayView UnquoteValue(QByteArrayView value);

// The longest start of `value` of at most `maxBytes` bytes that ends between
// two characters: a multi-byte character that would not fit is left out
// whole, never cut in half.
QByteArrayView CutToWidth(QByteArrayView value, qsizetype maxBytes,
                          ProfileEncoding encoding = ProfileEncoding::CodePage936);

} // namespace selvaro
