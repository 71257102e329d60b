// Keeps the app library non-empty while the program grows.
