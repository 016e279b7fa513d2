#pragma once

class QLabel;
class QWidget;

namespace selvaro {

// What Qt's accessibility leaves out of this program's windows, added so that
// a screen reader walking the accessibility bus finds it. Each call installs
// the program's accessible interfaces once, and drops an interface made for
// the widget before the call (events sent while a window is built make one),
// so the widget is presented anew.

// A top-level plain widget presents itself as a window (a frame), not as a
// filler.
void PresentAsWindow(QWidget& window);

// A menu bar's corner widget, which the bar's own interface does not list
// among its children (its menus only), is listed as a child of its window:
// what it holds is reached by walking the window.
void ExposeCornerWidget(QWidget& corner);

// The window's status line: a status bar whose name is the text it shows, so
// that each change of the text is sent as a change of its name.
void MarkStatusLine(QLabel& line);

} // namespace selvaro
