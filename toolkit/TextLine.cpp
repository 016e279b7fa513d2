#include "toolkit/TextLine.h"

#include <limits>

namespace selvaro {

TextLine::TextLine(QWidget* parent) : QLineEdit(parent)
{
    // The boxes are laid out for a compact 9 pt font; the default margins
    // would push the text out of an 18-pixel box.
    setTextMargins(0, 0, 0, 0);
    // A line edit keeps 32,767 characters by default and silently drops the
    // rest of a longer text; the catalog's texts have no such limit.
    setMaxLength(std::numeric_limits<int>::max());
}

} // namespace selvaro
