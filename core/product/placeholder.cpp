namespace { int zvProductPlaceholder = 0; }
