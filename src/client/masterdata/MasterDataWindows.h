#pragma once

class TWorkspace;

// Registers the master-data windows with the WindowFactory and installs the
// editors' shared services (the dictionary lists of their combo boxes, the
// mnemonic rule). Each window is made over the workspace's data module and
// rights as they are when it opens; without a data module none is made.
void RegisterMasterDataWindows(TWorkspace &workspace);
