#pragma once

#include <QString>

namespace selvaro::cli {

// Columns a text takes on a terminal: two for each wide (Chinese) character.
int DisplayWidth(const QString& text);

// QCommandLineParser's help counts characters, not columns: a Chinese
// description, twice as wide on a terminal, runs past the edge, and one
// longer than Qt's line is cut wherever the count ran out, in the middle of
// a word. This lays the option and argument descriptions out again within
// `columns`, breaking at spaces, after Chinese punctuation or between
// Chinese characters, never inside a word or a Latin name.
QString FitHelpToTerminal(const QString& qtHelp, int columns = 80);

} // namespace selvaro::cli
