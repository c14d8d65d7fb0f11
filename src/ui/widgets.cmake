# Qt widgets of the desktop program (Linux build, or Windows with Qt installed).
