#pragma once

class Translations;

// Reads the program's options (only --help and --version so far) under an application object that
// needs no display, so that both answer on a machine without one; each prints its text and ends the
// program. `description` is a source text of context "main", shown by --help in the user's
// language. Call before the QApplication is made.
void readCommandLine(int &argc, char **argv, Translations &translations, const char *description);
