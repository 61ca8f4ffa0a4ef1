#pragma once

class TWorkspace;

// Registers the windows of the retail till (the shift handover, the members)
// with the WindowFactory; each is
// made over the workspace's data module as it is when it opens, and none
// without one.
void RegisterPosWindows(TWorkspace &workspace);
