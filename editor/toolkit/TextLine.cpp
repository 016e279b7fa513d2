#include "TextLine.h"

namespace selvaro {

TextLine::TextLine(QWidget* parent) : QLineEdit(parent)
{
    // The boxes are laid out for a compact 9 pt font; the default margins
    // would push the text out of an 18-pixel box.
    setTextMargins(0, 0, 0, 0);
}

} // namespace selvaro
