#pragma once

class TWorkspace;

// Registers the windows of every subsystem, and the shell's own, with the
// WindowFactory; the program does it once at start, before the main window.
// Each creator makes its window over the workspace's data module and rights
// at the time it is called.
void RegisterAllWindows(TWorkspace &workspace);
