#pragma once

// Registers the master-data windows built so far with the window opener.
void RegisterMasterDataWindows();
