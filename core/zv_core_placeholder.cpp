// Keeps the library non-empty while it grows; removed once real sources exist.
