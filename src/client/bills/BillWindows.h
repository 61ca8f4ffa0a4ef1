#pragma once

class TWorkspace;

// Registers the bill windows with the WindowFactory. Each window is made
// over the workspace's data module and rights as they are when it opens;
// without a data module none is made.
void RegisterBillWindows(TWorkspace &workspace);
